/*
 * Checks the What's New dialog: the list of releases, the details text shown for each release, the
 * close button, a fixed size given in twips, centring on its owner, and where each control sits.
 * Each test builds its own frmWhatsNew. The control template finds a child of any widget type by
 * object name and ends the run with qFatal when it is missing. Details are compared both through
 * revisionInfo and through the text box, because the two use different line separators.
 */
#include "controls/ui/twips.h"
#include "shell/ui/frmwhatsnew.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class tst_frmwhatsnew : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnTheFirstVersion()
    {
        frmWhatsNew window;
        auto *list = control<QListWidget>(window, "lstVersions");
        QStringList entries;
        for (int row = 0; row < list->count(); ++row)
            entries.append(list->item(row)->text());
        // Four releases in ascending order, with the first one already current and selected at
        // construction.
        QCOMPARE(entries, QStringList({"Version: 1.0.0", "Version: 1.0.1", "Version: 1.0.2",
                                       "Version: 1.903.2"}));
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(list->item(0)->isSelected());

        const QStringList expected{"Release date:",
                                   "27th July 2003",
                                   "",
                                   "Version Number:",
                                   "1.0.0",
                                   "",
                                   "File Size:",
                                   "492 KB",
                                   "",
                                   "Release Info:",
                                   "Major Commerical Release."};
        // revisionInfo joins lines with CR LF, while QPlainTextEdit::toPlainText returns LF, hence
        // the two joins. The empty strings are the blank lines between sections.
        QCOMPARE(window.revisionInfo(), expected.join("\r\n"));
        QCOMPARE(control<QPlainTextEdit>(window, "txtRevisionInfo")->toPlainText(),
                 expected.join(u'\n'));
    }

    void clickingAVersionShowsItsDetails_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");

        // Release notes are bullet lines that start with the degree sign, U+00B0. Each list ends
        // with these bullet lines after the "Release Info:" heading.
        const QStringList version101{
            "Release date:",
            "29th July 2003",
            "",
            "Version Number:",
            "1.0.1",
            "",
            "File Size:",
            "456 KB",
            "",
            "Release Info:",
            "\u00B0 Fixes to the What's New screen",
            "\u00B0 Corrections on with the all Timers",
            "\u00B0 Does not allow multiple instances",
            "\u00B0 Settings changes are immediate",
            "\u00B0 Watermark and stronger screen notification of Alert Call",
            "\u00B0 Minimise bug hopefully solved",
            "\u00B0 Call Point Activity report made thinner, fit paper size",
            "\u00B0 Fix Closing transactions date problem",
        };
        const QStringList version102{
            "Release date:",
            "11th December 2003",
            "",
            "Version Number:",
            "1.0.2",
            "",
            "File Size:",
            "480 KB",
            "",
            "Release Info:",
            "\u00B0 Added Backup function from File menu",
            "\u00B0 Added the ability to change the backup folder location. Recommended to leave "
            "default (x:\\ApplicationPath\\Backup\\) Backups are renamed to include backup date",
            "\u00B0 Fixed screen flashing bug when the window lost focus",
            "\u00B0 Added NewsTicker to main screen. Calculates # of today's calls. Requires new "
            "install build.",
            "\u00B0 Fixed various typos and speeling mistacks.",
        };
        const QStringList version19032{
            "Release date:",
            "1st April 2009",
            "",
            "Version Number:",
            "1.903.2",
            "",
            "File Size:",
            "480 KB",
            "",
            "Release Info:",
            "\u00B0 Corrected an Issue were Call Point Names were not displaying correctly",
        };
        // Rows are list indexes in the order checked by opensOnTheFirstVersion. Row 0 is covered
        // there, without a click.
        QTest::newRow("1.0.1") << 1 << version101;
        QTest::newRow("1.0.2") << 2 << version102;
        QTest::newRow("1.903.2") << 3 << version19032;
    }

    void clickingAVersionShowsItsDetails()
    {
        QFETCH(int, row);
        QFETCH(QStringList, expected);

        frmWhatsNew window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *list = control<QListWidget>(window, "lstVersions");
        // Items are painted on the viewport and visualItemRect is in viewport coordinates, so the
        // click goes to the viewport at the item's centre. The window is shown first so the
        // rectangle is laid out.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());

        QCOMPARE(list->currentRow(), row);
        QCOMPARE(window.revisionInfo(), expected.join("\r\n"));
        QCOMPARE(control<QPlainTextEdit>(window, "txtRevisionInfo")->toPlainText(),
                 expected.join(u'\n'));
    }

    void closeButtonClosesTheWindow()
    {
        frmWhatsNew window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy finished(&window, &QDialog::finished);
        auto *close = control<QPushButton>(window, "cmdClose");
        // The ampersand makes C the button's mnemonic, so Alt+C also presses it.
        QCOMPARE(close->text(), QStringLiteral("&Close"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // finished must fire exactly once, so the button closes the dialog through a single done
        // or accept rather than hiding it alone.
        QCOMPARE(finished.count(), 1);
    }

    void windowIsAFixedDialogCentredOnItsOwner()
    {
        QWidget owner;
        // The owner is given a known geometry, so centring is measured against it rather than
        // against the screen.
        owner.setGeometry(120, 90, 500, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        frmWhatsNew window(&owner);
        QCOMPARE(window.windowTitle(), QStringLiteral("What's New"));
        const QSize size(Twips::toPixels(6990, &window), Twips::toPixels(5010, &window));
        // Equal minimum and maximum sizes fix the window at 6990 by 5010 twips.
        QCOMPARE(window.minimumSize(), size);
        QCOMPARE(window.maximumSize(), size);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint offCentre = window.geometry().center() - owner.geometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off by %1,%2").arg(offCentre.x()).arg(offCentre.y())));
    }

    void controlsArePlaced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");

        // The heading, list and details box share a top edge of 480 twips, except the heading at
        // 120. The close button sits below them at 4560.
        QTest::newRow("heading") << "Label1" << QRect(120, 120, 4815, 255);
        QTest::newRow("versions") << "lstVersions" << QRect(120, 480, 2295, 3960);
        QTest::newRow("details") << "txtRevisionInfo" << QRect(2520, 480, 4335, 3975);
        QTest::newRow("close") << "cmdClose" << QRect(5640, 4560, 1215, 375);
    }

    void controlsArePlaced()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);

        frmWhatsNew window;
        QCOMPARE(control<QWidget>(window, name)->geometry(), Twips::toPixels(twips, &window));
    }

    void headingAndDetailsBox()
    {
        frmWhatsNew window;
        auto *heading = control<QLabel>(window, "Label1");
        QCOMPARE(heading->text(), QStringLiteral("What's New in Corvalo?"));
        QCOMPARE(heading->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(heading->font().pointSizeF(), 8.25);

        auto *details = control<QPlainTextEdit>(window, "txtRevisionInfo");
        QVERIFY(details->isReadOnly());
        // The scroll bar is always shown, even when the details fit.
        QCOMPARE(details->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

private:
    template <typename Control>
    static Control *control(const frmWhatsNew &window, const QString &name)
    {
        auto *found = window.findChild<Control *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
};

QTEST_MAIN(tst_frmwhatsnew)
#include "tst_frmwhatsnew.moc"
