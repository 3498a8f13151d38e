/*
 * Drives a queue fixture with call-point messages and checks that two QueueListModel instances,
 * one per queue type, follow it through a shared StationState. The Lists fixture forwards the
 * queue's CallAdded, CallEnded and CallRemoved signals into StationState, on which both models are
 * built. Each test feeds messages to the queue, advances the manual clock, then reads rows,
 * states, texts and the change signals the model sent. Call lengths move only when refreshRows is
 * called, so the tests advance the clock before asking for a refresh. QAbstractItemModelTester
 * watches both models throughout, and the colour test paints a real QueueListView and samples its
 * pixels.
 */
#include "base/runtimesettings.h"
#include "intake/clsqueueitems.h"
#include "localzone.h"
#include "monitor/queuelistmodel.h"
#include "monitor/ui/queuelistview.h"
#include "queuefixture.h"
#include "recordingsoundplayer.h"
#include "station/stationstate.h"
#include "testdatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

// Each slot builds its own Lists, so no queue, database or clock state carries from one test into
// the next.
class tst_QueueListModel : public QObject
{
    Q_OBJECT

private:
    // The queue, db, settings and clock used below come from QueueFixture. Members are built in
    // declaration order after the base: calls, then the models that hold it, then the testers that
    // hold the models. Each model therefore gets a ready StationState, and each tester gets a
    // ready model.
    struct Lists : QueueFixture
    {
        Lists()
        {
            // Init runs in the body, after the base and every member are built and before the
            // signal connections are made.
            queue.Init(db.connection(), 5);
            // The queue's announcements, followed on the same thread as the engine tells them.
            QObject::connect(&queue, &clsQueueItems::CallAdded, &calls,
                             [this](CallPointCodeType type, int index) {
                                 // The lambda reads the item back from the queue at the signalled
                                 // type and index and hands StationState a LiveCall built from it.
                                 // Using calls as the context object drops the connection when
                                 // calls is destroyed.
                                 calls.add(type, index, LiveCall::of(queue.Items(type, index)));
                             });
            QObject::connect(&queue, &clsQueueItems::CallEnded, &calls,
                             [this](CallPointCodeType type, int index) {
                                 // Only the item's end time is passed on; from then on the row's
                                 // length stops growing, as startsFromTheQueueAsItIs shows with
                                 // 00:42.
                                 calls.end(type, index, queue.Items(type, index).CallEnd);
                             });
            // Removal goes straight to StationState::remove with the signal's own arguments.
            QObject::connect(&queue, &clsQueueItems::CallRemoved, &calls, &StationState::remove);
        }

        // Declared before the models, which are given it, so it is constructed before them and
        // destroyed after them.
        StationState calls{settings};
        // The same StationState seen twice, once through each queue type.
        QueueListModel normal{calls, clsQueueItems::NormalQueue, clock};
        QueueListModel assist{calls, clsQueueItems::AssistQueue, clock};
        // Each tester checks its model's structural rules on every change the test causes and
        // fails the test on a violation.
        QAbstractItemModelTester normalTester{&normal};
        QAbstractItemModelTester assistTester{&assist};
    };

    // The red text of the station's assist list; rowColours sets it as the view's palette Text and
    // expects it in an assist row that still waits.
    static inline const QColor AssistText{255, 0, 0};

