/*
 * Tests NewsTicker, which splits its text on semicolons into trimmed, non-empty items and shows
 * one item at a time. advance moves to the next item and wraps to the first; setText keeps the
 * position when the item list is unchanged and starts over otherwise. Once shown, a timer advances
 * the ticker after NewsTicker::PauseMs. Painting checks a white background, ink only when there is
 * an item, and a long item elided to fit the width.
 */
#include "monitor/ui/newsticker.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

namespace {

// Four items, used to check wrapping and kept position.
const QString CallCounts =
    QStringLiteral("Number of Calls today;Standard Calls: 3;Assist Calls: 1;Total Calls: 4");

bool isInk(QRgb pixel)
{
    // A pixel darker than mid-grey counts as ink.
    return qGray(pixel) < 128;
}

bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y)))
                return true;
    return false;
}

} // namespace

class tst_newsticker : public QObject
{
    Q_OBJECT

private slots:
    void startsWithCalculatingText();
    void sizeHintFitsOneLine();
    void showsItemsInTurn_data();
    void showsItemsInTurn();
    void sameItemsKeepPosition_data();
    void sameItemsKeepPosition();
    void newTextRestartsFromFirstItem();
    void pauseTimerAdvances();
    void paints_data();
    void paints();
};

void tst_newsticker::startsWithCalculatingText()
{
    NewsTicker ticker;
    // Before any setText, the ticker holds placeholder text as its one item, and advance keeps it.
    QCOMPARE(ticker.text(), QStringLiteral("Calculating number of calls"));
    QCOMPARE(ticker.currentItem(), QStringLiteral("Calculating number of calls"));
    ticker.advance();
    QCOMPARE(ticker.currentItem(), QStringLiteral("Calculating number of calls"));
}

void tst_newsticker::sizeHintFitsOneLine()
{
    NewsTicker ticker;
    const QSize hint = ticker.sizeHint();
    // A width of more than four line heights keeps the hint to a single line.
    QVERIFY(hint.width() > 4 * hint.height());
    QVERIFY(hint.height() >= ticker.fontMetrics().height());
}

void tst_newsticker::showsItemsInTurn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("call counts wrap around")
        << CallCounts
        << QStringList{"Number of Calls today", "Standard Calls: 3",     "Assist Calls: 1",
                       "Total Calls: 4",        "Number of Calls today", "Standard Calls: 3"};
    // Items that are empty after trimming, such as " ", are skipped.
    QTest::newRow("empty items skipped")
        << QStringLiteral(";first;;second; ;") << QStringList{"first", "second", "first"};
    QTest::newRow("padding trimmed")
        << QStringLiteral(" first ; second") << QStringList{"first", "second", "first"};
    QTest::newRow("single item stays")
        << QStringLiteral("Total Calls: 4") << QStringList{"Total Calls: 4", "Total Calls: 4"};
    // With no items, currentItem is empty and advance keeps it empty.
    QTest::newRow("empty text") << QString() << QStringList{"", ""};
    QTest::newRow("separators only") << QStringLiteral(";;") << QStringList{"", ""};
}

void tst_newsticker::showsItemsInTurn()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);

    NewsTicker ticker;
    ticker.setText(text);
    QCOMPARE(ticker.text(), text);
    QCOMPARE(ticker.currentItem(), shown.first());
    for (qsizetype i = 1; i < shown.size(); ++i) {
        ticker.advance();
        QCOMPARE(ticker.currentItem(), shown.at(i));
    }
}

void tst_newsticker::sameItemsKeepPosition_data()
{
    QTest::addColumn<QString>("again");

    QTest::newRow("identical text") << CallCounts;
    // The trailing separator adds only an empty item, so the item list is the same and the
    // position is kept, though text() returns the new string.
    QTest::newRow("trailing separator") << CallCounts + u';';
}

void tst_newsticker::sameItemsKeepPosition()
{
    QFETCH(QString, again);

    NewsTicker ticker;
    ticker.setText(CallCounts);
    ticker.advance();
    ticker.advance();
    QCOMPARE(ticker.currentItem(), QStringLiteral("Assist Calls: 1"));

    ticker.setText(again);
    QCOMPARE(ticker.text(), again);
    QCOMPARE(ticker.currentItem(), QStringLiteral("Assist Calls: 1"));
    ticker.advance();
    QCOMPARE(ticker.currentItem(), QStringLiteral("Total Calls: 4"));
}

void tst_newsticker::newTextRestartsFromFirstItem()
{
    NewsTicker ticker;
    ticker.setText(CallCounts);
    ticker.advance();
    ticker.advance();

    // One changed item makes a different list, so the ticker starts again at its first item.
    ticker.setText(QStringLiteral("Number of Calls today;Standard Calls: 4"));
    QCOMPARE(ticker.currentItem(), QStringLiteral("Number of Calls today"));
    ticker.advance();
    QCOMPARE(ticker.currentItem(), QStringLiteral("Standard Calls: 4"));
}

void tst_newsticker::pauseTimerAdvances()
{
    NewsTicker ticker;
    ticker.show();
    QElapsedTimer clock;
    clock.start();
    ticker.setText(QStringLiteral("first;second"));

    // Allows five pauses for the switch, but it must not come sooner than one pause after setText;
    // the wrap back must come no sooner than two.
    QTRY_COMPARE_WITH_TIMEOUT(ticker.currentItem(), QStringLiteral("second"),
                              5 * NewsTicker::PauseMs);
    QVERIFY(clock.elapsed() >= NewsTicker::PauseMs);
    QTRY_COMPARE_WITH_TIMEOUT(ticker.currentItem(), QStringLiteral("first"),
                              5 * NewsTicker::PauseMs);
    QVERIFY(clock.elapsed() >= 2 * NewsTicker::PauseMs);
}

void tst_newsticker::paints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ink");
    QTest::addColumn<bool>("elided");

    QTest::newRow("short item") << QStringLiteral("Total Calls: 4") << true << false;
    QTest::newRow("long item")
        << QStringLiteral("Number of Calls today across every ward of the whole building") << true
        << true;
    QTest::newRow("empty text") << QString() << false << false;
    QTest::newRow("separators only") << QStringLiteral(";;") << false << false;
}

void tst_newsticker::paints()
{
    QFETCH(QString, text);
    QFETCH(bool, ink);
    QFETCH(bool, elided);

    NewsTicker ticker;
    ticker.resize(ticker.sizeHint());
    ticker.setText(text);
    // Waits for any slide to finish so the grab shows the item at rest.
    QTRY_VERIFY(!ticker.isSliding());

    const QImage image = ticker.grab().toImage();
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), qRgb(255, 255, 255));
    // Empty text and separators only must paint nothing but background.
    QCOMPARE(hasInk(image), ink);

    const QString shown = ticker.displayedText();
    // The shown text always fits the width; a long item is cut and ends in the ellipsis character
    // U+2026.
    QVERIFY(ticker.fontMetrics().horizontalAdvance(shown) <= ticker.width());
    QCOMPARE(shown.endsWith(QChar(0x2026)), elided);
    if (!elided)
        QCOMPARE(shown, ticker.currentItem());
}

QTEST_MAIN(tst_newsticker)
#include "tst_newsticker.moc"
