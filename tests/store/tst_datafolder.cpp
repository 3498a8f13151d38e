// Where the database lives: beside a build's program, or in a data folder made on first start.
#include "store/database.h"
#include "store/datafolder.h"
#include "store/schema.h"
#include "testdatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_DataFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a command-line option, a stored setting and the program's folder. The option
    // wins over the setting, and the setting over the folder. createsDatabase is true for every
    // choice except a build's own folder.
    void choosesTheFirstGiven_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("creates");

        QTest::newRow("a build") << ""
                                 << ""
                                 << "/home/a/corvalo/build/src"
                                 << "/home/a/corvalo/build/src" << false;
        QTest::newRow("installed") << ""
                                   << "" << DataFolder::installedProgramFolder()
                                   << DataFolder::installedDataFolder() << true;
        QTest::newRow("setting") << ""
                                 << "/srv/ward" << DataFolder::installedProgramFolder()
                                 << "/srv/ward" << true;
        QTest::newRow("option over setting") << "/srv/other"
                                             << "/srv/ward"
                                             << "/opt/x"
                                             << "/srv/other" << true;
        // An option ending in the database file's name is taken as that file's folder.
        QTest::newRow("option naming the file") << "/srv/other/Corvalo.mdb"
                                                << ""
                                                << "/opt/x"
                                                << "/srv/other" << true;
    }

    void choosesTheFirstGiven()
    {
        QFETCH(QString, option);
        QFETCH(QString, setting);
        QFETCH(QString, programFolder);
        QFETCH(QString, expected);
        QFETCH(bool, creates);
        const DataFolder folder = DataFolder::choose(option, setting, programFolder);
        QCOMPARE(folder.path, expected);
        QCOMPARE(folder.createsDatabase, creates);
    }

    void firstStartMakesTheFolderAndDatabase()
    {
        QTemporaryDir root;
        // The path is nested two folders deep under an empty root, so prepare must make every
        // missing folder.
        const QString path = root.filePath(QStringLiteral("var/lib/corvalo"));
        const DataFolder folder = DataFolder::choose(path, QString(), QString());
        QString error;
        QVERIFY2(folder.prepare(&error), qPrintable(error));
        const QString database = Database::filePath(path);
        // The new database is created at Schema::Current.
        QCOMPARE(
            TestDatabase::rowsIn(database, QStringLiteral("SELECT DatabaseVersion FROM Settings")),
            (QList<QVariantList>{{int(Schema::Current)}}));

        // The next start keeps what is there.
        const QDateTime made = QFileInfo(database).lastModified();
        // A second prepare on the existing file must succeed without touching it, shown by an
        // unchanged modification time.
        QVERIFY(folder.prepare(&error));
        QCOMPARE(QFileInfo(database).lastModified(), made);
    }

    void aBuildWithoutItsDatabaseMakesNone()
    {
        QTemporaryDir program;
        QString error;
        // A build folder does not create a database, so prepare succeeds and the folder stays
        // empty.
        QVERIFY(DataFolder::choose(QString(), QString(), program.path()).prepare(&error));
        QVERIFY(QDir(program.path()).isEmpty());
    }

    void aFolderThatCannotBeMadeSaysWhy()
    {
        QTemporaryDir root;
        QFile blocker(root.filePath(QStringLiteral("file")));
        // Opening for writing creates a plain file named "file", so "file/data" cannot be made as
        // a folder.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QString error;
        // The second member, true, asks prepare to create the database; the error must name the
        // path that could not be made.
        const DataFolder blocked{root.filePath(QStringLiteral("file/data")), true};
        QVERIFY(!blocked.prepare(&error));
        QVERIFY2(error.contains(QStringLiteral("file/data")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(tst_DataFolder)
#include "tst_datafolder.moc"
