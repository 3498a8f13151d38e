// The main window's menu commands: each hands the window that does the work what it needs
// of the station.
#include "frmmain.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "callpoints/ui/frmcallpoints.h"
#include "controls/ui/progressjob.h"
#include "controls/ui/screenplacement.h"
#include "displays/ui/displayupload.h"
#include "frmwhatsnew.h"
#include "mainmenu.h"
#include "settings/ui/frmsettings.h"
#include "store/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

void frmMain::showAbout()
{
    frmSplashscreen about(this);
    about.setAdditionalInfo(
        QStringLiteral("COM Port: %1 - Settings: %2")
            .arg(runtimeSettings().Port)
            .arg(m_station.store().receiverLine(runtimeSettings().Port).describe()));
    about.exec();
}

void frmMain::showWhatsNew()
{
    frmWhatsNew whatsNew(this);
    whatsNew.exec();
}

// The configuration window works beside the monitor; asking again brings it forward.
void frmMain::showCallPoints()
{
    frmCallPoints &window = callPointsWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

frmCallPoints &frmMain::callPointsWindow()
{
    if (!m_callPointsWindow) {
        m_callPointsWindow = new frmCallPoints(m_station.connection(), m_env.dialogs, this);
        m_callPointsWindow->setAttribute(Qt::WA_DeleteOnClose);
        ScreenPlacement::placeBesideOwner(m_callPointsWindow);
    }
    return *m_callPointsWindow;
}

// The call point window carries the upload; the station keeps taking calls meanwhile.
void frmMain::runDisplayUpload()
{
    frmCallPoints &window = callPointsWindow();
    DisplayUpload({[this] { m_station.closeReceiver(); }, [this] { m_station.reopenReceiver(); },
                   m_station.settings(), m_station.store(), m_env.dialogs, m_station.connection(),
                   clock(), this})
        .run(window.uploadPanel(), window);
}

void frmMain::showReport(ReportKind kind)
{
    m_reports.open(kind, m_station.connection(), clock(), m_station.store());
}

void frmMain::showSettings()
{
    frmSettings settings(m_station.store(), m_station.connection(), clock(), m_env.dialogs,
                         m_station.programFolder(), this);
    connect(&settings, &frmSettings::applied, this, &frmMain::applySettings);
    ScreenPlacement::placeBesideOwner(&settings);
    settings.exec();
}

void frmMain::applySettings()
{
    m_station.readSettings();
    applyViewTimers();
    TestAndOpenPort();
    m_station.applyServices();
    // After the services, whose keys are read with the rest.
    sayUnusableSettings(m_station.reportUnusableSettings());
}

void frmMain::runBackup()
{
    // One copy at a time into today's file.
    if (!m_menu->mnuFileBackup->isEnabled())
        return;
    const auto failure = [](const Backup::Error &error) {
        return QStringLiteral("An error occured while attempting to create backup\n%1 - %2")
            .arg(error.number)
            .arg(error.description);
    };
    const auto fail = [this](const QString &text) {
        m_env.dialogs.message(Dialogs::Icon::Exclamation, QStringLiteral("Error creating Backup"),
                              text);
    };
    const Backup::Target target =
        Backup::target(m_station.store().text(SettingsKey::BackupLocation),
                       m_station.programFolder(), clock().now().date());
    if (target.error)
        return fail(failure(*target.error));
    if (QFileInfo::exists(target.path) &&
        !m_env.dialogs.question(QStringLiteral("Overwrite Backup?"),
                                QStringLiteral("A backup for today already exists. Do you wish to "
                                               "overwrite exisiting backup?"))) {
        m_env.dialogs.message(Dialogs::Icon::Information, QStringLiteral("No Backup"),
                              QStringLiteral("Existing backup was not overwritten."));
        return;
    }
    // A large database takes a while: it is copied on a thread of its own, in steps, while
    // the window shows and takes calls.
    m_menu->mnuFileBackup->setEnabled(false);
    const QString path = target.path;
    ProgressJob::run(
        *QThreadPool::globalInstance(), this,
        tr("Copying the database to %1...").arg(QDir::toNativeSeparators(path)),
        [database = m_station.databasePath(), path,
         failure](const ProgressJob::Progress &progress) {
            const auto error = Backup::copyDatabaseFile(database, path, progress);
            return error ? failure(*error) : QString();
        },
        [this, path, fail](const std::optional<QString> &error) {
            m_menu->mnuFileBackup->setEnabled(true);
            if (!error) // cancelled: whoever cancelled needs no box
                return;
            if (!error->isEmpty())
                return fail(*error);
            m_env.dialogs.message(Dialogs::Icon::Information, QStringLiteral("Backup Complete"),
                                  QStringLiteral("Backup was successfully written to %1")
                                      .arg(QDir::toNativeSeparators(path)));
        });
}
