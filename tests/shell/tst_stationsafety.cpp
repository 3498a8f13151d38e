// The station never loses a call nor invents one: start-up that is told to end, databases that
// cannot be used, calls that arrive while the user types elsewhere, outages of the receiver and
// of the database, and calls the database still holds back at close.
#include "callpoints/ui/frmcallpoints.h"
#include "databaseholder.h"
#include "monitor/ui/queuelistview.h"
#include "readonlyfile.h"
#include "store/heldwritejournal.h"
#include "store/storedtime.h"
#include "teststation.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <atomic>
#include <optional>
#include <thread>

// Each test slot builds its own Station, so nothing carries from one test to the next except the
// runtime folder, which m_runtime keeps alive for the whole run because it lives as long as the
// test object.
class tst_StationSafety : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

    // The call point window, opened from the menu and in front.
    static frmCallPoints *openCallPoints(Station &station)
    {
        // Returns null if the main window never becomes active or the call point window never
        // takes activation, and every caller QVERIFYs the result, so a window manager that refuses
        // focus fails the test instead of letting it type into the wrong window.
        if (!QTest::qWaitForWindowActive(&station.window()))
            return nullptr;
        // Only the menu action opens the call point window here, and findChild then looks for it
        // among the main window's children.
        station.child<QAction>("mnuSetupCallPoints")->trigger();
        auto *window = station.window().findChild<frmCallPoints *>();
        window->activateWindow();
        // qWaitFor polls with its default timeout until the window manager hands activation to the
        // new window, since activateWindow only asks for it.
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; })
                   ? window
                   : nullptr;
    }

