#include "controls/ui/quilletsearch.h"
#include "controls/ui/twips.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// What a host can do with the search box beyond reading it: size it, and change the keys typed.
class tst_QuilletSearchHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One text line high, as the text box is: 285 twips.
    void heightIsOneTextLine()
    {
        QWidget window;
        auto *search = new QuilletSearch(&window);
        QCOMPARE(search->height(), Twips::toPixels(285, search));
        search->resize(300, 200);
        QCOMPARE(search->height(), Twips::toPixels(285, search));
        auto *box = search->findChild<QLineEdit *>(QStringLiteral("txtSearch"));
        QVERIFY(search->rect().contains(box->geometry().translated(box->parentWidget()->pos())));
    }

    void keyReplacement_data()
    {
        QTest::addColumn<bool>("inKeyDown");
        QTest::newRow("in KeyDown") << true;
        QTest::newRow("in KeyPress") << false;
    }

    // The host gives the box another key in place of the one typed: here capitals for letters
    // and a hyphen for a blank.
    void keyReplacement()
    {
        QFETCH(bool, inKeyDown);
        QWidget window;
        auto *search = new QuilletSearch(&window);
        (new QVBoxLayout(&window))->addWidget(search);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *box = search->findChild<QLineEdit *>(QStringLiteral("txtSearch"));
        box->setFocus();

        const auto replace = [search](QKeyEvent *event) {
            if (event->key() == Qt::Key_Space)
                search->replaceKey(Qt::Key_Minus, QStringLiteral("-"));
            else if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
                search->replaceKey(event->key(), event->text().toUpper());
        };
        if (inKeyDown)
            connect(search, &QuilletSearch::KeyDown, search, replace);
        else
            connect(search, &QuilletSearch::KeyPress, search, replace);
        QTest::keyClicks(box, QStringLiteral("bay 4"));
        QCOMPARE(box->text(), QStringLiteral("BAY-4"));
        QCOMPARE(search->Text(), QStringLiteral("BAY-4"));
    }
};

QTEST_MAIN(tst_QuilletSearchHost)
#include "tst_quilletsearchhost.moc"
