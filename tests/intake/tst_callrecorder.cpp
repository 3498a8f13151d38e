/*
 * Checks how the CallRecorder behind a clsQueueItems queue holds call rows and audit entries when
 * the database cannot take them: a second connection holds an exclusive lock, a temporary trigger
 * refuses one row, or the connection has been closed. Each test builds its own Fixture, feeds
 * call-point text through ProcessCallPoint, and reads the outcome through the recorder's signals,
 * pendingWrites, takeHeld and retryPending, and through the rows that reach CallTransactions and
 * AppActivity. The queue goes on showing calls while their writes are held. Held writes reach the
 * database in the order they were made, and the queue items then get their row ids.
 */
#include "base/runtimesettings.h"
#include "intake/clsqueueitems.h"
#include "queuefixture.h"
#include "recordingsoundplayer.h"
#include "store/audit.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

class tst_CallRecorder : public QObject
{
    Q_OBJECT

private:
    struct Fixture : QueueFixture
    {
        // The second argument is the age in seconds after which a scan may remove a finished call;
        // these tests never scan, so finished calls stay queued.
        Fixture() { queue.Init(db.connection(), 60); }

        // Every call row in write order, as the four columns the tests compare; in these tests an
        // open call's CallEnd reads 1899-12-30 00:00:00.
        QList<QVariantList> rows()
        {
            return db.rows(QStringLiteral(
                "SELECT CallPointCode, CallCode, CallStart, CallEnd FROM CallTransactions "
                "ORDER BY TransID"));
        }

