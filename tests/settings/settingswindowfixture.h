#pragma once

// The settings window on a real settings store, a database in a temporary folder, a program
// folder and a configuration folder (for the autostart entry) of its own.
#include "manualclock.h"
#include "scripteddialogs.h"
#include "settings/ui/frmsettings.h"
#include "station/settingsstore.h"
#include "testconfigfolder.h"
#include "testdatabase.h"
#include "testsettings.h"

#include <QTemporaryDir>

#include <memory>

struct SettingsWindowFixture
{
    std::unique_ptr<frmSettings> open()
    {
        auto window =
            std::make_unique<frmSettings>(store, db.connection(), clock, dialogs, program.path());
        window->show();
        return window;
    }

    TestConfigFolder config;
    TestSettings settings;
    TestDatabase db;
    QTemporaryDir program;
    ManualClock clock;
    ScriptedDialogs dialogs;
    SettingsStore store;
};

template <typename T> T *child(QWidget &window, const QString &name)
{
    return window.findChild<T *>(name);
}
