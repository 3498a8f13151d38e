#include "controls/qtdialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

class tst_QtDialogs : public QObject
{
    Q_OBJECT

    // Shows a box through the dialogs and returns where its middle was.
    static QPoint boxMiddle(QtDialogs &dialogs)
    {
        QPoint middle;
        QTimer::singleShot(0, [&middle] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                middle = box->geometry().center();
                box->close();
            }
        });
        dialogs.message(Dialogs::Icon::Stop, QStringLiteral("Incorrect Installation"),
                        QStringLiteral("Corvalo does not appear to be installed correctly."));
        return middle;
    }

private Q_SLOTS:
    // During start-up the main window exists but is not shown yet: a box is in the middle of
    // the screen, not over the hidden window's corner.
    void beforeTheWindowShowsTheBoxIsCentredOnTheScreen()
    {
        QWidget mainWindow;
        mainWindow.resize(800, 600);
        QtDialogs dialogs;
        dialogs.setParent(&mainWindow);
        const QPoint middle = boxMiddle(dialogs);
        const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2((middle - screen).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("box middle %1,%2, screen middle %3,%4")
                                .arg(middle.x())
                                .arg(middle.y())
                                .arg(screen.x())
                                .arg(screen.y())));
    }

    void onceShownTheBoxIsCentredOnTheWindow()
    {
        QWidget mainWindow;
        mainWindow.setGeometry(40, 60, 500, 400);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        QtDialogs dialogs;
        dialogs.setParent(&mainWindow);
        const QPoint middle = boxMiddle(dialogs);
        QVERIFY((middle - mainWindow.geometry().center()).manhattanLength() <= 4);
    }
};

QTEST_MAIN(tst_QtDialogs)
#include "tst_qtdialogs.moc"
