/*
 * Writes the banner's notices for three subjects, the receiver, recording and the held-write
 * journal, with one notice per subject. A new message replaces the one before it. Bad news has no
 * time limit and stays until replaced. Good news is given GoodNewsShownFor, so a "back" or
 * "resumed" message clears itself after two minutes. Each message that states a time takes it from
 * the Clock.
 */
#include "outagenotices.h"

#include "base/clock.h"
#include "noticebanner.h"

#include <QDir>

namespace {

const QString Receiver = QStringLiteral("receiver");
const QString Recording = QStringLiteral("recording");
const QString Journal = QStringLiteral("journal");

} // namespace

OutageNotices::OutageNotices(NoticeBanner &banner, const Clock &clock, QObject *parent)
    : QObject(parent), m_banner(banner), m_clock(clock)
{}

void OutageNotices::receiverLost(const QString &device, const ReceiverPort::Error &error)
{
    // The two-argument arg fills %1 and %2; the chained calls then fill %3 with the error number
    // and %4 with its description.
    m_banner.setNotice(Receiver, tr("The receiver on %1 is not answering since %2 (%3 - %4). "
                                    "Calls cannot come in until it is back; Corvalo keeps "
                                    "trying to reopen it.")
                                     .arg(device, timeOfDay())
                                     .arg(error.number)
                                     .arg(error.description));
}

void OutageNotices::receiverBack(const QString &device)
{
    m_banner.setNotice(Receiver,
                       tr("The receiver on %1 is back since %2.").arg(device, timeOfDay()),
                       GoodNewsShownFor);
}

void OutageNotices::recordingHeld(const QString &error)
{
    m_banner.setNotice(Recording,
                       tr("Calls cannot be written to the database (%1). They are shown as "
                          "usual and will be written as soon as the database accepts them.")
                           .arg(error));
}

void OutageNotices::recordingResumed()
{
    m_banner.setNotice(
        Recording,
        tr("Recording resumed at %1: the held calls are in the database.").arg(timeOfDay()),
        GoodNewsShownFor);
}

void OutageNotices::closingWait(qsizetype heldWrites)
{
    // %n picks the singular or plural form from heldWrites when a translation provides them.
    m_banner.setNotice(Recording, tr("Closing: waiting for the database to take %n held "
                                     "write(s); what it does not take is kept for the next start.",
                                     nullptr, int(heldWrites)));
}

void OutageNotices::journalReplayed(const QString &journal, const HeldWriteJournal::Replay &replay)
{
    const QString file = QDir::toNativeSeparators(journal);
    const QString waiting =
        tr("The writes held when Corvalo last closed, in %1, could not be written (%2); they are "
           "kept for the next start.")
            .arg(file, replay.error);
    // Exactly one of three cases sets a notice: damaged batches, a replay error alone, or writes
    // replayed. A replay with none of these leaves the journal's notice as it was.
    if (replay.batchesKept > 0) {
        // Damage is news until a technician has looked: it stays.
        const QString damaged =
            tr("The writes held when Corvalo last closed, in %1, were damaged. Batches written: "
               "%2; damaged and kept unwritten: %3, in %4 for a technician to check.")
                .arg(file)
                .arg(replay.batchesWritten)
                .arg(replay.batchesKept)
                .arg(QDir::toNativeSeparators(replay.keptIn));
        // When damage and an error come together, both sentences go into the one notice, with no
        // time limit.
        m_banner.setNotice(Journal,
                           replay.error.isEmpty() ? damaged : damaged + QLatin1Char(' ') + waiting);
    } else if (!replay.error.isEmpty()) {
        m_banner.setNotice(Journal, waiting);
    } else if (replay.written > 0) {
        // Only a clean replay is good news and leaves by itself.
        m_banner.setNotice(Journal,
                           tr("%n write(s) held when Corvalo last closed were written to the "
                              "database from %1.",
                              nullptr, int(replay.written))
                               .arg(file),
                           GoodNewsShownFor);
    }
}

QString OutageNotices::timeOfDay() const
{
    // Always 24-hour time, whatever the locale.
    return m_clock.now().time().toString(QStringLiteral("HH:mm:ss"));
}
