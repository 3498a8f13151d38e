/*
 * Tests the settings window frmSettings through its widgets, found by object name, on the
 * fixture's real settings file, database, scripted dialogs and config folder. Each case opens a
 * window, types or clicks, then calls apply or presses Save, Ok or Cancel. It then reads the
 * result back from the settings, the database, the autostart file or the message boxes the window
 * raised. Save applies and keeps the window open. Ok applies and hides it unless a part fails, and
 * Cancel hides it without storing. audit reads AppActivity to check that openings and saves are
 * logged.
 */
#include "settings/autostartentry.h"
#include "settings/clssettings.h"
#include "settingswindowfixture.h"
#include "store/backup.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

struct Fixture : SettingsWindowFixture
{
    // Returns the text of the line edit with the given object name.
    QString text(frmSettings &window, const char *name)
    {
        return window.findChild<QLineEdit *>(QLatin1String(name))->text();
    }

    // Where the fixture's config folder should hold the autostart entry.
    QString autostartFile() const { return config.path() + "/autostart/corvalo.desktop"; }

    // The program the autostart entry starts, as its Exec line gives it.
    QString autostartExec() const
    {
        QFile file(autostartFile());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // Returns the Exec value as written, still quoted and escaped, so tests compare it with
        // execValue rather than with the plain path; mid(5) skips "Exec=".
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("Exec="))
                return QString::fromUtf8(line.mid(5));
        }
        return QString();
    }

    QStringList audit()
    {
        QStringList actions;
        // Ordering by rowid returns the actions in the order they were written.
        for (const auto &row : db.rows("SELECT [Action] FROM AppActivity ORDER BY rowid"))
            actions.append(row.first().toString());
        return actions;
    }
};

} // namespace

