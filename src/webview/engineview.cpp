/*
 * Adapts the running CallStation to the StationView interface the web view reads: every getter
 * asks the station's queue, waiting alarms, daily counter, receiver port, database connection and
 * recorder afresh and turns the answer into Web* values. The constructor turns queue changes and
 * removals, passed thresholds and counter changes into the one changed signal, after which the
 * server reads everything again. The only state kept here is a timer restarted on each received
 * message, which health() reports as the age of the last message.
 */
#include "engineview.h"

#include "base/clock.h"
#include "base/version.h"
#include "central/centralforwarder.h"
#include "intake/callrecorder.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "station/callstation.h"
#include "store/database.h"
#include "store/storedtime.h"

#include <QFileInfo>

EngineView::EngineView(const CallStation &station, const CentralForwarder *central, QObject *parent)
    : StationView(parent), m_station(station), m_central(central)
{
    connect(&station.queue(), &clsQueueItems::Changed, this, &StationView::changed);
    connect(&station.queue(), &clsQueueItems::Removed, this, &StationView::changed);
    connect(&station.waitingAlarms(), &WaitingAlarms::thresholdPassed, this, &StationView::changed);
    connect(&station.dailyCounter(), &DailyCounter::changed, this, &StationView::changed);
    // Until a first message arrives the timer is invalid, and health() then leaves the message age
    // unset instead of counting from start-up.
    connect(&station.port(), &ReceiverPort::received, this, [this] { m_sinceLastMessage.start(); });
}

QDateTime EngineView::now() const
{
    return m_station.clock().now();
}

QList<WebCall> EngineView::assistCalls() const
{
    return calls(clsQueueItems::AssistQueue);
}

QList<WebCall> EngineView::normalCalls() const
{
    return calls(clsQueueItems::NormalQueue);
}

QList<WebCall> EngineView::calls(int type) const
{
    // Taken once, cut to the second, before the loop, so every call of the queue has its waiting
    // state judged against the same instant.
    const QDateTime now = StoredTime::toSecond(m_station.clock().now());
    QList<WebCall> calls;
    for (qint32 i = 0; i < m_station.queue().Count(type); ++i) {
        const clsQueueItem &item = m_station.queue().Items(type, i);
        WebCall call;
        call.number = item.CallPoint;
        call.name = item.shownName();
        call.code = item.CallCode;
        call.start = item.CallStart;
        if (!item.isOpen())
            call.end = item.CallEnd;
        call.state = m_station.waitingAlarms().state(type, item, now);
        calls.append(call);
    }
    return calls;
}

std::optional<WebCounts> EngineView::todaysCounts() const
{
    const auto &counts = m_station.dailyCounter().counts();
    if (!counts)
        return std::nullopt;
    return WebCounts{counts->standard, counts->assist};
}

WebHealth EngineView::health() const
{
    WebHealth health;
    switch (m_station.port().state()) {
    case ReceiverPort::State::Open:
        health.receiverState = QStringLiteral("open");
        break;
    case ReceiverPort::State::Closed:
        health.receiverState = QStringLiteral("closed");
        break;
    case ReceiverPort::State::Lost:
        health.receiverState = QStringLiteral("lost");
        break;
    }
    health.receiverDevice = m_station.port().line().device;
    if (m_sinceLastMessage.isValid())
        health.lastMessageAgeSeconds = m_sinceLastMessage.elapsed() / 1000;
    const QSqlDatabase conn = m_station.connection();
    const QFileInfo file(Database::connectionFilePath(conn));
    health.heldWrites = m_station.recorder().pendingWrites();
    // Any write still held by the recorder marks the database as not writable, even when the
    // connection is open and the file itself can be written.
    health.databaseWritable = conn.isOpen() && file.isWritable() && health.heldWrites == 0;
    health.version = Version::text();
    if (m_central && m_central->status().state != CentralLinkStatus::State::Off) {
        const CentralLinkStatus status = m_central->status();
        const QDateTime now = QDateTime::currentDateTime();
        health.central = WebCentralHealth{status.stateName(), status.station,
                                          status.backlog,     status.oldestUnsentAgeSeconds(now),
                                          status.problem,     status.healthy(now)};
    }
    return health;
}