        // Bound after the QueueFixture base has been built, so queue already exists when
        // recorder() is called.
        CallRecorder &recorder = queue.recorder();
    };

private Q_SLOTS:
    void lockedDatabaseHoldsWritesUntilItIsFree()
    {
        Fixture f;
        QSqlDatabase other = f.db.otherConnection();
        QSqlQuery lock(other);
        // An exclusive transaction on a second connection keeps the recorder's connection from
        // writing until COMMIT.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        QSignalSpy failed(&f.recorder, &CallRecorder::recordingFailed);
        QSignalSpy resumed(&f.recorder, &CallRecorder::recordingResumed);
        QSignalSpy changed(&f.queue, &clsQueueItems::Changed);

        // Three writes are made while the lock is held: the starts of 0001 and 0002, then, ten
        // seconds on, the end of 0001.
        f.queue.ProcessCallPoint(QStringLiteral("NA0001\rNN0002\r"));
        f.clock.advance(10);
        f.queue.ProcessCallPoint(QStringLiteral("NC0001\r"));

        // The calls are live and shown all the same; the failure is told once.
        QCOMPARE(f.queue.Count(clsQueueItems::AssistQueue), 1);
        QCOMPARE(f.queue.Count(clsQueueItems::NormalQueue), 1);
        QVERIFY(!f.queue.Items(clsQueueItems::AssistQueue, 0).isOpen());
        // Four changes: one for each new call and two for the cancel, as in the queue's own parse
        // rows.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(f.recorder.pendingWrites(), 3);
        // A held start has no row yet, so its item's TransactionID stays 0 until the write goes
        // through.
        QCOMPARE(f.queue.Items(clsQueueItems::AssistQueue, 0).TransactionID(), 0);

        QVERIFY(lock.exec(QStringLiteral("COMMIT")));
        // No retry is called here: the recorder tries again by itself while the event loop runs,
        // and it reports one resume.
        QTRY_COMPARE_WITH_TIMEOUT(resumed.size(), 1, 10000);

        QCOMPARE(f.recorder.pendingWrites(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(f.rows(), (QList<QVariantList>{
                               {"0001", "NA", "2026-03-14 10:00:00", "2026-03-14 10:00:10"},
                               {"0002", "NN", "2026-03-14 10:00:00", "1899-12-30 00:00:00"}}));
        // Once the held start is written, its row id reaches the queue item.
        QVERIFY(f.queue.Items(clsQueueItems::AssistQueue, 0).TransactionID() > 0);

        // Once resumed, the next write goes straight through.
        f.queue.ProcessCallPoint(QStringLiteral("NC0002\r"));
        QCOMPARE(f.recorder.pendingWrites(), 0);
        // The clock is still at 10:00:10, so the cancel of 0002 closes its row with that time
        // straight away.
        QCOMPARE(f.rows().last().last().toString(), QStringLiteral("2026-03-14 10:00:10"));
    }

    void eachOutageIsToldOnce()
    {
        Fixture f;
        QSignalSpy failed(&f.recorder, &CallRecorder::recordingFailed);
        QSqlDatabase other = f.db.otherConnection();
        QSqlQuery lock(other);
        // Each pass is its own outage: a call and its end are held, recordingFailed rises by
        // exactly one, and after COMMIT retryPending writes both, so the next outage is reported
        // again.
        for (int outage = 1; outage <= 2; ++outage) {
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            f.queue.ProcessCallPoint(QStringLiteral("NN000%1\r").arg(outage));
            f.queue.ProcessCallPoint(QStringLiteral("NC000%1\r").arg(outage));
            QCOMPARE(failed.size(), outage);
            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            QVERIFY(f.recorder.retryPending());
        }
        // One row per outage, because each call's start and end end up in a single row.
        QCOMPARE(f.db.value(QStringLiteral("SELECT count(*) FROM CallTransactions")).toInt(), 2);
    }

    void heldWritesLeaveWithTheirLatestEnd()
    {
        Fixture f;
        f.queue.ProcessCallPoint(QStringLiteral("NN0003\r"));
        const qint32 written = f.queue.Items(clsQueueItems::NormalQueue, 0).TransactionID();
        QVERIFY(written > 0);
        QSqlDatabase other = f.db.otherConnection();
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        // From here four writes are held: the start of 0001 at 10:00:00, its end and the end of
        // the already written 0003 at 10:00:10, and a second end of 0001 at 10:00:15.
        f.queue.ProcessCallPoint(QStringLiteral("NA0001\r"));
        f.clock.advance(10);
        f.queue.ProcessCallPoint(QStringLiteral("NC0001\rNC0003\r"));
        f.clock.advance(5);
        f.queue.ProcessCallPoint(QStringLiteral("NC0001\r"));
        QCOMPARE(f.recorder.pendingWrites(), 4);

        // takeHeld empties the held writes and folds each end into a held start of the same call,
        // so four become two: 0001's start carrying its latest end, and the end for row written.
        const std::vector<RecordWrite> held = f.recorder.takeHeld();
        QCOMPARE(f.recorder.pendingWrites(), 0);
        QCOMPARE(held.size(), size_t(2));
        QCOMPARE(held[0].kind, RecordWrite::Kind::CallStart);
        QCOMPARE(held[0].callPointCode, QStringLiteral("0001"));
        QCOMPARE(held[0].callEnd, QDateTime(QDate(2026, 3, 14), QTime(10, 0, 15)));
        QCOMPARE(held[1].kind, RecordWrite::Kind::CallEnd);
        QCOMPARE(held[1].transId, written);
        QCOMPARE(held[1].callEnd, QDateTime(QDate(2026, 3, 14), QTime(10, 0, 10)));
        // It names its call, so that no other row takes it.
        QCOMPARE(held[1].callPointCode, QStringLiteral("0003"));
        QCOMPARE(held[1].callCode, QStringLiteral("NN"));
        QCOMPARE(held[1].callStart, QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        QVERIFY(held[1].isWellFormed());
        QVERIFY(lock.exec(QStringLiteral("COMMIT")));
    }

    // An audit entry the database refuses is held in its place among the calls: written in
    // order when the database is back, or kept in full with them at close.
    void auditEntriesAreHeldInOrderWithTheCalls()
    {
        const QString longAction = QStringLiteral("Receiver port lost: ") + QString(60, u'x');
        // The same held writes finish two ways: true retries them after COMMIT, false takes them
        // out with takeHeld while the lock is still held.
        for (const bool databaseComesBack : {true, false}) {
            Fixture f;
            QSqlDatabase other = f.db.otherConnection();
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            f.queue.ProcessCallPoint(QStringLiteral("NN0001\r"));
            f.recorder.Audit(longAction, f.clock.now());
            f.queue.ProcessCallPoint(QStringLiteral("NN0002\r"));
            // Three writes are held in order (the start of 0001, the audit entry, the start of
            // 0002), so the audit entry sits at index 1.
            QCOMPARE(f.recorder.pendingWrites(), 3);
            if (!databaseComesBack) {
                const std::vector<RecordWrite> held = f.recorder.takeHeld();
                QCOMPARE(held.size(), size_t(3));
                QCOMPARE(held[1].kind, RecordWrite::Kind::Audit);
                QCOMPARE(held[1].action, longAction.left(AuditActionLength));
                QVERIFY(held[1].isWellFormed());
                QVERIFY(lock.exec(QStringLiteral("COMMIT")));
                continue;
            }
            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            QVERIFY(f.recorder.retryPending());
            QCOMPARE(f.db.rows(QStringLiteral("SELECT [Action] FROM AppActivity")),
                     (QList<QVariantList>{{longAction.left(AuditActionLength)}}));
            QCOMPARE(f.db.value(QStringLiteral("SELECT count(*) FROM CallTransactions")).toInt(),
                     2);
        }
    }

    void aBurstIsWrittenWholeOrHeldWhole()
    {
        Fixture f;
        QSignalSpy failed(&f.recorder, &CallRecorder::recordingFailed);
        QSqlQuery refusal(f.db.connection());
        // The trigger is temporary on the fixture's own connection, the one the queue was given at
        // Init, and it aborts only inserts for call point 0666.
        QVERIFY(refusal.exec(QStringLiteral(
            "CREATE TEMP TRIGGER refuse BEFORE INSERT ON CallTransactions "
            "WHEN NEW.CallPointCode = '0666' BEGIN SELECT RAISE(ABORT, 'refused'); END")));

        // The fourth write of one read is refused: the three before it are taken back too.
        f.queue.ProcessCallPoint(QStringLiteral("NN0001\rNA0002\rNC0001\rNN0666\rNN0003\r"));
        // Three normal calls remain: 0001, now finished, plus 0666 and 0003; 0002 is in the assist
        // queue.
        QCOMPARE(f.queue.Count(clsQueueItems::NormalQueue), 3);
        QCOMPARE(failed.size(), 1);
        // All five writes of the read are held: the starts of 0001 and 0002, the end of 0001, and
        // the starts of 0666 and 0003.
        QCOMPARE(f.recorder.pendingWrites(), 5);
        QCOMPARE(f.rows().size(), 0);
        QCOMPARE(f.queue.Items(clsQueueItems::NormalQueue, 0).TransactionID(), 0);

        QVERIFY(refusal.exec(QStringLiteral("DROP TRIGGER refuse")));
        QVERIFY(f.recorder.retryPending());
        // The clock never moved, so 0001 starts and ends at 10:00:00 and the other three rows stay
        // open.
        QCOMPARE(f.rows(), (QList<QVariantList>{
                               {"0001", "NN", "2026-03-14 10:00:00", "2026-03-14 10:00:00"},
                               {"0002", "NA", "2026-03-14 10:00:00", "1899-12-30 00:00:00"},
                               {"0666", "NN", "2026-03-14 10:00:00", "1899-12-30 00:00:00"},
                               {"0003", "NN", "2026-03-14 10:00:00", "1899-12-30 00:00:00"}}));
        QVERIFY(f.queue.Items(clsQueueItems::NormalQueue, 0).TransactionID() > 0);

        // The next read goes straight through again.
        f.queue.ProcessCallPoint(QStringLiteral("NC0003\rNN0004\r"));
        // NC0003 closes an existing row and NN0004 adds the fifth, with nothing held.
        QCOMPARE(f.recorder.pendingWrites(), 0);
        QCOMPARE(f.rows().size(), 5);
    }

    void closedConnectionIsReopened()
    {
        Fixture f;
        // The recorder opens the closed connection again itself before writing, so nothing is
        // held.
        f.db.connection().close();
        f.queue.ProcessCallPoint(QStringLiteral("NN0005\r"));
        QCOMPARE(f.recorder.pendingWrites(), 0);
        QVERIFY(f.db.connection().isOpen());
        QCOMPARE(f.rows().size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_CallRecorder)
#include "tst_callrecorder.moc"
