/*
 * Exercises Backup on a TestDatabase, starting with copyDatabase, which makes a consistent copy
 * through a live connection while other connections keep writing. It stages the copy under a name
 * ending in .partial and leaves the earlier backup as it was whenever it stops or fails.
 * copyDatabaseFile reports progress as rising percentages to a callback, and a false return stops
 * the copy. target picks the backup's path from a configured or default folder and the date,
 * making the default folder with a mode and group that follow the data folder. copyError turns
 * result codes into numbered errors whose text names the place concerned.
 */
#include "store/backup.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat statOf(const QString &path)
{
    // Zeroed first, so a failed stat yields all-zero fields rather than garbage.
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A group the test may give a folder to other than its own, if there is one.
std::optional<gid_t> otherGroup()
{
    // Running as root, chown accepts any group id, so one above the effective group serves.
    if (::geteuid() == 0)
        return ::getegid() + 1;
    gid_t groups[64];
    // getgroups returns -1 when the caller is in more than 64 groups, so the loop runs zero times
    // and nullopt comes back.
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return std::nullopt;
}

QVariant valueIn(const QString &path, const QString &sql)
{
    QVariant result;
    {
        QSqlDatabase conn =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        conn.setDatabaseName(path);
        if (conn.open()) {
            QSqlQuery query(conn);
            if (query.exec(sql) && query.next())
                result = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    return result;
}

// Calls enough for a database of many pages, written at once.
void addCalls(TestDatabase &db, int calls)
{
    QSqlQuery query(db.connection());
    // One transaction for all rows, so they are committed at once and the database grows to many
    // pages.
    db.connection().transaction();
    query.prepare(
        "INSERT INTO CallTransactions (CallPointCode, CallPoint, CallCode, CallStart, "
        "CallEnd) VALUES (?, 'Room', 'NN', '2026-03-14 10:00:00', '1899-12-30 00:00:00')");
    for (int i = 0; i < calls; ++i) {
        // Call point codes wrap at 10000 and are padded to four digits: call 7 gets 0007.
        query.addBindValue(QString::number(i % 10000).rightJustified(4, '0'));
        query.exec();
    }
    db.connection().commit();
}

// Today's backup as an earlier run left it.
bool writeEarlierBackup(const QString &path)
{
    QFile file(path);
    // False if the file cannot be opened or nothing is written; tests later compare these exact
    // bytes.
    return file.open(QIODevice::WriteOnly) && file.write("earlier backup") > 0;
}

} // namespace

class tst_Backup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Folders come out as a user's usual umask makes them.
    void initTestCase() { ::umask(022); }

    void copyWhileCallsArrive()
    {
        TestDatabase db;
        QSqlQuery query(db.connection());
        QVERIFY(db.connection().transaction());
        query.prepare(
            "INSERT INTO CallTransactions (CallPointCode, CallPoint, CallCode, CallStart, "
            "CallEnd) VALUES (?, 'Room', 'NN', '2026-03-14 10:00:00', '1899-12-30 00:00:00')");
        for (int i = 0; i < 20000; ++i) {
            query.addBindValue(QString::number(i % 10000).rightJustified(4, '0'));
            QVERIFY(query.exec());
        }
        QVERIFY(db.connection().commit());
        // The newest calls sit in the journal, not yet in the file itself.
        QCOMPARE(db.value("PRAGMA journal_mode").toString(), QStringLiteral("wal"));

        std::atomic<bool> stop = false;
        std::atomic<int> written = 0;
        const QString path = db.path();
        // The receiver opens its own named connection and waits up to 5000 ms on a locked database
        // instead of failing at once; written counts only inserts that succeeded.
        std::thread receiver([&] {
            QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", "receiver");
            conn.setDatabaseName(path);
            conn.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
            conn.open();
            {
                QSqlQuery insert(conn);
                while (!stop) {
                    if (insert.exec("INSERT INTO CallTransactions (CallPointCode, CallCode) VALUES "
                                    "('0001', 'NA')"))
                        ++written;
                }
            }
            conn.close();
            // The handle is emptied before removeDatabase so no copy of the connection is still
            // held.
            conn = QSqlDatabase();
            QSqlDatabase::removeDatabase("receiver");
        });
        // The copy starts only once more than ten inserts have landed, so it runs while writes go
        // on.
        QTRY_VERIFY(written > 10);
        // The highest id committed before the copy starts; the copy must hold that many rows up to
        // it, so nothing committed earlier is lost, even rows still only in the write-ahead log.
        const qint64 committedBefore =
            db.value("SELECT max(TransID) FROM CallTransactions").toLongLong();

        QTemporaryDir dir;
        const QString copy = dir.filePath("2026-03-14 Corvalo.mdb");
        const auto error = Backup::copyDatabase(db.connection(), copy);
        // The receiver is stopped and joined before the error is checked, so a failing QVERIFY2
        // never returns with the std::thread still joinable, which would terminate the program.
        stop = true;
        receiver.join();
        QVERIFY2(!error, qPrintable(error ? error->description : QString()));

        QCOMPARE(valueIn(copy, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(valueIn(copy,
                         QStringLiteral("SELECT count(*) FROM CallTransactions WHERE TransID <= %1")
                             .arg(committedBefore))
                     .toLongLong(),
                 committedBefore);
        // The copy uses the rollback journal, not the write-ahead log, so it stands alone as one
        // file, and no staging file is left.
        QCOMPARE(valueIn(copy, "PRAGMA journal_mode").toString(), QStringLiteral("delete"));
        QVERIFY(!QFile::exists(copy + ".partial"));
    }

    // A copy made in steps is of the database as it stood when it began: calls written while it
    // goes on neither start it again nor get into it; they are the next copy's.
    void copyInStepsIsOfTheDatabaseAsItBegan()
    {
        TestDatabase db;
        addCalls(db, 20000);
        QSqlDatabase receiver = db.otherConnection();
        QList<int> told;
        QTemporaryDir dir;
        const QString copy = dir.filePath("2026-03-14 Corvalo.mdb");
        const auto error =
            Backup::copyDatabaseFile(db.path(), copy, [&told, &receiver](int percent) {
                told.append(percent);
                // A call written while the copy goes on, after each of its first steps.
                if (told.size() <= 3)
                    QSqlQuery(receiver).exec("INSERT INTO CallTransactions (CallPointCode, "
                                             "CallCode) VALUES ('0001', 'NA')");
                return true;
            });
        QVERIFY2(!error, qPrintable(error ? error->description : QString()));
        // More than three steps, so all three inserts were made while the copy was still going.
        QVERIFY2(told.size() > 3, qPrintable(QString::number(told.size())));
        QVERIFY(std::is_sorted(told.begin(), told.end()));
        QCOMPARE(told.last(), 100);
        // The source holds the 20000 rows plus the three written during the copy; the copy holds
        // only the 20000.
        QCOMPARE(db.value("SELECT count(*) FROM CallTransactions").toInt(), 20003);
        QCOMPARE(valueIn(copy, "SELECT count(*) FROM CallTransactions").toInt(), 20000);
        QCOMPARE(valueIn(copy, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    // Stopped at any step, even the last, a copy leaves nothing of itself and the earlier
    // backup as it was.
    void stoppedCopyLeavesTheEarlierBackup_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("at the first step") << 0;
        QTest::newRow("once every page is copied") << 100;
    }

    void stoppedCopyLeavesTheEarlierBackup()
    {
        QFETCH(int, stopAt);
        TestDatabase db;
        addCalls(db, 20000);
        QTemporaryDir dir;
        const QString copy = dir.filePath("2026-03-14 Corvalo.mdb");
        QVERIFY(writeEarlierBackup(copy));
        const auto error = Backup::copyDatabase(db.connection(), copy,
                                                [stopAt](int percent) { return percent < stopAt; });
        QVERIFY(error);
        // Any stop, early or late, gives error number 18.
        QCOMPARE(error->number, 18);
        QFile earlier(copy);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier backup"));
        // Only the earlier file remains in the folder: no staging file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"2026-03-14 Corvalo.mdb"});
    }

    void failedCopyLeavesTheEarlierBackup()
    {
        TestDatabase db;
        QTemporaryDir dir;
        const QString copy = dir.filePath("2026-03-14 Corvalo.mdb");
        QVERIFY(writeEarlierBackup(copy));
        // A non-empty directory where the staging file would go makes the copy fail.
        QVERIFY(QDir(dir.path()).mkpath("2026-03-14 Corvalo.mdb.partial/blocked"));

        // A returned error means the copy failed.
        QVERIFY(Backup::copyDatabase(db.connection(), copy));
        QFile earlier(copy);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier backup"));
    }

    void copyReplacesTheEarlierBackup()
    {
        TestDatabase db;
        QTemporaryDir dir;
        const QString copy = dir.filePath("backup.mdb");
        QVERIFY(writeEarlierBackup(copy));
        // No error, and the earlier text file now reads as a database holding the source's
        // Settings value.
        QVERIFY(!Backup::copyDatabase(db.connection(), copy));
        QCOMPARE(valueIn(copy, "SELECT Zone1 FROM Settings").toString(), QStringLiteral("Z1"));
    }

    void defaultFolderIsMadeWhenMissing()
    {
        QTemporaryDir program;
        // An empty configured folder means the Backup folder under the program path, and the file
        // name starts with the date in year-month-day form.
        const auto target = Backup::target(QString(), program.path(), QDate(2003, 12, 11));
        QVERIFY(!target.error);
        QCOMPARE(target.path, program.filePath("Backup/2003-12-11 Corvalo.mdb"));
        QVERIFY(QFileInfo(program.filePath("Backup")).isDir());
        // defaultFolder gives the same folder with native separators and a trailing separator.
        QCOMPARE(Backup::defaultFolder(program.path()),
                 QDir::toNativeSeparators(program.filePath("Backup") + "/"));
    }

    // In a data folder the station's users share, the backup folder the station makes (or
    // made before for one user only) is theirs too: the next user's backup goes in as well.
    void defaultFolderIsSharedLikeTheDataFolder_data()
    {
        QTest::addColumn<int>("dataMode");
        QTest::addColumn<bool>("otherGroup");
        QTest::addColumn<int>("earlierMode"); // a folder made before; 0 when none
        QTest::addColumn<int>("expectedMode");

        // With umask 022, a setgid, group-writable data folder gives a backup folder of the same
        // mode and widens one made earlier as 02755. A group-only data folder of another group
        // gives 0775, and private folders keep 0755 or an earlier 0700.
        QTest::newRow("shared, made now") << 02775 << false << 0 << 02775;
        QTest::newRow("shared, made before for one user") << 02775 << false << 02755 << 02775;
        QTest::newRow("shared by another group") << 0770 << true << 0 << 0775;
        QTest::newRow("private") << 0755 << false << 0 << 0755;
        QTest::newRow("private, made before") << 0700 << false << 0700 << 0700;
    }

    void defaultFolderIsSharedLikeTheDataFolder()
    {
        QFETCH(int, dataMode);
        QFETCH(bool, otherGroup);
        QFETCH(int, earlierMode);
        QFETCH(int, expectedMode);
        QTemporaryDir data;
        const QByteArray dataPath = QFile::encodeName(data.path());
        if (otherGroup) {
            const auto group = ::otherGroup();
            if (!group)
                QSKIP("The test runs in no group but its own");
            // uid_t(-1) leaves the owner as it is and changes only the group.
            QCOMPARE(::chown(dataPath.constData(), uid_t(-1), *group), 0);
        }
        QCOMPARE(::chmod(dataPath.constData(), mode_t(dataMode)), 0);
        const QString folder = data.filePath(QStringLiteral("Backup"));
        if (earlierMode != 0) {
            QVERIFY(QDir(data.path()).mkdir(QStringLiteral("Backup")));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(earlierMode)), 0);
        }

        const auto target = Backup::target(QString(), data.path(), QDate(2026, 3, 14));
        QVERIFY(!target.error);
        const struct stat made = statOf(folder);
        QCOMPARE(QString::number(made.st_mode & 07777, 8), QString::number(expectedMode, 8));
        // The backup folder must carry the data folder's group.
        QCOMPARE(made.st_gid, statOf(data.path()).st_gid);
    }

    void configuredFolder()
    {
        QTemporaryDir program;
        QTemporaryDir folder;
        const auto target = Backup::target(folder.path(), program.path(), QDate(2026, 1, 7));
        QVERIFY(!target.error);
        QCOMPARE(target.path, folder.filePath("2026-01-07 Corvalo.mdb"));

        // A configured folder that does not exist gives error 76 and, unlike the default folder,
        // is not created.
        const auto missing =
            Backup::target(folder.filePath("gone"), program.path(), QDate(2026, 1, 7));
        QVERIFY(missing.error);
        QCOMPARE(missing.error->number, 76);
        QVERIFY(!QFileInfo::exists(folder.filePath("gone")));
    }

    // What the user reads is what they can act on, with the place it concerns.
    void copyErrorsSayWhatToDo_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("start");

        // Codes are SQLite result codes: a full disk and a folder that cannot be written name the
        // folder, while an I/O error names the whole file.
        QTest::newRow("disk full") << 13 << 61 << "The disk that holds /srv/copies is full.";
        QTest::newRow("cannot open") << 14 << 70 << "The backup cannot be written in /srv/copies.";
        QTest::newRow("read-only") << 8 << 70 << "The backup cannot be written in /srv/copies.";
        // An extended code, with 1 shifted into the second byte above primary code 14, must map
        // like its primary code.
        QTest::newRow("extended cannot-open code")
            << (14 | (1 << 8)) << 70 << "The backup cannot be written in /srv/copies.";
        QTest::newRow("disk i/o error")
            << 10 << 75
            << "Writing the backup to /srv/copies/2026-03-14 Corvalo.mdb failed (disk I/O error).";
    }

    void copyErrorsSayWhatToDo()
    {
        QFETCH(int, code);
        QFETCH(int, number);
        QFETCH(QString, start);
        const Backup::Error error =
            Backup::copyError(code, QStringLiteral("/srv/copies/2026-03-14 Corvalo.mdb"));
        QCOMPARE(error.number, number);
        QVERIFY2(error.description.startsWith(start), qPrintable(error.description));
        QVERIFY(!error.description.contains(QStringLiteral("database file")));
    }

    // A copy that fails part-way leaves none of its files, journals included.
    void failedCopyLeavesNothingOfItself()
    {
        TestDatabase db;
        QTemporaryDir dir;
        const QString copy = dir.filePath("2026-03-14 Corvalo.mdb");
        // The copy's shared-memory index cannot be made: it fails once the copy and its
        // write-ahead log exist.
        QVERIFY(QDir(dir.path()).mkpath("2026-03-14 Corvalo.mdb.partial-shm/blocked"));
        const auto error = Backup::copyDatabase(db.connection(), copy);
        QVERIFY(error);
        // Only files are listed, so the blocking directory does not count; the staging file and
        // its write-ahead log must both be gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_Backup)
#include "tst_backup.moc"
