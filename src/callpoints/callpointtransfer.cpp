#include "callpointtransfer.h"

#include "callpointcsv.h"
#include "clscallpoints.h"

#include <vector>

namespace CallPointTransfer {

namespace {

void apply(clsCallPoints &directory, const CallPointCsv::Record &record)
{
    if (directory.IndexOfCallPointNumber(record.number) < 0) {
        directory.append(record.number, record.name, record.type, record.zones);
        return;
    }
    // The stored number keeps its four digits, however the file writes it.
    clsCallPointItem &item = directory.SelectedItem();
    item.setDisplayName(record.name);
    item.setCallPointType(record.type);
    for (int zone = 1; zone <= clsCallPointItem::ZoneCount; ++zone)
        item.setZone(zone, record.zones[size_t(zone - 1)]);
}

} // namespace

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

std::optional<ImportFailure> importLines(clsCallPoints &directory, const QStringList &lines)
{
    std::vector<CallPointCsv::Record> records;
    ImportFailure failure;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const CallPointCsv::ParsedLine parsed = CallPointCsv::parseLine(lines[i]);
        if (parsed.record)
            records.push_back(*parsed.record);
        else
            failure.badLines.append({int(i + 1), parsed.error});
    }
    if (!failure.badLines.isEmpty())
        return failure;
    if (!directory.saveChanges([&] {
            for (const CallPointCsv::Record &record : records)
                apply(directory, record);
        })) {
        failure.databaseError = directory.lastError();
        return failure;
    }
    return std::nullopt;
}

} // namespace CallPointTransfer
