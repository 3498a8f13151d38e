/*
 * Runs the menu's zone-display upload together with the user. run refuses a second upload and
 * reports how the upload ended. WriteQM checks the display port and, when it shares the receiver's
 * device, stops the receiver, uploads, then closes the display port and reopens the receiver.
 * upload asks for zones, opens the port and builds the opening. send turns the call point
 * directory into records and waits in a local event loop for DisplayWriter to finish. Failing
 * steps go through guarded, which offers Abort, Retry or Ignore.
 */
#include "displayupload.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "base/runtimesettings.h"
#include "callpoints/clscallpoints.h"
#include "displays/displaywriter.h"
#include "displays/zonedisplayformat.h"
#include "frmzoneselection.h"
#include "station/settingsstore.h"
#include "uploadpanel.h"

#include <QEventLoop>
#include <QWidget>

namespace {

// This is the outcome for any backing out before the first byte, so its record count stays at the
// default.
UploadOutcome cancelledBeforeSending()
{
    return UploadOutcome::before(UploadOutcome::Result::Cancelled);
}

} // namespace

void DisplayUpload::run(UploadPanel &panel, QWidget &host)
{
    // The menu stays reachable while a table goes out: one upload at a time.
    if (panel.commWriteRodar().isRunning()) {
        // An upload already under way brings its host window forward instead of starting another.
        host.raise();
        return;
    }
    const UploadOutcome outcome = WriteQM(panel, host, ZoneDisplay::CallPointCount);
    // The host is hidden after every outcome, NotStarted included.
    host.hide();
    // NotStarted has already shown the port dialog, so no second message follows.
    if (outcome.result != UploadOutcome::Result::NotStarted)
        m_context.dialogs.message(outcome.isFailure() ? Dialogs::Icon::Exclamation
                                                      : Dialogs::Icon::Information,
                                  outcome.title(), outcome.message());
}

UploadOutcome DisplayUpload::WriteQM(UploadPanel &panel, QWidget &host, qint16 numberOfCallPoints)
{
    const RuntimeSettings &settings = m_context.settings;

    // A port number of 0 or less stops the upload unless DebugMode is on, because the dry run
    // needs no port.
    if (settings.CommPortRodar <= 0 && !settings.DebugMode) {
        m_context.dialogs.message(
            Dialogs::Icon::Exclamation, QStringLiteral("Incorrect Quaymark COMM Port number"),
            QStringLiteral("Please correctly configure the COM Port for Quaymark. The selected "
                           "port %1 is not functional.")
                .arg(settings.CommPortRodar));
        return UploadOutcome::before(UploadOutcome::Result::NotStarted);
    }
    // In DebugMode the receiver is left running even on a shared device, since a dry run writes
    // nothing.
    if (!portIsShared() || settings.DebugMode)
        return upload(panel, host, numberOfCallPoints);
    if (!releaseSharedPort())
        return cancelledBeforeSending();
    // The user stopped the receiver for the upload, not for longer.
    const UploadOutcome outcome = upload(panel, host, numberOfCallPoints);
    // The display port is closed before the reopen so the receiver can take the device. This holds
    // for every outcome of upload, a cancelled zone dialog included.
    panel.commWriteRodar().close();
    m_context.reopenReceiver();
    return outcome;
}

UploadOutcome DisplayUpload::upload(UploadPanel &panel, QWidget &host, qint16 numberOfCallPoints)
{
    const RuntimeSettings &settings = m_context.settings;
    frmZoneSelection &zoneDialog = frmZoneSelection::of(m_context.owner, m_context.conn);
    // exec() blocks until zones are chosen or the dialog is cancelled.
    zoneDialog.exec();
    if (zoneDialog.CancelPressed())
        return cancelledBeforeSending();

    // The host appears only after the zones are chosen.
    if (!host.isVisible())
        host.show();
    panel.showProgress(numberOfCallPoints);
    const quint8 zones = ZoneDisplay::zoneByte(zoneDialog.zones());

    // A dry run without a display port has nothing to open.
    const bool openPort = settings.CommPortRodar > 0;
    const QString device = m_context.store.serialDevice(settings.CommPortRodar);
    // With no port number, this counts as opened without trying. Otherwise the open is retried on
    // Retry. Ignore goes on with a port that did not open, and outside a dry run the writer then
    // fails at its first byte.
    const bool opened = !openPort || guarded([&]() -> std::optional<StepError> {
        if (const auto error = panel.commWriteRodar().open(device))
            return StepError{error->number, error->description};
        return std::nullopt;
    });
    if (!opened) {
        // On Abort the panel is hidden, and run hides the host.
        panel.hide();
        return cancelledBeforeSending();
    }

    // The opening is TableStart followed by a header built from today's date and the zone byte.
    QByteArray opening(1, ZoneDisplay::TableStart);
    opening += ZoneDisplay::header(m_context.clock.now().date(), zones);
    const UploadOutcome outcome = send(panel, opening, numberOfCallPoints);
    panel.hide();
    return outcome;
}

