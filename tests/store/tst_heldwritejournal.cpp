/*
 * Exercises the journal that holds database writes as batches in a file and replays them later.
 * Batches go in through HeldWriteJournal::append; a Replayer writes a batch per step until done(),
 * and finish() reports how many writes and batches went in or were kept. By the end of a replay
 * the journal is gone, damaged input lies unchanged in a ".damaged" file, ends without their call
 * lie in a ".unmatched" one, and AppActivity says so. The helpers build journal files by hand in
 * both forms, checksummed lines and the single JSON document of the version before, so tests can
 * damage them byte by byte or field by field.
 */
#include "localzone.h"
#include "store/heldwritejournal.h"
#include "store/storedtime.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace {

// A fixed clock lets expected times be written as text: Now.addSecs(5) stores as 10:00:05 on the
// same day.
const QDateTime Now(QDate(2026, 3, 14), QTime(10, 0));

// A replay made whole at once, as a station makes it a batch at a time between messages.
HeldWriteJournal::Replay replayWhole(const HeldWriteJournal &journal, QSqlDatabase &conn,
                                     const QDateTime &now)
{
    // Steps the replayer to its end in one go and returns finish()'s report, so tests see only the
    // end state.
    HeldWriteJournal::Replayer replayer(journal, conn);
    while (!replayer.done())
        replayer.step(now);
    return replayer.finish(now);
}

// Builds the write of a new call, leaving kind at its default. The call point's name is "Room "
// plus its number.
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

// A call started at Now.
RecordWrite callStart(const char *number, const char *code, const QDateTime &end)
{
    return callStart(number, code, Now, end);
}

// An end that names its row only by transId, with no call point, code or start. That is the
// unnamed form, which aHeldEndGoesOnlyToItsOwnCall accepts only on an open row started no later
// than the end.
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
    // A file that cannot be opened reads as empty, so a missing file compares equal to
    // QByteArray().
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What three closings held, as the journal's JSON: the end of the open call 0001 (row 1),
// a new call and the closing entry; a finished call; a new call and the closing entry.
QJsonArray threeClosings()
{
    // The ids a1, b2 and c3 give each batch its own id, and the distinct starts keep the calls
    // apart in the table.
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
        // HeldWriteFile::line gives checksum, space, JSON. Only the JSON after the first space is
        // parsed, so the array holds plain batch objects the other helpers can edit and
        // re-checksum.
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
    // QJsonObject and QJsonArray are values, so each level is taken out, changed and put back into
    // its parent in turn; the input array stays as it was.
    QJsonObject b = batches.at(batch).toObject();
    QJsonArray writes = b.value(QLatin1String("writes")).toArray();
    QJsonObject w = writes.at(write).toObject();
    // An undefined value stands for a field that is absent.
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
        // Compact JSON keeps a batch on one line. The line starts with the hex SHA-256 of exactly
        // those JSON bytes, so any later change to them no longer matches.
        const QByteArray json = QJsonDocument(batch.toObject()).toJson(QJsonDocument::Compact);
        file +=
            QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex() + ' ' + json + '\n';
    }
    return file;
}

// The file as the version before wrote it: one document, no checksums.
QByteArray earlierFile(const QJsonArray &batches)
{
    // toJson without arguments indents and puts each key on its own line, which the "two writes
    // run together" case relies on when it cuts at line breaks.
    return QJsonDocument(QJsonObject{{QStringLiteral("batches"), batches}}).toJson();
}

