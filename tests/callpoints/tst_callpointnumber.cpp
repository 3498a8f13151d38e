/*
 * Runs one table of texts against every way a call point number enters the directory: direct
 * normalisation, lookup, `Add`, and a line of an imported file. A separate table covers numbered
 * runs. Each `_data` slot calls `numberTable`, so all paths meet the same rows, where an empty
 * expected number means the text must be refused. The fixture holds 0001, 0006 and 0010, and
 * `numbers()` reloads from the database so checks see what was stored rather than the directory's
 * memory.
 */
#include "callpoints/callpointadding.h"
#include "callpoints/callpointnumber.h"
#include "callpoints/callpointtransfer.h"
#include "callpoints/clscallpoints.h"
#include "testdatabase.h"

#include <QTest>

namespace {

// A directory on a fresh database holding 0001, 0006 and 0010.
struct Fixture
{
    // Each point has type 1, no zones set and a name built from the padded number, such as "Room
    // 0006".
    Fixture()
    {
        directory.Init(db.connection());
        directory.Load();
        for (const char *number : {"0001", "0006", "0010"})
            directory.Add(QLatin1String(number), QStringLiteral("Room %1").arg(number), 1, {});
    }

    // A second directory on the same connection reads the stored rows afresh. They come back in
    // number order, which is why `importLine` sorts its expected list.
    QStringList numbers()
    {
        clsCallPoints stored;
        stored.Init(db.connection());
        stored.Load();
        QStringList result;
        for (qint32 i = 0; i < stored.Count(); ++i)
            result.append(stored.Items(i).Number());
        return result;
    }

    TestDatabase db;
    clsCallPoints directory;
};

} // namespace

// The one rule for a call point number, as each way in meets it: the same table drives them
// all, so typing, files, runs and lookups cannot drift apart.
class tst_CallPointNumber : public QObject
{
    Q_OBJECT

    static void numberTable()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number"); // empty: not a call point number

        QTest::newRow("one digit") << "6"
                                   << "0006";
        QTest::newRow("four digits") << "0006"
                                     << "0006";
        QTest::newRow("more leading zeros") << "00006"
                                            << "0006";
        QTest::newRow("blanks around") << " 6 "
                                       << "0006";
        QTest::newRow("trailing blank") << "6 "
                                        << "0006";
        QTest::newRow("tab around") << "\t10\t"
                                    << "0010";
        QTest::newRow("zero") << "0"
                              << "0000";
        QTest::newRow("highest") << "9999"
                                 << "9999";
        QTest::newRow("fraction written whole") << "6.0"
                                                << "";
        QTest::newRow("fraction") << "5.7"
                                  << "";
        QTest::newRow("plus sign") << "+6"
                                   << "";
        QTest::newRow("minus sign") << "-5"
                                    << "";
        QTest::newRow("exponent") << "1e1"
                                  << "";
        QTest::newRow("huge exponent") << "1e20"
                                       << "";
        QTest::newRow("five digits") << "12345"
                                     << "";
        QTest::newRow("just too high") << "10000"
                                       << "";
        // Both texts are far too long for any integer type, so a refusal cannot come from a
        // wrapped value.
        QTest::newRow("400 digits") << QString(400, u'9') << "";
        QTest::newRow("20 digits") << "99999999999999999999"
                                   << "";
        QTest::newRow("letters") << "A1"
                                 << "";
        QTest::newRow("hexadecimal") << "0x10"
                                     << "";
        QTest::newRow("blank") << "  "
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("inner blank") << "1 2"
                                     << "";
        // A digit outside ASCII must be refused, not read as 6.
        QTest::newRow("other script's digits") << QString::fromUtf16(u"\uFF16") << "";
    }

