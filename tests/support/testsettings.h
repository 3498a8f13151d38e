#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// Points the per-user settings store at an empty temporary folder for one test.
class TestSettings
{
public:
    TestSettings();

    // Direct access to the store, to plant values as a user or an older version left them.
    std::unique_ptr<QSettings> store() const;
    void clear();

private:
    QTemporaryDir m_dir;
};
