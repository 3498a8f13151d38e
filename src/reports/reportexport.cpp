#include "reportexport.h"

#include "bandedrenderer.h"
#include "callpoints/callpointcsv.h"
#include "store/storedtime.h"

#include <QFile>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr int TwipsPerInch = 1440;

// Quoted only where a comma, a quote or a line break would split the field.
QString csvField(const QVariant &value)
{
    QString text = value.typeId() == QMetaType::QDateTime ? StoredTime::toText(value.toDateTime())
                                                          : value.toString();
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QString csvLine(const QVariantList &values)
{
    QStringList fields;
    for (const QVariant &value : values)
        fields.append(csvField(value));
    return fields.join(QLatin1Char(','));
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

QByteArray csv(const ReportTable &table)
{
    QStringList lines{table.columns.join(QLatin1Char(','))};
    for (const QVariantList &row : table.rows)
        lines.append(csvLine(row));
    return CallPointCsv::encodeFile(lines);
}

bool writeCsv(const ReportTable &table, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv(table)) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ReportExport
