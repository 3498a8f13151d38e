/*
 * Tests `clsCallPoints` on its own against a fresh database. The fixture inserts raw rows straight
 * into CallPoints before `Init` and `Load`, so the directory starts from stored data. Checks cover
 * load order, lookups, the single item view shared by the accessors, how `Add` pads numbers and
 * cleans names, `Save` writing only changed records, length cuts, `Remove` dropping unsaved edits,
 * and a failed write leaving edits pending. `table()` reads a few columns back in insertion order.
 */
#include "callpoints/clscallpoints.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

namespace {

using Zones = std::array<bool, 6>;

// A directory on a fresh database, with call points stored straight into the table.
struct Fixture
{
    Fixture(std::initializer_list<std::pair<const char *, const char *>> points = {})
    {
        QSqlQuery query(db.connection());
        for (const auto &[number, name] : points) {
            query.prepare(
                QStringLiteral("INSERT INTO CallPoints ([Value], DisplayValue) VALUES (?, ?)"));
            query.addBindValue(QLatin1String(number));
            query.addBindValue(QString::fromUtf8(name));
            query.exec();
        }
        directory.Init(db.connection());
        directory.Load();
    }

    // Number, name, type, Zone1 and Zone6, in ID order, which is the order rows were inserted.
    QList<QVariantList> table()
    {
        return db.rows(QStringLiteral("SELECT [Value], DisplayValue, CallPointType, Zone1, Zone6 "
                                      "FROM CallPoints ORDER BY ID"));
    }

    TestDatabase db;
    clsCallPoints directory;
};

} // namespace

