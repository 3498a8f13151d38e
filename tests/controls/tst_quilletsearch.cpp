/*
 * Exercises QuilletSearch, a search field whose inner QLineEdit shows the chosen category caption
 * in the placeholder colour until it gets focus. Text() leaves out typed text that matches a
 * placeholder. A drop-down QMenu lists the categories. Host embeds the widget beside a second
 * field so focus can move away. The helpers reach its inner widgets by object name, so renaming
 * any of them breaks these tests. The tests cover the placeholder and its colours, the clear
 * button, menu entries and their indexes, the fixed height, and the KeyDown, KeyPress and KeyUp
 * signals, including a host refusing keys by ignoring the event.
 */
#include "controls/ui/quilletsearch.h"
#include "controls/ui/twips.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window holding the search box and a second field to take the focus away.
struct Host
{
    QWidget window;
    // Members are initialised in declaration order, so window must stay declared first. Both
    // children are parented to it and deleted with it.
    QuilletSearch *search = new QuilletSearch(&window);
    QLineEdit *other = new QLineEdit(&window);

    Host()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(search);
        layout->addWidget(other);
    }

    // Focus moves and clicks on the popup menu need an active window. The helper returns false if
    // the window is not activated before qWaitForWindowActive times out.
    bool showActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QLineEdit *box() const { return search->findChild<QLineEdit *>(QStringLiteral("txtSearch")); }
    QLabel *icon(const char *name) const
    {
        return search->findChild<QLabel *>(QLatin1String(name));
    }
    QLabel *clearButton() const { return icon("imgEndSearch"); }
    QMenu *menu() const { return search->findChild<QMenu *>(QStringLiteral("mnuSearch")); }
    QColor textColour() const { return box()->palette().color(QPalette::Text); }
    // The inner box's Text role is compared with the search widget's PlaceholderText role: the
    // placeholder is shown as real text in that colour, not through QLineEdit's own placeholder.
    QColor grey() const { return search->palette().color(QPalette::PlaceholderText); }

    // If QTRY_VERIFY fails here, the failure is recorded but only this helper returns, so the
    // calling test goes on running.
    void focusBox()
    {
        box()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(box()->hasFocus());
    }

    void focusAway()
    {
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(other->hasFocus());
    }

    // Entry 0 is the built-in Search entry, so chooseEntry(1) picks the first category added with
    // AddItem. The helper clicks the drop icon, waits for the popup, clicks the centre of the
    // entry's rect and waits for the popup to close.
    void chooseEntry(int index)
    {
        QTest::mouseClick(icon("imgSearchDrop"), Qt::LeftButton);
        QMenu *popup = menu();
        QTRY_VERIFY(popup->isVisible());
        QAction *entry = popup->actions().at(index);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(entry).center());
        QTRY_VERIFY(!popup->isVisible());
    }
};

// Collects the captions of the checked entries in menu order, so a comparison with a one-item list
// proves exactly one entry is checked.
QStringList checkedCaptions(const QMenu *menu)
{
    QStringList captions;
    for (const QAction *entry : menu->actions()) {
        if (entry->isChecked())
            captions.append(entry->text());
    }
    return captions;
}

} // namespace

class tst_quilletsearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWithGreyPlaceholder();
    void focusSwapsPlaceholderForTyping();
    void typedText_data();
    void typedText();
    void setTextKeepsColourUntilAKey_data();
    void setTextKeepsColourUntilAKey();
    void clearButtonEndsSearch();
    void dropIconOpensMenu_data();
    void dropIconOpensMenu();
    void choosingEntry_data();
    void choosingEntry();
    void removeItem_data();
    void removeItem();
    void listIndex_data();
    void listIndex();
    void staysOneLineHigh_data();
    void staysOneLineHigh();
    void keySignals_data();
    void keySignals();
    void hostCancelsKey_data();
    void hostCancelsKey();
};

void tst_quilletsearch::initTestCase()
{
    // Lets QSignalSpy count the key signals.
    qRegisterMetaType<QKeyEvent *>();
}

