#pragma once

// A station as the tests start it: a program folder with its database, the settings store,
// a receiver on a pseudo-terminal, and the window's surroundings.
#include "engineprobe.h"
#include "manualclock.h"
#include "pseudoterminal.h"
#include "recordingsoundplayer.h"
#include "scripteddialogs.h"
#include "shell/ui/frmmain.h"
#include "station/callstation.h"
#include "store/database.h"
#include "testdatabase.h"
#include "testsettings.h"
#include "webview/webview.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace std::chrono_literals;

// A program folder with its database, the settings store, and the window's surroundings.
struct Station
{
    Station()
    {
        TestDatabase::createFile(Database::filePath(folder.path()));
        settings.store()->setValue("Serial/ReceiverParity", "none");
        settings.store()->setValue("Serial/COM1", receiver.slavePath());
    }

    // The window on a station of its own, with the services it runs beside its calls.
    frmMain &window()
    {
        if (!m_window) {
            m_station = std::make_unique<CallStation>(
                CallStation::Environment{clock, sounds, folder.path(),
                                         commandLineSetsDebugMode(arguments)});
            m_station->addService(std::make_unique<WebView>(*m_station));
            m_window = std::make_unique<frmMain>(
                frmMain::Environment{*m_station, dialogs, 20ms, demo});
        }
        return *m_window;
    }

    CallStation &station()
    {
        window();
        return *m_station;
    }

    // What was handed to the engine is done and shown.
    void settle() { settleEngine(station()); }

    void closeWindow()
    {
        m_window.reset();
        m_station.reset();
    }

    QList<QVariantList> rows(const QString &sql)
    {
        return TestDatabase::rowsIn(Database::filePath(folder.path()), sql);
    }

    void addCallPoint(const QString &number, const QString &name)
    {
        TestDatabase::addCallPoint(Database::filePath(folder.path()), number, name);
    }

    // Done to the database file as another program would.
    void execute(const QString &sql)
    {
        TestDatabase::executeIn(Database::filePath(folder.path()), sql);
    }

    QStringList audit()
    {
        QStringList actions;
        for (const auto &row : rows(QStringLiteral("SELECT [Action] FROM AppActivity")))
            actions.append(row.first().toString());
        return actions;
    }

    template <typename T> T *child(const char *name)
    {
        return window().findChild<T *>(QLatin1String(name));
    }

    QTemporaryDir folder;
    TestSettings settings;
    PseudoTerminal receiver;
    ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};
    RecordingSoundPlayer sounds;
    ScriptedDialogs dialogs;
    QStringList arguments;
    bool demo = false;

private:
    std::unique_ptr<CallStation> m_station;
    std::unique_ptr<frmMain> m_window;
};

// Keys typed one by one into whatever has the keyboard focus, as a person types.
inline void type(const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::qWait(5);
    }
}

inline QStringList rowTexts(QAbstractItemView *list, int row)
{
    const QAbstractItemModel *model = list->model();
    if (!model || row >= model->rowCount())
        return {};
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts.append(model->index(row, column).data().toString());
    return texts;
}