private Q_SLOTS:
    void normalised_data() { numberTable(); }
    void normalised()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        // A refused text yields no value, mapped here to the empty string the table uses for
        // refusal.
        QCOMPARE(CallPointNumber::normalised(text).value_or(QString()), number);
    }

    void lookup_data() { numberTable(); }
    void lookup()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        Fixture f;
        // A text counts as held only if its normalised form is one of the fixture's numbers. For
        // example, "00006" finds 0006, while "10000" finds nothing.
        const qint32 index = f.directory.IndexOfCallPointNumber(text);
        const bool held = QStringList{"0001", "0006", "0010"}.contains(number);
        QCOMPARE(index >= 0, held);
        if (held)
            QCOMPARE(f.directory.Items(index).Number(), number);
    }

    void add_data() { numberTable(); }
    void add()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        TestDatabase db;
        clsCallPoints directory;
        directory.Init(db.connection());
        directory.Load();
        // `Add` returns a positive id when the row is stored.
        QCOMPARE(directory.Add(text, QString(), 1, {}) > 0, !number.isEmpty());
        QCOMPARE(directory.Count(), number.isEmpty() ? 0 : 1);
        // The expected number is the padded form, or empty when no row was stored.
        QCOMPARE(db.value(QStringLiteral("SELECT [Value] FROM CallPoints")).toString(), number);
    }

    // A line of a file: a number the directory has overwrites it, a new one adds it, anything
    // else fails the line, naming it and the value, and the file changes nothing.
    void importLine_data() { numberTable(); }
    void importLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        Fixture f;
        // The first line renames 0001, so a refusal of the second line must also undo that rename,
        // as checked below.
        const QStringList file{QStringLiteral("0001,First,1,0,0,0,0,0,0"),
                               text + QStringLiteral(",Imported,2,1,0,0,0,0,0")};
        const auto failure = CallPointTransfer::importLines(f.directory, file);
        QStringList expected{"0001", "0006", "0010"};
        if (number.isEmpty()) {
            QVERIFY(failure);
            QCOMPARE(failure->badLines.size(), 1);
            // Lines are counted from 1 within the file.
            QCOMPARE(failure->badLines.first().line, 2);
            QVERIFY2(failure->badLines.first().reason.contains(u'\'' + text + u'\''),
                     qPrintable(failure->badLines.first().reason));
            QCOMPARE(f.numbers(), expected);
            QCOMPARE(f.directory.ItemsByNumber(1).DisplayName(), QStringLiteral("Room 0001"));
            return;
        }
        QVERIFY(!failure);
        // For example, " 6 " becomes 0006, which is already held, so it overwrites that point.
        // 9999 is new and is added, then sorted into place.
        if (!expected.contains(number))
            expected.append(number);
        std::sort(expected.begin(), expected.end());
        QCOMPARE(f.numbers(), expected);
        // toInt turns "0006" into 6 for the lookup by number.
        QCOMPARE(f.directory.ItemsByNumber(number.toInt()).DisplayName(),
                 QStringLiteral("Imported"));
    }

    // For start -2 and count 4, the run covers -2 to 1. The negatives are skipped, 0000 is added
    // and 0001 already exists. From 9998, the numbers 10000 and 10001 are skipped.
    void runNumbers_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("numbers");

        QTest::newRow("below zero skipped")
            << -2 << 4 << QStringList{"0000", "0001", "0006", "0010"};
        QTest::newRow("beyond 9999 skipped")
            << 9998 << 4 << QStringList{"0001", "0006", "0010", "9998", "9999"};
        QTest::newRow("renames existing, never a look-alike")
            << 10005 << 2 << QStringList{"0001", "0006", "0010"};
    }

    void runNumbers()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QStringList, numbers);
        Fixture f;
        // `addRun` reports success even when every number in the run was skipped, as in the third
        // row.
        QVERIFY(CallPointAdding::addRun(
            f.directory, {qint16(start), qint16(count), QStringLiteral("Bay "), 1, true}));
        QCOMPARE(f.numbers(), numbers);
        // 0006 keeps its name. In the third row, 10006 must not be taken as 0006.
        QCOMPARE(f.directory.ItemsByNumber(6).DisplayName(), QStringLiteral("Room 0006"));
    }
};

QTEST_GUILESS_MAIN(tst_CallPointNumber)
#include "tst_callpointnumber.moc"
