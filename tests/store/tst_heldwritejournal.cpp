#include "store/heldwritejournal.h"
#include "store/storedtime.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

const QDateTime Now(QDate(2026, 3, 14), QTime(10, 0));

RecordWrite callStart(const char *number, const char *code, const QDateTime &end)
{
    RecordWrite write;
    write.callPointCode = QLatin1String(number);
    write.callPoint = QStringLiteral("Room ") + QLatin1String(number);
    write.callCode = QLatin1String(code);
    write.callStart = Now;
    write.callEnd = end;
    return write;
}

RecordWrite callEnd(qint32 transId, const QDateTime &end)
{
    RecordWrite write;
    write.kind = RecordWrite::Kind::CallEnd;
    write.transId = transId;
    write.callEnd = end;
    return write;
}

} // namespace

class tst_HeldWriteJournal : public QObject
{
    Q_OBJECT

private:
    static QList<QVariantList> calls(TestDatabase &db)
    {
        return db.rows(QStringLiteral("SELECT CallPointCode, CallCode, CallEnd FROM "
                                      "CallTransactions ORDER BY TransID"));
    }

    static QStringList audit(TestDatabase &db)
    {
        QStringList actions;
        for (const auto &row : db.rows(QStringLiteral("SELECT [Action] FROM AppActivity")))
            actions.append(row.first().toString().section(QLatin1Char(' '), 0, 2));
        return actions;
    }

private Q_SLOTS:
    void writesComeBackInOrder()
    {
        TestDatabase db;
        qint32 transId = 0;
        QVERIFY(
            writeRecord(db.connection(), callStart("0001", "NN", StoredTime::zero()), &transId));
        HeldWriteJournal journal(db.path());
        QString error;
        QVERIFY(journal.append({callEnd(transId, Now.addSecs(5)),
                                callStart("0002", "NA", StoredTime::zero()),
                                RecordWrite::audit(QStringLiteral("Close Corvalo"), Now)},
                               &error));
        QVERIFY(journal.append({callStart("0003", "NN", Now.addSecs(9))}, &error));
        QVERIFY(journal.exists());

        const HeldWriteJournal::Replay replay = journal.replay(db.connection(), Now.addSecs(60));
        QCOMPARE(replay.error, QString());
        QCOMPARE(replay.written, 4);
        QVERIFY(!journal.exists());
        QCOMPARE(calls(db), (QList<QVariantList>{{"0001", "NN", "2026-03-14 10:00:05"},
                                                 {"0002", "NA", "1899-12-30 00:00:00"},
                                                 {"0003", "NN", "2026-03-14 10:00:09"}}));
        QCOMPARE(audit(db),
                 (QStringList{"Close Corvalo", "Held writes replayed", "Held writes replayed"}));
    }

    void aBatchWrittenBeforeIsNotWrittenAgain()
    {
        TestDatabase db;
        HeldWriteJournal journal(db.path());
        QString error;
        QVERIFY(journal.append({callStart("0004", "NA", StoredTime::zero())}, &error));
        const QString kept = journal.path() + QStringLiteral(".copy");
        QVERIFY(QFile::copy(journal.path(), kept));
        QCOMPARE(journal.replay(db.connection(), Now).written, 1);

        // The station died after the batch went in but before the file was removed.
        QVERIFY(QFile::rename(kept, journal.path()));
        const HeldWriteJournal::Replay again = journal.replay(db.connection(), Now);
        QCOMPARE(again.error, QString());
        QCOMPARE(again.written, 0);
        QVERIFY(!journal.exists());
        QCOMPARE(calls(db).size(), 1);
    }

    void aDatabaseStillHeldKeepsTheJournal()
    {
        TestDatabase db;
        HeldWriteJournal journal(db.path());
        QString error;
        QVERIFY(journal.append({callStart("0005", "NN", StoredTime::zero())}, &error));
        QSqlDatabase other = db.otherConnection();
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        const HeldWriteJournal::Replay held = journal.replay(db.connection(), Now);
        QVERIFY(!held.error.isEmpty());
        QCOMPARE(held.written, 0);
        QVERIFY(journal.exists());

        QVERIFY(lock.exec(QStringLiteral("COMMIT")));
        QCOMPARE(journal.replay(db.connection(), Now).written, 1);
        QCOMPARE(calls(db).size(), 1);
    }

    void aDamagedJournalIsKeptAside()
    {
        TestDatabase db;
        HeldWriteJournal journal(db.path());
        QFile file(journal.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"batches\": [");
        file.close();
        QVERIFY(!journal.replay(db.connection(), Now).error.isEmpty());
        QVERIFY(journal.exists());

        QString error;
        QVERIFY(journal.append({callStart("0006", "NN", StoredTime::zero())}, &error));
        QVERIFY(QFile::exists(journal.path() + QStringLiteral(".damaged")));
        QCOMPARE(journal.replay(db.connection(), Now).written, 1);
    }
};

QTEST_GUILESS_MAIN(tst_HeldWriteJournal)
#include "tst_heldwritejournal.moc"
