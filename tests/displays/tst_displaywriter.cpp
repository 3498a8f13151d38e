/*
 * Exercises the writer that sends a display upload over a pseudo-terminal: a 15-character run of
 * 'L', the opening, then each record, with a pause before each character. Tests build a Fixture,
 * which opens the writer on the captured line and spies on the finished and recordStarting
 * signals; run() then starts an upload and blocks on finished. They check the reported
 * UploadOutcome, the bytes and their timing as captured, and how cancelling, unplugging, a closed
 * port and a dry run end the upload. A last data-driven test checks the title and message each
 * outcome gives.
 */
#include "displays/displaywriter.h"
#include "displays/zonedisplayformat.h"
#include "ptycapture.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Records are named "Point 1", "Point 2" and so on, with code byte 0, so each has the fixed record
// length.
QList<QByteArray> recordsOf(int count)
{
    QList<QByteArray> records;
    for (int n = 1; n <= count; ++n)
        records.append(ZoneDisplay::record(QStringLiteral("Point %1").arg(n), 0));
    return records;
}

// The date and the 0x21 zone byte are arbitrary here; only the 16-byte length of the header
// matters to the counts below.
const QByteArray Opening = QByteArray("0") + ZoneDisplay::header(QDate(2026, 3, 14), 0x21);
// The 15 preamble characters, the leading "0" and the 16-byte header, so 32 bytes come before the
// first record.
constexpr int OpeningLength = 15 + 1 + 16;

struct Fixture
{
    // open() returns an empty optional on success; any error fails the test that built this
    // fixture.
    Fixture() { QVERIFY(!writer.open(line.device()).has_value()); }

    UploadOutcome run(const QList<QByteArray> &records, std::chrono::milliseconds pause,
                      bool dryRun = false)
    {
        writer.start(Opening, records, pause, dryRun);
        // On a 60 s timeout a default UploadOutcome comes back, and the test's later comparisons
        // fail on it.
        if (!finished.wait(60000))
            return {};
        // takeFirst removes the signal, so a second run() on the same fixture waits for a new one.
        return finished.takeFirst().first().value<UploadOutcome>();
    }

    PtyCapture line;
    DisplayWriter writer;
    QSignalSpy finished{&writer, &DisplayWriter::finished};
    QSignalSpy starting{&writer, &DisplayWriter::recordStarting};
};

} // namespace

