#include "webviewjson.h"

#include "monitor/callformat.h"
#include "stationview.h"

#include <QJsonArray>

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

QJsonArray callsJson(const QList<WebCall> &calls)
{
    QJsonArray array;
    for (const WebCall &call : calls) {
        array.append(QJsonObject{
            {QStringLiteral("number"), call.number},
            {QStringLiteral("name"), call.name},
            {QStringLiteral("code"), call.code},
            {QStringLiteral("start"), call.start.toMSecsSinceEpoch()},
            {QStringLiteral("startText"), CallFormat::callStart(call.start)},
            {QStringLiteral("end"),
             call.end ? QJsonValue(call.end->toMSecsSinceEpoch()) : QJsonValue()},
            {QStringLiteral("state"), stateName(call.state)},
        });
    }
    return array;
}

} // namespace

namespace WebViewJson {

QJsonObject state(const StationView &view)
{
    QJsonObject state{
        {QStringLiteral("now"), view.now().toMSecsSinceEpoch()},
        {QStringLiteral("assist"), callsJson(view.assistCalls())},
        {QStringLiteral("normal"), callsJson(view.normalCalls())},
    };
    if (const auto counts = view.todaysCounts())
        state.insert(QStringLiteral("counts"),
                     QJsonObject{{QStringLiteral("standard"), counts->standard},
                                 {QStringLiteral("assist"), counts->assist},
                                 {QStringLiteral("total"), counts->standard + counts->assist}});
    return state;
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
                     {QStringLiteral("heldWrites"), health.heldWrites}}},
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
