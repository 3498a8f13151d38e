#pragma once

#include "base/systemlog.h"
#include "intake/receiverport.h"
#include "settingsstore.h"
#include "store/heldwritejournal.h"

#include <QObject>

#include <chrono>

class Clock;

// News about the station itself, for whoever watches it: the band of the main window, or the
// log of a station without one. Each subject has one notice at a time, replaced when its news
// changes, so an outage is told once when it starts and once when it is over.
struct StationNotice
{
    // As the system log ranks them.
    using Level = SystemLog::Priority;

    QString subject;
    QString text; // empty: the subject has no news any more
    Level level = Level::Warning;
    std::chrono::seconds shownFor{0}; // above zero: good news that leaves after a while
};

// Puts what happens to the station into words: what keeps calls from coming in or from being
// recorded, what of the station is off, and what is back.
class StationNotices : public QObject
{
    Q_OBJECT

public:
    // How long the news that something is back stays.
    static constexpr std::chrono::seconds GoodNewsShownFor{120};

    explicit StationNotices(const Clock &clock, QObject *parent = nullptr);

    void receiverLost(const QString &device, const ReceiverPort::Error &error);
    void receiverBack(const QString &device);
    // The receiver's port lent to the zone display for an upload, and taken back.
    void receiverLent(const QString &device);
    void receiverReturned(const QString &device);
    void recordingHeld(const QString &error);
    void recordingResumed();
    void closingWait(qsizetype heldWrites);
    void closingWaitOver(qsizetype stillHeld);
    void diskSpaceLow(qint64 freeMB, qint64 thresholdMB);
    void diskSpaceRecovered(qint64 freeMB);
    void databaseFileLost(const QString &text);
    void journalReplayed(const QString &journal, const HeldWriteJournal::Replay &replay);
    // A service of the station (the web view) that is meant to run and cannot, or that runs
    // again.
    void serviceRefused(const QString &service, const QString &reason);
    void serviceRunning(const QString &service);
    // News of a service in its own words (the central link out of reach, and back); an
    // empty text takes its news away.
    void serviceNews(const QString &service, StationNotice::Level level, const QString &text,
                     std::chrono::seconds shownFor);
    void unusableSettings(const QList<UnusableSetting> &values);

Q_SIGNALS:
    void posted(const StationNotice &notice);

private:
    void post(const QString &subject, StationNotice::Level level, const QString &text,
              std::chrono::seconds shownFor = std::chrono::seconds(0));
    QString timeOfDay() const;

    const Clock &m_clock;
};
