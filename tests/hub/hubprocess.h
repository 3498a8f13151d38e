/*
 * Runs the program as a hub in a child process, isolated in a temporary folder that holds its
 * settings file and runtime directory. The constructor picks a free loopback port and writes the
 * connection and port into that file; setSetting adds further keys and must come before start().
 * start() launches the executable with --hub and collects its standard error for log(). get()
 * issues HTTP requests to the hub's port, and stop(), also run by the destructor, ends the
 * process.
 */
#pragma once

// The program run as the site's hub: its own settings file, reading the central database as
// a reader's role, serving its page on a free port of the loopback address.
#include "hub/hubsettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class HubProcess
{
public:
    explicit HubProcess(const QString &connection)
    {
        // Listening on port 0 lets the system choose a free port; the probe closes when the
        // constructor returns, leaving the port for the hub.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        QSettings settings(m_folder.filePath(QStringLiteral("config/Corvalo/Corvalo.conf")),
                           QSettings::IniFormat);
        settings.setValue(HubKey::Connection, connection);
        settings.setValue(QStringLiteral("Hub/Port"), m_port);
    }
    ~HubProcess() { stop(); }

    void setSetting(const QString &key, const QVariant &value)
    {
        // The temporary QSettings writes the value when it is destroyed at the end of the
        // statement.
        QSettings(m_folder.filePath(QStringLiteral("config/Corvalo/Corvalo.conf")),
                  QSettings::IniFormat)
            .setValue(key, value);
    }

    bool start()
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // On Linux QSettings looks under XDG_CONFIG_HOME, so the child reads the file the
        // constructor wrote.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process->setProcessEnvironment(env);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardError,
                         [this] { m_log += QString::fromUtf8(m_process->readAllStandardError()); });
        m_process->start(QStringLiteral(CORVALO_EXECUTABLE), {QStringLiteral("--hub")});
        return m_process->waitForStarted();
    }

    void stop()
    {
        // Does nothing when start() was never called or the process already ended.
        if (!m_process || m_process->state() != QProcess::Running)
            return;
        m_process->terminate();
        // Terminate first; kill only if it has not exited within 30 s.
        if (!m_process->waitForFinished(30000))
            m_process->kill();
        m_process->waitForFinished();
    }

    // Whether it ended by itself, and its exit code.
    std::optional<int> ended()
    {
        // nullopt also when the process is still running after 30 s.
        if (!m_process || !m_process->waitForFinished(30000))
            return std::nullopt;
        return m_process->exitCode();
    }

    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    struct Reply
    {
        int status = 0;
        QByteArray body;
    };
    // A GET on the hub, as a monitoring system makes it.
    Reply get(const QString &path)
    {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url(path)))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // On a 20 s timeout the reply has status 0 and an empty body.
        if (!finished.wait(20000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->readAll()};
    }

    QString log() const { return m_log; }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_log;
};
