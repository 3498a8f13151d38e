/*
 * Checks the splash window through its public accessors and through child widgets looked up by
 * object name. It covers the version text built from three numbers, the optional information line,
 * and a borderless dialog sized in twips and centred on its screen. It also covers the labels
 * stacked over a drawn picture and a single-shot timer that closes the window while auto-dispose
 * is on. Each test builds its own frmSplashscreen, so no state carries from one test to the next.
 * Input rows pair a mode, about box or start-up, with a gesture and whether that gesture must
 * close the window.
 */
#include "base/version.h"
#include "controls/ui/twips.h"
#include "shell/ui/frmsplashscreen.h"
#include "shell/ui/splashpicture.h"

#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

class tst_frmsplashscreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin the format as plain decimal numbers joined by dots, with no padding: 1, 903, 2
    // gives "1.903.2" and 10, 0, 7 gives "10.0.7".
    void versionLine_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("expected");

        QTest::newRow("single digits") << 3 << 1 << 25 << "3.1.25";
        QTest::newRow("zeros") << 2 << 0 << 0 << "2.0.0";
        QTest::newRow("wide minor") << 1 << 903 << 2 << "1.903.2";
        QTest::newRow("two digit major") << 10 << 0 << 7 << "10.0.7";
    }

    void versionLine()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, expected);
        QCOMPARE(frmSplashscreen::versionLine(major, minor, revision), expected);
    }

    void loadingFillsTheVersionAndNothingElse()
    {
        frmSplashscreen splash;
        // The expected text comes from the Version constants, so the test follows any version
        // bump. A fresh window must show that text, leave the info line blank and keep its timer
        // stopped, because auto-dispose starts off.
        const QString expected = QString::number(Version::Major) + u'.' +
                                 QString::number(Version::Minor) + u'.' +
                                 QString::number(Version::Revision);
        QCOMPARE(splash.versionText(), expected);
        QCOMPARE(label(splash, "lblVersion")->text(), expected);
        QVERIFY(splash.additionalInfo().isEmpty());
        QVERIFY(label(splash, "lblAdditionalInfo")->text().isEmpty());
        QCOMPARE(splash.AutoDispose(), false);
        QVERIFY(!timer(splash)->isActive());
    }

    void additionalInfoIsShown()
    {
        frmSplashscreen splash;
        splash.setAdditionalInfo(QStringLiteral("Opening the database..."));
        QCOMPARE(splash.additionalInfo(), QStringLiteral("Opening the database..."));
        QCOMPARE(label(splash, "lblAdditionalInfo")->text(),
                 QStringLiteral("Opening the database..."));
    }

    void windowIsABorderlessCentredPicture()
    {
        frmSplashscreen splash;
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(splash.windowType(), Qt::Dialog);
        // The twips are converted through the window itself, so the expected pixel size follows
        // the density of the screen it is on.
        QCOMPARE(splash.size(),
                 QSize(Twips::toPixels(8250, &splash), Twips::toPixels(5040, &splash)));
        QCOMPARE(splash.palette().color(QPalette::Window), QColor(158, 168, 190));

        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // Measured only after the window is exposed, when its position is final. Up to 2 pixels of
        // combined x and y offset allows for halving an odd size.
        const QPoint offCentre = splash.geometry().center() - splash.screen()->geometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off by %1,%2").arg(offCentre.x()).arg(offCentre.y())));

        auto *picture = label(splash, "imgSplash");
        QVERIFY(!picture->pixmap().isNull());
        QCOMPARE(picture->geometry(), splash.rect());
        // The picture follows the window.
        splash.resize(splash.size() + QSize(40, 30));
        // QTRY_COMPARE polls, because the picture may only catch up with the resize once later
        // events are delivered.
        QTRY_COMPARE(picture->geometry(), splash.rect());
    }

    void infoLabelsSitOnThePicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");

        QTest::newRow("version") << "lblVersion" << QRect(300, 3840, 3375, 255);
        QTest::newRow("additional info") << "lblAdditionalInfo" << QRect(300, 4680, 4335, 255);
    }

    void infoLabelsSitOnThePicture()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);

        frmSplashscreen splash;
        auto *info = label(splash, name);
        QCOMPARE(info->geometry(), Twips::toPixels(twips, &splash));
        QCOMPARE(info->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(info->font().family(), QStringLiteral("Tahoma"));
        // 8.25 points is compared exactly, so the font must be set by fractional point size, not
        // rounded to an integer.
        QCOMPARE(info->font().pointSizeF(), 8.25);
        QVERIFY(!info->autoFillBackground());

        // Stacked above the picture, or it would hide them.
        const QObjectList children = splash.children();
        // Among siblings, later children are painted over earlier ones, so the label's index must
        // come after the picture's.
        QVERIFY(children.indexOf(info) > children.indexOf(label(splash, "imgSplash")));
    }

    void autoDisposeRunsTheTimer()
    {
        frmSplashscreen splash;
        QTimer *timSplash = timer(splash);
        QVERIFY(timSplash->isSingleShot());
        // The default interval is the class constant. setAutoDispose starts or stops this same
        // timer, and setDisposeDelay changes its interval directly.
        QCOMPARE(timSplash->intervalAsDuration(), frmSplashscreen::DisposeDelay);

        splash.setAutoDispose(true);
        QCOMPARE(splash.AutoDispose(), true);
        QVERIFY(timSplash->isActive());

        splash.setAutoDispose(false);
        QCOMPARE(splash.AutoDispose(), false);
        QVERIFY(!timSplash->isActive());

        splash.setDisposeDelay(250ms);
        QCOMPARE(timSplash->intervalAsDuration(), 250ms);
    }

    void closesItselfAfterTheDelay()
    {
        frmSplashscreen splash;
        splash.setDisposeDelay(50ms);
        QSignalSpy finished(&splash, &QDialog::finished);
        // A safety net: without it a window that never closes would hang the test.
        QTimer::singleShot(10s, &splash, &QDialog::reject);
        splash.setAutoDispose(true);
        // The timer must accept the dialog. The 10-second net rejects instead, so if it fires the
        // result is Rejected and the comparison fails rather than passing.
        QCOMPARE(splash.exec(), int(QDialog::Accepted));
        QCOMPARE(finished.count(), 1);
    }

    void stoppedTimerLeavesItOpen()
    {
        frmSplashscreen splash;
        splash.setDisposeDelay(20ms);
        splash.show();
        splash.setAutoDispose(true);
        splash.setAutoDispose(false);
        // 200 ms is ten times the 20 ms delay, so a timer that kept running would already have
        // closed the window.
        QTest::qWait(200);
        QVERIFY(splash.isVisible());
    }

    void userInput_data()
    {
        QTest::addColumn<bool>("autoDispose");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("closes");

        // With auto-dispose off the window acts as an about box: a full click with either button,
        // on the picture, a label or the window, or Escape, closes it. A bare press, Return,
        // Enter, a letter or Space does not. With auto-dispose on, as at start-up, none of these
        // inputs closes it.
        QTest::newRow("about: click picture") << false << "click imgSplash" << true;
        QTest::newRow("about: click version line") << false << "click lblVersion" << true;
        QTest::newRow("about: click window") << false << "click window" << true;
        QTest::newRow("about: right click") << false << "right click imgSplash" << true;
        QTest::newRow("about: press only") << false << "press imgSplash" << false;
        QTest::newRow("about: Escape") << false << "Esc" << true;
        QTest::newRow("about: Return") << false << "Return" << false;
        QTest::newRow("about: Enter") << false << "Enter" << false;
        QTest::newRow("about: letter") << false << "A" << false;
        QTest::newRow("about: space") << false << "Space" << false;
        QTest::newRow("start-up: click picture") << true << "click imgSplash" << false;
        QTest::newRow("start-up: click window") << true << "click window" << false;
        QTest::newRow("start-up: Escape") << true << "Esc" << false;
        QTest::newRow("start-up: Return") << true << "Return" << false;
        QTest::newRow("start-up: Enter") << true << "Enter" << false;
    }

    void userInput()
    {
        QFETCH(bool, autoDispose);
        QFETCH(QString, input);
        QFETCH(bool, closes);

        frmSplashscreen splash;
        // Long enough that only the input can close it during the test.
        splash.setDisposeDelay(60s);
        splash.setAutoDispose(autoDispose);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));

        // The "click " test does not catch "right click " rows, since those begin with another
        // word. Their target name is the third word, hence section 2.
        if (input.startsWith(QStringLiteral("click "))) {
            QTest::mouseClick(target(splash, input.section(u' ', 1)), Qt::LeftButton);
        } else if (input.startsWith(QStringLiteral("right click "))) {
            QTest::mouseClick(target(splash, input.section(u' ', 2)), Qt::RightButton);
        } else if (input.startsWith(QStringLiteral("press "))) {
            QTest::mousePress(target(splash, input.section(u' ', 1)), Qt::LeftButton);
        } else {
            // QKeySequence parses names such as "Esc" or "A". An unknown name gives an empty
            // sequence, which fails the row rather than silently sending no key.
            const QKeySequence key(input);
            QVERIFY(!key.isEmpty());
            QTest::keyClick(&splash, key[0].key(), key[0].keyboardModifiers());
        }

        // Checked straight after the event with no wait, so closing must happen while the input is
        // handled.
        QCOMPARE(splash.isVisible(), !closes);
    }

    void pictureIsDrawnAtTheSizeAsked_data()
    {
        QTest::addColumn<QSize>("size");

        // The native size, double it and half it.
        QTest::newRow("native") << QSize(550, 336);
        QTest::newRow("high density") << QSize(1100, 672);
        QTest::newRow("small") << QSize(275, 168);
    }

    void pictureIsDrawnAtTheSizeAsked()
    {
        QFETCH(QSize, size);

        const QImage picture = splashPicture(size);
        QCOMPARE(picture.size(), size);
        // Dark background, white name: both ends of the range must be present.
        int dark = 0;
        int white = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                // A pixel counts as dark below lightness 60, and as white only when all three
                // channels exceed 245.
                dark += colour.lightness() < 60;
                white += colour.red() > 245 && colour.green() > 245 && colour.blue() > 245;
            }
        }
        const int area = size.width() * size.height();
        // For 550×336 = 184800 pixels, more than 36960 must be dark and more than 3696 white.
        QVERIFY2(dark > area / 5, qPrintable(QString::number(dark)));
        QVERIFY2(white > area / 50, qPrintable(QString::number(white)));
    }

private:
    static QLabel *label(const frmSplashscreen &splash, const QString &name)
    {
        // A missing child ends the whole run with qFatal, instead of handing a null pointer to the
        // test.
        auto *found = splash.findChild<QLabel *>(name);
        if (!found)
            qFatal("no label %s", qPrintable(name));
        return found;
    }

    static QTimer *timer(const frmSplashscreen &splash)
    {
        auto *found = splash.findChild<QTimer *>(QStringLiteral("timSplash"));
        if (!found)
            qFatal("no timSplash");
        return found;
    }

    static QWidget *target(frmSplashscreen &splash, const QString &name)
    {
        // The word "window" targets the dialog itself; any other name is looked up as a label.
        return name == u"window" ? static_cast<QWidget *>(&splash) : label(splash, name);
    }
};

QTEST_MAIN(tst_frmsplashscreen)
#include "tst_frmsplashscreen.moc"