// isVisibleTo is used because the host is never shown here. ListCount is 0 with nothing added, so
// the built-in Search entry is not counted.
void tst_quilletsearch::startsWithGreyPlaceholder()
{
    Host host;
    QCOMPARE(host.box()->text(), QStringLiteral("Search"));
    QCOMPARE(host.search->Text(), QString());
    QCOMPARE(host.textColour(), host.grey());
    QVERIFY(host.textColour() != QColor(Qt::black));
    QVERIFY(host.search->SearchDropDown());
    QVERIFY(host.icon("imgSearchDrop")->isVisibleTo(host.search));
    QVERIFY(!host.icon("imgSearch")->isVisibleTo(host.search));
    QVERIFY(!host.clearButton()->isVisibleTo(host.search));
    QCOMPARE(host.search->SelectedSearchCatagory(), QStringLiteral("Search"));
    QCOMPARE(host.search->ListCount(), 0);
    QCOMPARE(host.menu()->title(), QStringLiteral("Search"));
}

// Focus empties the placeholder and switches to black. Leaving with the box empty brings back the
// placeholder in grey. Typed text stays through focus going and coming.
void tst_quilletsearch::focusSwapsPlaceholderForTyping()
{
    Host host;
    host.search->AddItem(QStringLiteral("Wards"));
    QVERIFY(host.showActive());

    host.focusBox();
    QCOMPARE(host.box()->text(), QString());
    QCOMPARE(host.textColour(), QColor(Qt::black));

    // Leaving empty brings back the chosen category as the placeholder.
    host.focusAway();
    QCOMPARE(host.box()->text(), QStringLiteral("Search"));
    QCOMPARE(host.textColour(), host.grey());

    // Search text survives the focus coming and going.
    host.focusBox();
    QTest::keyClicks(host.box(), QStringLiteral("bed 4"));
    host.focusAway();
    host.focusBox();
    QCOMPARE(host.search->Text(), QStringLiteral("bed 4"));
    QCOMPARE(host.textColour(), QColor(Qt::black));
}

// The word search matches in any case, and a category caption matches only in its exact case. For
// example, Wards gives an empty Text() but wards is kept. A caption already removed with
// RemoveItem still matches.
void tst_quilletsearch::typedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("search") << QStringLiteral("search") << QString();
    QTest::newRow("SEARCH") << QStringLiteral("SEARCH") << QString();
    QTest::newRow("sEaRcH") << QStringLiteral("sEaRcH") << QString();
    QTest::newRow("category caption") << QStringLiteral("Wards") << QString();
    QTest::newRow("removed category caption") << QStringLiteral("Rooms") << QString();
    QTest::newRow("caption in other case") << QStringLiteral("wards") << QStringLiteral("wards");
    QTest::newRow("plain text") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("longer than search") << QStringLiteral("searches") << QStringLiteral("searches");
}

void tst_quilletsearch::typedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);

    Host host;
    host.search->AddItem(QStringLiteral("Wards"));
    host.search->AddItem(QStringLiteral("Rooms"));
    // Indexes count the Search entry as 0, so index 2 is Rooms.
    host.search->RemoveItem(2);
    QVERIFY(host.showActive());
    host.focusBox();

    QTest::keyClicks(host.box(), typed);
    QCOMPARE(host.box()->text(), typed);
    QCOMPARE(host.search->Text(), text);
    // The clear button is shown exactly when Text() is non-empty.
    QCOMPARE(host.clearButton()->isVisibleTo(host.search), !text.isEmpty());
}

// setText puts the text in the box but leaves it grey even when it is real search text. Only the
// next key, here End, which changes nothing, recolours it: black for search text, grey for a
// placeholder or for empty text.
void tst_quilletsearch::setTextKeepsColourUntilAKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("searchText");

    QTest::newRow("search text") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("placeholder") << QStringLiteral("SEARCH") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_quilletsearch::setTextKeepsColourUntilAKey()
{
    QFETCH(QString, text);
    QFETCH(QString, searchText);

    Host host;
    host.search->setText(text);
    QCOMPARE(host.box()->text(), text);
    QCOMPARE(host.search->Text(), searchText);
    QCOMPARE(host.textColour(), host.grey());

    // The next key shows it for what it is.
    QTest::keyClick(host.box(), Qt::Key_End);
    QCOMPARE(host.textColour(), searchText.isEmpty() ? host.grey() : QColor(Qt::black));
    QCOMPARE(host.clearButton()->isVisibleTo(host.search), !searchText.isEmpty());
}

