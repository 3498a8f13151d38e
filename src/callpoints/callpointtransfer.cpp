#include "callpointtransfer.h"

#include "callpointcsv.h"
#include "callpointnumber.h"
#include "clscallpoints.h"

#include <QHash>

#include <utility>
#include <vector>

namespace CallPointTransfer {

namespace {

// Each line finds its call point through a table of the directory's numbers, so a file of
// every number costs one pass, not one search of the directory a line.
class Applier
{
public:
    explicit Applier(clsCallPoints &directory) : m_directory(directory)
    {
        // Backwards, so that of two records with one number the first is kept, as a lookup
        // finds it.
        for (qint32 i = directory.Count() - 1; i >= 0; --i)
            m_indexOf.insert(directory.Items(i).Number(), i);
    }

    void apply(const CallPointCsv::Record &record)
    {
        const QString number = CallPointNumber::normalised(record.number).value_or(QString());
        const auto found = m_indexOf.constFind(number);
        if (found == m_indexOf.cend()) {
            if (m_directory.append(record.number, record.name, record.type, record.zones))
                m_indexOf.insert(number, m_directory.Count() - 1);
            return;
        }
        // The stored number keeps its four digits, however the file writes it.
        clsCallPointItem &item = m_directory.Items(*found);
        item.setDisplayName(record.name);
        item.setCallPointType(record.type);
        for (int zone = 1; zone <= clsCallPointItem::ZoneCount; ++zone)
            item.setZone(zone, record.zones[size_t(zone - 1)]);
    }

private:
    clsCallPoints &m_directory;
    QHash<QString, qint32> m_indexOf;
};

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
    int lineNumber = 1; // in the file, where a quoted line break starts a line of its own
    for (const QString &line : lines) {
        const int first = std::exchange(lineNumber, lineNumber + CallPointCsv::lineCount(line));
        if (line.trimmed().isEmpty())
            continue;
        const CallPointCsv::ParsedLine parsed = CallPointCsv::parseLine(line);
        if (parsed.record)
            records.push_back(*parsed.record);
        else
            failure.badLines.append({first, parsed.error});
    }
    if (!failure.badLines.isEmpty())
        return failure;
    if (!directory.saveChanges([&] {
            Applier applier(directory);
            for (const CallPointCsv::Record &record : records)
                applier.apply(record);
        })) {
        failure.databaseError = directory.lastError();
        return failure;
    }
    return std::nullopt;
}

} // namespace CallPointTransfer
