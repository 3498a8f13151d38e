#pragma once

// The program run without a window as a ward's station: its own data folder and settings
// file, its receiver on a pseudo-terminal, and its central link set to a role of the site.
#include "central/centralsettings.h"
#include "pseudoterminal.h"
#include "store/database.h"
#include "testdatabase.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class StationProcess
{
public:
    StationProcess(const QString &station, const QString &connection)
    {
        TestDatabase::createFile(databasePath());
        QSettings settings(configFile(), QSettings::IniFormat);
        settings.setValue("Serial/COM1", receiver.slavePath());
        settings.setValue("Serial/ReceiverParity", "none");
        settings.setValue(CentralKey::Enabled, "true");
        settings.setValue(CentralKey::Connection, connection);
        settings.setValue(CentralKey::Station, station);
    }
    ~StationProcess() { stop(); }

    QString databasePath() const { return Database::filePath(m_folder.path()); }

    void setSetting(const QString &key, const QString &value)
    {
        QSettings(configFile(), QSettings::IniFormat).setValue(key, value);
    }

    // Starts the program; `environment` adds to the test's own.
    bool start(const QStringList &environment = {})
    {
        m_log.clear();
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const QString &pair : environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        m_process->setProcessEnvironment(env);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardError,
                         [this] { m_log += QString::fromUtf8(m_process->readAllStandardError()); });
        m_process->start(
            QStringLiteral(CORVALO_EXECUTABLE),
            {QStringLiteral("--headless"), QStringLiteral("--database"), m_folder.path()});
        return m_process->waitForStarted();
    }

    // Whether it has written its start to the audit log: it reads its receiver from then on.
    bool recording() { return audit().contains(QStringLiteral("Started Corvalo")) && running(); }
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    // Whether it ended through SIGKILL.
    bool killed() const
    {
        return m_process && m_process->state() == QProcess::NotRunning &&
               m_process->exitStatus() == QProcess::CrashExit;
    }

    // Closes it as the service manager would, and waits.
    void stop()
    {
        if (!running())
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(30000))
            m_process->kill();
        m_process->waitForFinished();
    }

    // Ends it at once, as a crash or a power cut would.
    void kill()
    {
        if (!running())
            return;
        m_process->kill();
        m_process->waitForFinished();
    }

    bool send(const QByteArray &text) { return receiver.write(text); }

    // What it wrote to standard error so far.
    QString log() const { return m_log; }

    QStringList audit() { return TestDatabase::auditIn(databasePath()); }
    int recordedCalls()
    {
        return TestDatabase::rowsIn(databasePath(),
                                    QStringLiteral("SELECT count(*) FROM CallTransactions"))
            .value(0)
            .value(0)
            .toInt();
    }
    int outbox()
    {
        return TestDatabase::rowsIn(databasePath(),
                                    QStringLiteral("SELECT count(*) FROM CentralOutbox"))
            .value(0)
            .value(0)
            .toInt();
    }

    PseudoTerminal receiver;

private:
    QString configFile() const
    {
        return m_folder.filePath(QStringLiteral("config/Corvalo/Corvalo.conf"));
    }

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    QString m_log;
};
