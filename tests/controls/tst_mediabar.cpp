/*
 * Checks MediaBar in two ways: the static barPicture() image, row by row, and the widget built
 * around it. The widget keeps a fixed height of 450 twips whatever size it is given. It spans the
 * bottom of its window. It stretches its child label imgBar over its whole rect, leaves other
 * children where they were placed, and paints the picture's rows when grabbed. The helpers find
 * the label by object name, so renaming it in MediaBar breaks these tests.
 */
#include "controls/ui/mediabar.h"
#include "controls/ui/twips.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

QLabel *imgBar(const MediaBar &bar)
{
    // Returns null when no child has that name, and the callers dereference it unchecked.
    return bar.findChild<QLabel *>(QStringLiteral("imgBar"));
}

int barHeight(const MediaBar &bar)
{
    // The expected height is 450 twips converted for the bar's own screen, so the pixel figure
    // follows the display the test runs on.
    return Twips::toPixels(450, &bar);
}

} // namespace

class tst_mediabar : public QObject
{
    Q_OBJECT

private slots:
    void pictureRows_data();
    void pictureRows();
    void pictureDarkensDownEachRun_data();
    void pictureDarkensDownEachRun();
    void spansWindowBottom();
    void keepsItsHeight_data();
    void keepsItsHeight();
    void leavesButtonsAlone();
    void rendersPicture_data();
    void rendersPicture();
};

// Expected colours at chosen rows of the 11 by 30 picture. Rows 2 to 15 and 16 to 28 are the two
// runs that pictureDarkensDownEachRun also checks.
void tst_mediabar::pictureRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("top rim") << 0 << QColor(0x2A4DAB);
    QTest::newRow("highlight") << 1 << QColor(0x99C6F1);
    QTest::newRow("upper half starts") << 2 << QColor(0x83C2ED);
    QTest::newRow("upper half ends") << 15 << QColor(0x5896DF);
    QTest::newRow("lower half starts") << 16 << QColor(0x397DD0);
    QTest::newRow("lower half ends") << 28 << QColor(0x2C55B1);
    QTest::newRow("bottom rim") << 29 << QColor(0x254394);
}

void tst_mediabar::pictureRows()
{
    QFETCH(int, row);
    QFETCH(QColor, colour);

    const QImage picture = MediaBar::barPicture();
    QCOMPARE(picture.size(), QSize(11, 30));
    // Every one of the 11 columns must carry the row's colour, so the picture varies only from top
    // to bottom.
    for (int x = 0; x < picture.width(); ++x)
        QCOMPARE(picture.pixelColor(x, row), colour);
}

void tst_mediabar::pictureDarkensDownEachRun_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("upper half") << 2 << 15;
    QTest::newRow("lower half") << 16 << 28;
}

// Within one run, each row must be no lighter in any channel than the row above and strictly
// darker in grey. The step from row 15 to row 16 lies between the runs and is not checked.
void tst_mediabar::pictureDarkensDownEachRun()
{
    QFETCH(int, first);
    QFETCH(int, last);

    const QImage picture = MediaBar::barPicture();
    for (int row = first + 1; row <= last; ++row) {
        const QColor above = picture.pixelColor(0, row - 1);
        const QColor here = picture.pixelColor(0, row);
        QVERIFY2(here.red() <= above.red() && here.green() <= above.green() &&
                     here.blue() <= above.blue() && qGray(here.rgb()) < qGray(above.rgb()),
                 qPrintable(QStringLiteral("row %1").arg(row)));
        // Every column of a row is alike.
        for (int x = 1; x < picture.width(); ++x)
            QCOMPARE(picture.pixelColor(x, row), here);
    }
}

// A stretching widget above the bar, with no margins or spacing, pushes the bar flush against the
// bottom. For a 640 by 480 window the expected rect is (0, 480 - barHeight, 640, barHeight).
void tst_mediabar::spansWindowBottom()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(new QWidget(&window), 1);
    auto *bar = new MediaBar(&window);
    layout->addWidget(bar);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (const QSize size : {QSize(300, 200), QSize(640, 480), QSize(900, 700)}) {
        window.resize(size);
        // QTRY_COMPARE is used because a shown window's resize can take effect only after events
        // are processed.
        QTRY_COMPARE(window.size(), size);
        QCOMPARE(bar->geometry(),
                 QRect(0, size.height() - barHeight(*bar), size.width(), barHeight(*bar)));
        QCOMPARE(imgBar(*bar)->geometry(), bar->rect());
    }
}

// Heights of 200, 5 and 0 are all asked for, and each must be overridden by the fixed height.
void tst_mediabar::keepsItsHeight_data()
{
    QTest::addColumn<int>("asked");

    QTest::newRow("taller") << 200;
    QTest::newRow("shorter") << 5;
    QTest::newRow("none") << 0;
}

void tst_mediabar::keepsItsHeight()
{
    QFETCH(int, asked);

    MediaBar bar;
    bar.show();
    // Both resize and setGeometry are checked, since each path could set the height separately;
    // the width asked for is kept.
    bar.resize(250, asked);
    QCOMPARE(bar.size(), QSize(250, barHeight(bar)));
    bar.setGeometry(10, 10, 400, asked);
    QCOMPARE(bar.size(), QSize(400, barHeight(bar)));
    QCOMPARE(imgBar(bar)->geometry(), bar.rect());
}

// A button placed by hand must keep its rect when the bar is resized, even to 10 pixels high.
// childAt must still return the button, so the stretched picture label stays beneath it.
void tst_mediabar::leavesButtonsAlone()
{
    MediaBar bar;
    auto *button = new QPushButton(QStringLiteral("Play"), &bar);
    const QRect placed(40, 3, 70, 24);
    button->setGeometry(placed);
    bar.resize(200, 100);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    bar.resize(600, 10);
    QCOMPARE(button->geometry(), placed);
    QCOMPARE(bar.childAt(placed.center()), button);
}

// A line of -1 counts from the bottom of the grab and must show the picture's last row, 29. The
// other lines are compared with the row of the same number.
void tst_mediabar::rendersPicture_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("row");

    QTest::newRow("top") << 0 << 0;
    QTest::newRow("highlight") << 1 << 1;
    QTest::newRow("upper half") << 8 << 8;
    QTest::newRow("lower half starts") << 16 << 16;
    QTest::newRow("bottom") << -1 << 29;
}

void tst_mediabar::rendersPicture()
{
    QFETCH(int, line);
    QFETCH(int, row);

    MediaBar bar;
    bar.resize(173, 60);
    const QImage shot = bar.grab().toImage();
    QCOMPARE(shot.height(), barHeight(bar));
    // For a grab h pixels high, a line of -1 becomes y = h - 1; lines of zero or more are used as
    // given.
    const int y = line < 0 ? shot.height() + line : line;
    const QColor colour = MediaBar::barPicture().pixelColor(0, row);
    // The left edge, middle and right edge are sampled, so the picture must cover the full
    // 173-pixel width.
    for (const int x : {0, shot.width() / 2, shot.width() - 1})
        QCOMPARE(shot.pixelColor(x, y), colour);
}

QTEST_MAIN(tst_mediabar)
#include "tst_mediabar.moc"
