/*
 * Turns the web view's snapshots into the JSON that pages and monitoring systems read. state()
 * serialises a whole snapshot, changes() the difference between two snapshots for a changes event,
 * and health() the health endpoint's body. The anonymous helpers each build one piece, and
 * queueChanges() compares one queue by call key. wardOnly() cuts a hub's state down to one ward
 * before it is serialised. Times go out as epoch milliseconds, some also as local HH:mm text.
 */
#include "webviewjson.h"

#include "monitor/callformat.h"
#include "stationview.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace {

QString stateName(WaitingState state)
{
    // Waiting breaks out to the final return, which also covers any value outside the four named
    // cases.
    switch (state) {
    case WaitingState::Waiting:
        break;
    case WaitingState::Reminder:
        return QStringLiteral("reminder");
    case WaitingState::Escalated:
        return QStringLiteral("escalated");
    case WaitingState::Finished:
        return QStringLiteral("finished");
    }
    return QStringLiteral("waiting");
}

QJsonObject callJson(const WebCall &call)
{
    QJsonObject json{
        {QStringLiteral("number"), call.number},
        {QStringLiteral("name"), call.name},
        {QStringLiteral("code"), call.code},
        {QStringLiteral("start"), call.start.toMSecsSinceEpoch()},
        {QStringLiteral("startText"), CallFormat::callStart(call.start)},
        {QStringLiteral("end"),
         call.end ? QJsonValue(call.end->toMSecsSinceEpoch()) : QJsonValue()},
        {QStringLiteral("state"), stateName(call.state)},
    };
    // Only hub calls carry a ward; their id is key(), so a call with an empty id is sent with its
    // number as id.
    if (!call.ward.isEmpty()) {
        json.insert(QStringLiteral("ward"), call.ward);
        json.insert(QStringLiteral("id"), call.key());
    }
    return json;
}

QString timeText(const QDateTime &time)
{
    // Converted to the serving machine's local time zone before formatting, whatever zone the
    // value carries.
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QJsonValue timeOrNull(const std::optional<QDateTime> &time)
{
    return time ? QJsonValue(time->toMSecsSinceEpoch()) : QJsonValue();
}

QJsonArray wardsJson(const QList<WebWard> &wards)
{
    QJsonArray array;
    for (const WebWard &ward : wards)
        array.append(QJsonObject{
            {QStringLiteral("name"), ward.name},
            {QStringLiteral("receiver"), ward.receiverState},
            {QStringLiteral("silentSince"), timeOrNull(ward.silentSince)},
            {QStringLiteral("silentSinceText"),
             ward.silentSince ? QJsonValue(timeText(*ward.silentSince)) : QJsonValue()},
        });
    return array;
}

QJsonObject centralJson(const WebCentralLink &link)
{
    return QJsonObject{
        {QStringLiteral("up"), !link.lostSince},
        {QStringLiteral("lostSince"), timeOrNull(link.lostSince)},
        {QStringLiteral("lostSinceText"),
         link.lostSince ? QJsonValue(timeText(*link.lostSince)) : QJsonValue()},
    };
}

QJsonArray callsJson(const QList<WebCall> &calls)
{
    QJsonArray array;
    for (const WebCall &call : calls)
        array.append(callJson(call));
    return array;
}

QJsonObject countsJson(const WebCounts &counts)
{
    // total is the sum: 3 standard and 2 assist give 5.
    return QJsonObject{{QStringLiteral("standard"), counts.standard},
                       {QStringLiteral("assist"), counts.assist},
                       {QStringLiteral("total"), counts.standard + counts.assist}};
}

QHash<QString, const WebCall *> byKey(const QList<WebCall> &calls)
{
    // The pointers refer into calls and stay valid only while that list lives unchanged; with a
    // repeated key the later call replaces the earlier.
    QHash<QString, const WebCall *> index;
    index.reserve(calls.size());
    for (const WebCall &call : calls)
        index.insert(call.key(), &call);
    return index;
}

// A queue's change as the page applies it: the calls that left go, a changed call is
// replaced where it stands, a new one goes to the end. A key stands in a queue once.
std::optional<QJsonObject> queueChanges(const QList<WebCall> &before, const QList<WebCall> &after)
{
    // Equal queues give nothing, so an unchanged queue is left out of the changes object
    // altogether.
    if (before == after)
        return std::nullopt;
    const QHash<QString, const WebCall *> wasThere = byKey(before);
    const QHash<QString, const WebCall *> isThere = byKey(after);
    QJsonArray removed;
    QStringList order;
    // order becomes the keys the page will hold once it applies the diff: survivors in their old
    // order, then new calls appended.
    for (const WebCall &call : before) {
        if (isThere.contains(call.key()))
            order.append(call.key());
        else
            removed.append(call.key());
    }
    QJsonArray calls;
    for (const WebCall &call : after) {
        const WebCall *was = wasThere.value(call.key());
        if (!was)
            order.append(call.key());
        // A call is sent when it is new or differs in any field, its waiting state included;
        // unchanged survivors are not repeated.
        if (!was || *was != call)
            calls.append(callJson(call));
    }
    // Example: before A,B and after B,A gives order A,B, not B,A, so the whole queue is sent;
    // before A,B and after B,C gives order B,C, and the diff removes A and adds C.
    bool ordered = order.size() == after.size();
    for (qsizetype i = 0; ordered && i < after.size(); ++i)
        ordered = order.at(i) == after.at(i).key();
    if (!ordered)
        return QJsonObject{{QStringLiteral("all"), callsJson(after)}};
    return QJsonObject{{QStringLiteral("removed"), removed}, {QStringLiteral("calls"), calls}};
}

} // namespace