void tst_quilletsearch::clearButtonEndsSearch()
{
    Host host;
    QVERIFY(host.showActive());
    host.focusBox();
    QTest::keyClicks(host.box(), QStringLiteral("abc"));
    QVERIFY(host.clearButton()->isVisible());

    // One click on the clear button must emit EndSearchClick once and empty the box. The text
    // stays black rather than turning into the placeholder because the box keeps the focus.
    QSignalSpy ended(host.search, &QuilletSearch::EndSearchClick);
    QTest::mouseClick(host.clearButton(), Qt::LeftButton);

    QCOMPARE(ended.count(), 1);
    QCOMPARE(host.box()->text(), QString());
    QCOMPARE(host.search->Text(), QString());
    QCOMPARE(host.textColour(), QColor(Qt::black));
    QVERIFY(!host.clearButton()->isVisible());
    QVERIFY(host.box()->hasFocus());
}

void tst_quilletsearch::dropIconOpensMenu_data()
{
    QTest::addColumn<bool>("dropDown");
    QTest::addColumn<QString>("shownIcon");
    QTest::addColumn<QString>("hiddenIcon");

    QTest::newRow("drop-down") << true << QStringLiteral("imgSearchDrop")
                               << QStringLiteral("imgSearch");
    QTest::newRow("plain") << false << QStringLiteral("imgSearch")
                           << QStringLiteral("imgSearchDrop");
}

void tst_quilletsearch::dropIconOpensMenu()
{
    QFETCH(bool, dropDown);
    QFETCH(QString, shownIcon);
    QFETCH(QString, hiddenIcon);

    Host host;
    // Turning the drop-down off first means the true row checks a real change back, not just the
    // starting value.
    host.search->setSearchDropDown(false);
    host.search->setSearchDropDown(dropDown);
    QCOMPARE(host.search->SearchDropDown(), dropDown);
    QLabel *shown = host.icon(qPrintable(shownIcon));
    QVERIFY(shown->isVisibleTo(host.search));
    QVERIFY(!host.icon(qPrintable(hiddenIcon))->isVisibleTo(host.search));
    // Both icons share one rect, so switching mode swaps them in place.
    QCOMPARE(shown->geometry(), host.icon(qPrintable(hiddenIcon))->geometry());

    QVERIFY(host.showActive());
    QTest::mouseClick(shown, Qt::LeftButton);
    if (dropDown) {
        QTRY_VERIFY(host.menu()->isVisible());
        // The menu opens at the point given by the drop icon's width and the plain icon's height,
        // mapped from the search widget to global coordinates.
        const QPoint corner = host.search->mapToGlobal(
            QPoint(host.icon("imgSearchDrop")->width(), host.icon("imgSearch")->height()));
        QCOMPARE(host.menu()->pos(), corner);
        host.menu()->close();
    } else {
        // Not even a click that reaches the hidden drop icon opens the menu.
        QTest::mouseClick(host.icon("imgSearchDrop"), Qt::LeftButton);
        // A menu that never opens cannot be waited for with QTRY, so a short fixed wait comes
        // before the check.
        QTest::qWait(50);
        QVERIFY(!host.menu()->isVisible());
    }
}

// From an empty box, choosing an entry shows its caption selected and grey, as the new
// placeholder. Typed text stays as it was, with its colour unchanged.
void tst_quilletsearch::choosingEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("selected");

    QTest::newRow("placeholder takes the caption") << QString() << QStringLiteral("Rooms") << true;
    QTest::newRow("search text stays") << QStringLiteral("abc") << QStringLiteral("abc") << false;
}

