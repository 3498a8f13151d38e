#include "localzone.h"
#include "store/heldwritejournal.h"
#include "store/storedtime.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

namespace {

const QDateTime Now(QDate(2026, 3, 14), QTime(10, 0));

// A replay made whole at once, as a station makes it a batch at a time between messages.
HeldWriteJournal::Replay replayWhole(const HeldWriteJournal &journal, QSqlDatabase &conn,
                                     const QDateTime &now)
{
    HeldWriteJournal::Replayer replayer(journal, conn);
    while (!replayer.done())
        replayer.step(now);
    return replayer.finish(now);
}

RecordWrite callStart(const char *number, const char *code, const QDateTime &start,
                      const QDateTime &end)
{
    RecordWrite write;
    write.callPointCode = QLatin1String(number);
    write.callPoint = QStringLiteral("Room ") + QLatin1String(number);
    write.callCode = QLatin1String(code);
    write.callStart = start;
    write.callEnd = end;
    return write;
}

RecordWrite callStart(const char *number, const char *code, const QDateTime &end)
{
    return callStart(number, code, Now, end);
}

RecordWrite callEnd(qint32 transId, const QDateTime &end)
{
    RecordWrite write;
    write.kind = RecordWrite::Kind::CallEnd;
    write.transId = transId;
    write.callEnd = end;
    return write;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What three closings held, as the journal's JSON: the end of the open call 0001 (row 1),
// a new call and the closing entry; a finished call; a new call and the closing entry.
QJsonArray threeClosings()
{
    const std::vector<HeldWriteFile::Batch> batches = {
        {QStringLiteral("a1"),
         {callEnd(1, Now.addSecs(5)), callStart("0002", "NA", Now.addSecs(1), StoredTime::zero()),
          RecordWrite::audit(QStringLiteral("Close Corvalo"), Now)}},
        {QStringLiteral("b2"), {callStart("0003", "NN", Now.addSecs(2), Now.addSecs(9))}},
        {QStringLiteral("c3"),
         {callStart("0004", "NN", Now.addSecs(3), StoredTime::zero()),
          RecordWrite::audit(QStringLiteral("Close Corvalo"), Now.addSecs(60))}}};
    QJsonArray json;
    for (const HeldWriteFile::Batch &batch : batches) {
        const QByteArray line = HeldWriteFile::line(batch);
        json.append(QJsonDocument::fromJson(line.mid(line.indexOf(' ') + 1)).object());
    }
    return json;
}

// One field of one write changed, or removed when `value` is undefined: as a writer at fault
// would have made it.
QJsonArray changed(const QJsonArray &batches, int batch, int write, const QString &key,
                   const QJsonValue &value)
{
    QJsonObject b = batches.at(batch).toObject();
    QJsonArray writes = b.value(QLatin1String("writes")).toArray();
    QJsonObject w = writes.at(write).toObject();
    if (value.isUndefined())
        w.remove(key);
    else
        w.insert(key, value);
    writes.replace(write, w);
    b.insert(QStringLiteral("writes"), writes);
    QJsonArray result = batches;
    result.replace(batch, b);
    return result;
}

// The file as this version writes it: each batch on a line behind its checksum.
QByteArray currentFile(const QJsonArray &batches)
{
    QByteArray file;
    for (const QJsonValue &batch : batches) {
        const QByteArray json = QJsonDocument(batch.toObject()).toJson(QJsonDocument::Compact);
        file +=
            QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex() + ' ' + json + '\n';
    }
    return file;
}

// The file as the version before wrote it: one document, no checksums.
QByteArray earlierFile(const QJsonArray &batches)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("batches"), batches}}).toJson();
}

