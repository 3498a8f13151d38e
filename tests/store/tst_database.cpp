/*
 * Checks how the program opens, creates and upgrades its SQLite store, each test working on a
 * fresh TestDatabase or on a bare named connection. Upgrade tests first use SQL to reshape a
 * current file so it looks older or damaged. They then run Database::UpdateDatabaseSchema and
 * compare the outcome, the failed step and either the Settings row or a whole-schema snapshot
 * against what a fresh file holds. A second upgrade run stands for the next start and must agree
 * with the first.
 */
#include "store/database.h"
#include "store/installeddatabase.h"
#include "store/schema.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using Database::SchemaUpgrade;

class tst_Database : public QObject
{
    Q_OBJECT

private:
    // Each caller passes its own name and removes that connection only after its handles have left
    // scope, because Qt warns when a connection still in use is removed.
    static QSqlDatabase connection(const QString &name)
    {
        return QSqlDatabase::addDatabase(QLatin1String(Database::DriverName), name);
    }

    // The Settings rows, with an empty value shown as "NULL".
    static QList<QVariantList> settings(TestDatabase &db)
    {
        QList<QVariantList> rows = db.rows(QStringLiteral("SELECT * FROM Settings"));
        for (QVariantList &row : rows) {
            for (QVariant &value : row) {
                // A null becomes the text "NULL" so an expected row can name it, as the "version
                // empty" case of upgrade_data does with {"NULL"}.
                if (value.isNull())
                    value = QStringLiteral("NULL");
            }
        }
        return rows;
    }

