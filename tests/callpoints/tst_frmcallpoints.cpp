/*
 * Drives the call point configuration window through a fixture seeded with numbered, named call
 * points, and checks three views of the result: the list rows as "number name", the stored table
 * as "number|name|type|Z1..Z6", and the scripted dialogs' record of each box's title, text, icon
 * and initial value. Every slot builds its own Fixture, so no state passes between tests. Answers
 * are queued on `f.dialogs` before the button that asks, and each prompt takes the next one in
 * order. Type and zone edits stay pending until a save, rename or removal, while close discards
 * them.
 */
#include "callpointswindowfixture.h"
#include "controls/ui/quilletsearch.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using Fixture = CallPointsWindowFixture;

} // namespace

// Widget tests need a running application, which QTEST_MAIN at the end provides.
class tst_frmCallPoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fixture is given 0002 before 0001, yet the rows come back ordered by number and the
    // lowest is current. The six zone boxes are labelled Z1 to Z6.
    void opensOnTheFirstCallPoint()
    {
        Fixture f{{"0002", "Room 2"}, {"0001", "Room 1"}};
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Call Point Configuration"));
        QCOMPARE(f.rows(), (QStringList{"0001 Room 1", "0002 Room 2"}));
        QCOMPARE(f.list->currentItem()->text(1), QStringLiteral("0001"));
        QCOMPARE(f.child<QComboBox>("cboCallPointType")->currentText(), QStringLiteral("Normal"));
        QCOMPARE(f.child<QCheckBox>("chkZone1")->text(), QStringLiteral("Z1"));
        QCOMPARE(f.child<QCheckBox>("chkZone6")->text(), QStringLiteral("Z6"));
    }

    // With no call points, the type combo has no current entry (-1). Activating an entry anyway
    // must write nothing to the table.
    void emptyDirectoryChangesNothing()
    {
        Fixture f;
        auto *types = f.child<QComboBox>("cboCallPointType");
        QCOMPARE(f.list->topLevelItemCount(), 0);
        QCOMPARE(types->currentIndex(), -1);
        Q_EMIT types->activated(2);
        QCOMPARE(f.table(), QStringList());
    }

    // The search waits for a pause in typing, so the count is still 4 straight after the
    // keystrokes. QTRY then polls until the filter has run. Matching ignores case, so "bath" keeps
    // "Bathroom 1" and "BATH 2", and only names are searched.
    void searchFiltersAfterThePause()
    {
        Fixture f{
            {"0001", "Bathroom 1"}, {"0002", "Lounge"}, {"0003", "BATH 2"}, {"0004", "Office"}};
        auto *box = f.child<QLineEdit>("txtSearch");
        box->setFocus();
        QTest::keyClicks(box, "bath");
        QCOMPARE(f.list->topLevelItemCount(), 4); // not before the pause
        QTRY_COMPARE(f.rows(), (QStringList{"0001 Bathroom 1", "0003 BATH 2"}));

        box->clear();
        QTest::keyClicks(box, "0002"); // numbers are not searched
        QTRY_COMPARE(f.list->topLevelItemCount(), 0);
    }

    // The filter leaves 0001 and 0003. After 0003 is picked, clicking the imgEndSearch label
    // restores all three rows with 0003 still current and selected, rather than jumping back to
    // the first row.
    void clearingTheSearchKeepsTheSelection()
    {
        Fixture f{{"0001", "Bathroom 1"}, {"0002", "Lounge"}, {"0003", "Bath 2"}};
        auto *box = f.child<QLineEdit>("txtSearch");
        box->setFocus();
        QTest::keyClicks(box, "bath");
        QTRY_COMPARE(f.list->topLevelItemCount(), 2);
        f.select("0003");
        QTest::mouseClick(f.child<QLabel>("imgEndSearch"), Qt::LeftButton);
        QCOMPARE(f.list->topLevelItemCount(), 3);
        QCOMPARE(f.list->currentItem()->text(1), QStringLiteral("0003"));
        QVERIFY(f.list->currentItem()->isSelected());
    }

    // Type index 2 is shown as "Assist" and stored as 2. Zone 3 is the sixth field of a table
    // line. Before the save, the in-memory directory already holds the new type while the table is
    // unchanged.
    void typeAndZonesWaitForSave()
    {
        Fixture f{{"0001", "Room 1"}, {"0002", "Room 2"}};
        const QStringList before = f.table();
        f.select("0002");
        Q_EMIT f.child<QComboBox>("cboCallPointType")->activated(2);
        f.child<QCheckBox>("chkZone3")->click();
        // `ItemsByNumber(2)` finds the point listed as "0002", so lookup goes by numeric value.
        QCOMPARE(f.window->directory().ItemsByNumber(2).CallPointType(), qint16(2));
        QCOMPARE(f.table(), before);

        // Moving to 0001 shows that point's own zones. Moving back shows the pending edits for
        // 0002, so pending changes are kept per call point.
        f.select("0001");
        QCOMPARE(f.child<QCheckBox>("chkZone3")->isChecked(), false);
        f.select("0002");
        QCOMPARE(f.child<QComboBox>("cboCallPointType")->currentText(), QStringLiteral("Assist"));
        QVERIFY(f.child<QCheckBox>("chkZone3")->isChecked());

        f.release("cmdSave");
        QCOMPARE(f.table(),
                 (QStringList{"0001|Room 1|1|0|0|0|0|0|0", "0002|Room 2|2|0|0|1|0|0|0"}));
    }

    // Close hides the window, and the pending zone click never reaches the table.
    void closingDropsUnsavedChanges()
    {
        Fixture f{{"0001", "Room 1"}};
        f.child<QCheckBox>("chkZone1")->click();
        f.release("cmdClose");
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.table(), QStringList{"0001|Room 1|1|0|0|0|0|0|0"});
    }

    // The F2 rename edits the selected 0002. Committing the name also saves the zone 2 click still
    // pending on 0001, and the apostrophe and comma are stored as typed. QTRY allows for the
    // commit landing after the Return key is handled.
    void renameSavesEverythingPending()
    {
        Fixture f{{"0001", "Room 1"}, {"0002", "Room 2"}};
        f.select("0001");
        f.child<QCheckBox>("chkZone2")->click();
        f.select("0002");
        QTest::keyClick(f.list, Qt::Key_F2);
        auto *editor = f.list->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "O'Brien, Bay 2");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(f.table(), (QStringList{"0001|Room 1|1|0|1|0|0|0|0",
                                             "0002|O'Brien, Bay 2|1|0|0|0|0|0|0"}));
    }

    // The first answer, "No", leaves all three rows. The Delete key then raises the same prompt a
    // second time. After the removal the next row, 0003, becomes current. The zone click pending
    // on 0001 is not saved, as its table line still shows 0.
    void removalAsksFirst()
    {
        Fixture f{{"0001", "Room 1"}, {"0002", "Room 2"}, {"0003", "Room 3"}};
        f.select("0001");
        f.child<QCheckBox>("chkZone1")->click(); // unsaved, dropped by the removal
        f.select("0002");
        f.dialogs.answers = {"No"};
        f.release("cmdRemove");
        QCOMPARE(f.dialogs.boxes.last().title, QStringLiteral("Remove Call Point?"));
        QCOMPARE(f.dialogs.boxes.last().text,
                 QStringLiteral("Do you wish to Remove Call Point 'Room 2' ?"));
        QCOMPARE(f.list->topLevelItemCount(), 3);

        f.dialogs.answers = {"Yes"};
        QTest::keyClick(f.list, Qt::Key_Delete);
        QCOMPARE(f.dialogs.boxes.size(), 2);
        QCOMPARE(f.rows(), (QStringList{"0001 Room 1", "0003 Room 3"}));
        QCOMPARE(f.list->currentItem()->text(1), QStringLiteral("0003"));
        QCOMPARE(f.table(),
                 (QStringList{"0001|Room 1|1|0|0|0|0|0|0", "0003|Room 3|1|0|0|0|0|0|0"}));
    }

    // Each row gives the answers to the number prompt, the table expected afterwards, and the
    // number expected to be selected ("" for none). A new point copies the name of the point one
    // below it with its own number, so 6's "Room 6" gives "Room 7"; with no point below, the name
    // is "<Point 0009>". A fraction or text asks again. An existing number selects that point,
    // 10000 or a negative number ends the add, and blank or cancel also ends it.
    void singleAdd_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QString>("selected");

        const QString room6 = QStringLiteral("0006|Room 6|1|0|0|0|0|0|0");
        QTest::newRow("named after the one before")
            << QStringList{"7"} << QStringList{room6, "0007|Room 7|1|0|0|0|0|0|0"} << "0007";
        QTest::newRow("no call point before")
            << QStringList{"9"} << QStringList{room6, "0009|<Point 0009>|1|0|0|0|0|0|0"} << "0009";
        QTest::newRow("a fraction asks again")
            << QStringList{"6.6", "7"} << QStringList{room6, "0007|Room 7|1|0|0|0|0|0|0"} << "0007";
        QTest::newRow("exists already") << QStringList{"0006"} << QStringList{room6} << "0006";
        QTest::newRow("too high") << QStringList{"10000"} << QStringList{room6} << "";
        QTest::newRow("negative") << QStringList{"-3"} << QStringList{room6} << "";
        QTest::newRow("asks again until a number")
            << QStringList{"abc", "8"} << QStringList{room6, "0008|<Point 0008>|1|0|0|0|0|0|0"}
            << "0008";
        QTest::newRow("blank ends it") << QStringList{""} << QStringList{room6} << "";
        QTest::newRow("cancel ends it") << QStringList{QString()} << QStringList{room6} << "";
    }

    // The selection is cleared first, so any selection found afterwards comes from the add.
    void singleAdd()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, table);
        QFETCH(QString, selected);

        Fixture f{{"0006", "Room 6"}};
        f.dialogs.answers = {answers.begin(), answers.end()};
        f.list->clearSelection();
        f.release("cmdAdd");
        QCOMPARE(f.dialogs.titles().first(), QStringLiteral("Number the new Call Point"));
        QCOMPARE(f.table(), table);
        if (selected.isEmpty()) {
            QCOMPARE(f.list->selectedItems().size(), 0);
        } else {
            QTRY_VERIFY(f.list->currentItem() && f.list->currentItem()->isSelected());
            QCOMPARE(f.list->currentItem()->text(1), selected);
        }
        // Exactly one point is added when the expected table has two lines. Only then is the
        // rename editor open on it.
        const bool added = table.size() == 2;
        auto *editor = f.list->findChild<QLineEdit *>();
        QCOMPARE(editor && editor->isVisible(), added);
    }

    // Answers come in the order: start number, count, name prefix, first room number, then whether
    // to rename existing points. The prefix and room number are joined with nothing between them
    // ("Bed" + 101 gives "Bed101"), and the room number rises with each point. Renaming an
    // existing point keeps its type 3 and zone 1. A start of 9998 with a count of 3 stops at 9999.
    // A cancel or a non-number at any step adds nothing.
    void multipleAdd_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("table");

        const QString bed2 = QStringLiteral("0002|Bed 2|3|1|0|0|0|0|0");
        QTest::newRow("run in an empty place")
            << QStringList{"4", "3", "Bed", "101", "No"}
            << QStringList{bed2, "0004|Bed101|1|0|0|0|0|0|0", "0005|Bed102|1|0|0|0|0|0|0",
                           "0006|Bed103|1|0|0|0|0|0|0"};
        QTest::newRow("existing kept") << QStringList{"1", "2", "Bay ", "1", "No"}
                                       << QStringList{"0001|Bay 1|1|0|0|0|0|0|0", bed2};
        QTest::newRow("existing renamed, type and zones kept")
            << QStringList{"2", "1", "Bay ", "7", "Yes"} << QStringList{"0002|Bay 7|3|1|0|0|0|0|0"};
        QTest::newRow("numbers beyond 9999 skipped")
            << QStringList{"9998", "3", "Far ", "1", "No"}
            << QStringList{bed2, "9998|Far 1|1|0|0|0|0|0|0", "9999|Far 2|1|0|0|0|0|0|0"};
        QTest::newRow("count cancelled") << QStringList{"1", QString()} << QStringList{bed2};
        QTest::newRow("start not a number") << QStringList{"first"} << QStringList{bed2};
        QTest::newRow("room not a whole number")
            << QStringList{"1", "2", "Bay", "x"} << QStringList{bed2};
    }

    void multipleAdd()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, table);

        Fixture f;
        // Adds 0002 with type 3 and only zone 1 set straight into the directory. The later cmdSave
        // puts it in the table beside whatever the add created.
        f.window->directory().Add("2", "Bed 2", 3, {true});
        f.dialogs.answers = {answers.begin(), answers.end()};
        f.release("cmdAdd", Qt::ControlModifier);
        f.release("cmdSave");
        QCOMPARE(f.table(), table);
        // The room-number prompt, the fourth box, starts filled with the start number given in the
        // first answer.
        if (answers.size() >= 4)
            QCOMPARE(f.dialogs.initials.value(3), answers.first());
    }

    // Ctrl or Alt alone chooses the range add, which opens with the start prompt. Plain clicks and
    // Ctrl+Shift choose the single add.
    void addKeys_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("firstPrompt");

        QTest::newRow("plain") << int(Qt::NoModifier) << "New CallPoint Number";
        QTest::newRow("Ctrl") << int(Qt::ControlModifier) << "Call Point Number Start. eg. 0001";
        QTest::newRow("Alt") << int(Qt::AltModifier) << "Call Point Number Start. eg. 0001";
        QTest::newRow("Ctrl+Shift")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << "New CallPoint Number";
    }

    void addKeys()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, firstPrompt);
        Fixture f;
        f.release("cmdAdd", Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.dialogs.texts().first(), firstPrompt);
    }

    // Zone 4 is saved first, so the exported file carries a set zone and non-ASCII names. Import
    // takes "Yes" to its question, then the path in the file box. The table must come back
    // unchanged.
    void exportThenImportChangesNothing()
    {
        Fixture f{{"0001", "Café 1"}, {"0002", "Łóżko 2"}};
        f.select("0002");
        f.child<QCheckBox>("chkZone4")->click();
        f.release("cmdSave");
        const QStringList before = f.table();
        QTemporaryDir dir;
        const QString path = dir.filePath("points.csv");

        f.dialogs.answers = {path};
        f.release("cmdExport");
        QCOMPARE(f.dialogs.boxes.last().text,
                 QStringLiteral("Export of Call Points complete. Exported to '%1'").arg(path));

        f.dialogs.answers = {"Yes", path};
        f.release("cmdImport");
        QCOMPARE(f.table(), before);
        // No icon on the last box means the file box was the last one shown, so no error followed.
        QCOMPARE(f.dialogs.boxes.last().icon, Dialogs::Icon::None); // the file box, no message
    }

    // A line break pasted into a name becomes a space; a name an older version stored with one
    // travels quoted in the file, and the file imports whole.
    void pastedLineBreakRoundTripsThroughExportAndImport()
    {
        Fixture f{{"0001", "Room 1"}, {"0002", "Bed 2\nWindow"}};
        f.select("0001");
        QTest::keyClick(f.list, Qt::Key_F2);
        auto *editor = f.list->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("Bay 1\nEast"));
        QTest::keySequence(editor, QKeySequence::Paste);
        // The line edit accepts the line break as pasted. The commit is what turns it into a space
        // in both the table and the row.
        QCOMPARE(editor->text(), QStringLiteral("Bay 1\nEast")); // as the editor takes it
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(f.table(), (QStringList{"0001|Bay 1 East|1|0|0|0|0|0|0",
                                             "0002|Bed 2\nWindow|1|0|0|0|0|0|0"}));
        QCOMPARE(f.rows().first(), QStringLiteral("0001 Bay 1 East"));

        QTemporaryDir dir;
        const QString path = dir.filePath("points.csv");
        f.dialogs.answers = {path};
        f.release("cmdExport");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The export writes CRLF line ends and zones as False/True, and quotes only the name that
        // holds a line break.
        QCOMPARE(file.readAll(),
                 QByteArray("0001,Bay 1 East,1,False,False,False,False,False,False\r\n"
                            "0002,\"Bed 2\nWindow\",1,False,False,False,False,False,"
                            "False\r\n"));

        f.dialogs.answers = {"Yes", path};
        f.release("cmdImport");
        QCOMPARE(f.dialogs.boxes.last().icon, Dialogs::Icon::None); // the file box, no message
        // On import the quoted line break is read as part of the name and stored as a space.
        QCOMPARE(f.table(),
                 (QStringList{"0001|Bay 1 East|1|0|0|0|0|0|0", "0002|Bed 2 Window|1|0|0|0|0|0|0"}));
    }

    // The numbers 7 and 12 match and are stored padded to four digits. Zone fields accept True,
    // true, 1 and -1 as set. An empty name on a new number gives "<Point 7>", unpadded, while on
    // the existing 12 it overwrites the old name with empty. A tenth field is ignored. 0020 is
    // absent from the file and stays as it was.
    void importAddsAndOverwrites()
    {
        Fixture f{{"0012", "Old name"}, {"0020", "Kept"}};
        QTemporaryDir dir;
        const QString path = dir.filePath("points.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0005,Lounge,2,True,True,False,False,False,False\r\n"
                   "7,,1,false,0,0,0,0,-1\r\n"
                   "12,,3,1,0,0,0,0,0,extra\r\n");
        file.close();
        f.dialogs.answers = {"Yes", path};
        f.release("cmdImport");
        QCOMPARE(f.table(),
                 (QStringList{"0005|Lounge|2|1|1|0|0|0|0", "0007|<Point 7>|1|0|0|0|0|0|1",
                              "0012||3|1|0|0|0|0|0", "0020|Kept|1|0|0|0|0|0|0"}));
        QCOMPARE(f.rows().size(), 4);
    }

    // Each row gives the file contents, the text that must follow the fixed error prefix, and the
    // table expected afterwards, which is always the untouched seed.
    void badLineEndsTheImport_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("table");

        const QString kept = QStringLiteral("0001|Room 1|1|0|0|0|0|0|0");
        QTest::newRow("header line")
            << QByteArray("Number,Name,Type,Z1,Z2,Z3,Z4,Z5,Z6\r\n0005,Lounge,2,1,1,0,0,0,0\r\n")
            << "Line 1:" << QStringList{kept};
        // The whole file is checked before any of it is applied.
        QTest::newRow("short line after a good one")
            << QByteArray("0005,Lounge,2,1,1,0,0,0,0\r\n0006,Hall\r\n")
            << "Line 2:" << QStringList{kept};
    }

    void badLineEndsTheImport()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        QFETCH(QStringList, table);

        Fixture f{{"0001", "Room 1"}};
        QTemporaryDir dir;
        QFile file(dir.filePath("points.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        f.dialogs.answers = {"Yes", file.fileName()};
        f.release("cmdImport");
        // A failed import ends in an Information box whose text carries the prefix, the code shown
        // and the failing line.
        QCOMPARE(f.dialogs.boxes.last().icon, Dialogs::Icon::Information);
        QVERIFY2(
            f.dialogs.boxes.last().text.startsWith(
                QStringLiteral("There was a problem Importing the list of Call Points. 13 - ") +
                message),
            qPrintable(f.dialogs.boxes.last().text));
        QCOMPARE(f.table(), table);
    }

    // A cancelled export file box (null answer) is reported as a problem with the text shown.
    // Answering "No" to the import question stops there, so the question box is the last one
    // shown.
    void cancelledFileBoxes()
    {
        Fixture f{{"0001", "Room 1"}};
        f.dialogs.answers = {QString()};
        f.release("cmdExport");
        QCOMPARE(f.dialogs.boxes.last().text,
                 QStringLiteral("There was a problem Exporting the list of Call Points. 32755 - "
                                "Cancel was selected."));
        f.dialogs.answers = {"No"};
        f.release("cmdImport");
        QCOMPARE(f.dialogs.boxes.last().icon, Dialogs::Icon::Question);
    }
};

QTEST_MAIN(tst_frmCallPoints)
#include "tst_frmcallpoints.moc"