void tst_quilletsearch::choosingEntry()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, selected);

    Host host;
    host.search->AddItem(QStringLiteral("Wards"));
    host.search->AddItem(QStringLiteral("Rooms"));
    QVERIFY(host.showActive());
    host.focusBox();
    QTest::keyClicks(host.box(), typed);
    const QColor colourBefore = host.textColour();

    QSignalSpy clicked(host.search, &QuilletSearch::SearchFieldClick);
    host.chooseEntry(2);

    QCOMPARE(clicked.count(), 1);
    // SearchFieldClick carries the chosen caption as its first argument.
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("Rooms"));
    QCOMPARE(checkedCaptions(host.menu()), QStringList{QStringLiteral("Rooms")});
    QCOMPARE(host.search->SelectedSearchCatagory(), QStringLiteral("Rooms"));
    QCOMPARE(host.box()->text(), shown);
    QCOMPARE(host.box()->hasSelectedText(), selected);
    QCOMPARE(host.textColour(), selected ? host.grey() : colourBefore);
    QVERIFY(host.box()->hasFocus());

    // Choosing the checked entry again keeps it checked.
    host.chooseEntry(2);
    QCOMPARE(checkedCaptions(host.menu()), QStringList{QStringLiteral("Rooms")});
}

// Wards, at index 1, is chosen first. RemoveItem only hides an entry: ListCount stays 2, the
// chosen category stays Wards even when hidden, and Rooms keeps index 2. Index 0 and indexes out
// of range hide nothing.
void tst_quilletsearch::removeItem_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<bool>>("visible");

    QTest::newRow("first entry stays") << 0 << QList<bool>{true, true, true};
    QTest::newRow("checked entry") << 1 << QList<bool>{true, false, true};
    QTest::newRow("last entry") << 2 << QList<bool>{true, true, false};
    QTest::newRow("past the end") << 3 << QList<bool>{true, true, true};
    QTest::newRow("negative") << -1 << QList<bool>{true, true, true};
}

void tst_quilletsearch::removeItem()
{
    QFETCH(int, index);
    QFETCH(QList<bool>, visible);

    Host host;
    host.search->AddItem(QStringLiteral("Wards"));
    host.search->AddItem(QStringLiteral("Rooms"));
    QVERIFY(host.showActive());
    host.chooseEntry(1);

    host.search->RemoveItem(index);

    QList<bool> shown;
    for (const QAction *entry : host.menu()->actions())
        shown.append(entry->isVisible());
    QCOMPARE(shown, visible);
    QCOMPARE(host.search->ListCount(), 2);
    QCOMPARE(host.search->SelectedSearchCatagory(), QStringLiteral("Wards"));
    QCOMPARE(host.search->ListIndex(QStringLiteral("Rooms")), 2);
}

// Index 0 is both the Search entry and the answer for any caption not found, including an empty
// one. A hidden entry is still found, in any case.
void tst_quilletsearch::listIndex_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("index");

    QTest::newRow("first entry") << QStringLiteral("search") << 0;
    QTest::newRow("exact") << QStringLiteral("Wards") << 1;
    QTest::newRow("any case") << QStringLiteral("ROOMS") << 2;
    QTest::newRow("hidden entry") << QStringLiteral("beds") << 3;
    QTest::newRow("renamed away") << QStringLiteral("Staff") << 0;
    QTest::newRow("unknown") << QStringLiteral("Corridors") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void tst_quilletsearch::listIndex()
{
    QFETCH(QString, caption);
    QFETCH(int, index);

    Host host;
    for (const char *added : {"Wards", "Rooms", "Staff"})
        host.search->AddItem(QLatin1String(added));
    // This renames Staff at index 3 to Beds, so Staff is no longer found. The call with index 9
    // leaves ListCount at 3.
    host.search->EditSearchCatagories(3, QStringLiteral("Beds"));
    host.search->EditSearchCatagories(9, QStringLiteral("Nowhere"));
    host.search->RemoveItem(3);

    QCOMPARE(host.search->ListCount(), 3);
    QCOMPARE(host.search->ListIndex(caption), index);
}

void tst_quilletsearch::staysOneLineHigh_data()
{
    QTest::addColumn<QSize>("asked");

    QTest::newRow("taller") << QSize(300, 200);
    QTest::newRow("shorter") << QSize(300, 4);
    QTest::newRow("no height") << QSize(300, 0);
    QTest::newRow("narrower than its parts") << QSize(10, 60);
}

