#pragma once

#include "scriptreader.h"
#include "trafficgenerator.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class OutputLine;

// Sends a script's messages in order, pausing where it says.
class ScriptPlayer : public QObject
{
    Q_OBJECT

public:
    ScriptPlayer(QList<ScriptStep> steps, OutputLine &line, QObject *parent = nullptr);

    void start();

Q_SIGNALS:
    void finished();

private:
    QList<ScriptStep> m_steps;
    qsizetype m_next = 0;
    OutputLine &m_line;
    QTimer m_pause;
};

// Sends random ward traffic, each message when it is due, until `count` have gone (or forever).
class TrafficPlayer : public QObject
{
    Q_OBJECT

public:
    TrafficPlayer(const TrafficGenerator::Settings &settings, std::optional<qint64> count,
                  OutputLine &line, QObject *parent = nullptr);

    void start();

Q_SIGNALS:
    void finished();

private:
    void sendDue();

    TrafficGenerator m_generator;
    std::optional<qint64> m_left;
    OutputLine &m_line;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::chrono::milliseconds m_dueAt{0}; // on m_clock
    QByteArray m_due;
};
