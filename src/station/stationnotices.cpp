/*
 * Turns the station's events into StationNotice values sent through posted. Each notice carries a
 * subject, a text, a level and how long it is shown. Receiver, recording, journal, settings and
 * disk events use fixed subjects, and services use their own name. Good news is given
 * GoodNewsShownFor; the other notices take post's default length. Times in the texts come from the
 * injected clock, so they follow whatever time the station runs on.
 */
#include "stationnotices.h"

#include "base/clock.h"
#include "intake/closingwrites.h"
#include "unusablesettingsreport.h"

#include <QDir>

namespace {

const QString Receiver = QStringLiteral("receiver");
// Recording failures, the closing wait and the loss of the database file all share this subject.
const QString Recording = QStringLiteral("recording");
const QString Journal = QStringLiteral("journal");
const QString Settings = QStringLiteral("settings");
const QString Disk = QStringLiteral("disk");

} // namespace

StationNotices::StationNotices(const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{}

void StationNotices::post(const QString &subject, StationNotice::Level level, const QString &text,
                          std::chrono::seconds shownFor)
{
    // The fields go into StationNotice in the order subject, text, level, shown-for, which differs
    // from post's parameter order.
    Q_EMIT posted({subject, text, level, shownFor});
}

void StationNotices::receiverLost(const QString &device, const ReceiverPort::Error &error)
{
    // The error number and description come from the port's error value; the time is when this
    // notice is made.
    post(Receiver, StationNotice::Level::Error,
         tr("The receiver on %1 is not answering since %2 (%3 - %4). "
            "Calls cannot come in until it is back; Corvalo keeps "
            "trying to reopen it.")
             .arg(device, timeOfDay())
             .arg(error.number)
             .arg(error.description));
}

void StationNotices::receiverBack(const QString &device)
{
    post(Receiver, StationNotice::Level::Info,
         tr("The receiver on %1 is back since %2.").arg(device, timeOfDay()), GoodNewsShownFor);
}

void StationNotices::receiverLent(const QString &device)
{
    // The receiver is closed for an upload on its own port, so this is a warning rather than an
    // error.
    post(Receiver, StationNotice::Level::Warning,
         tr("The receiver on %1 is closed since %2 for the zone display upload on its port. "
            "Calls cannot come in until the upload ends.")
             .arg(device, timeOfDay()));
}

void StationNotices::receiverReturned(const QString &device)
{
    post(Receiver, StationNotice::Level::Info,
         tr("The receiver on %1 is open again since %2: the zone display upload has ended.")
             .arg(device, timeOfDay()),
         GoodNewsShownFor);
}

void StationNotices::recordingHeld(const QString &error)
{
    post(Recording, StationNotice::Level::Error,
         tr("Calls cannot be written to the database (%1). They are shown as "
            "usual and will be written as soon as the database accepts them.")
             .arg(error));
}

void StationNotices::recordingResumed()
{
    post(Recording, StationNotice::Level::Info,
         tr("Recording resumed at %1: the held calls are in the database.").arg(timeOfDay()),
         GoodNewsShownFor);
}

void StationNotices::closingWait(qsizetype heldWrites)
{
    // The plural form is chosen by the count, cast to int for tr's %n.
    post(Recording, StationNotice::Level::Warning,
         tr("Closing: waiting for the database to take %n held "
            "write(s); what it does not take is kept for the next start.",
            nullptr, int(heldWrites)));
}

void StationNotices::closingWaitOver(qsizetype stillHeld)
{
    // Zero means the wait ended with every write taken; otherwise the count is given together with
    // ClosingWrites::Patience in seconds.
    if (stillHeld == 0) {
        post(Recording, StationNotice::Level::Info,
             tr("Closing: the database took the held writes."));
        return;
    }
    post(Recording, StationNotice::Level::Warning,
         tr("Closing: the database still refuses %n held write(s) after %1 seconds.", nullptr,
            int(stillHeld))
             .arg(ClosingWrites::Patience.count()));
}

void StationNotices::diskSpaceLow(qint64 freeMB, qint64 thresholdMB)
{
    // Both sizes are shown as whole MB, with the threshold taken from the settings read by the
    // engine.
    post(Disk, StationNotice::Level::Warning,
         tr("The database's disk is nearly full: %1 MB free (warned below %2 MB). Make room "
            "before calls can no longer be written.")
             .arg(freeMB)
             .arg(thresholdMB));
}

void StationNotices::diskSpaceRecovered(qint64 freeMB)
{
    post(
        Disk, StationNotice::Level::Info,
        tr("The database's disk has room again since %1: %2 MB free.").arg(timeOfDay()).arg(freeMB),
        GoodNewsShownFor);
}

// Until the next start: the connection still writes to the file that is gone.
void StationNotices::databaseFileLost(const QString &text)
{
    post(Recording, StationNotice::Level::Error,
         tr("%1. Calls are shown as usual and kept for the next start: put the file or a backup "
            "back and start Corvalo again.")
             .arg(text));
}

void StationNotices::journalReplayed(const QString &journal, const HeldWriteJournal::Replay &replay)
{
    // Several outcomes are combined into one notice. For example, with 2 damaged batches and an
    // error, it is an Error with the damaged-batch text followed by the waiting text. An error
    // alone gives a Warning, writes alone give an Info, and all counts zero with no error give no
    // notice.
    const QString file = QDir::toNativeSeparators(journal);
    const QString waiting =
        tr("The writes held when Corvalo last closed, in %1, could not be written (%2); they are "
           "kept for the next start.")
            .arg(file, replay.error);
    QStringList kept;
    // Only here are the written count and the kept count shown together, so a technician sees how
    // much got in.
    if (replay.batchesKept > 0)
        kept.append(
            tr("The writes held when Corvalo last closed, in %1, were damaged. Batches written: "
               "%2; damaged and kept unwritten: %3, in %4 for a technician to check.")
                .arg(file)
                .arg(replay.batchesWritten)
                .arg(replay.batchesKept)
                .arg(QDir::toNativeSeparators(replay.keptIn)));
    // Call ends that name calls this database does not have are reported alongside damaged batches
    // in the same Error notice.
    if (replay.endsKept > 0)
        kept.append(tr("%n call end(s) held when Corvalo last closed, in %1, name calls this "
                       "database does not have (the writes were held for another file): kept "
                       "unwritten in %2 for a technician to check.",
                       nullptr, int(replay.endsKept))
                        .arg(file, QDir::toNativeSeparators(replay.endsKeptIn)));
    if (!kept.isEmpty()) {
        // What was kept unwritten is news until a technician has looked: it stays.
        if (!replay.error.isEmpty())
            kept.append(waiting);
        post(Journal, StationNotice::Level::Error, kept.join(QLatin1Char(' ')));
    } else if (!replay.error.isEmpty()) {
        post(Journal, StationNotice::Level::Warning, waiting);
    } else if (replay.written > 0) {
        post(Journal, StationNotice::Level::Info,
             tr("%n write(s) held when Corvalo last closed were written to the "
                "database from %1.",
                nullptr, int(replay.written))
                 .arg(file),
             GoodNewsShownFor);
    }
}

void StationNotices::serviceRefused(const QString &service, const QString &reason)
{
    // The service's own name is the subject, so each service's notices stay apart from the others.
    post(service, StationNotice::Level::Warning,
         tr("%1 is off since %2: %3").arg(service, timeOfDay(), reason));
}

void StationNotices::serviceRunning(const QString &service)
{
    // A running service posts an Info notice under its subject with an empty text.
    post(service, StationNotice::Level::Info, QString());
}

void StationNotices::serviceNews(const QString &service, StationNotice::Level level,
                                 const QString &text, std::chrono::seconds shownFor)
{
    post(service, level, text, shownFor);
}

void StationNotices::unusableSettings(const QList<UnusableSetting> &values)
{
    // The text is built from the whole list by UnusableSettingsReport.
    post(Settings, StationNotice::Level::Warning, UnusableSettingsReport::text(values));
}

QString StationNotices::timeOfDay() const
{
    // A 24-hour time with seconds, such as 14:05:09; the date is left out.
    return m_clock.now().time().toString(QStringLiteral("HH:mm:ss"));
}
