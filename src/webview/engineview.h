#pragma once

#include "stationview.h"

#include <QElapsedTimer>
#include <QSqlDatabase>

class CallRecorder;
class Clock;
class DailyCounter;
class ReceiverPort;
class WaitingAlarms;
class clsQueueItems;

// Reads the running engine for the web view. It holds references only and changes nothing.
class EngineView final : public StationView
{
    Q_OBJECT

public:
    struct Engine
    {
        const clsQueueItems &queue;
        const ReceiverPort &port;
        const CallRecorder &recorder;
        QSqlDatabase conn;
        const Clock &clock;
        const WaitingAlarms &alarms;
        const DailyCounter &counts;
    };

    explicit EngineView(const Engine &engine, QObject *parent = nullptr);

    QDateTime now() const override;
    QList<WebCall> assistCalls() const override;
    QList<WebCall> normalCalls() const override;
    std::optional<WebCounts> todaysCounts() const override;
    WebHealth health() const override;

private:
    QList<WebCall> calls(int type) const;

    Engine m_engine;
    QElapsedTimer m_sinceLastMessage;
};
