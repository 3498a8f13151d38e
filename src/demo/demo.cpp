/*
 * Sets up and drives a demonstration run. prepare makes a folder holding the database, a settings
 * file and the pseudo-terminal line, and startTraffic then plays generated ward traffic into that
 * line. prepare must come first: it points QSettings at the folder before any SettingsStore is
 * built, and startTraffic writes to the line prepare opened.
 */
#include "demo.h"

#include "outputline.h"
#include "players.h"
#include "station/settingsstore.h"
#include "store/database.h"
#include "store/installeddatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr auto DemoDirectory = ":/data/demo.sql";
constexpr int DemoPort = 1;

} // namespace

// The line exists from construction but is opened only in prepare.
Demo::Demo(QObject *parent) : QObject(parent), m_line(std::make_unique<OutputLine>()) {}

Demo::~Demo() = default;

QString Demo::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/demo");
}

bool Demo::prepare(const QString &folder, QString *error)
{
    // Each failure path writes `*error`, so callers must pass a valid pointer.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    const QString database = Database::filePath(folder);
    // The database is built from the bundled script only when its file is missing, so a database
    // left by an earlier demo is reused as it stands.
    if (!QFileInfo::exists(database) &&
        !createDatabase(database, error, {QLatin1String(DemoDirectory)}))
        return false;
    if (!m_line->openPseudoTerminal()) {
        *error = m_line->errorString();
        return false;
    }

    // This redirects every native-format, user-scope QSettings in the process to the demo folder.
    // It has to precede the SettingsStore below and any later one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    SettingsStore settings;
    // The receiver port is set to 1, and port 1 is mapped to the pseudo-terminal's device, so the
    // station opens the simulated receiver.
    settings.setText(SettingsKey::Port, QString::number(DemoPort));
    settings.setSerialDevice(DemoPort, m_line->description());
    // A pseudo-terminal carries no parity.
    settings.setText(SettingsKey::ReceiverParity, QStringLiteral("none"));
    // Thresholds changed in the demo's settings window are kept.
    for (const auto &[key, seconds] :
         {std::pair{SettingsKey::NormalReminderAfter, NormalReminderAfter},
          {SettingsKey::NormalEscalateAfter, NormalEscalateAfter},
          {SettingsKey::AssistReminderAfter, AssistReminderAfter},
          {SettingsKey::AssistEscalateAfter, AssistEscalateAfter}})
        if (settings.text(key).isEmpty())
            settings.setText(key, QString::number(seconds));
    return true;
}

void Demo::startTraffic()
{
    // Each start draws a new random seed, so traffic differs from run to run. Assigning a new
    // player destroys any earlier one.
    m_player = std::make_unique<TrafficPlayer>(traffic(QRandomGenerator::global()->generate()),
                                               std::nullopt, *m_line);
    m_player->start();
}

TrafficGenerator::Settings Demo::traffic(quint32 seed)
{
    TrafficGenerator::Settings traffic{FirstPoint, LastPoint, AssistShare, Rate, seed};
    // With startAtOnce set, the first call comes immediately instead of after the generator's
    // usual wait.
    traffic.startAtOnce = true;
    traffic.longCallEvery = LongCallEvery;
    traffic.longCallExtra = LongCallExtra;
    return traffic;
}
