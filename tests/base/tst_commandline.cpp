// The options the parser takes, next to the old rule that any "-d" or "/d" sets the debug mode.
#include "base/commandline.h"
#include "base/runtimesettings.h"

#include <QTest>

class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the arguments after the program name, whether parse succeeds, and what the
    // parser then reports.
    void readsOptionsAndKeepsTheRest_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("answersAlone");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("debugMode");

        QTest::newRow("nothing") << QStringList{} << true << false << false << "" << false;
        // "/D", "x-dy" and "-D" show that debug mode is found in either case and even inside a
        // longer argument, while "-e" shows that another letter does not set it.
        QTest::newRow("/D") << QStringList{"/D"} << true << false << false << "" << true;
        QTest::newRow("x-dy") << QStringList{"x-dy"} << true << false << false << "" << true;
        QTest::newRow("-D") << QStringList{"-D"} << true << false << false << "" << true;
        QTest::newRow("-e") << QStringList{"-e"} << true << false << false << "" << false;
        QTest::newRow("demo is no debug mode")
            << QStringList{"--demo"} << true << false << true << "" << false;
        QTest::newRow("demo in debug mode")
            << QStringList{"--demo", "-d"} << true << false << true << "" << true;
        QTest::newRow("database folder") << QStringList{"--database", "/srv/ward-data"} << true
                                         << false << false << "/srv/ward-data" << false;
        // A path holding "-d" that belongs to --database is consumed as the database, so it does
        // not set debug mode.
        QTest::newRow("database with =") << QStringList{"--database=/x-d/Corvalo.mdb"} << true
                                         << false << false << "/x-d/Corvalo.mdb" << false;
        // --help, -h and --version parse successfully but report answersAlone.
        QTest::newRow("help") << QStringList{"--help"} << true << true << false << "" << false;
        QTest::newRow("-h") << QStringList{"-h"} << true << true << false << "" << false;
        QTest::newRow("version") << QStringList{"--version"} << true << true << false << ""
                                 << false;
        // A missing path makes parse fail and also sets answersAlone.
        QTest::newRow("database without a path")
            << QStringList{"--database"} << false << true << false << "" << false;
        // Demo and a database together fail, yet both values are still kept as they were read.
        QTest::newRow("demo with a database") << QStringList{"--demo", "--database", "/tmp"}
                                              << false << true << true << "/tmp" << false;
    }

    void readsOptionsAndKeepsTheRest()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, parsed);
        QFETCH(bool, answersAlone);
        QFETCH(bool, demo);
        QFETCH(QString, database);
        QFETCH(bool, debugMode);

        CommandLine command;
        // The program name is prepended as argv[0] would be, so the parser sees a real command
        // line.
        QCOMPARE(command.parse(QStringList{"corvalo"} + arguments), parsed);
        QCOMPARE(command.answersAlone(), answersAlone);
        QCOMPARE(command.demo(), demo);
        QCOMPARE(command.database(), database);
        // Debug mode is judged only on what stationArguments passes on, so arguments the parser
        // consumed cannot set it.
        QCOMPARE(commandLineSetsDebugMode(command.stationArguments()), debugMode);
    }

    void theHubRunsAlone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("parsed");
        QTest::newRow("the hub") << QStringList{"--hub"} << true;
        // --hub combined with --headless, --demo or --database fails to parse.
        QTest::newRow("the hub without a window") << QStringList{"--hub", "--headless"} << false;
        QTest::newRow("the hub's demo") << QStringList{"--demo", "--hub"} << false;
        QTest::newRow("the hub on a database")
            << QStringList{"--hub", "--database", "/srv"} << false;
    }

    void theHubRunsAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, parsed);
        CommandLine command;
        QCOMPARE(command.parse(QStringList{"corvalo"} + arguments), parsed);
        // Every refused row answers alone, and the one accepted row does not.
        QCOMPARE(command.answersAlone(), !parsed);
        // hub() must be true in every row, including the ones whose parse fails.
        QVERIFY(command.hub());
    }
};

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