// Where the line of batch `n` starts.
qsizetype lineStart(const QByteArray &file, int n)
{
    // Skips n line breaks: n = 0 gives 0, and n = 1 gives the first byte after the first '\n'.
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
        // Ordered by TransID so the list follows the rows' ids.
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
        // The open call takes row 1, and transId carries that id to the held end below.
        QVERIFY(
            writeRecord(db.connection(), callStart("0001", "NN", StoredTime::zero()), &transId));
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QString error;
        // Two appends make two batches: three writes in the first and one in the second.
        QVERIFY(journal.append({callEnd(transId, Now.addSecs(5)),
                                callStart("0002", "NA", StoredTime::zero()),
                                RecordWrite::audit(QStringLiteral("Close Corvalo"), Now)},
                               &error));
        QVERIFY(journal.append({callStart("0003", "NN", Now.addSecs(9))}, &error));
        QVERIFY(journal.exists());

        const HeldWriteJournal::Replay replay =
            replayWhole(journal, db.connection(), Now.addSecs(60));
        // written counts every write, the audit entry included, 3 + 1 = 4, while batchesWritten
        // counts the two batches.
        QCOMPARE(replay.error, QString());
        QCOMPARE(replay.written, 4);
        QCOMPARE(replay.batchesWritten, 2);
        QCOMPARE(replay.batchesKept, 0);
        QVERIFY(!journal.exists());
        // The end of 0002 is StoredTime::zero()'s text, the value the tests use for a call still
        // open.
        QCOMPARE(calls(db), (QList<QVariantList>{{"0001", "NN", "2026-03-14 10:00:05"},
                                                 {"0002", "NA", "1899-12-30 00:00:00"},
                                                 {"0003", "NN", "2026-03-14 10:00:09"}}));
        // The held audit entry comes first, then one replay entry for each batch.
        QCOMPARE(audit(db),
                 (QStringList{"Close Corvalo", "Held writes replayed", "Held writes replayed"}));
    }

    void aBatchWrittenBeforeIsNotWrittenAgain()
    {
        TestDatabase db;
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QString error;
        QVERIFY(journal.append({callStart("0004", "NA", StoredTime::zero())}, &error));
        // The copy is taken before the replay removes the journal, so it can be put back
        // afterwards.
        const QString kept = journal.path() + QStringLiteral(".copy");
        QVERIFY(QFile::copy(journal.path(), kept));
        QCOMPARE(replayWhole(journal, db.connection(), Now).written, 1);

        // The station died after the batch went in but before the file was removed.
        QVERIFY(QFile::rename(kept, journal.path()));
        // The batch is known as already written, so nothing goes in again, yet the journal is
        // still removed and the table keeps one row.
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
        // A second connection's exclusive transaction blocks every write from db.connection().
        QSqlDatabase other = db.otherConnection();
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        // The replay then reports an error, writes nothing and leaves the journal for a later try.
        const HeldWriteJournal::Replay held = replayWhole(journal, db.connection(), Now);
        QVERIFY(!held.error.isEmpty());
        QCOMPARE(held.written, 0);
        QVERIFY(journal.exists());

        QVERIFY(lock.exec(QStringLiteral("COMMIT")));
        // Once the lock is released, the same journal replays its one write.
        QCOMPARE(replayWhole(journal, db.connection(), Now).written, 1);
        QCOMPARE(calls(db).size(), 1);
    }

    // Each batch is checked whole before any of it is written: its checksum, its shape and
    // every field. Whole batches are written, once; the file goes aside unchanged for a
    // technician, and the audit log says how many batches were written and how many kept.
    void damagedBatchesAreKeptAside_data()
    {
        // file is the whole journal as written to disk; written and kept count batches; rows lists
        // each CallTransactions row as number and end.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("rows");

        const QJsonArray closings = threeClosings();
        const QByteArray whole = currentFile(closings);
        // Row 1 is the call 0001 opened before the replay. open stands for it left unended, and
        // ended for batch 0 having closed it at 10:00:05.
        const QString open = QStringLiteral("0001 1899-12-30 00:00:00");
        const QString ended = QStringLiteral("0001 2026-03-14 10:00:05");
        const QString call2 = QStringLiteral("0002 1899-12-30 00:00:00");
        const QString call3 = QStringLiteral("0003 2026-03-14 10:00:09");
        const QString call4 = QStringLiteral("0004 1899-12-30 00:00:00");
        const QStringList all = {ended, call2, call3, call4};
        // Each xKept list is all of the rows less what that batch would have written: with batch 0
        // kept, row 1 stays open and 0002 never appears.
        const QStringList firstKept = {open, call3, call4};
        const QStringList secondKept = {ended, call2, call4};
        const QStringList thirdKept = {ended, call2, call3};

        QTest::newRow("whole") << whole << 3 << 0 << all;
        QTest::newRow("earlier version, whole") << earlierFile(closings) << 3 << 0 << all;

        // second is where batch 1's line begins; damage at second + 200 or second + 120 lands
        // inside that line, as the expected secondKept rows show.
        const qsizetype second = lineStart(whole, 1);
        QByteArray flipped = whole;
        flipped[second + 200] = char(flipped[second + 200] ^ 0x04);
        QTest::newRow("bit flip") << flipped << 2 << 1 << secondKept;
        // 10:00:09 turned 10:00:08: still a time, and only the checksum tells.
        QByteArray moved = whole;
        // indexOf finds the first 10:00:09, the end of 0003 in batch 1; + 7 is its last digit, and
        // XOR 1 turns the character 9 into 8.
        const qsizetype end = moved.indexOf("10:00:09") + 7;
        moved[end] = char(moved[end] ^ 0x01);
        QTest::newRow("bit flip in a time") << moved << 2 << 1 << secondKept;
        QTest::newRow("deleted range")
            << QByteArray(whole).remove(second + 120, 30) << 2 << 1 << secondKept;
        // Removing second bytes from offset 200 cuts from inside batch 0's line, across its line
        // break, into batch 1. The two merge into one damaged line, so one batch is kept and only
        // batch 2, 0004, is written.
        QTest::newRow("deleted range across two batches")
            << QByteArray(whole).remove(200, second) << 1 << 1 << QStringList{open, call4};
        // The third line ends 150 bytes in, with no line break.
        QTest::newRow("truncated tail")
            << whole.left(lineStart(whole, 2) + 150) << 2 << 1 << thirdKept;
        // An empty file writes nothing and counts as one kept batch, leaving row 1 open.
        QTest::newRow("nothing left") << QByteArray() << 0 << 1 << QStringList{open};

        // Damage a checksum cannot see: the writer's own.
        const auto withField = [&](int batch, int write, const char *key, const QJsonValue &value) {
            return changed(closings, batch, write, QLatin1String(key), value);
        };
        // These changed batches carry a correct checksum, so only the field checks can refuse
        // them. Batch 0 is refused whole, so 0002 is not written either.
        QTest::newRow("transaction id as a string")
            << currentFile(withField(0, 0, "transId", QStringLiteral("1"))) << 2 << 1 << firstKept;
        QTest::newRow("transaction id not whole")
            << currentFile(withField(0, 0, "transId", 1.5)) << 2 << 1 << firstKept;
        QTest::newRow("unknown kind")
            << currentFile(withField(1, 0, "kind", QStringLiteral("cancel"))) << 2 << 1
            << secondKept;
        // A time must be a real one in the stored text form; the ISO form with a T is refused like
        // a garbage time.
        QTest::newRow("garbage time")
            << currentFile(withField(1, 0, "callStart", QStringLiteral("2026-13-45 99:00:02"))) << 2
            << 1 << secondKept;
        QTest::newRow("time in another form")
            << currentFile(withField(1, 0, "callStart", QStringLiteral("2026-03-14T10:00:02"))) << 2
            << 1 << secondKept;
        // A call point number must be non-empty digits, and a call code must come from a known
        // set, which NC is not in.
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
        // Overlong text is refused, whether a 100 KB audit action here or a 100,000-character name
        // below.
        QTest::newRow("100 KB action")
            << currentFile(withField(2, 1, "action", QString(100 * 1024, u'x'))) << 2 << 1
            << thirdKept;

        // Values no station writes, checksummed as if one had.
        const auto withStart = [&](const char *start) {
            return currentFile(withField(1, 0, "callStart", QLatin1String(start)));
        };
        // Starts in years 1, 1899 and 1970, and ends in 9999, are refused although each is a valid
        // time.
        QTest::newRow("year 0001") << withStart("0001-03-14 10:00:02") << 2 << 1 << secondKept;
        QTest::newRow("year 1899") << withStart("1899-12-30 10:00:02") << 2 << 1 << secondKept;
        QTest::newRow("year 1970") << withStart("1970-01-01 00:00:00") << 2 << 1 << secondKept;
        QTest::newRow("year 9999")
            << currentFile(withField(1, 0, "callEnd", QStringLiteral("9999-12-31 23:59:59"))) << 2
            << 1 << secondKept;
        QTest::newRow("an end in year 9999")
            << currentFile(withField(0, 0, "callEnd", QStringLiteral("9999-12-31 23:59:59"))) << 2
            << 1 << firstKept;
        QTest::newRow("an audit entry of 1970")
            << currentFile(withField(2, 1, "when", QStringLiteral("1970-01-01 00:00:00"))) << 2 << 1
            << thirdKept;
        QTest::newRow("end 25 years before its start")
            << currentFile(withField(1, 0, "callEnd", QStringLiteral("2001-03-14 10:00:09"))) << 2
            << 1 << secondKept;
        // Batch 1 starts at 10:00:02. 09:00:01 is an hour and a second before it and is refused,
        // while the next case's 09:00:02, exactly an hour before, is written.
        QTest::newRow("end more than an hour before its start")
            << currentFile(withField(1, 0, "callEnd", QStringLiteral("2026-03-14 09:00:01"))) << 2
            << 1 << secondKept;
        // The autumn clock change: a local end may read up to an hour before its start.
        QTest::newRow("end an hour before its start")
            << currentFile(withField(1, 0, "callEnd", QStringLiteral("2026-03-14 09:00:02"))) << 3
            << 0 << QStringList{ended, call2, QStringLiteral("0003 2026-03-14 09:00:02"), call4};
        QTest::newRow("100,000-character name")
            << currentFile(withField(1, 0, "callPoint", QString(100000, u'x'))) << 2 << 1
            << secondKept;
        // A NUL, a line feed and the right-to-left override U+202E are refused in names and in
        // audit text alike.
        const QList<std::pair<const char *, QString>> notKept = {
            {"NUL", QStringLiteral("Room") + QChar(0) + QStringLiteral("3")},
            {"line feed", QStringLiteral("Room\n3")},
            {"U+202E", QStringLiteral("Room ") + QChar(0x202E) + QStringLiteral("3")}};
        for (const auto &[what, text] : notKept) {
            QTest::addRow("%s in a name", what)
                << currentFile(withField(1, 0, "callPoint", text)) << 2 << 1 << secondKept;
            QTest::addRow("%s in an audit entry", what)
                << currentFile(withField(2, 1, "action", text)) << 2 << 1 << thirdKept;
        }

        // A batch present twice is written once.
        QTest::newRow("the same batch twice")
            << whole + currentFile({closings.at(1)}) << 3 << 0 << all;
        // Duplicates are neither written again nor counted as kept, whether adjacent, apart or in
        // the earlier form.
        QTest::newRow("the same batch twice, apart")
            << currentFile({closings.at(0), closings.at(1), closings.at(0), closings.at(2)}) << 3
            << 0 << all;
        QTest::newRow("earlier version, the same batch twice")
            << earlierFile({closings.at(0), closings.at(1), closings.at(1), closings.at(2)}) << 3
            << 0 << all;

        // The earlier form gets the same field checks; 10:00:9 lacks a digit.
        QTest::newRow("earlier version, transaction id as a string")
            << earlierFile(withField(0, 0, "transId", QStringLiteral("1"))) << 2 << 1 << firstKept;
        QTest::newRow("earlier version, garbage time")
            << earlierFile(withField(1, 0, "callEnd", QStringLiteral("2026-03-14 10:00:9"))) << 2
            << 1 << secondKept;
        const QByteArray earlier = earlierFile(closings);
        // Half an earlier-form document does not parse, so the whole file is one kept batch and
        // nothing is written.
        QTest::newRow("earlier version, truncated")
            << earlier.left(earlier.size() / 2) << 0 << 1 << QStringList{open};
        // The first write's end and the second's start gone: one object with repeated keys,
        // which the parser takes without a word.
        const qsizetype cut = earlier.indexOf('\n', earlier.indexOf("\"callStart\"")) + 1;
        // The removed span runs from the line after the first "callStart" key to just past the
        // next '{' and its line break. What remains still parses, yet the whole file is refused.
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
        // Row 1 is the open call 0001 that batch 0's end closes.
        QVERIFY(writeRecord(db.connection(), callStart("0001", "NN", StoredTime::zero())));
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QVERIFY(writeFile(journal.path(), file));

        const HeldWriteJournal::Replay replay =
            replayWhole(journal, db.connection(), Now.addSecs(120));
        // Damage is not an error: the replay finishes, the journal is gone and only whole batches
        // reached the table.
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
        // keptIn names the aside file only when something was kept, and that file holds the input
        // byte for byte.
        QCOMPARE(replay.keptIn, kept ? aside : QString());
        QCOMPARE(QFile::exists(aside), kept > 0);
        if (kept)
            QCOMPARE(contentsOf(aside), file);
        const QStringList entries = audit(db);
        // The audit holds one replay entry per written batch, plus one damage entry giving both
        // counts when anything was kept.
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
            // Replaying the same bytes later writes no batch, and the row count is unchanged.
            QVERIFY(writeFile(journal.path(), file));
            QCOMPARE(replayWhole(journal, db.connection(), Now.addSecs(180)).batchesWritten, 0);
            QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM CallTransactions"))
                         .first()
                         .first()
                         .toInt(),
                     rows.size());
        }
    }

    // Each place's journal is replayed as a station starts: both read before the first step.
    // A batch the close kept in both is written once.
    void aBatchInBothPlacesIsWrittenOnce()
    {
        // XDG_STATE_HOME points at a temporary folder, so any place under the user's state folder
        // stays inside the test.
        QTemporaryDir state;
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        TestDatabase db;
        QVERIFY(writeRecord(db.connection(), callStart("0001", "NN", StoredTime::zero())));
        const QByteArray file = currentFile(threeClosings());
        // A deque is used because emplace_back never moves the replayers already in it.
        std::deque<HeldWriteJournal::Replayer> replays;
        for (const QString &place : HeldWriteJournal::places(db.path())) {
            QVERIFY(QDir().mkpath(QFileInfo(place).absolutePath()));
            // Each place gets the same three batches.
            QVERIFY(writeFile(place, file));
            replays.emplace_back(HeldWriteJournal(place), db.connection());
        }
        qsizetype written = 0;
        for (HeldWriteJournal::Replayer &replay : replays) {
            while (!replay.done())
                replay.step(Now);
            const HeldWriteJournal::Replay outcome = replay.finish(Now);
            QCOMPARE(outcome.error, QString());
            written += outcome.batchesWritten;
            QVERIFY(!QFile::exists(replay.path()));
        }
        qunsetenv("XDG_STATE_HOME");
        // Two files of three batches each give three batches written in total, and three replay
        // entries.
        QCOMPARE(written, 3);
        QCOMPARE(calls(db), (QList<QVariantList>{{"0001", "NN", "2026-03-14 10:00:05"},
                                                 {"0002", "NA", "1899-12-30 00:00:00"},
                                                 {"0003", "NN", "2026-03-14 10:00:09"},
                                                 {"0004", "NN", "1899-12-30 00:00:00"}}));
        QCOMPARE(audit(db).count(QStringLiteral("Held writes replayed")), 3);
    }

    // A held end names its call's row by the TransID it had in the file the end was held for.
    // Replayed into another file (a backup put back, say) that row may be another call: an
    // end goes only to its own call, and is otherwise kept aside, in the journal's form, and
    // said. The rest of its batch is written.
    void aHeldEndGoesOnlyToItsOwnCall_data()
    {
        QTest::addColumn<int>("transId");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("ends");

        // Row 1 is 0001, code NN, started at Now and still open. The held batch writes 0005 first,
        // so that call takes row 2 before the end is applied.
        const QDateTime end = Now.addSecs(5);
        // A named end must match its row's call point, code and start. Any difference, a row that
        // is absent or one made by the held batch leaves row 1 open.
        QTest::newRow("its own call") << 1 << "0001"
                                      << "NN" << Now << end << true;
        QTest::newRow("another call point in its row") << 1 << "0002"
                                                       << "NN" << Now << end << false;
        QTest::newRow("another type in its row") << 1 << "0001"
                                                 << "NA" << Now << end << false;
        QTest::newRow("another start in its row") << 1 << "0001"
                                                  << "NN" << Now.addSecs(-60) << end << false;
        QTest::newRow("its row not in this file") << 7 << "0001"
                                                  << "NN" << Now << end << false;
        // The held call 0005 takes row 2 here.
        QTest::newRow("its row taken by a held call") << 2 << "0001"
                                                      << "NN" << Now << end << false;

        // Ends held before they named their call.
        QTest::newRow("unnamed, an open row from before") << 1 << ""
                                                          << "" << QDateTime() << end << true;
        QTest::newRow("unnamed, its row taken by a held call") << 2 << ""
                                                               << "" << QDateTime() << end << false;
        // An unnamed end at Now minus 5 seconds cannot close a row started at Now.
        QTest::newRow("unnamed, a row started after the end")
            << 1 << ""
            << "" << QDateTime() << Now.addSecs(-5) << false;
    }

    void aHeldEndGoesOnlyToItsOwnCall()
    {
        QFETCH(int, transId);
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, ends);
        TestDatabase db;
        QVERIFY(writeRecord(db.connection(), callStart("0001", "NN", StoredTime::zero())));
        // The end takes its name fields from the data row; empty values leave it unnamed.
        RecordWrite heldEnd = callEnd(transId, end);
        heldEnd.callPointCode = number;
        heldEnd.callCode = code;
        heldEnd.callStart = start;
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        QString error;
        QVERIFY(journal.append({callStart("0005", "NA", Now.addSecs(1), StoredTime::zero()),
                                heldEnd, RecordWrite::audit(QStringLiteral("Close Corvalo"), Now)},
                               &error));

        // The batch is still written whole: a mismatched end alone does not set it aside as
        // damaged.
        const HeldWriteJournal::Replay replay = replayWhole(journal, db.connection(), Now);
        QCOMPARE(replay.error, QString());
        QCOMPARE(replay.batchesWritten, 1);
        QVERIFY(!journal.exists());
        const QString open = QStringLiteral("1899-12-30 00:00:00");
        QCOMPARE(calls(db),
                 (QList<QVariantList>{{"0001", "NN", ends ? StoredTime::toText(end) : open},
                                      {"0005", "NA", open}}));
        // The batch's own audit entry comes first, whichever way the end went.
        QCOMPARE(audit(db).first(), QStringLiteral("Close Corvalo"));

        const QString aside = journal.path() + QStringLiteral(".unmatched");
        // An end that finds no row of its own goes to a ".unmatched" file and an audit entry.
        QCOMPARE(QFile::exists(aside), !ends);
        QCOMPARE(audit(db).contains(QStringLiteral("Held ends unmatched:")), !ends);
        if (ends)
            return;
        // The aside file reads back in the journal's form with nothing damaged and holds exactly
        // that one end, with its transId, number and time intact.
        const HeldWriteFile::Contents kept = HeldWriteFile::read(contentsOf(aside));
        QCOMPARE(kept.damaged, 0);
        QCOMPARE(kept.whole.size(), size_t(1));
        QCOMPARE(kept.whole.front().writes.size(), size_t(1));
        const RecordWrite &keptEnd = kept.whole.front().writes.front();
        QCOMPARE(keptEnd.kind, RecordWrite::Kind::CallEnd);
        QCOMPARE(keptEnd.transId, transId);
        QCOMPARE(keptEnd.callPointCode, number);
        QCOMPARE(keptEnd.callEnd, end);
    }

    // A batch is read when its turn comes, not before: a long journal keeps nobody waiting
    // while it is read. Damage that reaches the file's end meanwhile is found there.
    void aBatchIsReadWhenItsTurnComes()
    {
        TestDatabase db;
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        // 100 batches of five new calls each, all for 0007.
        constexpr int Batches = 100;
        QByteArray file;
        for (int i = 0; i < Batches; ++i) {
            std::vector<RecordWrite> writes;
            for (int j = 0; j < 5; ++j)
                writes.push_back(callStart("0007", "NN", Now.addSecs(i), StoredTime::zero()));
            file += HeldWriteFile::line({HeldWriteFile::newId(), writes});
        }
        QVERIFY(writeFile(journal.path(), file));

        HeldWriteJournal::Replayer replayer(journal, db.connection());
        // One step writes exactly the first batch's five rows.
        replayer.step(Now);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM CallTransactions")).toInt(), 5);
        QFile changing(journal.path());
        QVERIFY(changing.open(QIODevice::ReadWrite));
        // A byte 20 bytes from the end, inside the last line, changes after the first step; the
        // replayer finds it only when it reaches that line.
        QVERIFY(changing.seek(file.size() - 20));
        QVERIFY(changing.write("x") == 1);
        changing.close();
        while (!replayer.done())
            replayer.step(Now);
        const HeldWriteJournal::Replay replay = replayer.finish(Now);
        // 99 batches are written, and the changed last one is kept aside.
        QCOMPARE(replay.batchesWritten, Batches - 1);
        QCOMPARE(replay.batchesKept, 1);
        QVERIFY(!journal.exists());
        QVERIFY(QFile::exists(journal.path() + QStringLiteral(".damaged")));
    }

    // A damaged file is never written over, and neither is one kept aside before.
    void damageIsKeptBesideEarlierDamage()
    {
        TestDatabase db;
        HeldWriteJournal journal(HeldWriteJournal::besidePath(db.path()));
        const QString aside = journal.path() + QStringLiteral(".damaged");
        // An earlier aside file is already in place, and the journal itself is an unfinished
        // earlier-form document.
        QVERIFY(writeFile(aside, "kept before"));
        QVERIFY(writeFile(journal.path(), "{\"batches\": ["));

        QString error;
        // Appending sets the damaged journal aside as .damaged.2, since .damaged is taken, and
        // starts a fresh journal holding only the new batch.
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
        // The earlier-form file holds three batches; append carries them over as checksummed lines
        // before adding the fourth.
        QVERIFY(writeFile(journal.path(), earlierFile(threeClosings())));
        QString error;
        QVERIFY(journal.append({callStart("0005", "NN", StoredTime::zero())}, &error));
        QVERIFY(!contentsOf(journal.path()).startsWith('{'));

        const HeldWriteJournal::Replay replay = replayWhole(journal, db.connection(), Now);
        // All four batches are written. With row 1 that gives five rows: 0001, then 0002, 0003 and
        // 0004 from the old file, and 0005 from the new one.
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
        // Turns stored UTC text into the same instant as a local QDateTime.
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
        // mid(65) skips the 64 hex digits of the SHA-256 and the space, leaving the batch's JSON.
        QJsonObject batch = QJsonDocument::fromJson(contentsOf(journal.path()).mid(65)).object();
        QJsonArray writes = batch.value(QLatin1String("writes")).toArray();
        QJsonObject older = writes.at(0).toObject();
        // A copy without the offset fields, under another number, stands for a write from before
        // offsets were kept; currentFile re-checksums the batch.
        older.remove(QStringLiteral("callStartOffset"));
        older.remove(QStringLiteral("callEndOffset"));
        older.insert(QStringLiteral("callPointCode"), QStringLiteral("0002"));
        writes.append(older);
        batch.insert(QStringLiteral("writes"), writes);
        QVERIFY(writeFile(journal.path(), currentFile({batch})));

        const HeldWriteJournal::Replay replay = replayWhole(journal, db.connection(), Now);
        QCOMPARE(replay.error, QString());
        QCOMPARE(replay.written, 2);
        // CallStartOffset 7200 and CallEndOffset 3600 are the seconds ahead of UTC at each time,
        // two hours before the change and one after. They are what mark 02:05:20 as the later
        // time, although the call lasted under six minutes.
        QCOMPARE(db.rows(QStringLiteral("SELECT CallPointCode, CallStart, CallEnd, "
                                        "CallStartOffset, CallEndOffset FROM CallTransactions "
                                        "WHERE CallPointCode = '0001'")),
                 (QList<QVariantList>{
                     {"0001", "2026-10-25 02:59:40", "2026-10-25 02:05:20", 7200, 3600}}));
        // The write without offsets still replays, storing its start as the same local text.
        QCOMPARE(db.value(QStringLiteral("SELECT CallStart FROM CallTransactions "
                                         "WHERE CallPointCode = '0002'")),
                 QVariant(QStringLiteral("2026-10-25 02:59:40")));
    }
};

QTEST_GUILESS_MAIN(tst_HeldWriteJournal)
#include "tst_heldwritejournal.moc"