private Q_SLOTS:
    // Points XDG_RUNTIME_DIR at a temporary folder, so Qt's runtime location during the tests is a
    // folder that is deleted with the test object and not the user's own.
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())); }

    // A logout or a service stop while any box of the start-up stands ends the program
    // cleanly: the station never runs on, and a start already in the log gets its close.
    void terminationDuringAStartUpBoxEndsStartUp_data()
    {
        // The key and value go into the settings store only when the key is non-empty, so rows
        // that need no setting leave both empty.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sql"); // done to the database before the start
        QTest::addColumn<int>("box");     // the box that stands when the request comes
        // The whole expected audit log, compared entry by entry and in order, so an extra or
        // missing line fails the row.
        QTest::addColumn<QStringList>("audit");

        // The boxes stand once the receiver is open (or tried again) and the start logged.
        const QString port = QStringLiteral("/dev/corvalo-no-such-port");
        // The loss of the port is logged before the start, and the close comes last even though
        // start-up is cut short.
        const QStringList lost{"Receiver port lost: corvalo-no-such-port", "Started Corvalo",
                               "Close Corvalo"};
        // A port that cannot be opened shows two boxes in turn, so this row ends at the first box
        // and the next row ends at the second; both give the same log.
        QTest::newRow("the port's own box") << "Serial/COM1" << port << "" << 1 << lost;
        QTest::newRow("Port Error") << "Serial/COM1" << port << "" << 2 << lost;
        // Dropping the Settings table is what makes the schema update show its box; this row sets
        // no port, so no loss line appears.
        QTest::newRow("the schema updated")
            << ""
            << ""
            << "DROP TABLE Settings" << 1 << QStringList{"Started Corvalo", "Close Corvalo"};
        // A setting that cannot be read as a number is logged with the value used in its place,
        // between the start and the close.
        QTest::newRow("an unusable setting")
            << "Settings/AutoRemoveCall"
            << "abc"
            << "" << 1
            << QStringList{"Started Corvalo", "AutoRemoveCall='abc' unusable, using 1",
                           "Close Corvalo"};
    }

    void terminationDuringAStartUpBoxEndsStartUp()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, sql);
        QFETCH(int, box);
        QFETCH(QStringList, audit);
        Station station;
        if (!key.isEmpty())
            station.settings.store()->setValue(key, value);
        if (!sql.isEmpty())
            station.execute(sql);
        // The hook runs while a box is open, and the request comes only when the count of boxes
        // shown so far equals the row's box; a box shown after the request would raise the count
        // and fail the check below.
        station.dialogs.whileMessageOpen = [&station, box] {
            if (station.dialogs.boxes.size() == box)
                station.window().requestTermination();
        };
        // Load returns false when start-up does not complete, and the exit code then tells a
        // requested stop apart from a failure.
        QVERIFY(!station.window().Load());
        QCOMPARE(station.window().exitCode(), ExitCode::Stopped);
        QCOMPARE(station.dialogs.boxes.size(), box); // no box after the request
        QCOMPARE(station.audit(), audit);
        QVERIFY(!station.window().isVisible());
        // QTRY because the receiver may be closed after Load has already returned.
        QTRY_VERIFY(station.window().station().state().health().receiver !=
                    EngineHealth::Receiver::Open);
    }

    // A web view that cannot start holds nothing up: no box, calls recorded, and the band and
    // the audit log say why it is off.
    void webViewThatCannotStartIsSaidNotBoxed()
    {
        Station station;
        station.settings.store()->setValue("Web/Enabled", "true");
        station.settings.store()->setValue("Web/Address", "0.0.0.0");
        QVERIFY(station.window().Load());
        QVERIFY(station.dialogs.boxes.isEmpty());
        auto *notice = station.child<QLabel>("lblNotice");
        QVERIFY(notice && notice->isVisible());
        QVERIFY2(notice->text().contains(QStringLiteral("Web view is off")) &&
                     notice->text().contains(QStringLiteral("access key")),
                 qPrintable(notice->text()));
        // The log line is cut at the first sentence and ends in the ellipsis character U+2026.
        QCOMPARE(station.audit().filter(QStringLiteral("Web view off: ")),
                 QStringList{QStringLiteral("Web view off: The web view listens on 0.0.0.0") +
                             QChar(0x2026)});
        // A call is still recorded while the web view is off; the row must hold exactly one code,
        // 0009.
        QVERIFY(station.receiver.write("NN0009\r"));
        QTRY_COMPARE(station.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
                     (QList<QVariantList>{{"0009"}}));

        // Set right, it runs, and the band lets go of it.
        station.settings.store()->setValue("Web/Address", "127.0.0.1");
        // applySettings reads the stored settings again without a restart, and the band must then
        // drop its web view text.
        station.window().applySettings();
        QVERIFY(!notice->text().contains(QStringLiteral("Web view")));
    }

    // What the file holds, and what the refusal must name.
    void unusableDatabaseIsRefused_data()
    {
        // Damage is either a keyword (empty, text, pages) handled below or, in any other row, an
        // SQL statement run on the database as it stands.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty file") << "empty"
                                    << "the file is empty";
        QTest::newRow("not a database") << "text"
                                        << "not an SQLite database";
        QTest::newRow("calls table missing") << "DROP TABLE CallTransactions"
                                             << "no table CallTransactions";
        QTest::newRow("column missing") << "ALTER TABLE CallPoints DROP COLUMN DisplayValue"
                                        << "CallPoints has no column DisplayValue";
        // Damaged pages are only found by a quick check, so the refusal names the check and not a
        // missing table.
        QTest::newRow("damaged pages") << "pages"
                                       << "quick check";
    }

    void unusableDatabaseIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, problem);
        Station station;
        const QString path = Database::filePath(station.folder.path());
        if (damage == QLatin1String("empty") || damage == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == QLatin1String("text"))
                file.write(QByteArray("Corvalo call log\n").repeated(300));
        } else if (damage == QLatin1String("pages")) {
            // Enough calls for the table to span pages, then its root page overwritten.
            qint64 root = 0;
            {
                // A connection of its own, named so it can be removed by that name once it is
                // closed.
                QSqlDatabase conn =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
                conn.setDatabaseName(path);
                QVERIFY(conn.open());
                QSqlQuery query(conn);
                // The recursive CTE counts i from 1 to 3000 and inserts one call per i, coded
                // '0001' to '3000' by printf, which is enough rows to fill many pages.
                QVERIFY(query.exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "3000) "
                    "INSERT INTO CallTransactions (CallPointCode, CallPoint, CallCode, CallStart, "
                    "CallEnd) SELECT printf('%04d', i), 'Room', 'NN', '2026-03-14 10:00:00', "
                    "'2026-03-14 10:01:00' FROM n")));
                // sqlite_master holds the page number of each table's root page.
                QVERIFY(query.exec(QStringLiteral(
                    "SELECT rootpage FROM sqlite_master WHERE name = 'CallTransactions'")));
                QVERIFY(query.next());
                root = query.value(0).toLongLong();
                // The query is finished and the connection closed, and the block ends the
                // QSqlDatabase handle before removeDatabase, which Qt needs so that no copy of the
                // connection is still in use.
                query.finish();
                conn.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("damage"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Pages are numbered from 1, so page N starts at (N - 1) * 4096 bytes; a root of 3
            // puts the overwrite at byte 8192.
            QVERIFY(file.seek((root - 1) * 4096));
            // 64 bytes of 0xff overwrite the start of the root page, where the page header lies.
            file.write(QByteArray(64, char(0xff)));
        } else {
            QSqlDatabase conn =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            conn.setDatabaseName(path);
            QVERIFY(conn.open());
            // In this branch the damage string is itself the SQL that breaks the schema.
            QVERIFY(QSqlQuery(conn).exec(damage));
            conn.close();
            // Assigning an empty QSqlDatabase drops the last handle, so removeDatabase finds no
            // copy in use.
            conn = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        }
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // A copy of the bytes before start-up, so the test can prove that a refused start writes
        // nothing to the file.
        const QByteArray content = before.readAll();
        before.close();

        QVERIFY(!station.window().Load());
        // Exactly one box, and it carries this title.
        QCOMPARE(station.dialogs.titles(), QStringList{"Unusable Database"});
        const QString text = station.dialogs.boxes.first().text;
        QVERIFY2(text.contains(path) && text.contains(problem), qPrintable(text));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), content);
        QVERIFY(!station.window().isVisible());
    }

    // A database the station may read but not write is said to be so, with what to change,
    // whatever its journal; the station does not start on it.
    void readOnlyDatabaseIsSaidSo_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("rollback journal") << "DELETE";
        QTest::newRow("write-ahead log") << "WAL";
    }

    void readOnlyDatabaseIsSaidSo()
    {
        QFETCH(QString, journal);
        Station station;
        const QString path = Database::filePath(station.folder.path());
        // The journal mode is set while the file is still writable, and WAL mode stays recorded in
        // the file for the next open.
        station.execute(QStringLiteral("PRAGMA journal_mode=") + journal);
        const ReadOnlyFile readOnly(path);
        // When ReadOnlyFile cannot make the file read-only on this machine, the row is skipped
        // with its reason.
        if (!readOnly.failure().isEmpty())
            QSKIP(qPrintable(readOnly.failure()));

        QVERIFY(!station.window().Load());
        QCOMPARE(station.dialogs.titles(), QStringList{"Database Not Writable"});
        const QString text = station.dialogs.boxes.first().text;
        // The advice expected depends on how ReadOnlyFile made the file unwritable, as isBound
        // reports.
        const QString change =
            readOnly.isBound() ? QStringLiteral("mounted read-only") : QStringLiteral("dialout");
        // The path is matched in native separators, as the box shows it.
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)) && text.contains(change),
                 qPrintable(text));
        QVERIFY(!station.window().isVisible());
    }

    void callLeavesAnEditInProgressAlone()
    {
        Station station;
        station.addCallPoint(QStringLiteral("0001"), QStringLiteral("Room 1"));
        QVERIFY(station.window().Load());
        frmCallPoints *callPoints = openCallPoints(station);
        QVERIFY(callPoints);
        auto *list = callPoints->findChild<QTreeWidget *>("lvwItems");
        list->setFocus();
        // The item is made current and selected so that F2 opens the editor on Room 1.
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
        QTest::keyClick(list, Qt::Key_F2);
        auto *editor = list->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        // Selecting all makes the typed text replace the old name in full.
        editor->selectAll();

        type(QStringLiteral("Be"));
        // The call comes halfway through the typing, between the two halves of the new name.
        QVERIFY(station.receiver.write("NN0002\r"));
        QTRY_COMPARE(station.child<QueueListView>("lvwQueue1")->model()->rowCount(), 1);
        // A short wait gives any focus change that the call might cause time to happen before
        // typing goes on.
        QTest::qWait(100);
        type(QStringLiteral("droom East"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        // The stored name is only "Bedroom East" if every keystroke on both sides of the call
        // reached the editor.
        QTRY_COMPARE(station.rows(QStringLiteral(
                         "SELECT DisplayValue FROM CallPoints WHERE [Value] = '0001'")),
                     (QList<QVariantList>{{"Bedroom East"}}));
        QCOMPARE(QApplication::activeWindow(), callPoints);
    }

    void callLeavesSearchTypingAlone_data()
    {
        QTest::addColumn<bool>("escalation");
        QTest::newRow("a new call") << false;
        // An escalated call brings the monitor forward, but not the keyboard.
        QTest::newRow("a call past its escalate threshold") << true;
    }

    void callLeavesSearchTypingAlone()
    {
        QFETCH(bool, escalation);
        Station station;
        station.addCallPoint(QStringLiteral("0001"), QStringLiteral("Bedroom East"));
        station.addCallPoint(QStringLiteral("0002"), QStringLiteral("Lounge"));
        QVERIFY(station.window().Load());
        auto *calls = station.child<QueueListView>("lvwQueue1");
        // With escalation the call is queued before the window opens, so the only thing that
        // happens during typing is the call passing its threshold.
        if (escalation) {
            QVERIFY(station.receiver.write("NN0003\r"));
            QTRY_COMPARE(calls->model()->rowCount(), 1);
        }
        frmCallPoints *callPoints = openCallPoints(station);
        QVERIFY(callPoints);
        auto *box = callPoints->findChild<QLineEdit *>("txtSearch");
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box);

        type(QStringLiteral("Bed"));
        if (escalation) {
            // The test clock moves on so the queued call passes its escalate threshold, which the
            // late calls label shows.
            station.clock.advance(300);
            QTRY_VERIFY(station.child<QLabel>("lblLateCalls")->isVisible());
        } else {
            QVERIFY(station.receiver.write("NN0003\r"));
            QTRY_COMPARE(calls->model()->rowCount(), 1);
        }
        QTest::qWait(100);
        type(QStringLiteral("room"));

        // "Bed" and "room" in one box prove that no keystroke was lost while the call came in.
        QCOMPARE(box->text(), QStringLiteral("Bedroom"));
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(QApplication::activeWindow(), callPoints);
        // The filter leaves only Bedroom East; Lounge does not match.
        QTRY_COMPARE(callPoints->findChild<QTreeWidget *>("lvwItems")->topLevelItemCount(), 1);
    }

    void receiverOutageIsToldOnceAndItsEnd()
    {
        Station station;
        const QString device = station.folder.filePath(QStringLiteral("receiver"));
        // The pseudo-terminal stands in for the adapter, and the symlink gives the station a fixed
        // port name while the terminal behind it is swapped.
        std::optional<PseudoTerminal> adapter(std::in_place);
        QVERIFY(QFile::link(adapter->slavePath(), device));
        station.settings.store()->setValue("Serial/COM1", device);
        QVERIFY(station.window().Load());
        // Counts the audit lines that begin with the given text, anchored with ^ so a match later
        // in a line does not count.
        const auto entries = [&station](const QString &start) {
            return station.audit().filter(QRegularExpression(QLatin1Char('^') + start)).size();
        };

        // Two outages in a row: after each one the count of loss lines must equal the outage
        // number, so each outage is told once and not on every retry.
        for (int outage = 1; outage <= 2; ++outage) {
            // Destroying the terminal ends the port under the station, as pulling the adapter
            // would.
            adapter.reset();
            auto *notice = station.child<QLabel>("lblNotice");
            QTRY_VERIFY(notice && notice->isVisible() && notice->text().contains(device));
            QTRY_COMPARE(entries(QStringLiteral("Receiver port lost")), outage);
            adapter.emplace();
            // The old link is removed first because QFile::link does not replace an existing file.
            QFile::remove(device);
            QVERIFY(QFile::link(adapter->slavePath(), device));
            // Up to 15 s, to leave the station time to retry the port.
            QTRY_COMPARE_WITH_TIMEOUT(entries(QStringLiteral("Receiver port back")), outage, 15000);
            QVERIFY(notice->text().contains(QStringLiteral("back")));
        }
        QCOMPARE(entries(QStringLiteral("Receiver port lost")), 2);
        QVERIFY(station.dialogs.boxes.isEmpty());
        // A call written from the adapter side shows in queue 0, proving the reopened port is
        // read.
        QVERIFY(adapter->write("NA0002\r"));
        QTRY_COMPARE(station.child<QueueListView>("lvwQueue0")->model()->rowCount(), 1);
    }

    // A port that cannot be opened, at start-up or when the settings are applied during an
    // outage, is tried again until the adapter is back, and the band stays true meanwhile.
    void failedOpenKeepsTrying_data()
    {
        QTest::addColumn<bool>("pluggedAtStart");
        QTest::newRow("applied during an outage") << true;
        QTest::newRow("missing at start-up") << false;
    }

    void failedOpenKeepsTrying()
    {
        QFETCH(bool, pluggedAtStart);
        Station station;
        const QString device = station.folder.filePath(QStringLiteral("receiver"));
        // Left empty, the optional means no adapter at start-up, so the symlink does not exist
        // yet.
        std::optional<PseudoTerminal> adapter;
        if (pluggedAtStart) {
            adapter.emplace();
            QVERIFY(QFile::link(adapter->slavePath(), device));
        }
        station.settings.store()->setValue("Serial/COM1", device);
        QVERIFY(station.window().Load());
        // Returns an empty string when the label is missing or hidden, so the contains checks fail
        // instead of dereferencing null.
        const auto notice = [&station] {
            auto *label = station.child<QLabel>("lblNotice");
            return label && label->isVisible() ? label->text() : QString();
        };

        if (pluggedAtStart) {
            // The adapter goes away while the station runs, and the settings are then applied
            // during the outage.
            adapter.reset();
            QTRY_VERIFY(notice().contains(QStringLiteral("keeps trying")));
            // Said in words of what happened to the port, not a stale system error.
            QVERIFY2(!notice().contains(QStringLiteral("No such file")), qPrintable(notice()));
            QVERIFY(station.dialogs.boxes.isEmpty());
            station.window().applySettings();
        }
        // The box comes from the engine's answer, which a busy machine may give late.
        QTRY_COMPARE(station.dialogs.titles().value(0),
                     QStringLiteral("Error %1").arg(int(QSerialPort::DeviceNotFoundError)));
        QTRY_VERIFY(notice().contains(device));
        QVERIFY(notice().contains(QStringLiteral("keeps trying")));

        adapter.emplace();
        QFile::remove(device);
        QVERIFY(QFile::link(adapter->slavePath(), device));
        QTRY_COMPARE_WITH_TIMEOUT(
            station.audit().filter(QStringLiteral("Receiver port back")).size(), 1, 15000);
        QVERIFY(notice().contains(QStringLiteral("back")));
        // Exactly one loss line in either row, however many times the open was retried.
        QCOMPARE(station.audit().filter(QStringLiteral("Receiver port lost")).size(), 1);
        QVERIFY(adapter->write("NN0007\r"));
        QTRY_COMPARE(station.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
                     (QList<QVariantList>{{"0007"}}));
    }

    // Calls that come while the window's thread is busy are stamped as they arrive and
    // recorded at once; the lists show them when the window is free again.
    void callsDoNotWaitForABusyWindow()
    {
        Station station;
        QVERIFY(station.window().Load());
        auto *normal = station.child<QueueListView>("lvwQueue1");
        const QString database = Database::filePath(station.folder.path());

        QList<QDateTime> sent;
        QList<QVariantList> stamped;
        // Atomic because the sender thread writes it and the test thread reads it after the wait.
        std::atomic<bool> allRecorded = false;
        // A zero singleShot runs on the window's thread once the event loop turns, which first
        // happens inside the QTRY below; until the lambda returns, that thread can do nothing
        // else.
        QTimer::singleShot(0, &station.window(), [&] {
            QElapsedTimer busy;
            busy.start();
            // The sender sends each call and polls the database file directly, so any row found
            // was recorded without the window's thread, which is blocked in join.
            std::thread sender([&] {
                // The clock moves before each call: a stamp taken late would show it.
                for (int call = 1; call <= 3; ++call) {
                    station.clock.advance(10);
                    sent.append(station.clock.now());
                    if (!station.receiver.write(QStringLiteral("NN000%1\r").arg(call).toLatin1()))
                        return;
                    // Each call gets up to 60 s to appear; when time runs out the loop ends and
                    // allRecorded stays false.
                    QDeadlineTimer limit(60s);
                    do {
                        stamped = TestDatabase::rowsIn(
                            database, QStringLiteral("SELECT CallStart FROM CallTransactions "
                                                     "ORDER BY TransID"));
                        std::this_thread::sleep_for(10ms);
                    } while (stamped.size() < call && !limit.hasExpired());
                }
                allRecorded = stamped.size() == 3;
            });
            // join keeps the window's thread blocked for the whole sending.
            sender.join();
            // Busy a while longer still, as a long report would keep it.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::max<qint64>(0, 5000 - busy.elapsed())));
        });
        // The queue list only fills once the lambda returns and the window's thread is free.
        QTRY_COMPARE_WITH_TIMEOUT(normal->model()->rowCount(), 3, 90000);

        QVERIFY(allRecorded);
        // Each stamp must equal the clock at its send; since the clock moves 10 before every call,
        // a stamp taken late would show the next value.
        QCOMPARE(stamped, (QList<QVariantList>{{StoredTime::toText(sent.at(0))},
                                               {StoredTime::toText(sent.at(1))},
                                               {StoredTime::toText(sent.at(2))}}));
    }

    void databaseOutageNeverCoversCalls()
    {
        Station station;
        QVERIFY(station.window().Load());
        auto *normal = station.child<QueueListView>("lvwQueue1");
        // While the holder exists the station cannot write the database, and calls must still
        // show.
        DatabaseHolder holder(Database::filePath(station.folder.path()));

        QVERIFY(station.receiver.write("NN0005\r"));
        QTRY_COMPARE(normal->model()->rowCount(), 1);
        auto *notice = station.child<QLabel>("lblNotice");
        QTRY_VERIFY(notice && notice->isVisible() &&
                    notice->text().contains(QStringLiteral("cannot be written")));
        // The band must not cover the queue, so that a call is never hidden behind it.
        QVERIFY(!notice->geometry().intersects(normal->geometry()));
        QVERIFY(station.receiver.write("NN0006\r"));
        QTRY_COMPARE(normal->model()->rowCount(), 2);
        QVERIFY(station.dialogs.boxes.isEmpty());
        // No modal dialog either, which would take the keyboard from the monitor.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        holder.release();
        QTRY_VERIFY_WITH_TIMEOUT(notice->text().contains(QStringLiteral("resumed")), 10000);
        // Both calls reach the database once it is free, in the order they came.
        QCOMPARE(station.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
                 (QList<QVariantList>{{"0005"}, {"0006"}}));
    }

    void closingWaitsForTheDatabase()
    {
        Station station;
        QVERIFY(station.window().Load());
        DatabaseHolder holder(Database::filePath(station.folder.path()));
        QVERIFY(station.receiver.write("NN5004\r"));
        QTRY_COMPARE(station.child<QueueListView>("lvwQueue1")->model()->rowCount(), 1);

        // The timer can only fire while close() keeps processing events as it waits, so close must
        // not return before the held call is written.
        QTimer::singleShot(1000, [&holder] { holder.release(); });
        station.window().close();
        QCOMPARE(station.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
                 (QList<QVariantList>{{"5004"}}));
        QCOMPARE(station.audit(), (QStringList{"Started Corvalo", "Close Corvalo"}));
        // Once the database has taken the held writes, close leaves no journal beside it.
        QVERIFY(!QFile::exists(Database::filePath(station.folder.path()) + ".held"));
    }

    void heldWritesOutliveTheStation()
    {
        Station station;
        QVERIFY(station.window().Load());
        auto *normal = station.child<QueueListView>("lvwQueue1");
        QVERIFY(station.receiver.write("NN5003\r"));
        QTRY_COMPARE(normal->model()->rowCount(), 1);
        const QString journal = Database::filePath(station.folder.path()) + ".held";
        {
            // The holder lasts until the end of this block, after the window has closed, so the
            // station must close with its writes still held.
            DatabaseHolder holder(Database::filePath(station.folder.path()));
            station.clock.advance(30);
            // Two lines in one write reach the receiver together; the queue shows two rows.
            QVERIFY(station.receiver.write("NN5004\rNC5003\r"));
            QTRY_COMPARE(normal->model()->rowCount(), 2);
            station.window().close();
            // The writes the station could not make are kept in the .held journal beside the
            // database.
            QVERIFY(QFile::exists(journal));
            station.closeWindow();
        }
        // Only the first call reached the database before the close.
        QCOMPARE(station.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
                 (QList<QVariantList>{{"5003"}}));

        // The next start writes them, in order and once, after its own entry.
        QVERIFY(station.window().Load());
        QTRY_VERIFY(!QFile::exists(journal));
        // Ordered by TransID: 5003, already stored, gets its end at the advanced clock, and 5004
        // is added after it.
        QTRY_COMPARE(
            station.rows(
                QStringLiteral("SELECT CallPointCode || ' ' || CallEnd FROM CallTransactions "
                               "ORDER BY TransID")),
            (QList<QVariantList>{{"5003 2026-03-14 10:00:30"}, {"5004 1899-12-30 00:00:00"}}));
        const QStringList audit = station.audit();
        // The held log lines are written after the new start's line, so the first run's close
        // comes after the second start.
        QCOMPARE(audit.mid(0, 3),
                 (QStringList{"Started Corvalo", "Started Corvalo", "Close Corvalo"}));
        QVERIFY(audit.at(3).startsWith(QStringLiteral("Held writes replayed")));
        auto *notice = station.child<QLabel>("lblNotice");
        // The band names the journal that was replayed.
        QTRY_VERIFY(notice && notice->isVisible() && notice->text().contains(journal));
    }

    // Held writes partly damaged on disk: the whole batch is written, the damaged one kept
    // aside, and the band and the audit log say how many of each.
    void damagedHeldWritesAreSaid()
    {
        Station station;
        const QString database = Database::filePath(station.folder.path());
        // The journal is written before the station starts, so Load finds it already there.
        HeldWriteJournal journal(HeldWriteJournal::besidePath(database));
        QString error;
        // Each append is a batch of one call, so the journal holds two batches.
        for (const char *number : {"5003", "5004"}) {
            RecordWrite call;
            call.callPointCode = QLatin1String(number);
            call.callPoint = QLatin1String(number);
            call.callCode = QStringLiteral("NN");
            call.callStart = station.clock.now();
            call.callEnd = StoredTime::zero();
            QVERIFY(journal.append({call}, &error));
        }
        QFile file(journal.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // lastIndexOf gives the position of the '5' of the second batch, so its code becomes 6004
        // and the bytes on disk no longer match what append wrote.
        bytes[bytes.lastIndexOf("5004")] = '6'; // the second batch, on disk
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
        file.close();

        QVERIFY(station.window().Load());
        // The journal is removed even though a batch is damaged; that batch is moved to the
        // .damaged path beside it.
        QTRY_VERIFY(!journal.exists());
        const QString aside = journal.path() + QStringLiteral(".damaged");
        QVERIFY(QFile::exists(aside));
        // Only the sound batch is written, and the damaged batch adds no row at all, not even as
        // 6004.
        QCOMPARE(station.rows(QStringLiteral("SELECT CallPointCode FROM CallTransactions")),
                 (QList<QVariantList>{{"5003"}}));
        QTRY_VERIFY(
            station.audit().contains(QStringLiteral("Held writes damaged: 1 written, 1 kept")));
        auto *notice = station.child<QLabel>("lblNotice");
        QTRY_VERIFY(notice && notice->isVisible());
        QVERIFY2(notice->text().contains(QStringLiteral("Batches written: 1; damaged and kept "
                                                        "unwritten: 1, in ") +
                                         aside),
                 qPrintable(notice->text()));
    }
};

QTEST_MAIN(tst_StationSafety)
#include "tst_stationsafety.moc"