    // data() with no role returns Qt::DisplayRole, so this is the cell's shown text.
    static QString text(const QueueListModel &model, int row, int column)
    {
        return model.data(model.index(row, column)).toString();
    }

private Q_SLOTS:
    // Each queue event must become one fine-grained model signal: an insert for a new call, a
    // dataChanged for an ended one, and a remove when a call moves to the assist list or times
    // out. The model must never send a reset.
    void followsTheQueueCallByCall()
    {
        Lists lists;
        // Two calls are queued before the spies exist, so their inserts are not counted.
        lists.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\r"));
        QSignalSpy inserted(&lists.normal, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&lists.normal, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&lists.normal, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&lists.normal, &QAbstractItemModel::modelReset);

        lists.queue.ProcessCallPoint(QStringLiteral("NN0003\r"));
        QCOMPARE(inserted.count(), 1);
        // rowsInserted carries parent, first and last, so first and last both being 2 means 0003
        // was appended as the third row.
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        QCOMPARE(text(lists.normal, 2, QueueListModel::CallPointColumn), QStringLiteral("0003"));

        lists.clock.advance(3);
        // Ending 0002 changes only its own row, row 1, in place, and the row count stays at three.
        lists.queue.ProcessCallPoint(QStringLiteral("NC0002\r"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(lists.normal.state(1), WaitingState::Finished);
        QCOMPARE(lists.normal.rowCount(), 3);

        // An assist call for a queued normal call moves it between the lists.
        lists.queue.ProcessCallPoint(QStringLiteral("NA0001\r"));
        // 0001 leaves the normal list from row 0 and shows up in the assist list, so 0002 moves up
        // to row 0 with no insert in the normal list.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(lists.assist.rowCount(), 1);
        QCOMPARE(text(lists.normal, 0, QueueListModel::CallPointColumn), QStringLiteral("0002"));

        lists.clock.advance(10);
        // Ten more seconds and a timeout scan remove one more row, leaving one. Over the whole run
        // the counts also show no reset and only the single insert.
        lists.queue.ScanTimeout();
        QCOMPARE(removed.count(), 2);
        QCOMPARE(lists.normal.rowCount(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 1);
    }

    // A row's length is recomputed only when refreshRows asks: after 75 s the text still reads
    // 00:00, and after the refresh it reads 01:15.
    void lengthsAndColoursChangeWhenAsked()
    {
        Lists lists;
        lists.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\rNN0003\r"));
        QSignalSpy changed(&lists.normal, &QAbstractItemModel::dataChanged);
        lists.clock.advance(75);
        QCOMPARE(text(lists.normal, 2, QueueListModel::CallLengthColumn), QStringLiteral("00:00"));
        // The range 1 to 5 reaches past the three rows, yet the single dataChanged covers rows 1
        // to 2, so the range is cut to rows that exist.
        lists.normal.refreshRows(1, 5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
        QCOMPARE(text(lists.normal, 2, QueueListModel::CallLengthColumn), QStringLiteral("01:15"));
    }

    // A list opened on calls already queued shows them as they are.
    void startsFromTheQueueAsItIs()
    {
        // 0001 ends after 42 s; 0002 waits another 100 s, 142 s in all, before the late model is
        // built.
        Lists lists;
        lists.queue.ProcessCallPoint(QStringLiteral("NN0001\rNN0002\r"));
        lists.clock.advance(42);
        lists.queue.ProcessCallPoint(QStringLiteral("NC0001\r"));
        lists.clock.advance(100);

        // Built after the events, this model starts from StationState's current calls. It shows
        // 0001 frozen at 00:42 and Finished, and 0002 at 142 s as 02:22 and already Reminder.
        QueueListModel late{lists.calls, clsQueueItems::NormalQueue, lists.clock};
        QCOMPARE(late.rowCount(), 2);
        QCOMPARE(late.state(0), WaitingState::Finished);
        QCOMPARE(text(late, 0, QueueListModel::CallLengthColumn), QStringLiteral("00:42"));
        QCOMPARE(late.state(1), WaitingState::Reminder);
        QCOMPARE(text(late, 1, QueueListModel::CallLengthColumn), QStringLiteral("02:22"));
    }

    // Pressed 21 s before the clocks go back, in a zone that changes at 03:00 and in one that
    // changes at midnight.
    void aCallAcrossTheClockChangeShowsItsRealLength_data()
    {
        // Berlin: 00:59:39 UTC is 02:59:39 summer time, 21 s before 01:00 UTC sets the clocks back
        // to 02:00. Santiago: 02:59:39 UTC is 23:59:39 on the 4th, 21 s before its change at
        // midnight.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("pressed");
        QTest::addColumn<QString>("startText");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin")
                                << QDateTime(QDate(2026, 10, 25), QTime(0, 59, 39), Qt::UTC)
                                << QStringLiteral("25/10/2026  2:59:39 AM");
        QTest::newRow("Santiago") << QByteArray("America/Santiago")
                                  << QDateTime(QDate(2026, 4, 5), QTime(2, 59, 39), Qt::UTC)
                                  << QStringLiteral("04/04/2026  11:59:39 PM");
    }

    void aCallAcrossTheClockChangeShowsItsRealLength()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, pressed);
        QFETCH(QString, startText);
        const LocalZone local(zone.constData());
        Lists lists;
        // The extra 250 ms stays below a whole second: the start still reads :39, and 31.25 s
        // later the length shows 00:31.
        lists.clock.set(pressed.addMSecs(250).toLocalTime());
        lists.queue.ProcessCallPoint(QStringLiteral("NN0001\r"));
        QCOMPARE(text(lists.normal, 0, QueueListModel::CallStartColumn), startText);
        // After 31 s the wall clock has gone back an hour, yet the length shown is the real 31 s.
        lists.clock.advance(31);
        lists.normal.refreshRows(0, 0);
        QCOMPARE(text(lists.normal, 0, QueueListModel::CallLengthColumn), QStringLiteral("00:31"));
        QCOMPARE(lists.normal.state(0), WaitingState::Waiting);
        lists.clock.advance(94);
        lists.normal.refreshRows(0, 0);
        // 94 s more makes 125 s, shown as 02:05 and past the 120 s at which a normal call turns
        // Reminder.
        QCOMPARE(text(lists.normal, 0, QueueListModel::CallLengthColumn), QStringLiteral("02:05"));
        QCOMPARE(lists.normal.state(0), WaitingState::Reminder);
        // Ending the call with no further time passing leaves the length at 02:05.
        lists.queue.ProcessCallPoint(QStringLiteral("NC0001\r"));
        QCOMPARE(text(lists.normal, 0, QueueListModel::CallLengthColumn), QStringLiteral("02:05"));
    }

    // Waits of 119 and 120 s for normal calls, and 29 and 30 s for assist calls, sit one second
    // either side of the Reminder threshold; 300 s gives a normal call Escalated.
    void rowColours_data()
    {
        QTest::addColumn<CallPointCodeType>("queueType");
        QTest::addColumn<int>("waited");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<WaitingState>("state");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");

        const CallPointCodeType normal = clsQueueItems::NormalQueue;
        const CallPointCodeType assist = clsQueueItems::AssistQueue;
        // Plain rows use a tree view's default palette, Base behind Text, so these expected
        // colours follow the platform style.
        const QColor plain = QTreeView().palette().color(QPalette::Base);
        const QColor text = QTreeView().palette().color(QPalette::Text);
        const QColor reminder = QueueListModel::ReminderBackground;
        const QColor reminderText = QueueListModel::ReminderText;
        const QColor escalated = QueueListModel::EscalatedBackground;
        const QColor escalatedText = QueueListModel::EscalatedText;
        const QColor finishedText = QueueListModel::FinishedText;
        using S = WaitingState;
        QTest::newRow("waiting") << normal << 119 << false << false << S::Waiting << plain << text;
        QTest::newRow("reminder") << normal << 120 << false << false << S::Reminder << reminder
                                  << reminderText;
        QTest::newRow("escalated")
            << normal << 300 << false << false << S::Escalated << escalated << escalatedText;
        // A call ended at 400 s is Finished, not Escalated, and drops back to the plain background
        // with FinishedText.
        QTest::newRow("finished late")
            << normal << 400 << true << false << S::Finished << plain << finishedText;
        QTest::newRow("assist waiting")
            << assist << 29 << false << false << S::Waiting << plain << AssistText;
        QTest::newRow("assist reminder")
            << assist << 30 << false << false << S::Reminder << reminder << reminderText;
        // Chosen while it still waited: the row keeps the colours of its state.
        QTest::newRow("selected, waiting")
            << normal << 119 << false << true << S::Waiting << plain << text;
        QTest::newRow("selected, reminder")
            << normal << 120 << false << true << S::Reminder << reminder << reminderText;
        QTest::newRow("selected, escalated")
            << normal << 300 << false << true << S::Escalated << escalated << escalatedText;
        QTest::newRow("selected, finished")
            << normal << 400 << true << true << S::Finished << plain << finishedText;
        QTest::newRow("selected, assist reminder")
            << assist << 30 << false << true << S::Reminder << reminder << reminderText;
    }

    // The colours as a list on the screen shows them, with or without a row clicked.
    void rowColours()
    {
        QFETCH(CallPointCodeType, queueType);
        QFETCH(int, waited);
        QFETCH(bool, cancelled);
        QFETCH(bool, selected);
        QFETCH(WaitingState, state);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);

        Lists lists;
        // Both choices pick the model and the message of the same queue type, so the single call
        // is row 0 of the model under test.
        QueueListModel &model =
            queueType == clsQueueItems::AssistQueue ? lists.assist : lists.normal;
        lists.queue.ProcessCallPoint(queueType == clsQueueItems::AssistQueue
                                         ? QStringLiteral("NA0001\r")
                                         : QStringLiteral("NN0001\r"));

        QueueListView view;
        view.setQueueModel(&model);
        if (queueType == clsQueueItems::AssistQueue) {
            // As the station's assist list: bold red text.
            QFont bold = view.font();
            bold.setBold(true);
            view.setFont(bold);
            QPalette palette = view.palette();
            palette.setColor(QPalette::Text, AssistText);
            view.setPalette(palette);
        }
        // Without the keyboard: its focus frame would tint the row under the pointer's click.
        view.setFocusPolicy(Qt::NoFocus);
        view.resize(600, 200);
        view.show();
        // Waiting for exposure makes sure the viewport is laid out and painted before visualRect,
        // the click and grab use it.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QModelIndex name = model.index(0, QueueListModel::CallPointColumn);
        if (selected) {
            // A real click on the name cell selects the row through the view's own handling,
            // before the clock moves, so the row was chosen while still Waiting.
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(name).center());
            QVERIFY(view.selectionModel()->isRowSelected(0, {}));
        }

        lists.clock.advance(waited);
        if (cancelled)
            lists.queue.ProcessCallPoint(QStringLiteral("NC0001\r"));
        // Moving the clock alone changes nothing in the row; refreshRows makes the model recompute
        // state and colours before the paint is grabbed.
        model.refreshRows(0, 0);
        QCOMPARE(model.state(0), state);

        const QImage image = view.viewport()->grab().toImage();
        const QRect row = view.visualRect(name);
        // The far end of the name cell holds no text; the text is drawn in its colour.
        QCOMPARE(image.pixelColor(row.right() - 2, row.center().y()), background);
        bool textSeen = false;
        // Any one pixel of exactly the foreground colour inside the name cell counts as text seen,
        // and the scan stops at the first one.
        for (int x = row.left(); x < row.right() && !textSeen; ++x)
            for (int y = row.top(); y <= row.bottom() && !textSeen; ++y)
                textSeen = image.pixelColor(x, y) == foreground;
        QVERIFY(textSeen);
        // A chosen row is framed.
        const QColor frame = view.palette().color(QPalette::Highlight);
        // The row's top edge must be the Highlight colour when selected and any other colour when
        // not, so the comparison result is checked against selected itself.
        QCOMPARE(image.pixelColor(row.center().x(), row.top()) == frame, selected);
    }
};

// QTEST_MAIN with widgets included creates a QApplication, which the QTreeView palettes and the
// shown view need.
QTEST_MAIN(tst_QueueListModel)
#include "tst_queuelistmodel.moc"
