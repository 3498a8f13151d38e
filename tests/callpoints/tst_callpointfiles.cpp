/*
 * Drives the call point configuration window through scripted dialogs and checks what reaches the
 * database. Each test builds a `Window` over two stored call points. It queues the answers the
 * window's prompts will take, in the order they are asked, and presses a button with `release`. It
 * then compares the stored rows from `table()`, the list's rows from `rows()` and the message
 * boxes recorded in `dialogs.boxes`. Where a test expects nothing to change, it presses Save
 * afterwards to show that no change was left pending.
 */
#include "callpointswindowfixture.h"
#include "controls/ui/twips.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// The configuration window over call points 0001 Room 1 (type Assist) and 0002 Room 2.
struct Window : CallPointsWindowFixture
{
    // Each point is given as number, name and call point type. The type is the third field of the
    // rows `table()` returns.
    Window() : CallPointsWindowFixture{{"0001", "Room 1", 2}, {"0002", "Room 2", 1}} {}

    // Creates the trigger through a second connection, so every later INSERT into CallPoints
    // aborts with "disk says no", the text the tests look for in the window's messages. Updates
    // still pass.
    void refuseNewRows()
    {
        QSqlQuery other(db.otherConnection());
        QVERIFY(other.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON CallPoints "
                                          "BEGIN SELECT RAISE(ABORT, 'disk says no'); END")));
    }

    // Writes the bytes exactly as given into points.csv in the temporary directory and returns its
    // path, to be handed to the window as a dialog answer. A second call overwrites the same file.
    QString writeFile(const QByteArray &contents)
    {
        QFile file(dir.filePath(QStringLiteral("points.csv")));
        file.open(QIODevice::WriteOnly);
        file.write(contents);
        return file.fileName();
    }

    // The row's rectangle in viewport coordinates, used as a mouse target.
    QRect rowRect(int row) const { return list->visualItemRect(list->topLevelItem(row)); }

    // Holds the files a test writes or exports, and is removed with the window.
    QTemporaryDir dir;
};

} // namespace

