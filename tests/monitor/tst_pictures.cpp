/*
 * Checks the images Pictures draws. The warning icon is made at several square sides and sampled
 * through a 16-unit grid: its corners must be transparent, the triangle's body yellow and the
 * exclamation mark dark. The assist background must keep white corners, use only light grey, and
 * carry words roughly centred that take up more than half its width.
 */
#include "monitor/ui/pictures.h"

#include <QTest>

namespace {

// The icon is drawn on a 16-unit grid; this finds the pixel under a grid point at any side.
QRgb iconPixel(const QImage &icon, QPointF gridPoint)
{
    // Grid units are scaled to pixels and truncated: at side 24 the scale is 1.5, so grid point
    // (4.5, 12.5) samples pixel (6, 18).
    const qreal scale = icon.width() / 16.0;
    return icon.pixel(int(gridPoint.x() * scale), int(gridPoint.y() * scale));
}

bool isYellow(QRgb pixel)
{
    // Only opaque pixels count, so anti-aliased edge pixels fail both tests.
    return qAlpha(pixel) == 255 && qRed(pixel) > 200 && qGreen(pixel) > 150 && qBlue(pixel) < 100;
}

bool isDark(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qGray(pixel) < 60;
}

} // namespace

class tst_pictures : public QObject
{
    Q_OBJECT

private slots:
    void warningIcon_data();
    void warningIcon();
    void assistBackground_data();
    void assistBackground();
};

void tst_pictures::warningIcon_data()
{
    QTest::addColumn<int>("side");

    QTest::newRow("16") << 16;
    QTest::newRow("24") << 24;
    QTest::newRow("64") << 64;
}

void tst_pictures::warningIcon()
{
    QFETCH(int, side);

    const QPixmap pixmap = Pictures::warningIcon(side);
    QCOMPARE(pixmap.size(), QSize(side, side));
    // The icon needs an alpha channel for its transparent corners.
    QVERIFY(pixmap.hasAlphaChannel());

    const QImage icon = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
        QCOMPARE(qAlpha(icon.pixel(corner)), 0);

    // Either side of the exclamation mark, in the triangle's body.
    for (const QPointF point :
         {QPointF(4.5, 12.5), QPointF(11.5, 12.5), QPointF(5.5, 10.5), QPointF(10.5, 10.5)})
        QVERIFY2(isYellow(iconPixel(icon, point)),
                 qPrintable(QString::number(iconPixel(icon, point), 16)));

    // The bar and the dot of the mark.
    for (const QPointF point :
         {QPointF(7.5, 7.5), QPointF(8.5, 9.0), QPointF(7.5, 11.5), QPointF(8.5, 12.5)})
        QVERIFY2(isDark(iconPixel(icon, point)),
                 qPrintable(QString::number(iconPixel(icon, point), 16)));
}

void tst_pictures::assistBackground_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("minWordsHeight");

    QTest::newRow("assist list") << QSize(607, 97) << 97 / 4;
    QTest::newRow("narrow") << QSize(120, 60) << 5;
}

void tst_pictures::assistBackground()
{
    QFETCH(QSize, size);
    QFETCH(int, minWordsHeight);

    const QImage image =
        size == QSize(607, 97) ? Pictures::assistBackground() : Pictures::assistBackground(size);
    QCOMPARE(image.size(), size);

    const QRgb white = qRgb(255, 255, 255);
    // RGB_MASK drops alpha, so only the colour of the corners is compared.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
          QPoint(size.width() - 1, size.height() - 1)})
        QCOMPARE(image.pixel(corner) & RGB_MASK, white & RGB_MASK);

    // Only light grey is drawn, and the words sit whole in the middle.
    int darkest = 255;
    QRect words;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            darkest = std::min(darkest, grey);
            // Any pixel below 250 grey counts as part of the words; OR-ing one-pixel rectangles
            // grows their bounding box.
            if (grey < 250)
                words |= QRect(x, y, 1, 1);
        }
    }
    // The darkest pixel must be a light grey between 220 and 232.
    QVERIFY2(darkest >= 220 && darkest <= 232, qPrintable(QString::number(darkest)));
    QVERIFY(words.width() > size.width() / 2);
    QVERIFY(words.height() >= minWordsHeight);
    QVERIFY(words.left() > 0 && words.right() < size.width() - 1);
    // Left and right margins may differ by at most a tenth of the width, 60 pixels at 607; top and
    // bottom by at most a quarter of the height.
    QVERIFY(qAbs(words.left() - (size.width() - 1 - words.right())) <= size.width() / 10);
    QVERIFY(qAbs(words.top() - (size.height() - 1 - words.bottom())) <= size.height() / 4);
}

QTEST_MAIN(tst_pictures)
#include "tst_pictures.moc"
