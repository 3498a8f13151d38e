#pragma once

#include <QByteArray>
#include <QString>

struct ReportDocument;
struct ReportTable;

// A report leaves the program as a PDF of its pages or as a CSV file of its rows.
namespace ReportExport {

// One A4 page a page, titled with the report window's caption. Needs a QGuiApplication.
bool writePdf(const ReportDocument &document, const QString &path, QString *error);

// A header line of column names, then a line a row; dates as "yyyy-MM-dd HH:mm:ss". Each
// line ends with CR LF; Windows-1252 when every character fits, else UTF-8 with a BOM.
QByteArray csv(const ReportTable &table);
bool writeCsv(const ReportTable &table, const QString &path, QString *error);

} // namespace ReportExport
