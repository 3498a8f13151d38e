#pragma once

#include <QByteArray>
#include <QString>

struct ReportDocument;

// A report leaves the program as a PDF of its pages or as a CSV file of its rows.
namespace ReportExport {

// One A4 page a page, titled with the report window's caption. Needs a QGuiApplication.
bool writePdf(const ReportDocument &document, const QString &path, QString *error);

// The report's own columns: a line of its headings, then a line a row (or the tables of a
// report drawn in blocks, one after another); durations also in
// whole seconds, dates as "yyyy-MM-dd HH:mm:ss", a text that a spreadsheet would run as a
// formula behind an apostrophe. Each line ends with CR LF; Windows-1252 when every character
// fits, else UTF-8 with a BOM.
QByteArray csv(const ReportDocument &document);
bool writeCsv(const ReportDocument &document, const QString &path, QString *error);

} // namespace ReportExport
