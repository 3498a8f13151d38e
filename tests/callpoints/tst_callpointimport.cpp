#include "callpoints/callpointcsv.h"
#include "callpoints/callpointtransfer.h"
#include "callpoints/clscallpoints.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Zones = std::array<bool, 6>;

// A directory on a fresh database holding 0001, 0006 and 0010.
struct Fixture
{
    Fixture()
    {
        directory.Init(db.connection());
        directory.Load();
        directory.Add(QStringLiteral("0001"), QStringLiteral("Room 1"), 1, {});
        directory.Add(QStringLiteral("0006"), QStringLiteral("Room 6"), 2, {true});
        directory.Add(QStringLiteral("0010"), QStringLiteral("Room 10"), 3, {false, true});
    }

    // Every row as stored, in the order the rows were made.
    QStringList table() { return db.callPointTable(QStringLiteral("ID")); }

    TestDatabase db;
    clsCallPoints directory;
};

// The directory as it holds its records, in its order.
QStringList contents(clsCallPoints &directory)
{
    QStringList result;
    for (qint32 i = 0; i < directory.Count(); ++i) {
        const clsCallPointItem &item = directory.Items(i);
        QString zones;
        for (int zone = 1; zone <= clsCallPointItem::ZoneCount; ++zone)
            zones += item.Zone(zone) ? u'1' : u'0';
        result.append(QStringLiteral("%1|%2|%3|%4")
                          .arg(item.Number(), item.DisplayName())
                          .arg(item.CallPointType())
                          .arg(zones));
    }
    return result;
}

QStringList throughAFile(const QStringList &lines)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("points.csv")));
    if (!file.open(QIODevice::WriteOnly) || file.write(CallPointCsv::encodeFile(lines)) < 0)
        return {};
    file.close();
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return CallPointCsv::decodeFile(file.readAll());
}

} // namespace

