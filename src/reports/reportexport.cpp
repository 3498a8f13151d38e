#include "reportexport.h"

#include "bandedrenderer.h"
#include "callpoints/callpointcsv.h"
#include "reportdocument.h"
#include "store/storedtime.h"

#include <QFile>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr int TwipsPerInch = 1440;

// A text a spreadsheet would run as a formula.
bool looksLikeFormula(const QString &text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

// Dates as stored; a text that would run as a formula is marked as text by a leading
// apostrophe (numbers are left as they are); quoted only where a comma, a quote or a line
// break would split the field.
QString csvField(const QVariant &value)
{
    QString text = value.typeId() == QMetaType::QDateTime ? StoredTime::toText(value.toDateTime())
                                                          : value.toString();
    if (value.typeId() == QMetaType::QString && looksLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

} // namespace

namespace ReportExport {

bool writePdf(const ReportDocument &document, const QString &path, QString *error)
{
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter writer(path);
    writer.setResolution(TwipsPerInch);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(document.layout.windowCaption);
    writer.setCreator(QStringLiteral("Corvalo"));
    const BandedRenderer renderer(document, BandedRenderer::pageSize(&writer));
    if (!renderer.render(&writer)) {
        *error = QStringLiteral("the pages could not be drawn");
        return false;
    }
    return true;
}

QByteArray csv(const ReportDocument &document)
{
    QList<QVariantList> values;
    if (document.blocks) {
        values = document.blocks->csvLines();
    } else {
        const ReportTable &table = document.table;
        QVariantList headings;
        for (const ReportColumn &column : document.layout.columns)
            headings.append(column.heading);
        values.append(headings);
        for (int row = 0; row < table.rows.size(); ++row) {
            QVariantList fields;
            for (const ReportColumn &column : document.layout.columns)
                fields.append(table.value(row, column.column));
            values.append(fields);
        }
    }
    QStringList lines;
    lines.reserve(values.size());
    for (const QVariantList &line : values) {
        QStringList fields;
        for (const QVariant &value : line)
            fields.append(csvField(value));
        lines.append(fields.join(QLatin1Char(',')));
    }
    return CallPointCsv::encodeFile(lines);
}

bool writeCsv(const ReportDocument &document, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv(document)) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ReportExport