class tst_CallPointFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A name given in the window with a comma and quotes goes out to a file and comes back.
    void renamedWithACommaRoundTrips()
    {
        Window w;
        // The current item must be the row being edited, so that the committed name lands on 0002.
        w.list->setCurrentItem(w.list->topLevelItem(1));
        w.list->editItem(w.list->topLevelItem(1), 0);
        auto *editor = w.list->findChild<QLineEdit *>();
        QVERIFY(editor);
        // A comma and double quotes force the exported field to be quoted, with its inner quotes
        // doubled.
        editor->setText(QStringLiteral("Lounge, \"East\""));
        QTest::keyClick(editor, Qt::Key_Return);
        // The rename is committed through the editor's events, so the stored row is awaited rather
        // than read at once.
        QTRY_COMPARE(w.table().last(), QStringLiteral("0002|Lounge, \"East\"|1|0|0|0|0|0|0"));
        const QStringList before = w.table();

        const QString path = w.dir.filePath(QStringLiteral("out.csv"));
        // The only prompt on export is the file to write.
        w.dialogs.answers = {path};
        w.release("cmdExport");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The name is wrapped in quotes and each inner quote is doubled, so the comma stays inside
        // the field.
        QVERIFY(file.readAll().contains("0002,\"Lounge, \"\"East\"\"\",1,"));

        // "Yes" answers the import's confirmation, then the same path is chosen as the file to
        // read.
        w.dialogs.answers = {"Yes", path};
        w.release("cmdImport");
        QCOMPARE(w.dialogs.boxes.last().icon, Dialogs::Icon::None); // the file box, no message
        // Re-importing the exported file leaves every stored row as it was.
        QCOMPARE(w.table(), before);
    }

    // A file with a bad line is not applied at all, says every bad line, and the list still
    // shows what the directory holds.
    void badFileIsSaidAndChangesNothing()
    {
        Window w;
        const QStringList before = w.table();
        const QString path = w.writeFile("0005,Lounge,2,1,1,0,0,0,0\r\n"
                                         "0001,Renamed,0,0,0,0,0,0,0\r\n"
                                         "6.0,Six,1,0,0,0,0,0,0\r\n"
                                         "0007,Hall\r\n\r\n");
        w.dialogs.answers = {"Yes", path};
        w.release("cmdImport");
        const QString text = w.dialogs.boxes.last().text;
        // The report names the first bad line right after its prefix.
        QVERIFY2(text.startsWith(QStringLiteral(
                     "There was a problem Importing the list of Call Points. 13 - Line 3: ")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("'6.0'")));
        QVERIFY(text.contains(QStringLiteral("Line 4: ")));
        QVERIFY(text.endsWith(QStringLiteral("Nothing was imported.")));
        QCOMPARE(w.table(), before);
        // 0005 from the file does not appear, and 0001 keeps its name.
        QCOMPARE(w.rows(), (QStringList{"0001 Room 1", "0002 Room 2"}));
        // A Save after the failed import writes nothing, so the import staged nothing.
        w.release("cmdSave");
        QCOMPARE(w.table(), before);
    }

    // A modifiers value of -1 marks the import row. The other rows press Add with these modifiers,
    // Control giving a numbered run fed by its five answers.
    void refusalsAreSaid_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("message");

        QTest::newRow("single add")
            << int(Qt::NoModifier) << QStringList{"7"} << "Call point 0007 could not be added: ";
        QTest::newRow("numbered run")
            << int(Qt::ControlModifier) << QStringList{"5", "2", "Bay ", "1", "Yes"}
            << "The call points could not be added: ";
        QTest::newRow("import") << -1 << QStringList{"Yes"}
                                << "There was a problem Importing the list of Call Points. The "
                                   "database did not take the changes: ";
    }

    // The database will not take new rows: the window says so and shows what is stored.
    void refusalsAreSaid()
    {
        QFETCH(int, modifiers);
        QFETCH(QStringList, answers);
        QFETCH(QString, message);

        Window w;
        const QStringList before = w.table();
        w.refuseNewRows();
        // The file both updates 0001 and adds 0009, so the refused insert must also leave the
        // update unapplied.
        if (modifiers < 0)
            answers.append(w.writeFile("0001,Renamed,1,0,0,0,0,0,0\r\n0009,New,1,0,0,0,0,0,0\r\n"));
        w.dialogs.answers = {answers.begin(), answers.end()};
        // qMax turns the import marker into no modifiers.
        w.release(modifiers < 0 ? "cmdImport" : "cmdAdd",
                  Qt::KeyboardModifiers(qMax(0, modifiers)));
        // The import reports its refusal with the Information icon; both adds use Exclamation.
        QCOMPARE(w.dialogs.boxes.last().icon,
                 modifiers < 0 ? Dialogs::Icon::Information : Dialogs::Icon::Exclamation);
        QVERIFY2(w.dialogs.boxes.last().text.startsWith(message),
                 qPrintable(w.dialogs.boxes.last().text));
        QVERIFY(w.dialogs.boxes.last().text.contains(QStringLiteral("disk says no")));
        // The list is refilled from what is stored, so neither a new row nor the rename shows.
        QCOMPARE(w.rows(), (QStringList{"0001 Room 1", "0002 Room 2"}));
        w.release("cmdSave");
        QCOMPARE(w.table(), before);
    }

    void singleAddAsksAgainWithTheRule()
    {
        Window w;
        // 6.6 is not whole and 12345 is above 9999, so each is refused and the prompt is asked
        // again; 7 is taken.
        w.dialogs.answers = {"6.6", "12345", "7"};
        w.release("cmdAdd");
        // The first prompt is plain. Each prompt after a refused answer has the rule appended.
        QCOMPARE(w.dialogs.texts().mid(0, 3),
                 (QStringList{"New CallPoint Number",
                              "New CallPoint Number\n(a call point number is a whole number "
                              "from 0 to 9999)",
                              "New CallPoint Number\n(a call point number is a whole number "
                              "from 0 to 9999)"}));
        // The number is stored padded to four digits, with a default name made from it.
        QCOMPARE(w.table().last(), QStringLiteral("0007|<Point 0007>|1|0|0|0|0|0|0"));
    }

    // The name column keeps its width however often the window is resized or shown: the list's
    // inner width less the number column and a margin of 350 twips.
    void nameColumnKeepsItsWidth()
    {
        Window w;
        const int name = w.list->columnWidth(0);
        const int number = w.list->columnWidth(1);
        // The 350-twip margin is converted to pixels for the list's own device, so the expected
        // width follows its resolution.
        QCOMPARE(name, w.list->viewport()->width() - number - Twips::toPixels(350, w.list));
        // Five cycles, each growing the window by one pixel and hiding and showing it. Any
        // recomputation of the column on resize or show would change the widths checked below.
        for (int i = 0; i < 5; ++i) {
            w.window->resize(w.window->width(), w.window->height() + 1);
            w.window->hide();
            w.window->show();
            QCoreApplication::processEvents();
        }
        QCOMPARE(w.list->columnWidth(0), name);
        QCOMPARE(w.list->columnWidth(1), number);
    }

    void clickOnTheSelectedRowStartsEditing()
    {
        Window w;
        const QPoint second = w.rowRect(1).center();
        // The first click only selects the row, so no visible editor may exist yet.
        QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, second);
        QVERIFY(!w.list->findChild<QLineEdit *>() ||
                !w.list->findChild<QLineEdit *>()->isVisible());
        // A second click, not a double-click, on the row now selected.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, second);
        // Editing on the second click can start after a delay, so the editor is awaited.
        QTRY_VERIFY(w.list->findChild<QLineEdit *>() &&
                    w.list->findChild<QLineEdit *>()->isVisible());
    }

    // After a refill with nothing selected, the focus entering the list shows no call point the
    // type and zone boxes would not change.
    void focusAfterARefillShowsNothingUnselected()
    {
        Window w;
        auto *type = w.window->findChild<QComboBox *>(QStringLiteral("cboCallPointType"));
        // 0002 has type 1, which the type box shows as Normal.
        w.list->setCurrentItem(w.list->topLevelItem(1));
        QCOMPARE(type->currentText(), QStringLiteral("Normal"));
        w.dialogs.answers = {QString()};
        // An empty answer cancels the add.
        w.release("cmdAdd"); // cancelled: the list is refilled with nothing selected
        QCOMPARE(w.list->selectedItems().size(), 0);
        // Focus is moved away and brought back by tab, so the list's focus-in handling runs over
        // the refilled list.
        w.window->findChild<QPushButton *>(QStringLiteral("cmdSave"))->setFocus();
        w.list->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Focus may leave a current item that is not selected. If so, the type box must not have
        // switched to it; 0001 would show its own type 2.
        if (QTreeWidgetItem *current = w.list->currentItem(); current && !current->isSelected())
            QCOMPARE(type->currentText(), QStringLiteral("Normal"));
        // 0001 is still stored with type 2, so nothing was written through the type box.
        QCOMPARE(w.table().first(), QStringLiteral("0001|Room 1|2|0|0|0|0|0|0"));
    }
};

// A full application object is built because the tests create widgets.
QTEST_MAIN(tst_CallPointFiles)
#include "tst_callpointfiles.moc"