class tst_CallPointImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The file that added look-alike rows: every line that is not a call point number is named,
    // and nothing of the file is applied.
    void lookAlikeNumbersAreLineErrors()
    {
        Fixture f;
        const QStringList before = f.table();
        const QStringList file{"6.0,A,1,0,0,0,0,0,0",   "6 ,B,1,0,0,0,0,0,0",
                               "+6,C,1,0,0,0,0,0,0",    "5.7,D,1,0,0,0,0,0,0",
                               "1e1,E,1,0,0,0,0,0,0",   "-5,F,1,0,0,0,0,0,0",
                               "12345,G,1,0,0,0,0,0,0", "1e20,Huge,1,0,0,0,0,0,0"};
        const auto failure = CallPointTransfer::importLines(f.directory, file);
        QVERIFY(failure);
        QList<int> lines;
        for (const CallPointTransfer::LineError &error : failure->badLines)
            lines.append(error.line);
        QCOMPARE(lines, (QList<int>{1, 3, 4, 5, 6, 7, 8}));
        QVERIFY(failure->badLines.first().reason.contains(QStringLiteral("'6.0'")));
        QCOMPARE(f.table(), before);
        QCOMPARE(f.directory.Count(), 3);
    }

    // Earlier good lines, later a bad one: nothing is added, nothing is left pending, and the
    // user's own unsaved change stays what it was.
    void badLineLeavesNothingBehind()
    {
        Fixture f;
        f.directory.ItemsByNumber(1).setCallPointType(3); // the user's, not saved
        const QStringList before = f.table();
        const QStringList file{"0005,Lounge,2,1,1,0,0,0,0", "0006,Renamed,0,0,0,0,0,0,0",
                               "0007,Hall"};
        const auto failure = CallPointTransfer::importLines(f.directory, file);
        QVERIFY(failure);
        QCOMPARE(failure->badLines.size(), 1);
        QCOMPARE(failure->badLines.first().line, 3);
        QCOMPARE(f.table(), before);
        QCOMPARE(f.directory.Count(), 3);
        QCOMPARE(f.directory.ItemsByNumber(6).DisplayName(), QStringLiteral("Room 6"));

        QVERIFY(f.directory.Save());
        QStringList expected = before;
        expected[0] = QStringLiteral("0001|Room 1|3|0|0|0|0|0|0");
        QCOMPARE(f.table(), expected);
    }

    // A name holding a line break takes two lines of the file; lines after it are told by
    // their own number.
    void badLinesAreToldByTheirLineInTheFile()
    {
        Fixture f;
        const QStringList lines = CallPointCsv::decodeFile(
            "0005,\"Bed\r\nWindow\",2,1,1,0,0,0,0\r\n\r\n0006,Hall\r\n0007,\"A\nB\nC\"\r\n");
        const auto failure = CallPointTransfer::importLines(f.directory, lines);
        QVERIFY(failure);
        QList<int> bad;
        for (const CallPointTransfer::LineError &error : failure->badLines)
            bad.append(error.line);
        QCOMPARE(bad, (QList<int>{4, 5}));
    }

    void blankLinesAreSkipped()
    {
        Fixture f;
        const QStringList file{"", "0005,Lounge,2,1,1,0,0,0,0", "   ", "0006,Hall,1,0,0,0,0,0,0",
                               ""};
        QVERIFY(!CallPointTransfer::importLines(f.directory, file));
        QCOMPARE(f.table().size(), 4);
        QCOMPARE(f.directory.ItemsByNumber(6).DisplayName(), QStringLiteral("Hall"));
    }

    // The database refuses the new rows: the import says what it was told and the directory is
    // as it was, with nothing left to be written by a later save.
    void refusedImportChangesNothing()
    {
        Fixture f;
        const QStringList before = f.table();
        QSqlQuery other(f.db.otherConnection());
        QVERIFY(other.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON CallPoints "
                                          "BEGIN SELECT RAISE(ABORT, 'no new rows'); END")));
        const QStringList file{"0006,Renamed,0,0,0,0,0,0,0", "0005,Lounge,2,1,1,0,0,0,0"};
        const auto failure = CallPointTransfer::importLines(f.directory, file);
        QVERIFY(failure);
        QVERIFY(failure->badLines.isEmpty());
        QVERIFY2(failure->databaseError.contains(QStringLiteral("no new rows")),
                 qPrintable(failure->databaseError));
        QCOMPARE(f.directory.Count(), 3);
        QCOMPARE(f.directory.ItemsByNumber(6).DisplayName(), QStringLiteral("Room 6"));

        QVERIFY(other.exec(QStringLiteral("DROP TRIGGER refuse")));
        QVERIFY(f.directory.Save());
        QCOMPARE(f.table(), before);
    }

    // Names with commas, quotes and other scripts come back from their own file unchanged, into
    // the same directory and into an empty one.
    void exportedFileImportsIdentically()
    {
        Fixture f;
        const QStringList names{
            "Lounge, East", "The \"Quiet\" Room", "\"",     ",",        "O'Brien's, \"B\"",
            "Zimmer Ünal",  "Палата 5",           "病房 3", "CAFÉ·BAR", " padded "};
        for (qsizetype i = 0; i < names.size(); ++i)
            f.directory.Add(QString::number(20 + i), names[i], qint16(i % 4),
                            {i % 2 == 0, false, true});
        const QStringList before = contents(f.directory);
        const QStringList table = f.table();

        const QStringList lines = throughAFile(CallPointTransfer::exportLines(f.directory));
        QCOMPARE(lines.size(), before.size());
        QVERIFY(!CallPointTransfer::importLines(f.directory, lines));
        QCOMPARE(contents(f.directory), before);
        QCOMPARE(f.table(), table);

        TestDatabase elsewhere;
        clsCallPoints empty;
        empty.Init(elsewhere.connection());
        empty.Load();
        QVERIFY(!CallPointTransfer::importLines(empty, lines));
        empty.Load();
        QCOMPARE(contents(empty), before);
    }
};

QTEST_GUILESS_MAIN(tst_CallPointImport)
#include "tst_callpointimport.moc"
