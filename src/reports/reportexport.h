#pragma once

#include <QString>

#include <functional>

struct ReportDocument;

// A report leaves the program as a PDF of its pages or as a CSV file of its rows, written as
// a stream from its spool: once every row is in, whatever the report's length. A write told to
// stop, or one that fails, leaves no file behind.
namespace ReportExport {

// Told how far a write has gone, from 0 to 100; false stops it (and it says no error).
using Progress = std::function<bool(int percent)>;

// One A4 page a page, titled with the report window's caption. Needs a QGuiApplication.
bool writePdf(const ReportDocument &document, const QString &path, QString *error,
              const Progress &progress = {});

// The report's own columns: a line of its headings, then a line a row (or the tables of a
// report drawn in blocks, one after another); durations also in
// whole seconds, dates as "yyyy-MM-dd HH:mm:ss", a text that a spreadsheet would run as a
// formula behind an apostrophe. Each line ends with CR LF; Windows-1252 when every character
// fits, else UTF-8 with a BOM.
bool writeCsv(const ReportDocument &document, const QString &path, QString *error,
              const Progress &progress = {});

} // namespace ReportExport