// Where the line of batch `n` starts.
qsizetype lineStart(const QByteArray &file, int n)
{
    qsizetype start = 0;
    for (int i = 0; i < n; ++i)
        start = file.indexOf('\n', start) + 1;
    return start;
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
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QString error;
        QVERIFY(journal.append({callEnd(transId, Now.addSecs(5)),
                                callStart("0002", "NA", StoredTime::zero()),
                                RecordWrite::audit(QStringLiteral("Close Corvalo"), Now)},
                               &error));
        QVERIFY(journal.append({callStart("0003", "NN", Now.addSecs(9))}, &error));
        QVERIFY(journal.exists());

        const HeldWriteJournal::Replay replay =
            replayWhole(journal, db.connection(), Now.addSecs(60));
        QCOMPARE(replay.error, QString());
        QCOMPARE(replay.written, 4);
        QCOMPARE(replay.batchesWritten, 2);
        QCOMPARE(replay.batchesKept, 0);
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
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QString error;
        QVERIFY(journal.append({callStart("0004", "NA", StoredTime::zero())}, &error));
        const QString kept = journal.path() + QStringLiteral(".copy");
        QVERIFY(QFile::copy(journal.path(), kept));
        QCOMPARE(replayWhole(journal, db.connection(), Now).written, 1);

        // The station died after the batch went in but before the file was removed.
        QVERIFY(QFile::rename(kept, journal.path()));
        const HeldWriteJournal::Replay again = replayWhole(journal, db.connection(), Now);
        QCOMPARE(again.error, QString());
        QCOMPARE(again.written, 0);
        QVERIFY(!journal.exists());
        QCOMPARE(calls(db).size(), 1);
    }

    void aDatabaseStillHeldKeepsTheJournal()
    {
        TestDatabase db;
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QString error;
        QVERIFY(journal.append({callStart("0005", "NN", StoredTime::zero())}, &error));
        QSqlDatabase other = db.otherConnection();
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        const HeldWriteJournal::Replay held = replayWhole(journal, db.connection(), Now);
        QVERIFY(!held.error.isEmpty());
        QCOMPARE(held.written, 0);
        QVERIFY(journal.exists());

        QVERIFY(lock.exec(QStringLiteral("COMMIT")));
        QCOMPARE(replayWhole(journal, db.connection(), Now).written, 1);
        QCOMPARE(calls(db).size(), 1);
    }

    // Each batch is checked whole before any of it is written: its checksum, its shape and
    // every field. Whole batches are written, once; the file goes aside unchanged for a
    // technician, and the audit log says how many batches were written and how many kept.
    void damagedBatchesAreKeptAside_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("rows");

        const QJsonArray closings = threeClosings();
        const QByteArray whole = currentFile(closings);
        const QString open = QStringLiteral("0001 1899-12-30 00:00:00");
        const QString ended = QStringLiteral("0001 2026-03-14 10:00:05");
        const QString call2 = QStringLiteral("0002 1899-12-30 00:00:00");
        const QString call3 = QStringLiteral("0003 2026-03-14 10:00:09");
        const QString call4 = QStringLiteral("0004 1899-12-30 00:00:00");
        const QStringList all = {ended, call2, call3, call4};
        const QStringList firstKept = {open, call3, call4};
        const QStringList secondKept = {ended, call2, call4};
        const QStringList thirdKept = {ended, call2, call3};

        QTest::newRow("whole") << whole << 3 << 0 << all;
        QTest::newRow("earlier version, whole") << earlierFile(closings) << 3 << 0 << all;

        const qsizetype second = lineStart(whole, 1);
        QByteArray flipped = whole;
        flipped[second + 200] = char(flipped[second + 200] ^ 0x04);
        QTest::newRow("bit flip") << flipped << 2 << 1 << secondKept;
        // 10:00:09 turned 10:00:08: still a time, and only the checksum tells.
        QByteArray moved = whole;
        const qsizetype end = moved.indexOf("10:00:09") + 7;
        moved[end] = char(moved[end] ^ 0x01);
        QTest::newRow("bit flip in a time") << moved << 2 << 1 << secondKept;
        QTest::newRow("deleted range")
            << QByteArray(whole).remove(second + 120, 30) << 2 << 1 << secondKept;
        QTest::newRow("deleted range across two batches")
            << QByteArray(whole).remove(200, second) << 1 << 1 << QStringList{open, call4};
        QTest::newRow("truncated tail")
            << whole.left(lineStart(whole, 2) + 150) << 2 << 1 << thirdKept;
        QTest::newRow("nothing left") << QByteArray() << 0 << 1 << QStringList{open};

        // Damage a checksum cannot see: the writer's own.
        const auto withField = [&](int batch, int write, const char *key, const QJsonValue &value) {
            return changed(closings, batch, write, QLatin1String(key), value);
        };
        QTest::newRow("transaction id as a string")
            << currentFile(withField(0, 0, "transId", QStringLiteral("1"))) << 2 << 1 << firstKept;
        QTest::newRow("transaction id not whole")
            << currentFile(withField(0, 0, "transId", 1.5)) << 2 << 1 << firstKept;
        QTest::newRow("unknown kind")
            << currentFile(withField(1, 0, "kind", QStringLiteral("cancel"))) << 2 << 1
            << secondKept;
        QTest::newRow("garbage time")
            << currentFile(withField(1, 0, "callStart", QStringLiteral("2026-13-45 99:00:02"))) << 2
            << 1 << secondKept;
        QTest::newRow("time in another form")
            << currentFile(withField(1, 0, "callStart", QStringLiteral("2026-03-14T10:00:02"))) << 2
            << 1 << secondKept;
        QTest::newRow("empty call point number")
            << currentFile(withField(1, 0, "callPointCode", QString())) << 2 << 1 << secondKept;
        QTest::newRow("call point number not digits")
            << currentFile(withField(1, 0, "callPointCode", QStringLiteral("00x3"))) << 2 << 1
            << secondKept;
        QTest::newRow("unknown call code")
            << currentFile(withField(1, 0, "callCode", QStringLiteral("NC"))) << 2 << 1
            << secondKept;
        QTest::newRow("missing field")
            << currentFile(withField(1, 0, "callPoint", QJsonValue(QJsonValue::Undefined))) << 2
            << 1 << secondKept;
        QTest::newRow("100 KB action")
            << currentFile(withField(2, 1, "action", QString(100 * 1024, u'x'))) << 2 << 1
            << thirdKept;

        QTest::newRow("earlier version, transaction id as a string")
            << earlierFile(withField(0, 0, "transId", QStringLiteral("1"))) << 2 << 1 << firstKept;
        QTest::newRow("earlier version, garbage time")
            << earlierFile(withField(1, 0, "callEnd", QStringLiteral("2026-03-14 10:00:9"))) << 2
            << 1 << secondKept;
        const QByteArray earlier = earlierFile(closings);
        QTest::newRow("earlier version, truncated")
            << earlier.left(earlier.size() / 2) << 0 << 1 << QStringList{open};
        // The first write's end and the second's start gone: one object with repeated keys,
        // which the parser takes without a word.
        const qsizetype cut = earlier.indexOf('\n', earlier.indexOf("\"callStart\"")) + 1;
        QTest::newRow("earlier version, two writes run together")
            << QByteArray(earlier).remove(cut, earlier.indexOf('{', cut) + 2 - cut) << 0 << 1
            << QStringList{open};
    }

    void damagedBatchesAreKeptAside()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, written);
        QFETCH(int, kept);
        QFETCH(QStringList, rows);
        TestDatabase db;
        QVERIFY(writeRecord(db.connection(), callStart("0001", "NN", StoredTime::zero())));
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QVERIFY(writeFile(journal.path(), file));

        const HeldWriteJournal::Replay replay =
            replayWhole(journal, db.connection(), Now.addSecs(120));
        QCOMPARE(replay.error, QString());
        QCOMPARE(replay.batchesWritten, written);
        QCOMPARE(replay.batchesKept, kept);
        QVERIFY(!journal.exists());
        QStringList stored;
        for (const auto &row : db.rows(QStringLiteral("SELECT CallPointCode || ' ' || CallEnd "
                                                      "FROM CallTransactions ORDER BY TransID")))
            stored.append(row.first().toString());
        QCOMPARE(stored, rows);

        const QString aside = journal.path() + QStringLiteral(".damaged");
        QCOMPARE(replay.keptIn, kept ? aside : QString());
        QCOMPARE(QFile::exists(aside), kept > 0);
        if (kept)
            QCOMPARE(contentsOf(aside), file);
        const QStringList entries = audit(db);
        QCOMPARE(entries.count(QStringLiteral("Held writes replayed")), written);
        QStringList said;
        for (const auto &row : db.rows(QStringLiteral(
                 "SELECT [Action] FROM AppActivity WHERE [Action] LIKE 'Held writes damaged%'")))
            said.append(row.first().toString());
        QCOMPARE(said, kept ? QStringList{QStringLiteral("Held writes damaged: %1 written, %2 kept")
                                              .arg(written)
                                              .arg(kept)}
                            : QStringList());

        // Written once: the same file again writes nothing more.
        if (written > 0) {
            QVERIFY(writeFile(journal.path(), file));
            QCOMPARE(replayWhole(journal, db.connection(), Now.addSecs(180)).batchesWritten, 0);
            QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM CallTransactions"))
                         .first()
                         .first()
                         .toInt(),
                     rows.size());
        }
    }

    // A damaged file is never written over, and neither is one kept aside before.
    void damageIsKeptBesideEarlierDamage()
    {
        TestDatabase db;
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        const QString aside = journal.path() + QStringLiteral(".damaged");
        QVERIFY(writeFile(aside, "kept before"));
        QVERIFY(writeFile(journal.path(), "{\"batches\": ["));

        QString error;
        QVERIFY(journal.append({callStart("0006", "NN", StoredTime::zero())}, &error));
        QCOMPARE(contentsOf(aside), QByteArray("kept before"));
        QCOMPARE(contentsOf(aside + QStringLiteral(".2")), QByteArray("{\"batches\": ["));
        const HeldWriteJournal::Replay replay = replayWhole(journal, db.connection(), Now);
        QCOMPARE(replay.written, 1);
        QCOMPARE(replay.batchesKept, 0);
    }

    // A file of the version before, still waiting when the station closes again, is carried
    // on with checksums.
    void anEarlierVersionsFileIsCarriedOn()
    {
        TestDatabase db;
        QVERIFY(writeRecord(db.connection(), callStart("0001", "NN", StoredTime::zero())));
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QVERIFY(writeFile(journal.path(), earlierFile(threeClosings())));
        QString error;
        QVERIFY(journal.append({callStart("0005", "NN", StoredTime::zero())}, &error));
        QVERIFY(!contentsOf(journal.path()).startsWith('{'));

        const HeldWriteJournal::Replay replay = replayWhole(journal, db.connection(), Now);
        QCOMPARE(replay.batchesWritten, 4);
        QCOMPARE(replay.batchesKept, 0);
        QCOMPARE(calls(db).size(), 5);
    }

    // In the hour the clocks go back, a held call keeps which reading of it each time was; a
    // journal written before offsets were kept still reads.
    void aHeldCallKeepsItsOffsetsFromUtc()
    {
        const LocalZone berlin("Europe/Berlin");
        TestDatabase db;
        const auto local = [](const char *utc) {
            QDateTime value = StoredTime::fromText(QLatin1String(utc));
            value.setTimeSpec(Qt::UTC);
            return value.toLocalTime();
        };
        // 02:59:40 CEST to 02:05:20 CET
        const RecordWrite call =
            callStart("0001", "NN", local("2026-10-25 00:59:40"), local("2026-10-25 01:05:20"));
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QString error;
        QVERIFY(journal.append({call}, &error));
        QJsonObject batch = QJsonDocument::fromJson(contentsOf(journal.path()).mid(65)).object();
        QJsonArray writes = batch.value(QLatin1String("writes")).toArray();
        QJsonObject older = writes.at(0).toObject();
        older.remove(QStringLiteral("callStartOffset"));
        older.remove(QStringLiteral("callEndOffset"));
        older.insert(QStringLiteral("callPointCode"), QStringLiteral("0002"));
        writes.append(older);
        batch.insert(QStringLiteral("writes"), writes);
        QVERIFY(writeFile(journal.path(), currentFile({batch})));

        const HeldWriteJournal::Replay replay = replayWhole(journal, db.connection(), Now);
        QCOMPARE(replay.error, QString());
        QCOMPARE(replay.written, 2);
        QCOMPARE(db.rows(QStringLiteral("SELECT CallPointCode, CallStart, CallEnd, "
                                        "CallStartOffset, CallEndOffset FROM CallTransactions "
                                        "WHERE CallPointCode = '0001'")),
                 (QList<QVariantList>{
                     {"0001", "2026-10-25 02:59:40", "2026-10-25 02:05:20", 7200, 3600}}));
        QCOMPARE(db.value(QStringLiteral("SELECT CallStart FROM CallTransactions "
                                         "WHERE CallPointCode = '0002'")),
                 QVariant(QStringLiteral("2026-10-25 02:59:40")));
    }
};

QTEST_GUILESS_MAIN(tst_HeldWriteJournal)
#include "tst_heldwritejournal.moc"