// The height stays at its default whatever is asked. That default must fall between one and two
// heights of the inner box.
void tst_quilletsearch::staysOneLineHigh()
{
    QFETCH(QSize, asked);

    QuilletSearch search;
    const int oneLine = search.height();
    QLineEdit *box = search.findChild<QLineEdit *>(QStringLiteral("txtSearch"));
    QVERIFY(oneLine > box->height());
    QVERIFY(oneLine < 2 * box->height());

    search.show();
    search.resize(asked);
    QCOMPARE(search.height(), oneLine);
    search.resize(asked.width(), oneLine * 3);
    QCOMPARE(search.height(), oneLine);

    QWidget *holder = search.findChild<QWidget *>(QStringLiteral("picHolder"));
    // txtOutline must fill the widget and picHolder must lie inside it, even when the width is
    // smaller than minimumSizeHint.
    QCOMPARE(search.findChild<QFrame *>(QStringLiteral("txtOutline"))->geometry(), search.rect());
    QVERIFY(search.rect().contains(holder->geometry()));
    // When there is room the clear button closes the line, with the text up against it.
    if (asked.width() >= search.minimumSizeHint().width()) {
        QLabel *clear = search.findChild<QLabel *>(QStringLiteral("imgEndSearch"));
        // right() is x + width - 1, hence the adjustments by 1. The clear button sits 50 twips
        // from the holder's right edge, and the box ends where the button begins.
        QCOMPARE(holder->width() - clear->geometry().right() - 1, Twips::toPixels(50, &search));
        QCOMPARE(box->geometry().right() + 1, clear->x());
    }
}

// KeyDown and KeyUp fire for every key. KeyPress fires only when the key brings text, and
// backspace counts as text. Delete brings no KeyPress even when its text is the DEL character.
void tst_quilletsearch::keySignals_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keyPresses");

    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << 1;
    QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ") << 1;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << QStringLiteral("\b") << 1;
    QTest::newRow("arrow") << int(Qt::Key_Left) << QString() << 0;
    QTest::newRow("delete with DEL text") << int(Qt::Key_Delete) << QStringLiteral("\x7f") << 0;
}

void tst_quilletsearch::keySignals()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, keyPresses);

    Host host;
    QSignalSpy downs(host.search, &QuilletSearch::KeyDown);
    QSignalSpy presses(host.search, &QuilletSearch::KeyPress);
    QSignalSpy ups(host.search, &QuilletSearch::KeyUp);

    // Each Click sends a press and a release carrying the given text, straight to the box, so the
    // window need not be shown. Three clicks make every expected count a multiple of three.
    for (int i = 0; i < 3; ++i)
        QTest::sendKeyEvent(QTest::Click, host.box(), Qt::Key(key), text, Qt::NoModifier);

    QCOMPARE(downs.count(), 3);
    QCOMPARE(presses.count(), 3 * keyPresses);
    QCOMPARE(ups.count(), 3);
}

void tst_quilletsearch::hostCancelsKey_data()
{
    QTest::addColumn<bool>("inKeyDown");

    QTest::newRow("in KeyDown") << true;
    QTest::newRow("in KeyPress") << false;
}

void tst_quilletsearch::hostCancelsKey()
{
    QFETCH(bool, inKeyDown);

    Host host;
    QVERIFY(host.showActive());
    host.focusBox();

    // Ignoring the event refuses the key. With either signal, the digits in b4d 7 never reach the
    // box or Text(), which leaves bd followed by a space.
    const auto refuseDigits = [](QKeyEvent *event) {
        if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9)
            event->ignore();
    };
    if (inKeyDown)
        connect(host.search, &QuilletSearch::KeyDown, host.search, refuseDigits);
    else
        connect(host.search, &QuilletSearch::KeyPress, host.search, refuseDigits);

    QSignalSpy ups(host.search, &QuilletSearch::KeyUp);
    QTest::keyClicks(host.box(), QStringLiteral("b4d 7"));

    QCOMPARE(host.box()->text(), QStringLiteral("bd "));
    QCOMPARE(host.search->Text(), QStringLiteral("bd "));
    // KeyUp still fires once for each of the five characters, the refused digits included.
    QCOMPARE(ups.count(), 5);
}

QTEST_MAIN(tst_quilletsearch)
#include "tst_quilletsearch.moc"
