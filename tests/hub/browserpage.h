#pragma once

// A page in headless Chromium, driven by browserdriver.py: the test opens an address and
// waits until a JavaScript expression on the page is true.
#include "testservices.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

class BrowserPage
{
public:
    static constexpr int Patience = 60; // seconds: a deadline for a stuck run

    static bool available()
    {
        return QFile::exists(QStringLiteral("/usr/lib/chromium/chromium")) &&
               QFile::exists(QStringLiteral("/usr/bin/chromedriver"));
    }

    BrowserPage()
    {
        m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_driver.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(CORVALO_BROWSER_DRIVER)});
        m_ready = m_driver.waitForStarted() && answer(Patience * 2).value(u"ok").toBool();
    }
    ~BrowserPage()
    {
        m_driver.closeWriteChannel();
        if (!m_driver.waitForFinished(30000))
            m_driver.kill();
    }

    bool isReady() const { return m_ready; }

    bool open(const QString &url)
    {
        return ask({{QStringLiteral("open"), url}}).value(u"ok").toBool();
    }

    // Waits until `expression` is truthy on the page; its value, or the page's markup and
    // "timed out" in `failure`.
    std::optional<QJsonValue> until(const QString &expression, QString *failure = nullptr)
    {
        const QJsonObject reply =
            ask({{QStringLiteral("until"), expression}, {QStringLiteral("timeout"), Patience}});
        if (reply.value(u"ok").toBool())
            return reply.value(u"value");
        if (failure)
            *failure = reply.value(u"error").toString() + QStringLiteral(": ") +
                       reply.value(u"page").toString();
        return std::nullopt;
    }

private:
    QJsonObject ask(const QJsonObject &command)
    {
        m_driver.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        return answer(Patience + 30);
    }

    QJsonObject answer(int seconds)
    {
        while (!m_driver.canReadLine()) {
            if (m_driver.state() != QProcess::Running || !m_driver.waitForReadyRead(seconds * 1000))
                return {};
        }
        return QJsonDocument::fromJson(m_driver.readLine()).object();
    }

    QProcess m_driver;
    bool m_ready = false;
};
