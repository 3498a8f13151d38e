#include "engineview.h"

#include "base/clock.h"
#include "base/version.h"
#include "intake/callrecorder.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "station/dailycounts.h"
#include "station/waitingalarms.h"
#include "store/database.h"
#include "store/storedtime.h"

#include <QFileInfo>

EngineView::EngineView(const Engine &engine, QObject *parent)
    : StationView(parent), m_engine(engine)
{
    connect(&engine.queue, &clsQueueItems::Changed, this, &StationView::changed);
    connect(&engine.queue, &clsQueueItems::Removed, this, &StationView::changed);
    connect(&engine.alarms, &WaitingAlarms::thresholdPassed, this, &StationView::changed);
    connect(&engine.counts, &DailyCounter::changed, this, &StationView::changed);
    connect(&engine.port, &ReceiverPort::received, this, [this] { m_sinceLastMessage.start(); });
}

QDateTime EngineView::now() const
{
    return m_engine.clock.now();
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
    const QDateTime now = StoredTime::toSecond(m_engine.clock.now());
    QList<WebCall> calls;
    for (qint32 i = 0; i < m_engine.queue.Count(type); ++i) {
        const clsQueueItem &item = m_engine.queue.Items(type, i);
        WebCall call;
        call.number = item.CallPoint;
        call.name = item.shownName();
        call.code = item.CallCode;
        call.start = item.CallStart;
        if (!item.isOpen())
            call.end = item.CallEnd;
        call.state = m_engine.alarms.state(type, item, now);
        calls.append(call);
    }
    return calls;
}

std::optional<WebCounts> EngineView::todaysCounts() const
{
    const auto &counts = m_engine.counts.counts();
    if (!counts)
        return std::nullopt;
    return WebCounts{counts->standard, counts->assist};
}

WebHealth EngineView::health() const
{
    WebHealth health;
    switch (m_engine.port.state()) {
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
    health.receiverDevice = m_engine.port.line().device;
    if (m_sinceLastMessage.isValid())
        health.lastMessageAgeSeconds = m_sinceLastMessage.elapsed() / 1000;
    const QFileInfo file(Database::connectionFilePath(m_engine.conn));
    health.heldWrites = m_engine.recorder.pendingWrites();
    health.databaseWritable = m_engine.conn.isOpen() && file.isWritable() && health.heldWrites == 0;
    health.version = Version::text();
    return health;
}
