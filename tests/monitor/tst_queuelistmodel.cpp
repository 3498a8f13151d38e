#include "intake/clsqueueitems.h"
#include "monitor/queuelistmodel.h"
#include "queuefixture.h"
#include "recordingsoundplayer.h"
#include "station/runtimesettings.h"
#include "testdatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

class tst_QueueListModel : public QObject
{
    Q_OBJECT

private:
    struct Lists : QueueFixture
    {
        Lists() { queue.Init(db.connection(), 5); }

        QueueListModel normal{queue, clsQueueItems::NormalQueue, settings, clock};
        QueueListModel assist{queue, clsQueueItems::AssistQueue, settings, clock};
        QAbstractItemModelTester normalTester{&normal};
        QAbstractItemModelTester assistTester{&assist};
    };

    static QString text(const QueueListModel &model, int row, int column)
    {
        return model.data(model.index(row, column)).toString();
    }

private Q_SLOTS:
    void followsTheQueueCallByCall()
    {
        Lists lists;
        lists.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\r"));
        QSignalSpy inserted(&lists.normal, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&lists.normal, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&lists.normal, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&lists.normal, &QAbstractItemModel::modelReset);

        lists.queue.ProcessCallPoint(QStringLiteral("NN0003\r"));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        QCOMPARE(text(lists.normal, 2, QueueListModel::CallPointColumn), QStringLiteral("0003"));

        lists.clock.advance(3);
        lists.queue.ProcessCallPoint(QStringLiteral("NC0002\r"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(lists.normal.state(1), WaitingState::Finished);
        QCOMPARE(lists.normal.rowCount(), 3);

        // An assist call for a queued normal call moves it between the lists.
        lists.queue.ProcessCallPoint(QStringLiteral("NA0001\r"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(lists.assist.rowCount(), 1);
        QCOMPARE(text(lists.normal, 0, QueueListModel::CallPointColumn), QStringLiteral("0002"));

        lists.clock.advance(10);
        lists.queue.ScanTimeout();
        QCOMPARE(removed.count(), 2);
        QCOMPARE(lists.normal.rowCount(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 1);
    }

    void lengthsAndColoursChangeWhenAsked()
    {
        Lists lists;
        lists.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\rNN0003\r"));
        QSignalSpy changed(&lists.normal, &QAbstractItemModel::dataChanged);
        lists.clock.advance(75);
        QCOMPARE(text(lists.normal, 2, QueueListModel::CallLengthColumn), QStringLiteral("00:00"));
        lists.normal.refreshRows(1, 5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
        QCOMPARE(text(lists.normal, 2, QueueListModel::CallLengthColumn), QStringLiteral("01:15"));
    }

    // A list opened on calls already queued shows them as they are.
    void startsFromTheQueueAsItIs()
    {
        Lists lists;
        lists.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\r"));
        lists.clock.advance(42);
        lists.queue.ProcessCallPoint(QStringLiteral("NC0001\r"));
        lists.clock.advance(100);

        QueueListModel late{lists.queue, clsQueueItems::NormalQueue, lists.settings, lists.clock};
        QCOMPARE(late.rowCount(), 2);
        QCOMPARE(late.state(0), WaitingState::Finished);
        QCOMPARE(text(late, 0, QueueListModel::CallLengthColumn), QStringLiteral("00:42"));
        QCOMPARE(late.state(1), WaitingState::Reminder);
        QCOMPARE(text(late, 1, QueueListModel::CallLengthColumn), QStringLiteral("02:22"));
    }

    void rowColours_data()
    {
        QTest::addColumn<int>("waited");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<WaitingState>("state");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");

        const QColor plain = QTreeView().palette().color(QPalette::Base);
        const QColor text = QTreeView().palette().color(QPalette::Text);
        QTest::newRow("waiting") << 119 << false << WaitingState::Waiting << plain << text;
        QTest::newRow("reminder") << 120 << false << WaitingState::Reminder
                                  << QueueListModel::ReminderBackground << text;
        QTest::newRow("escalated")
            << 300 << false << WaitingState::Escalated << QueueListModel::EscalatedBackground
            << QueueListModel::EscalatedText;
        QTest::newRow("finished late")
            << 400 << true << WaitingState::Finished << plain << QueueListModel::FinishedText;
    }

    // The colours as a list on the screen shows them.
    void rowColours()
    {
        QFETCH(int, waited);
        QFETCH(bool, cancelled);
        QFETCH(WaitingState, state);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);

        Lists lists;
        lists.queue.ProcessCallPoint(QStringLiteral("NN0001\r"));
        lists.clock.advance(waited);
        if (cancelled)
            lists.queue.ProcessCallPoint(QStringLiteral("NC0001\r"));
        lists.normal.refreshRows(0, 0);
        QCOMPARE(lists.normal.state(0), state);

        QTreeView view;
        view.setRootIsDecorated(false);
        view.setModel(&lists.normal);
        // Nothing chosen: the colours are the row's own.
        view.setFocusPolicy(Qt::NoFocus);
        view.setSelectionMode(QAbstractItemView::NoSelection);
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = view.viewport()->grab().toImage();
        const QRect row = view.visualRect(lists.normal.index(0, QueueListModel::CallPointColumn));

        // The far end of the name cell holds no text; the text is drawn in its colour.
        QCOMPARE(image.pixelColor(row.right() - 2, row.center().y()), background);
        bool textSeen = false;
        for (int x = row.left(); x < row.right() && !textSeen; ++x)
            for (int y = row.top(); y <= row.bottom() && !textSeen; ++y)
                textSeen = image.pixelColor(x, y) == foreground;
        QVERIFY(textSeen);
    }
};

QTEST_MAIN(tst_QueueListModel)
#include "tst_queuelistmodel.moc"