class tst_frmSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshStoreShowsDefaults()
    {
        Fixture f;
        auto window = f.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Settings"));
        // The boxes show the defaults of a fresh store.
        QCOMPARE(f.text(*window, "txtAutoRemoveCall"), QStringLiteral("1"));
        QCOMPARE(f.text(*window, "txtCalculateCallLength"), QStringLiteral("1"));
        QCOMPARE(f.text(*window, "txtStatusRefreshTime"), QStringLiteral("2"));
        QCOMPARE(f.text(*window, "txtPort"), QStringLiteral("1"));
        QCOMPARE(f.text(*window, "txtPortRodar"), QStringLiteral("0"));
        QCOMPARE(f.text(*window, "txtDisplayWriteDelayMs"), QStringLiteral("20"));
        QCOMPARE(f.text(*window, "txtNormalReminderAfter"), QStringLiteral("120"));
        QCOMPARE(f.text(*window, "txtNormalEscalateAfter"), QStringLiteral("300"));
        QCOMPARE(f.text(*window, "txtAssistReminderAfter"), QStringLiteral("30"));
        QCOMPARE(f.text(*window, "txtAssistEscalateAfter"), QStringLiteral("120"));
        QVERIFY(child<QCheckBox>(*window, "chkPlayAlertSound")->isChecked());
        QVERIFY(!child<QCheckBox>(*window, "chkPlayNormalSound")->isChecked());
        // Option 0 is chosen, so option 2 and the zone boxes are hidden.
        QVERIFY(child<QRadioButton>(*window, "optWriteDisplay0")->isChecked());
        QVERIFY(child<QRadioButton>(*window, "optWriteDisplay2")->isHidden());
        QVERIFY(child<QLineEdit>(*window, "txtZone1")->isHidden());
        auto *backup = child<QLineEdit>(*window, "txtBackupLocation");
        // The backup box shows the default folder derived from the program folder, in a colour
        // other than black.
        QCOMPARE(backup->text(), Backup::defaultFolder(f.program.path()));
        QVERIFY(backup->palette().color(QPalette::Text) != QColor(Qt::black));
        // Opening the window logs one row; nothing has been saved yet.
        QCOMPARE(f.audit(), QStringList{"Opened Corvalo Settings"});
    }

    void alertSoundMinusOneIsChecked()
    {
        Fixture f;
        // A stored -1 counts as ticked, and apply writes it back as 1.
        f.settings.store()->setValue("Settings/AlertSound", "-1");
        auto window = f.open();
        QVERIFY(child<QCheckBox>(*window, "chkPlayAlertSound")->isChecked());
        window->apply();
        QCOMPARE(f.settings.store()->value("Settings/AlertSound").toString(), QStringLiteral("1"));
    }

    void numberBoxesTakeDigitsOnly_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        // Number boxes drop anything that is not a digit, so "1m0" gives "10". The port box keeps
        // two digits, so "x123" gives "12". The display port box takes any character but keeps
        // only two, so "a-5" gives "a-".
        QTest::newRow("seconds") << "txtAutoRemoveCall"
                                 << "a-5"
                                 << "5";
        QTest::newRow("waiting threshold") << "txtAssistEscalateAfter"
                                           << "1m0"
                                           << "10";
        QTest::newRow("port, two digits") << "txtPort"
                                          << "x123"
                                          << "12";
        QTest::newRow("display port takes anything") << "txtPortRodar"
                                                     << "a-5"
                                                     << "a-";
    }

    void numberBoxesTakeDigitsOnly()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture f;
        auto window = f.open();
        auto *edit = child<QLineEdit>(*window, box);
        // The box is cleared first, so the result is only what keyClicks typed.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    void backupBoxKeepsTheDefaultOutOfTheStore()
    {
        Fixture f;
        auto window = f.open();
        // Applied while showing the default, the window stores nothing under BackupLocation.
        window->apply();
        QVERIFY(!f.settings.store()->contains("Settings/BackupLocation"));

        auto *backup = child<QLineEdit>(*window, "txtBackupLocation");
        backup->setText("/srv/backups");
        window->apply();
        QCOMPARE(f.settings.store()->value("Settings/BackupLocation").toString(),
                 QStringLiteral("/srv/backups"));
    }

    void backupBoxGoesGreyAgainOnTheDefault()
    {
        Fixture f;
        auto window = f.open();
        // Waits until the window is active so that setFocus takes effect.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *backup = child<QLineEdit>(*window, "txtBackupLocation");
        // Tab 3 holds the backup box.
        window->findChild<QTabWidget *>("TabStrip1")->setCurrentIndex(3);
        backup->setFocus();
        // While it has focus, the box shows black text for editing.
        QCOMPARE(backup->palette().color(QPalette::Text), QColor(Qt::black));
        // The default in upper case: once focus leaves, the box shows the default as written
        // again, in grey.
        backup->setText(Backup::defaultFolder(f.program.path()).toUpper());
        child<QLineEdit>(*window, "txtZone1")->setFocus(); // any other box
        window->findChild<QTabWidget *>("TabStrip1")->setCurrentIndex(0);
        child<QLineEdit>(*window, "txtAutoRemoveCall")->setFocus();
        // QTRY polls, because the change follows focus events.
        QTRY_COMPARE(backup->text(), Backup::defaultFolder(f.program.path()));
        QVERIFY(backup->palette().color(QPalette::Text) != QColor(Qt::black));
    }

    void zoneRowsFollowTheOption()
    {
        Fixture f;
        // Option 1 shows the zone boxes, filled from the database's names.
        f.settings.store()->setValue("Settings/ExternalDisplayOption", "1");
        auto window = f.open();
        auto *zone1 = child<QLineEdit>(*window, "txtZone1");
        QVERIFY(!zone1->isHidden());
        QCOMPARE(zone1->text(), QStringLiteral("Z1"));
        zone1->setText("North Wing");
        // Choosing option 0 hides the zone rows, yet apply still saves the typed name to the
        // database.
        child<QRadioButton>(*window, "optWriteDisplay0")->click();
        QVERIFY(zone1->isHidden());
        QVERIFY(child<QLabel>(*window, "lblZone6")->isHidden());
        window->apply();
        QCOMPARE(f.settings.store()->value("Settings/ExternalDisplayOption").toString(),
                 QStringLiteral("0"));
        clsSettings names;
        names.Init(f.db.connection());
        names.Load();
        QCOMPARE(names.Zone(1), QStringLiteral("North Wing"));
    }

    void applyOkAndClose()
    {
        Fixture f;
        auto window = f.open();
        QSignalSpy applied(window.get(), &frmSettings::applied);
        child<QLineEdit>(*window, "txtAutoRemoveCall")->setText("9");
        // Zero is accepted and stored as 0.
        child<QLineEdit>(*window, "txtNormalEscalateAfter")->setText("0");
        child<QPushButton>(*window, "cmdSave")->click();
        QCOMPARE(applied.size(), 1);
        QVERIFY(window->isVisible());
        QCOMPARE(f.settings.store()->value("Settings/AutoRemoveCall").toString(),
                 QStringLiteral("9"));
        QCOMPARE(f.settings.store()->value("Settings/NormalEscalateAfter").toString(),
                 QStringLiteral("0"));

        child<QLineEdit>(*window, "txtAutoRemoveCall")->setText("4");
        // Cancel hides the window and does not store the 4.
        child<QPushButton>(*window, "cmdCancel")->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(f.settings.store()->value("Settings/AutoRemoveCall").toString(),
                 QStringLiteral("9"));

        auto again = f.open();
        QCOMPARE(f.text(*again, "txtAutoRemoveCall"), QStringLiteral("9"));
        child<QLineEdit>(*again, "txtStatusRefreshTime")->setText("7");
        child<QPushButton>(*again, "cmdOK")->click();
        QVERIFY(!again->isVisible());
        QCOMPARE(f.settings.store()->value("Settings/StatusRefreshTime").toString(),
                 QStringLiteral("7"));
        // Cancel logs nothing; each opening and each Save or Ok adds one row.
        QCOMPARE(f.audit(), (QStringList{"Opened Corvalo Settings", "Saved Corvalo Settings",
                                         "Opened Corvalo Settings", "Saved Corvalo Settings"}));
    }

    // Values the window does not show, or shows in a short box, come back from Ok unchanged.
    void storedValuesPassThroughWhole()
    {
        Fixture f;
        auto store = f.settings.store();
        // Values the boxes cannot produce: a sleep that no box shows, a three-digit port, a
        // display port longer than two characters, and option 2, whose radio button is hidden.
        // sync writes them out before the window reads them.
        store->setValue("Settings/WriteDisplaySleepMS", "1000");
        store->setValue("Settings/Port", "123");
        store->setValue("Settings/CommPortRodar", "COM12");
        store->setValue("Settings/ExternalDisplayOption", "2");
        store->sync();
        auto window = f.open();
        QCOMPARE(f.text(*window, "txtPort"), QStringLiteral("123"));
        QCOMPARE(f.text(*window, "txtPortRodar"), QStringLiteral("COM12"));
        child<QPushButton>(*window, "cmdOK")->click();
        QVERIFY(window->isHidden());
        store = f.settings.store();
        QCOMPARE(store->value("Settings/WriteDisplaySleepMS").toString(), QStringLiteral("1000"));
        QCOMPARE(store->value("Settings/Port").toString(), QStringLiteral("123"));
        QCOMPARE(store->value("Settings/CommPortRodar").toString(), QStringLiteral("COM12"));
        QCOMPARE(store->value("Settings/ExternalDisplayOption").toString(), QStringLiteral("2"));
    }

    // The zone names are not taken: the window says so and stays open with the names typed.
    void failedZoneSaveIsSaidAndKeepsTheWindow()
    {
        Fixture f;
        // The trigger is added through a second connection and makes every UPDATE of Settings
        // abort with its message.
        QSqlQuery other(f.db.otherConnection());
        QVERIFY(other.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Settings "
                           "BEGIN SELECT RAISE(ABORT, 'the file is locked'); END"));
        auto window = f.open();
        child<QLineEdit>(*window, "txtZone1")->setText("East Wing");
        child<QPushButton>(*window, "cmdOK")->click();
        QVERIFY(window->isVisible());
        // One exclamation box is shown, carrying the database's message.
        QCOMPARE(f.dialogs.boxes.size(), 1);
        QCOMPARE(f.dialogs.boxes.first().icon, Dialogs::Icon::Exclamation);
        QVERIFY2(f.dialogs.boxes.first().text.contains("the file is locked"),
                 qPrintable(f.dialogs.boxes.first().text));
        QCOMPARE(f.text(*window, "txtZone1"), QStringLiteral("East Wing"));

        // Once the trigger is gone, the same Ok saves the name still in the box and hides the
        // window.
        QVERIFY(other.exec("DROP TRIGGER refuse"));
        child<QPushButton>(*window, "cmdOK")->click();
        QVERIFY(window->isHidden());
        clsSettings names;
        names.Init(f.db.connection());
        names.Load();
        QCOMPARE(names.Zone(1), QStringLiteral("East Wing"));
    }

    // A stored name longer than the column is shown whole and refused with a message, not cut.
    void longZoneNameIsRefusedNotCut()
    {
        Fixture f;
        const QString longName(30, u'x');
        QSqlQuery query(f.db.connection());
        // Thirty characters, more than the 25 the window accepts, written directly so the window
        // loads them.
        QVERIFY(query.exec(QStringLiteral("UPDATE Settings SET Zone2 = '%1'").arg(longName)));
        auto window = f.open();
        QCOMPARE(f.text(*window, "txtZone2"), longName);
        // apply returns false and raises exactly one box.
        QVERIFY(!window->apply());
        QCOMPARE(f.dialogs.boxes.size(), 1);
        QVERIFY(f.dialogs.boxes.first().text.contains("longer than 25 characters"));
    }

    // The box shows whether the entry is there when the window opens.
    void startAtLoginShowsTheEntry()
    {
        Fixture f;
        // Each f.open() builds a new window, which reads whether the entry exists. In between, an
        // entry is written for this program's own path.
        QVERIFY(!child<QCheckBox>(*f.open(), "chkStartAtLogin")->isChecked());
        QCOMPARE(AutostartEntry(QCoreApplication::applicationFilePath()).setEnabled(true),
                 std::nullopt);
        QVERIFY(child<QCheckBox>(*f.open(), "chkStartAtLogin")->isChecked());
    }

    // Ticked and applied, the user's autostart entry starts this program; unticked and
    // applied, it is gone.
    void startAtLoginWritesAndRemovesTheEntry()
    {
        Fixture f;
        auto window = f.open();
        auto *box = child<QCheckBox>(*window, "chkStartAtLogin");
        // Ticking and then Save writes the file, whose Exec must equal execValue of this program's
        // path.
        QCOMPARE(box->text(), QStringLiteral("Start Corvalo when I log in"));
        box->click();
        child<QPushButton>(*window, "cmdSave")->click();
        QVERIFY(QFile::exists(f.autostartFile()));
        QCOMPARE(f.autostartExec(),
                 AutostartEntry::execValue(QCoreApplication::applicationFilePath()));

        box->click();
        child<QPushButton>(*window, "cmdSave")->click();
        // Unticking and then Save removes the file without any message box.
        QVERIFY(!QFile::exists(f.autostartFile()));
        QVERIFY(f.dialogs.boxes.isEmpty());
    }

    // The entry cannot be written: the window says so and stays open, the other settings
    // stored; once it can, Ok writes it and closes.
    void failedStartAtLoginIsSaidAndKeepsTheWindow()
    {
        Fixture f;
        const QString blocking = f.config.path() + "/autostart";
        // A plain file where the autostart folder should go keeps the entry from being written.
        QVERIFY(QFile(blocking).open(QIODevice::WriteOnly));
        auto window = f.open();
        child<QCheckBox>(*window, "chkStartAtLogin")->click();
        child<QLineEdit>(*window, "txtAutoRemoveCall")->setText("9");
        child<QPushButton>(*window, "cmdOK")->click();
        QVERIFY(window->isVisible());
        QCOMPARE(f.dialogs.boxes.size(), 1);
        QCOMPARE(f.dialogs.boxes.first().icon, Dialogs::Icon::Exclamation);
        const QString said = f.dialogs.boxes.first().text;
        QVERIFY2(said.startsWith("Starting Corvalo when you log in could not be changed") &&
                     said.contains(blocking),
                 qPrintable(said));
        // AutoRemoveCall was stored even though the entry failed.
        QCOMPARE(f.settings.store()->value("Settings/AutoRemoveCall").toString(),
                 QStringLiteral("9"));

        // With the blocking file gone, Ok writes the entry and closes.
        QVERIFY(QFile::remove(blocking));
        child<QPushButton>(*window, "cmdOK")->click();
        QVERIFY(window->isHidden());
        QVERIFY(QFile::exists(f.autostartFile()));
    }

    // The Display tab shows the report's shifts, the default when none are stored; shifts the
    // report cannot read are said and kept in the box, the stored ones left as they were.
    void shiftsAreShownCheckedAndStored()
    {
        Fixture f;
        auto window = f.open();
        // The default shifts are shown when none are stored.
        QCOMPARE(f.text(*window, "txtShifts"),
                 QStringLiteral("Day 07:00-19:00; Night 19:00-07:00"));
        const QString three =
            QStringLiteral("Early 06:00-14:00; Late 14:00-22:00; Night 22:00-06:00");
        child<QLineEdit>(*window, "txtShifts")->setText(three);
        child<QPushButton>(*window, "cmdOK")->click();
        QVERIFY(window->isHidden());
        QCOMPARE(f.settings.store()->value("Reports/Shifts").toString(), three);

        auto again = f.open();
        QCOMPARE(f.text(*again, "txtShifts"), three);
        // Late starts at 13:00, before Early ends at 14:00, so they overlap. Ok stores the other
        // settings, keeps the window and its text, and leaves the stored shifts unchanged.
        child<QLineEdit>(*again, "txtShifts")->setText("Early 06:00-14:00; Late 13:00-22:00");
        child<QPushButton>(*again, "cmdOK")->click();
        QVERIFY(again->isVisible());
        QCOMPARE(f.dialogs.boxes.size(), 1);
        QCOMPARE(f.dialogs.boxes.first().text,
                 QStringLiteral("The shifts cannot be used: Early and Late overlap at 13:00. The "
                                "other settings are stored; the shifts stay in this window to put "
                                "right."));
        QCOMPARE(f.text(*again, "txtShifts"),
                 QStringLiteral("Early 06:00-14:00; Late 13:00-22:00"));
        QCOMPARE(f.settings.store()->value("Reports/Shifts").toString(), three);
    }

    void sizeIsFixedOnceAtLoad()
    {
        Fixture f;
        auto window = f.open();
        // The size after opening must survive switching display options that show and hide the
        // zone rows.
        const QSize size = window->size();
        window->findChild<QTabWidget *>()->setCurrentIndex(1);
        child<QRadioButton>(*window, "optWriteDisplay1")->click();
        // processEvents lets pending layout requests run before the size is compared.
        QCoreApplication::processEvents();
        QCOMPARE(window->size(), size);
        child<QRadioButton>(*window, "optWriteDisplay0")->click();
        QCoreApplication::processEvents();
        QCOMPARE(window->size(), size);
    }

    // Clicking the Backup tab shows the default folder still grey, with the focus on the tabs.
    void backupTabKeepsTheGreyDefault()
    {
        Fixture f;
        auto window = f.open();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *seconds = child<QLineEdit>(*window, "txtAutoRemoveCall");
        seconds->setFocus();
        QVERIFY(seconds->hasFocus());
        QTabBar *tabs = window->findChild<QTabWidget *>()->tabBar();
        // Clicks the centre of tab 3, as a user would; the backup box gets no focus, so it stays
        // grey.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
        auto *backup = child<QLineEdit>(*window, "txtBackupLocation");
        QVERIFY(backup->isVisible());
        QVERIFY(!backup->hasFocus());
        QVERIFY(backup->palette().color(QPalette::Text) != QColor(Qt::black));
    }
};

// QTEST_MAIN, because the widgets need a QApplication.
QTEST_MAIN(tst_frmSettings)
#include "tst_frmsettings.moc"
