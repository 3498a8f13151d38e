#pragma once

// The settings window on a real settings store, a database in a temporary folder and a
// program folder of its own.
#include "manualclock.h"
#include "scripteddialogs.h"
#include "settings/ui/frmsettings.h"
#include "station/settingsstore.h"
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
