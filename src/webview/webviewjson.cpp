#include "webviewjson.h"

#include "monitor/callformat.h"
#include "stationview.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

namespace {

QString stateName(WaitingState state)
{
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
    return QJsonObject{
        {QStringLiteral("number"), call.number},
        {QStringLiteral("name"), call.name},
        {QStringLiteral("code"), call.code},
        {QStringLiteral("start"), call.start.toMSecsSinceEpoch()},
        {QStringLiteral("startText"), CallFormat::callStart(call.start)},
        {QStringLiteral("end"),
         call.end ? QJsonValue(call.end->toMSecsSinceEpoch()) : QJsonValue()},
        {QStringLiteral("state"), stateName(call.state)},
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
    return QJsonObject{{QStringLiteral("standard"), counts.standard},
                       {QStringLiteral("assist"), counts.assist},
                       {QStringLiteral("total"), counts.standard + counts.assist}};
}

QHash<QString, const WebCall *> byNumber(const QList<WebCall> &calls)
{
    QHash<QString, const WebCall *> index;
    index.reserve(calls.size());
    for (const WebCall &call : calls)
        index.insert(call.number, &call);
    return index;
}

// A queue's change as the page applies it: the calls that left go, a changed call is
// replaced where it stands, a new one goes to the end. A number stands in a queue once.
std::optional<QJsonObject> queueChanges(const QList<WebCall> &before, const QList<WebCall> &after)
{
    if (before == after)
        return std::nullopt;
    const QHash<QString, const WebCall *> wasThere = byNumber(before);
    const QHash<QString, const WebCall *> isThere = byNumber(after);
    QJsonArray removed;
    QStringList order;
    for (const WebCall &call : before) {
        if (isThere.contains(call.number))
            order.append(call.number);
        else
            removed.append(call.number);
    }
    QJsonArray calls;
    for (const WebCall &call : after) {
        const WebCall *was = wasThere.value(call.number);
        if (!was)
            order.append(call.number);
        if (!was || *was != call)
            calls.append(callJson(call));
    }
    bool ordered = order.size() == after.size();
    for (qsizetype i = 0; ordered && i < after.size(); ++i)
        ordered = order.at(i) == after.at(i).number;
    if (!ordered)
        return QJsonObject{{QStringLiteral("all"), callsJson(after)}};
    return QJsonObject{{QStringLiteral("removed"), removed}, {QStringLiteral("calls"), calls}};
}

} // namespace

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
    return json;
}

std::optional<QJsonObject> changes(const WebState &before, const WebState &after)
{
    QJsonObject json;
    if (const auto assist = queueChanges(before.assist, after.assist))
        json.insert(QStringLiteral("assist"), *assist);
    if (const auto normal = queueChanges(before.normal, after.normal))
        json.insert(QStringLiteral("normal"), *normal);
    if (after.counts && after.counts != before.counts)
        json.insert(QStringLiteral("counts"), countsJson(*after.counts));
    if (json.isEmpty())
        return std::nullopt;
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
    if (const auto &central = health.central)
        json.insert(
            QStringLiteral("central"),
            QJsonObject{
                {QStringLiteral("state"), central->state},
                {QStringLiteral("station"), central->station},
                {QStringLiteral("backlog"), central->backlog},
                {QStringLiteral("oldestUnsentAgeSeconds"),
                 central->oldestUnsentAgeSeconds ? QJsonValue(*central->oldestUnsentAgeSeconds)
                                                 : QJsonValue()},
                {QStringLiteral("problem"), central->problem},
                {QStringLiteral("healthy"), central->healthy},
            });
    return json;
}

} // namespace WebViewJson
