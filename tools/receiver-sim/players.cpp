#include "players.h"

#include "outputline.h"

#include <algorithm>

ScriptPlayer::ScriptPlayer(QList<ScriptStep> steps, OutputLine &line, QObject *parent)
    : QObject(parent), m_steps(std::move(steps)), m_line(line)
{
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    connect(&m_pause, &QTimer::timeout, this, &ScriptPlayer::start);
}

// Plays from the beginning, or on from where a pause began.
void ScriptPlayer::start()
{
    while (m_next < m_steps.size()) {
        const ScriptStep &step = m_steps[m_next++];
        if (step.kind == ScriptStep::Kind::Wait) {
            m_pause.start(step.wait);
            return;
        }
        m_line.send(step.message);
    }
    Q_EMIT finished();
}

TrafficPlayer::TrafficPlayer(const TrafficGenerator::Settings &settings,
                             std::optional<qint64> count, OutputLine &line, QObject *parent)
    : QObject(parent), m_generator(settings), m_left(count), m_line(line)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TrafficPlayer::sendDue);
}

// Times are kept from the start of the run, so late timers do not add up and slow the rate.
void TrafficPlayer::start()
{
    if (!m_clock.isValid())
        m_clock.start();
    const TrafficGenerator::Step step = m_generator.next();
    m_due = step.message();
    m_dueAt += step.delay;
    m_timer.start(std::max(m_dueAt - std::chrono::milliseconds(m_clock.elapsed()),
                           std::chrono::milliseconds(0)));
}

void TrafficPlayer::sendDue()
{
    m_line.send(m_due);
    if (m_left && --*m_left == 0)
        Q_EMIT finished();
    else
        start();
}
