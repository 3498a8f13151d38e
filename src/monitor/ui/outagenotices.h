#pragma once

#include "intake/receiverport.h"
#include "store/heldwritejournal.h"

#include <QObject>

#include <chrono>

class Clock;
class NoticeBanner;

// Tells in the notice banner what keeps calls from coming in or from being recorded: once when
// it starts and once when it is over.
class OutageNotices : public QObject
{
    Q_OBJECT

public:
    // How long the news that something is back stays.
    static constexpr std::chrono::seconds GoodNewsShownFor{120};

    OutageNotices(NoticeBanner &banner, const Clock &clock, QObject *parent = nullptr);

    void receiverLost(const QString &device, const ReceiverPort::Error &error);
    void receiverBack(const QString &device);
    void recordingHeld(const QString &error);
    void recordingResumed();
    void closingWait(qsizetype heldWrites);
    void journalReplayed(const QString &journal, const HeldWriteJournal::Replay &replay);

private:
    QString timeOfDay() const;

    NoticeBanner &m_banner;
    const Clock &m_clock;
};
