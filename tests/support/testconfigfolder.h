#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// Points XDG_CONFIG_HOME, the user's configuration folder, at an empty temporary folder for
// one test, so that nothing a test writes there (the autostart entry) reaches the user's own.
class TestConfigFolder
{
public:
    TestConfigFolder()
        : m_saved(qgetenv("XDG_CONFIG_HOME")),
          m_wasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    }
    ~TestConfigFolder()
    {
        if (m_wasSet)
            qputenv("XDG_CONFIG_HOME", m_saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TestConfigFolder(const TestConfigFolder &) = delete;
    TestConfigFolder &operator=(const TestConfigFolder &) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_wasSet;
};
