#include "reportexport.h"

#include "bandedrenderer.h"
#include "base/csvfield.h"
#include "callpoints/callpointcsv.h"
#include "reportdocument.h"
#include "store/storedtime.h"

#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr int TwipsPerInch = 1440;
// Rows written between two reports of progress.
constexpr qint64 ProgressRows = 4096;

// A text a spreadsheet would run as a formula.
bool looksLikeFormula(const QString &text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

// Dates as stored; a text that would run as a formula is marked as text by a leading
// apostrophe (numbers are left as they are); quoted only where a comma, a quote or a line
// break would split the field.
QString exportedField(const QVariant &value)
{
    QString text = value.typeId() == QMetaType::QDateTime ? StoredTime::toText(value.toDateTime())
                                                          : value.toString();
    if (value.typeId() == QMetaType::QString && looksLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    return csvField(text);
}

QString csvLine(const QVariantList &values)
{
    QStringList fields;
    fields.reserve(values.size());
    for (const QVariant &value : values)
        fields.append(exportedField(value));
    return fields.join(QLatin1Char(','));
}

// Each line of the report's CSV file in turn, read from the spool (complete by now); false
// when `line` stops it or the spool cannot be read.
bool forEachLine(const ReportDocument &document, const std::function<bool(const QString &)> &line,
                 const std::function<bool(qint64 row)> &going)
{
    if (document.blocks) {
        for (const QVariantList &values : document.blocks->csvLines()) {
            if (!line(csvLine(values)))
                return false;
        }
        return true;
    }
    const ReportSpool &spool = *document.rows;
    QVariantList headings;
    std::vector<int> columns;
    for (const ReportColumn &column : document.layout.columns) {
        headings.append(column.heading);
        columns.push_back(spool.column(column.column));
    }
    if (!line(csvLine(headings)))
        return false;
    ReportSpool::Cursor cursor(spool);
    QVariantList row;
    QVariantList fields;
    const qint64 rows = spool.state().rows;
    for (qint64 index = 0; index < rows; ++index) {
        if ((index % ProgressRows == 0 && !going(index)) || !cursor.next(row))
            return false;
        fields.clear();
        for (const int column : columns)
            fields.append(row.value(column));
        if (!line(csvLine(fields)))
            return false;
    }
    return true;
}

} // namespace

namespace ReportExport {

bool writePdf(const ReportDocument &document, const QString &path, QString *error,
              const Progress &progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    bool stopped = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(TwipsPerInch);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(document.layout.windowCaption);
        writer.setCreator(QStringLiteral("Corvalo"));
        const BandedRenderer renderer(document, BandedRenderer::pageSize(&writer));
        const bool drawn = renderer.render(&writer, [&](int percent) {
            stopped = progress && !progress(percent);
            return !stopped;
        });
        if (!drawn) {
            if (!stopped)
                *error = QStringLiteral("the pages could not be drawn");
            return false;
        }
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool writeCsv(const ReportDocument &document, const QString &path, QString *error,
              const Progress &progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    bool stopped = false;
    if (!document.rows->waitForEnd([&] { return !(stopped = progress && !progress(0)); })) {
        if (!stopped)
            *error = document.rows->state().error;
        return false;
    }
    // The lines are read twice: the first time decides how the file is encoded.
    const qint64 rows = std::max<qint64>(1, document.rows->state().rows);
    const auto half = [&](int from) {
        return [&, from](qint64 row) {
            stopped = progress && !progress(from + int(50 * row / rows));
            return !stopped;
        };
    };
    CallPointCsv::Encoding encoding;
    const bool checked = forEachLine(
        document,
        [&encoding](const QString &line) {
            encoding.add(line);
            return true;
        },
        half(0));
    const bool written =
        checked && file.write(encoding.start()) >= 0 &&
        forEachLine(
            document, [&](const QString &line) { return file.write(encoding.line(line)) >= 0; },
            half(50));
    if (stopped)
        return false;
    if (!written || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ReportExport