class tst_clsCallPoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDirectory()
    {
        Fixture f;
        QCOMPARE(f.directory.Count(), 0);
        QCOMPARE(f.directory.IndexOfCallPointNumber("1"), -1);
        QCOMPARE(f.directory.IndexOfCallPointID("1"), -1);
        QCOMPARE(f.directory.IndexOfCallPointName("x"), -1);
        // With nothing selected, the selected item has an empty number.
        QCOMPARE(f.directory.SelectedItem().Number(), QString());
    }

    void loadsInNumberOrder()
    {
        // The rows are inserted out of order and come back sorted by number.
        Fixture f{{"0012", "Lounge"}, {"0003", "Room 3"}, {"0100", "Office"}};
        QCOMPARE(f.directory.Count(), 3);
        QStringList numbers;
        for (int i = 0; i < f.directory.Count(); ++i)
            numbers.append(f.directory.Items(i).Number());
        QCOMPARE(numbers, (QStringList{"0003", "0012", "0100"}));
    }

    void numberLookup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");

        // Short, padded and over-padded texts all normalise to 0012.
        QTest::newRow("short") << "12" << 1;
        QTest::newRow("padded") << "0012" << 1;
        QTest::newRow("over-padded") << "00012" << 1;
        QTest::newRow("single digit") << "5" << 0;
        QTest::newRow("zero") << "0" << 2;
        QTest::newRow("not numeric") << "A1" << -1;
        QTest::newRow("unknown") << "77" << -1;
        // Never by its last four digits: 10012 is no call point the receiver can send.
        QTest::newRow("five digits find nothing") << "10012" << -1;
    }

    void numberLookup()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        Fixture f{{"0005", "Five"}, {"0012", "Twelve"}, {"0000", "Zero"}};
        // Loaded in number order: 0000, 0005, 0012.
        const QHash<QString, int> byName{{"Zero", 2}, {"Five", 0}, {"Twelve", 1}};
        const qint32 found = f.directory.IndexOfCallPointNumber(text);
        // A successful lookup also makes the found item the selected one, which is how its name is
        // read.
        QCOMPARE(found >= 0 ? byName.value(f.directory.SelectedItem().DisplayName()) : -1, index);
        if (found < 0)
            QCOMPARE(f.directory.SelectedItem().DisplayName(), QString());
    }

    void oneSharedView()
    {
        Fixture f{{"0001", "One"}, {"0002", "Two"}, {"0003", "Three"}};
        // `Items`, `ItemsByNumber` and `ItemsByID` each refill one shared item and return it, so
        // an earlier reference changes with every call.
        clsCallPointItem &kept = f.directory.Items(1);
        QCOMPARE(kept.DisplayName(), QStringLiteral("Two"));
        f.directory.Items(2);
        QCOMPARE(kept.DisplayName(), QStringLiteral("Three"));
        QCOMPARE(&f.directory.ItemsByNumber(1), &kept);
        QCOMPARE(kept.DisplayName(), QStringLiteral("One"));
        // The id is read before the next call overwrites the shared item.
        const qint32 id = kept.ID();
        f.directory.Items(2);
        QCOMPARE(f.directory.ItemsByID(id).DisplayName(), QStringLiteral("One"));
        // An index past the end leaves the shared item empty.
        f.directory.Items(7);
        QCOMPARE(kept.Number(), QString());
    }

    void addNamesAndPads_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("storedNumber");
        QTest::addColumn<QString>("storedName");

        // The default name uses the number as typed, "7", while the stored number is padded to
        // 0007.
        QTest::newRow("default name") << "7"
                                      << ""
                                      << "0007"
                                      << "<Point 7>";
        // A name of blanks only is treated as no name.
        QTest::newRow("blank name") << "0008"
                                    << "   "
                                    << "0008"
                                    << "<Point 0008>";
        QTest::newRow("named, untrimmed") << "9"
                                          << " Bay 9 "
                                          << "0009"
                                          << " Bay 9 ";
        QTest::newRow("blanks around the number") << " 12 "
                                                  << "x"
                                                  << "0012"
                                                  << "x";
        QTest::newRow("quote and comma") << "14"
                                         << "O'Brien, Room 14"
                                         << "0014"
                                         << "O'Brien, Room 14";
        // Names stay on one line: in the lists, on the displays, in the call point file.
        QTest::newRow("line feed") << "15"
                                   << "Bed 15\nWindow"
                                   << "0015"
                                   << "Bed 15 Window";
        // CR LF becomes one space, and a lone CR becomes a space too, giving the trailing blank.
        QTest::newRow("cr lf, one space") << "16"
                                          << "Bed 16\r\nDoor\r"
                                          << "0016"
                                          << "Bed 16 Door ";
        QTest::newRow("line separator") << "17"
                                        << "Bed 17\u2028Hall"
                                        << "0017"
                                        << "Bed 17 Hall";
    }

    void addNamesAndPads()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, storedNumber);
        QFETCH(QString, storedName);

        Fixture f{{"0050", "Existing"}};
        // Zones 1 and 6 are set, and show as 1 in the last two columns of the table.
        const qint32 id =
            f.directory.Add(number, name, 1, Zones{true, false, false, false, false, true});
        QVERIFY(id > 0);
        QCOMPARE(f.directory.Count(), 2);
        QCOMPARE(f.directory.Items(1).ID(), id); // at the end until the next load
        QCOMPARE(f.table().last(), (QVariantList{storedNumber, storedName, 1, 1, 1}));
        // After a reload, the row is found under its cleaned name.
        f.directory.Load();
        QCOMPARE(f.directory.IndexOfCallPointName(storedName) >= 0, true);
    }

    void addRefusesWhatIsNotANumber()
    {
        Fixture f;
        // A refused add returns 0 and stores nothing.
        QCOMPARE(f.directory.Add("x", "Name", 1, Zones{}), 0);
        QCOMPARE(f.directory.Count(), 0);
        QCOMPARE(f.table().size(), 0);
    }

    // A number the receiver cannot send is neither stored nor stands in for 2345.
    void fiveDigitNumberIsRefused()
    {
        Fixture f{{"2345", "Kept"}};
        // 12345 is refused outright, not matched to 2345 by its last four digits.
        QCOMPARE(f.directory.Add("12345", "Far", 1, Zones{}), 0);
        QCOMPARE(f.directory.IndexOfCallPointNumber("12345"), -1);
        QCOMPARE(f.table().size(), 1);
    }

    void saveWritesOnlyChangedRecords()
    {
        Fixture f{{"0001", "One"}, {"0002", "Two"}};
        // Every update of a CallPoints row logs its id into Writes, so the log shows which records
        // `Save` wrote.
        QSqlQuery(f.db.connection()).exec("CREATE TABLE Writes (ID INTEGER)");
        QSqlQuery(f.db.connection())
            .exec("CREATE TRIGGER counted AFTER UPDATE ON CallPoints BEGIN INSERT INTO Writes "
                  "VALUES (NEW.ID); END");
        // Setting the same name must not mark the record as changed.
        f.directory.Items(0).setDisplayName(QStringLiteral("One")); // unchanged
        f.directory.Items(1).setZone(3, true);
        const qint32 changedId = f.directory.Items(1).ID();
        QVERIFY2(f.directory.Save(), qPrintable(f.directory.lastError()));
        QCOMPARE(f.db.rows("SELECT ID FROM Writes"), (QList<QVariantList>{{changedId}}));
        // A second save after a successful one writes nothing.
        QVERIFY(f.directory.Save()); // nothing pending any more
        QCOMPARE(f.db.rows("SELECT ID FROM Writes").size(), 1);
    }

    void longTextsAreCut()
    {
        Fixture f{{"0001", "One"}};
        f.directory.Items(0).setDisplayName(QString(60, 'n'));
        // 60 characters are cut down to `DisplayNameSize`.
        QCOMPARE(f.directory.Items(0).DisplayName(), QString(clsCallPoints::DisplayNameSize, 'n'));
    }

    void removeDropsUnsavedChanges()
    {
        Fixture f{{"0001", "One"}, {"0002", "Two"}, {"0003", "Three"}};
        // An unsaved type change on 0001 is made, then 0003 is removed.
        f.directory.Items(0).setCallPointType(3);
        QVERIFY(f.directory.Remove(f.directory.Items(2).ID()));
        QCOMPARE(f.directory.Count(), 2);
        // After the removal, 0001 shows its stored type 1 again, so the pending change was
        // dropped.
        QCOMPARE(f.directory.Items(0).CallPointType(), qint16(1));
        QCOMPARE(f.table().size(), 2);
    }

    void failedSaveKeepsEverythingPending()
    {
        Fixture f{{"0001", "One"}};
        f.directory.Items(0).setDisplayName(QStringLiteral("Renamed"));
        QSqlDatabase other = f.db.otherConnection();
        QSqlQuery lock(other);
        // An exclusive transaction on another connection blocks writes, so the `Add` cannot store
        // its row and returns 0.
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
        QCOMPARE(f.directory.Add("2", "Two", 1, Zones{}), 0);
        QCOMPARE(f.directory.Count(), 1);
        QVERIFY(lock.exec("COMMIT"));
        // After the lock ends, the earlier rename is still pending and `Save` writes it, while "2"
        // was never stored.
        QVERIFY(f.directory.Save());
        QCOMPARE(f.table(), (QList<QVariantList>{{"0001", "Renamed", 1, 0, 0}}));
    }

    void nameLookupIgnoresCase()
    {
        Fixture f{{"0001", "Day Room"}, {"0002", "It's Bay 2"}};
        // Name lookup ignores case, and the apostrophe in the second name is matched as written.
        QCOMPARE(f.directory.IndexOfCallPointName("day room"), 0);
        QCOMPARE(f.directory.IndexOfCallPointName("It's Bay 2"), 1);
    }
};

QTEST_GUILESS_MAIN(tst_clsCallPoints)
#include "tst_clscallpoints.moc"