UploadOutcome DisplayUpload::send(UploadPanel &panel, const QByteArray &opening,
                                  qint16 numberOfCallPoints)
{
    // The directory is read before anything goes out, so a database that cannot be read
    // leaves the display as it was when the user gives up.
    clsCallPoints directory;
    directory.Init(m_context.conn);
    const bool loaded = guarded([&]() -> std::optional<StepError> {
        // A negative return from Load means failure. Error number 0 makes guarded show the
        // description alone.
        if (directory.Load() < 0)
            return StepError{0, directory.lastError()};
        return std::nullopt;
    });
    if (!loaded)
        return cancelledBeforeSending();
    // Call point numbers run from 1 to N, all drawn from the one loaded directory.
    QList<QByteArray> records;
    for (int number = 1; number <= numberOfCallPoints; ++number)
        records.append(ZoneDisplay::record(number, directory));

    DisplayWriter &writer = panel.commWriteRodar();
    UploadOutcome outcome =
        UploadOutcome::before(UploadOutcome::Result::Cancelled, int(records.size()));
    QEventLoop loop;
    // Because the connection uses `loop` as its context, it is broken when `loop` is destroyed at
    // return. A later finished signal therefore never reaches these locals.
    QObject::connect(&writer, &DisplayWriter::finished, &loop, [&](const UploadOutcome &result) {
        outcome = result;
        loop.quit();
    });
    // The pause comes from WriteDisplaySleepMS, and DebugMode makes the upload a dry run.
    writer.start(opening, records,
                 std::chrono::milliseconds(m_context.settings.WriteDisplaySleepMS),
                 m_context.settings.DebugMode);
    // The window, its timers and the receiver go on working while the table goes out.
    loop.exec();
    return outcome;
}

bool DisplayUpload::portIsShared() const
{
    const RuntimeSettings &settings = m_context.settings;
    // By device: two numbers may lead to one.
    return m_context.store.serialDevice(settings.Port) ==
           m_context.store.serialDevice(settings.CommPortRodar);
}

bool DisplayUpload::releaseSharedPort()
{
    const RuntimeSettings &settings = m_context.settings;
    const bool stop = m_context.dialogs.question(
        QStringLiteral("Stop Corvalo for Quaymark upload?"),
        QStringLiteral("Corvalo and the Quaymark uploader are sharing COMM Port %1. \n\n"
                       "If you choose to continue Corvalo will not function and will require a "
                       "restart. \n\nYou need to ensure that the Quaymark Display is connected "
                       "to COMM Port %2. Do you wish to stop Corvalo and upload to the Quaymark "
                       "Display?")
            .arg(settings.Port)
            .arg(settings.CommPortRodar),
        Dialogs::Icon::Stop);
    // The receiver is stopped only on Yes; WriteQM reopens it once the upload ends.
    if (stop)
        m_context.stopReceiver();
    return stop;
}

bool DisplayUpload::guarded(const Step &step)
{
    // Retry reruns the whole step; the loop leaves only on success, Ignore or Abort.
    for (;;) {
        const std::optional<StepError> error = step();
        if (!error)
            return true;
        // For example, error number 2 with description "Access denied" reads "2 - Access denied in
        // WriteQM.", while number 0 drops the number and the dash.
        const QString text =
            error->number != 0
                ? QStringLiteral("%1 - %2 in WriteQM.").arg(error->number).arg(error->description)
                : QStringLiteral("%1 in WriteQM.").arg(error->description);
        switch (m_context.dialogs.abortRetryIgnore(QString(), text)) {
        case Dialogs::Action::Retry:
            continue;
        case Dialogs::Action::Ignore:
            // Ignore returns true as though the step had worked.
            return true;
        case Dialogs::Action::Abort:
            return false;
        }
    }
}
