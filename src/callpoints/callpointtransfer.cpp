#include "callpointtransfer.h"

#include "callpointcsv.h"
#include "clscallpoints.h"

namespace CallPointTransfer {

QStringList exportLines(clsCallPoints &directory)
{
    QStringList lines;
    for (qint32 i = 0; i < directory.Count(); ++i) {
        const clsCallPointItem &item = directory.Items(i);
        CallPointCsv::Record record;
        record.number = item.Number();
        record.name = item.DisplayName();
        record.type = item.CallPointType();
        for (int zone = 1; zone <= clsCallPointItem::ZoneCount; ++zone)
            record.zones[size_t(zone - 1)] = item.Zone(zone);
        lines.append(CallPointCsv::formatLine(record));
    }
    return lines;
}

std::optional<ImportError> importLines(clsCallPoints &directory, const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const CallPointCsv::ParsedLine parsed = CallPointCsv::parseLine(lines[i]);
        if (!parsed.record)
            return ImportError{int(i + 1), parsed.error};
        const CallPointCsv::Record &record = *parsed.record;
        if (directory.IndexOfCallPointNumber(record.number) < 0) {
            directory.Add(record.number, record.name, record.type, record.zones);
            continue;
        }
        // A number written without its leading zeros still names the four-digit call point,
        // and the stored number keeps its four digits.
        clsCallPointItem &item = directory.SelectedItem();
        item.setNumber(clsCallPoints::normalisedNumber(record.number));
        item.setDisplayName(record.name);
        item.setCallPointType(record.type);
        for (int zone = 1; zone <= clsCallPointItem::ZoneCount; ++zone)
            item.setZone(zone, record.zones[size_t(zone - 1)]);
    }
    if (!directory.Save())
        return ImportError{int(lines.size()), directory.lastError()};
    return std::nullopt;
}

} // namespace CallPointTransfer