std::optional<WebState> wardOnly(const WebState &state, const QString &ward)
{
    // Only a ward the hub lists counts; any other name gives nothing instead of an empty state.
    const auto known = std::find_if(state.wards.cbegin(), state.wards.cend(),
                                    [&ward](const WebWard &w) { return w.name == ward; });
    if (known == state.wards.cend())
        return std::nullopt;
    const auto ofWard = [&ward](QList<WebCall> calls) {
        calls.removeIf([&ward](const WebCall &call) { return call.ward != ward; });
        return calls;
    };
    // Counts and the central link pass through whole, not narrowed to the ward.
    return WebState{state.now, ofWard(state.assist), ofWard(state.normal), state.counts,
                    {*known},  state.central};
}

namespace WebViewJson {

QJsonObject state(const WebState &state)
{
    QJsonObject json{
        {QStringLiteral("now"), state.now.toMSecsSinceEpoch()},
        {QStringLiteral("assist"), callsJson(state.assist)},
        {QStringLiteral("normal"), callsJson(state.normal)},
    };
    if (state.counts)
        json.insert(QStringLiteral("counts"), countsJson(*state.counts));
    // Wards go out only with a central link, which only a hub's state carries.
    if (state.central) {
        json.insert(QStringLiteral("wards"), wardsJson(state.wards));
        json.insert(QStringLiteral("central"), centralJson(*state.central));
    }
    return json;
}

std::optional<QJsonObject> changes(const WebState &before, const WebState &after)
{
    QJsonObject json;
    if (const auto assist = queueChanges(before.assist, after.assist))
        json.insert(QStringLiteral("assist"), *assist);
    if (const auto normal = queueChanges(before.normal, after.normal))
        json.insert(QStringLiteral("normal"), *normal);
    // Missing counts are never sent, so while they cannot be read the page keeps the last ones it
    // had.
    if (after.counts && after.counts != before.counts)
        json.insert(QStringLiteral("counts"), countsJson(*after.counts));
    if (after.wards != before.wards)
        json.insert(QStringLiteral("wards"), wardsJson(after.wards));
    if (after.central && after.central != before.central)
        json.insert(QStringLiteral("central"), centralJson(*after.central));
    if (json.isEmpty())
        return std::nullopt;
    // The time goes out only with a real change; a tick that changed nothing yields no event at
    // all.
    json.insert(QStringLiteral("now"), after.now.toMSecsSinceEpoch());
    return json;
}

QJsonObject health(const WebHealth &health)
{
    QJsonObject json{
        {QStringLiteral("healthy"), health.healthy()},
        {QStringLiteral("receiver"),
         QJsonObject{
             {QStringLiteral("state"), health.receiverState},
             {QStringLiteral("device"), health.receiverDevice},
             {QStringLiteral("lastMessageAgeSeconds"),
              health.lastMessageAgeSeconds ? QJsonValue(*health.lastMessageAgeSeconds)
                                           : QJsonValue()},
         }},
        {QStringLiteral("database"),
         QJsonObject{{QStringLiteral("writable"), health.databaseWritable},
                     {QStringLiteral("heldWrites"), health.heldWrites},
                     {QStringLiteral("problem"), health.databaseProblem.isEmpty()
                                                     ? QJsonValue()
                                                     : QJsonValue(health.databaseProblem)}}},
        {QStringLiteral("disk"),
         QJsonObject{{QStringLiteral("freeMB"),
                      health.freeDiskMB ? QJsonValue(*health.freeDiskMB) : QJsonValue()},
                     {QStringLiteral("low"), health.lowDisk}}},
        {QStringLiteral("version"), health.version},
    };
    // Each service adds its own top-level key; a key equal to one of the fixed ones replaces that
    // entry.
    for (const ServiceHealth &service : health.services)
        json.insert(service.key, service.details);
    return json;
}

} // namespace WebViewJson