class tst_DisplayWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsEverythingInOrder()
    {
        Fixture f;
        const QList<QByteArray> records = recordsOf(3);
        const UploadOutcome outcome = f.run(records, 0ms);
        QCOMPARE(outcome.result, UploadOutcome::Result::Completed);
        QCOMPARE(outcome.recordsSent, 3);
        QCOMPARE(outcome.recordCount, 3);
        // The line gets the preamble of 15 'L' characters before the opening, so it is not part of
        // Opening.
        QTRY_COMPARE(f.line.bytes, QByteArray(15, 'L') + Opening + records.join());
        QCOMPARE(f.starting.size(), 3);
        QVERIFY(f.writer.isOpen());
    }

    // Each character comes on its own, no sooner than the pause after the one before.
    void pausesBeforeEachCharacter()
    {
        Fixture f;
        const auto pause = 20ms;
        QCOMPARE(f.run(recordsOf(1), pause).result, UploadOutcome::Result::Completed);
        const int characters = OpeningLength + ZoneDisplay::RecordLength;
        QTRY_COMPARE(f.line.bytes.size(), characters);
        // Two pieces may arrive merged, hence characters - 2 rather than characters.
        QVERIFY2(f.line.pieces.size() >= characters - 2, "characters were sent together");
        const qint64 span = f.line.pieces.last().atMs - f.line.pieces.first().atMs;
        // One pause between each pair of characters, the longer preamble pause once, and 2 ms of
        // slack for timer rounding; with 48 characters and 20 ms that is 940 ms plus the preamble
        // pause, less 2.
        const qint64 least =
            (characters - 1) * pause.count() + ZoneDisplay::PreamblePause.count() - 2;
        QVERIFY2(span >= least, qPrintable(QStringLiteral("%1 ms < %2 ms").arg(span).arg(least)));
    }

    void cancelStopsBeforeTheNextRecord()
    {
        Fixture f;
        // Cancelling as record 2 starts still lets record 2 go out, so two records are counted and
        // the port stays open.
        QObject::connect(&f.writer, &DisplayWriter::recordStarting, &f.writer, [&](int number) {
            if (number == 2)
                f.writer.cancel();
        });
        const UploadOutcome outcome = f.run(recordsOf(5), 1ms);
        QCOMPARE(outcome.result, UploadOutcome::Result::Cancelled);
        QCOMPARE(outcome.recordsSent, 2);
        QCOMPARE(outcome.recordCount, 5);
        QTRY_COMPARE(f.line.bytes.size(), OpeningLength + 2 * ZoneDisplay::RecordLength);
        QVERIFY(f.writer.isOpen());
        QVERIFY(!f.writer.isRunning());
    }

    void unpluggedAdapterStopsWithTheCount()
    {
        Fixture f;
        // The line is unplugged as record 4 starts, so only three records have gone; a write
        // failure closes the port.
        QObject::connect(&f.writer, &DisplayWriter::recordStarting, &f.writer, [&](int number) {
            if (number == 4)
                f.line.unplug();
        });
        const UploadOutcome outcome = f.run(recordsOf(20), 1ms);
        QCOMPARE(outcome.result, UploadOutcome::Result::Failed);
        QCOMPARE(outcome.recordsSent, 3);
        QCOMPARE(outcome.recordCount, 20);
        QVERIFY(!outcome.reason.isEmpty());
        QVERIFY(!f.writer.isOpen());
    }

    void closedPortFailsAtOnce()
    {
        PtyCapture line;
        DisplayWriter writer;
        QSignalSpy finished(&writer, &DisplayWriter::finished);
        // open() was never called, so start() must fail without writing.
        writer.start(Opening, recordsOf(2), 0ms, false);
        QVERIFY(finished.wait());
        const auto outcome = finished.first().first().value<UploadOutcome>();
        QCOMPARE(outcome.result, UploadOutcome::Result::Failed);
        QCOMPARE(outcome.recordsSent, 0);
        QCOMPARE(outcome.reason, QStringLiteral("the display port is not open"));
    }

    void dryRunWritesNothing()
    {
        Fixture f;
        // Paced for real, 512 records of 16 characters at 20 ms would take about 164 s, longer
        // than run()'s 60 s wait, so completion shows a dry run skips the pauses.
        const UploadOutcome outcome = f.run(recordsOf(512), 20ms, true);
        QCOMPARE(outcome.result, UploadOutcome::Result::Completed);
        QVERIFY(outcome.dryRun);
        QCOMPARE(outcome.recordsSent, 512);
        QCOMPARE(f.starting.size(), 512);
        // Gives any stray write time to reach the capture before checking it is empty.
        QTest::qWait(50);
        QCOMPARE(f.line.bytes, QByteArray());
    }

    void missingDeviceCannotOpen()
    {
        DisplayWriter writer;
        const auto error = writer.open(QStringLiteral("/dev/corvalo-no-such-display"));
        QVERIFY(error.has_value());
        QCOMPARE(error->number, int(QSerialPort::DeviceNotFoundError));
        QVERIFY(!writer.isOpen());
    }

    // The closing box's title says how the upload ended, as its text does.
    void closingMessages_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        using R = UploadOutcome::Result;
        QTest::newRow("completed") << int(R::Completed) << 512 << 512 << false << "Task Complete"
                                   << "Upload to Display has completed.";
        QTest::newRow("dry run") << int(R::Completed) << 512 << 512 << true << "Task Complete"
                                 << "Upload to Display has completed. Debug mode: nothing was "
                                    "sent to the display.";
        QTest::newRow("cancelled at the start")
            << int(R::Cancelled) << 0 << 0 << false << "Upload Cancelled"
            << "Upload to Display was cancelled. Nothing was sent.";
        QTest::newRow("cancelled") << int(R::Cancelled) << 40 << 512 << false << "Upload Cancelled"
                                   << "Upload to Display was cancelled after 40 of 512 records.";
        QTest::newRow("failed") << int(R::Failed) << 3 << 512 << false << "Upload Failed"
                                << "Upload to Display has failed: 3 of 512 records were sent "
                                   "(Input/output error).";
    }

    void closingMessages()
    {
        QFETCH(int, result);
        QFETCH(int, sent);
        QFETCH(int, count);
        QFETCH(bool, dryRun);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Fields in order: result, records sent, record count, reason, dry run; the reason shows
        // up only in the failed message.
        const UploadOutcome outcome{UploadOutcome::Result(result), sent, count,
                                    QStringLiteral("Input/output error"), dryRun};
        QCOMPARE(outcome.title(), title);
        QCOMPARE(outcome.message(), message);
    }
};

QTEST_GUILESS_MAIN(tst_DisplayWriter)
#include "tst_displaywriter.moc"
