#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>

// Cuts the receiver's byte stream into whole messages: a code, four digits, one separator.
// A message split across reads that come close together is joined. A fragment is never joined
// to text that arrives too late or that starts a new message: a new code inside it, or a
// poll at which it has waited a whole poll interval, drops it. Time is handed in, so that the
// rules hold on any clock. A fragment also sees a poll of its own before it is dropped: a
// station busy for a while (the database slow) reads the rest that came meanwhile first.
class ReceiverFramer
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Output
    {
        QString messages;    // whole messages one after another, ready for the parser
        QStringList dropped; // fragments let go, for the technician
    };

    explicit ReceiverFramer(std::chrono::milliseconds pollInterval) : m_pollInterval(pollInterval)
    {}

    Output feed(QStringView received, TimePoint now);
    // At each poll: a held message that has its number but no separator is taken; a shorter
    // fragment that has waited at least one poll interval, and an earlier poll, is dropped.
    Output poll(TimePoint now);

    const QString &held() const { return m_held; }
    void reset() { m_held.clear(); }

private:
    void hold(const QString &text, qsizetype start, qsizetype carried, TimePoint now);

    std::chrono::milliseconds m_pollInterval;
    QString m_held;
    TimePoint m_heldSince;
    int m_pollsWhileHeld = 0;
};