    // All a file holds but its calls and audit: the tables and their columns, the indexes and
    // triggers, the quick picks and the settings.
    static QStringList schemaOf(TestDatabase &db)
    {
        QStringList found;
        for (const QVariantList &row : db.rows(QStringLiteral(
                 "SELECT kind.type, kind.name, group_concat(field.name) FROM sqlite_master "
                 "AS kind LEFT JOIN pragma_table_info(kind.name) AS field "
                 "GROUP BY kind.type, kind.name ORDER BY kind.type, kind.name")))
            found.append(row[0].toString() + u' ' + row[1].toString() + u' ' + row[2].toString());
        // Quick picks and the settings row follow, each row's values joined with '|', so a lost,
        // changed or extra row shows up as a differing string.
        for (const QVariantList &row :
             db.rows(QStringLiteral("SELECT * FROM QuickPicks ORDER BY QuickPickID")) +
                 db.rows(QStringLiteral("SELECT * FROM Settings")))
            found.append(QVariant(row).toStringList().join(u'|'));
        return found;
    }

private Q_SLOTS:
    // Opening a path with no file must fail, leave the connection closed and create nothing; the
    // inner braces end the QSqlDatabase copy before removeDatabase runs.
    void missingFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString path = Database::filePath(dir.path());
        {
            QSqlDatabase conn = connection(QStringLiteral("missing"));
            QVERIFY(!Database::OpenDatabaseConnection(conn, path));
            QVERIFY(!conn.isOpen());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("missing"));
        QVERIFY(!QFile::exists(path));
    }

    // A file of 4096 'x' bytes is not an SQLite file, so opening it must fail rather than use it
    // as a database.
    void fileThatIsNoDatabaseIsRefused()
    {
        QTemporaryDir dir;
        const QString path = Database::filePath(dir.path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        {
            QSqlDatabase conn = connection(QStringLiteral("junk"));
            QVERIFY(!Database::OpenDatabaseConnection(conn, path));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("junk"));
    }

    void openedForDurableWrites()
    {
        TestDatabase db;
        // Write-ahead logging and full sync are what OpenDatabaseConnection must leave set on the
        // connection.
        QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(db.value(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    }

    void installedDatabaseIsCurrent()
    {
        TestDatabase db;
        // A fresh file holds exactly one Settings row whose first column is the current schema
        // version, and at least one quick pick.
        QCOMPARE(db.rows(QStringLiteral("SELECT * FROM Settings")),
                 (QList<QVariantList>{{int(Schema::Current), "Z1", "Z2", "Z3", "Z4", "Z5", "Z6"}}));
        QVERIFY(db.value(QStringLiteral("SELECT count(*) FROM QuickPicks")).toInt() > 0);
    }

    void existingFileIsNeverReplaced()
    {
        TestDatabase db;
        QVERIFY(QFile::exists(db.path()));
        QString error;
        // createDatabase refuses a path that already exists and says why in error; the single
        // Settings row shows the file was not rebuilt.
        QVERIFY(!createDatabase(db.path(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Settings")).toInt(), 1);
    }

    void upgrade_data()
    {
        // Each row gives SQL that reshapes a fresh current file, the expected outcome, the step
        // reported on failure (0 when none failed) and the Settings rows afterwards.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("failedStep");
        QTest::addColumn<QList<QVariantList>>("settingsAfter");

        const QList<QVariantList> current{
            {int(Schema::Current), "Z1", "Z2", "Z3", "Z4", "Z5", "Z6"}};
        QTest::newRow("current file")
            << QStringList() << int(SchemaUpgrade::Outcome::Current) << 0 << current;
        // A missing Settings table counts as an old file: the outcome is Updated, and the file
        // ends with the same row as a fresh one.
        QTest::newRow("no Settings table") << QStringList{"DROP TABLE Settings"}
                                           << int(SchemaUpgrade::Outcome::Updated) << 0 << current;
        QTest::newRow("version 1")
            << QStringList{"DROP TABLE Settings", "CREATE TABLE Settings (DatabaseVersion INTEGER)",
                           "INSERT INTO Settings VALUES (1)"}
            << int(SchemaUpgrade::Outcome::Updated) << 0 << current;
        // A NULL version and a version above the current one both end as Current, with Settings
        // left exactly as it was.
        QTest::newRow("version empty")
            << QStringList{"DROP TABLE Settings", "CREATE TABLE Settings (DatabaseVersion INTEGER)",
                           "INSERT INTO Settings VALUES (NULL)"}
            << int(SchemaUpgrade::Outcome::Current) << 0 << QList<QVariantList>{{"NULL"}};
        QTest::newRow("unknown version")
            << QStringList{"UPDATE Settings SET DatabaseVersion = 7"}
            << int(SchemaUpgrade::Outcome::Current) << 0
            << QList<QVariantList>{{7, "Z1", "Z2", "Z3", "Z4", "Z5", "Z6"}};
        // An empty Settings table fails at step 3 and stays empty; a version 1 file that already
        // has a Zone1 column fails at step 4 and keeps its row {1, "Ward"}.
        QTest::newRow("Settings without a row")
            << QStringList{"DELETE FROM Settings"} << int(SchemaUpgrade::Outcome::Failed) << 3
            << QList<QVariantList>();
        QTest::newRow("version 1 with a zone column already")
            << QStringList{"DROP TABLE Settings",
                           "CREATE TABLE Settings (DatabaseVersion INTEGER, Zone1 TEXT)",
                           "INSERT INTO Settings VALUES (1, 'Ward')"}
            << int(SchemaUpgrade::Outcome::Failed) << 4 << QList<QVariantList>{{1, "Ward"}};
    }

    void upgrade()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, outcome);
        QFETCH(int, failedStep);
        QFETCH(QList<QVariantList>, settingsAfter);

        TestDatabase db;
        QSqlQuery query(db.connection());
        // QVERIFY2 names any setup statement that no longer fits the schema; finish() releases the
        // last statement before the upgrade uses the same connection.
        for (const QString &statement : setup)
            QVERIFY2(query.exec(statement), qPrintable(statement));
        query.finish();

        // Outcome, failed step and Settings rows are all checked, so a case that fails at the
        // right step but changed Settings still fails the test.
        const SchemaUpgrade result = Database::UpdateDatabaseSchema(db.connection());
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.failedStep, failedStep);
        QCOMPARE(settings(db), settingsAfter);

        // The next start finds the file as this one left it.
        const SchemaUpgrade again = Database::UpdateDatabaseSchema(db.connection());
        // A failed upgrade must fail again at the same step, and any other outcome must leave
        // nothing more to do.
        if (result.outcome == SchemaUpgrade::Outcome::Failed)
            QCOMPARE(again.failedStep, result.failedStep);
        else
            QCOMPARE(again.outcome, SchemaUpgrade::Outcome::Current);
    }

    // Each earlier release's empty database, as the new one less what came after it, becomes
    // the new one.
    void olderVersionsBecomeTheNewSchema_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("outcome");

        // Undoes the outbox: its six triggers and its two tables.
        const QStringList noOutbox{
            "DROP TRIGGER CentralCallAdded",    "DROP TRIGGER CentralCallChanged",
            "DROP TRIGGER CentralAuditAdded",   "DROP TRIGGER CentralPointAdded",
            "DROP TRIGGER CentralPointChanged", "DROP TRIGGER CentralPointRemoved",
            "DROP TABLE CentralOutbox",         "DROP TABLE CentralForwarding"};
        // Undoes the two offset columns of CallTransactions.
        const QStringList noOffsets{"ALTER TABLE CallTransactions DROP COLUMN CallStartOffset",
                                    "ALTER TABLE CallTransactions DROP COLUMN CallEndOffset"};
        // The first release also lacked the CallTransactionsByPoint index and every quick pick
        // with an ID above 7.
        const QStringList firstRelease =
            noOutbox + noOffsets +
            QStringList{"DROP INDEX CallTransactionsByPoint",
                        "DELETE FROM QuickPicks WHERE QuickPickID > 7"};
        const QString version2 = QStringLiteral("UPDATE Settings SET DatabaseVersion = 2");
        const auto updated = int(SchemaUpgrade::Outcome::Updated);
        const auto current = int(SchemaUpgrade::Outcome::Current);

        // Each file marked version 2 ends as Current even though its missing parts are put back;
        // only the version 1 file reports Updated.
        QTest::newRow("first release") << firstRelease + QStringList{version2} << current;
        QTest::newRow("with the new quick picks")
            << noOutbox + noOffsets + QStringList{version2} << current;
        QTest::newRow("with the outbox made at start")
            << noOffsets + QStringList{version2} << current;
        QTest::newRow("with the call offsets") << QStringList{version2} << current;
        // Version 1 also lacked four more indexes and had a one-column Settings table holding just
        // the version.
        QTest::newRow("version 1, no indexes")
            << firstRelease + QStringList{"DROP INDEX CallTransactionsByEnd",
                                          "DROP INDEX CallTransactionsByStart",
                                          "DROP INDEX AppActivityByTime",
                                          "DROP INDEX CallPointsByValue",
                                          "DROP TABLE Settings",
                                          "CREATE TABLE Settings (DatabaseVersion INTEGER)",
                                          "INSERT INTO Settings VALUES (1)"}
            << updated;
    }

    void olderVersionsBecomeTheNewSchema()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, outcome);

        TestDatabase db;
        // The fresh file's snapshot is the target every reshaped file must match after the
        // upgrade: tables, indexes, triggers, quick picks and settings alike.
        const QStringList made = schemaOf(db);
        QSqlQuery query(db.connection());
        for (const QString &statement : setup)
            QVERIFY2(query.exec(statement), qPrintable(statement));
        query.finish();

        QCOMPARE(int(Database::UpdateDatabaseSchema(db.connection()).outcome), outcome);
        QCOMPARE(schemaOf(db), made);
    }

    // A step that cannot be made leaves the file at the version before it; the station runs on
    // and the next start tries again.
    void aFailedStepKeepsTheVersionBeforeIt()
    {
        TestDatabase db;
        QSqlQuery query(db.connection());
        // Replacing the CallTransactionsByPoint index with a table of the same name makes creating
        // that index fail, since SQLite tables and indexes share one namespace.
        for (const char *statement :
             {"DROP INDEX CallTransactionsByPoint", "CREATE TABLE CallTransactionsByPoint (x)",
              "UPDATE Settings SET DatabaseVersion = 2"})
            QVERIFY2(query.exec(QLatin1String(statement)), statement);
        query.finish();

        // The outcome is Current and the version stays 2, so the step that could not be made is
        // not recorded as done.
        QCOMPARE(Database::UpdateDatabaseSchema(db.connection()).outcome,
                 SchemaUpgrade::Outcome::Current);
        QCOMPARE(db.value(QStringLiteral("SELECT DatabaseVersion FROM Settings")).toInt(), 2);

        // With the blocking table gone, the next run makes the step and reaches Schema::Current.
        QVERIFY(query.exec(QStringLiteral("DROP TABLE CallTransactionsByPoint")));
        query.finish();
        Database::UpdateDatabaseSchema(db.connection());
        QCOMPARE(db.value(QStringLiteral("SELECT DatabaseVersion FROM Settings")).toInt(),
                 int(Schema::Current));
    }

    // Two programs may upgrade one file at once: the one that read its version first finds
    // the steps made when it comes to them.
    void stepsMadeMeanwhileArePassedOver()
    {
        TestDatabase db;
        const QStringList made = schemaOf(db);
        QString error;
        // Migrating an already current file from Schema::Tables up must succeed and change
        // nothing, since each step finds its work already there.
        QVERIFY2(Schema::migrate(db.connection(), Schema::Tables, Schema::Current, &error),
                 qPrintable(error));
        QCOMPARE(schemaOf(db), made);
    }

    void upgradeMessages()
    {
        // Current yields no message, Updated asks for a restart, and Failed names the step number.
        QCOMPARE(SchemaUpgrade{SchemaUpgrade::Outcome::Current}.message(), QString());
        QCOMPARE(
            SchemaUpgrade{SchemaUpgrade::Outcome::Updated}.message(),
            QStringLiteral("The Corvalo Database has been updated. Please restart Corvalo now."));
        QCOMPARE((SchemaUpgrade{SchemaUpgrade::Outcome::Failed, 3}.message()),
                 QStringLiteral(
                     "There was an error attempting to Update the Database Schema on line: 3"));
    }
};

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
