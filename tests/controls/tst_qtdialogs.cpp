#include "controls/ui/qtdialogs.h"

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

    // A window hidden just before its box (the call point window at the end of an upload) may
    // still count as active until the desktop's focus news arrives: the box must not belong
    // to it, or it stays out of sight.
    void aBoxNeverBelongsToAHiddenWindow()
    {
        QWidget mainWindow;
        mainWindow.setGeometry(40, 60, 500, 400);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        auto *own = new QWidget(&mainWindow, Qt::Window);
        own->setGeometry(600, 60, 300, 200);
        own->show();
        QVERIFY(QTest::qWaitForWindowExposed(own));
        own->hide();
        QApplication::setActiveWindow(own);

        QtDialogs dialogs;
        dialogs.setParent(&mainWindow);
        QWidget *parent = own;
        QTimer::singleShot(0, [&parent] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                parent = box->parentWidget();
                box->close();
            }
        });
        dialogs.message(Dialogs::Icon::Information, QStringLiteral("Task Complete"),
                        QStringLiteral("Upload to Quaymark Display completed."));
        QCOMPARE(parent, &mainWindow);
    }
};

QTEST_MAIN(tst_QtDialogs)
#include "tst_qtdialogs.moc"
