#pragma once

#include "trafficgenerator.h"

#include <QObject>

#include <memory>

class OutputLine;
class TrafficPlayer;

// A demonstration run: ward traffic from a simulated receiver on a pseudo-terminal inside this
// process, a database of its own with a small ward directory, and a settings file of its own.
// The station's own settings and database are never opened, and the traffic ends with the
// process.
class Demo : public QObject
{
    Q_OBJECT

public:
    // Messages a second: a new call every few seconds, few enough to follow each one.
    static constexpr double Rate = 0.3;
    static constexpr double AssistShare = 0.2;
    static constexpr int FirstPoint = 1;
    static constexpr int LastPoint = 12; // the call points of the demo directory
    // Waiting thresholds of the demo's own settings, in seconds: short enough that the first
    // two minutes show a call reminded of and one escalated.
    static constexpr int NormalReminderAfter = 40;
    static constexpr int NormalEscalateAfter = 75;
    static constexpr int AssistReminderAfter = 25;
    static constexpr int AssistEscalateAfter = 50;
    // Every few calls, the first included, one is held this much longer: long enough to pass
    // either escalation threshold.
    static constexpr int LongCallEvery = 5;
    static constexpr std::chrono::seconds LongCallExtra{NormalEscalateAfter};

    explicit Demo(QObject *parent = nullptr);
    ~Demo() override;

    // Per user, beside the program's other data.
    static QString defaultFolder();

    // Makes the folder, its database (kept from one demo to the next), its settings and the
    // receiver's line. Runs before the settings store is first used: from then on the whole
    // process reads and writes the demo's settings file.
    bool prepare(const QString &folder, QString *error);
    // Sends the traffic, once the station has opened the line: the first call at once.
    void startTraffic();
    // The demo's ward traffic drawn from `seed`.
    static TrafficGenerator::Settings traffic(quint32 seed);

private:
    std::unique_ptr<OutputLine> m_line;
    std::unique_ptr<TrafficPlayer> m_player;
};
