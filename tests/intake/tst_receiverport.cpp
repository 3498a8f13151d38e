/*
 * Drives ReceiverPort through a pseudo-terminal standing in for the receiver, with the port's
 * messagesArrived signal wired to a clsQueueItems queue on a test database. Tests write bytes to
 * the terminal, wait for the port to read them, and check the queues and the CallTransactions rows
 * that result. Other tests cover a fragment dropped when PollPort is called, a finished message
 * taken without its separator, polling a closed port, errors from opening, an unplugged adapter
 * stood in for by a symbolic link, and a port closed on purpose.
 */
#include "base/runtimesettings.h"
#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "pseudoterminal.h"
#include "queuefixture.h"
#include "recordingsoundplayer.h"
#include "testdatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class tst_ReceiverPort : public QObject
{
    Q_OBJECT

private:
    // A receiver on a pseudo-terminal, wired to a live queue on a real database.
    struct Fixture : QueueFixture
    {
        Fixture()
        {
            // The queue is set up on the fixture's database before the port is connected, so it is
            // ready before any message can arrive.
            queue.Init(db.connection(), 60);
            // Framed messages go straight to ProcessCallPoint; the tests never call the queue
            // themselves.
            QObject::connect(&port, &ReceiverPort::messagesArrived, &queue,
                             &clsQueueItems::ProcessCallPoint);
        }

        std::optional<ReceiverPort::Error> open(const QString &device)
        {
            SerialLine line;
            line.device = device;
            line.parity = QSerialPort::NoParity; // a pseudo-terminal cannot carry parity
            // An empty optional means the port opened; otherwise the Error carries a QSerialPort
            // error number and a description.
            return port.TestAndOpenPort(line);
        }

        QStringList calls(CallPointCodeType type) const
        {
            // Call point numbers in queue order for one queue; after "NA0012\rNN0013\r" the normal
            // queue gives {"0013"} and the assist queue {"0012"}.
            QStringList numbers;
            for (int i = 0; i < queue.Count(type); ++i)
                numbers.append(queue.Items(type, i).CallPoint);
            return numbers;
        }

        // Number, code and whether the call ended, for each row recorded.
        QStringList recordedCalls()
        {
            // The third column is true when CallEnd differs from the fixed value in the query,
            // giving rows such as "6001 NN ended".
            QStringList result;
            for (const auto &row : db.rows(QStringLiteral(
                     "SELECT CallPointCode, CallCode, CallEnd <> '1899-12-30 00:00:00' "
                     "FROM CallTransactions ORDER BY TransID")))
                result.append(
                    QStringLiteral("%1 %2 %3")
                        .arg(row[0].toString(), row[1].toString(),
                             row[2].toBool() ? QStringLiteral("ended") : QStringLiteral("open")));
            return result;
        }

        // Declared in the derived class, so the port is destroyed before the queue and database of
        // the QueueFixture base.
        ReceiverPort port;
    };

private Q_SLOTS:
    void messagesReachQueueAndDatabase()
    {
        PseudoTerminal receiver;
        Fixture f;
        QVERIFY(!f.open(receiver.slavePath()));
        QVERIFY(f.port.isOpen());

        // NA messages go to the assist queue and NN messages to the normal queue, and each makes
        // one row with its code.
        QVERIFY(receiver.write("NA0012\rNN0013\r"));
        QTRY_COMPARE(f.calls(clsQueueItems::NormalQueue), QStringList{"0013"});
        QCOMPARE(f.calls(clsQueueItems::AssistQueue), QStringList{"0012"});
        QCOMPARE(f.db.rows(QStringLiteral(
                     "SELECT CallPointCode, CallCode FROM CallTransactions ORDER BY TransID")),
                 (QList<QVariantList>{{"0012", "NA"}, {"0013", "NN"}}));

        QVERIFY(receiver.write("NC0012\r"));
        // The cancel leaves the assist item in the queue and marks it no longer open.
        QTRY_VERIFY(!f.queue.Items(clsQueueItems::AssistQueue, 0).isOpen());
    }

    void messageSplitAcrossReadsIsJoined()
    {
        PseudoTerminal receiver;
        Fixture f;
        QVERIFY(!f.open(receiver.slavePath()));
        QSignalSpy received(&f.port, &ReceiverPort::received);

        QVERIFY(receiver.write("NN0001\rNA00"));
        QTRY_COMPARE(f.calls(clsQueueItems::NormalQueue), QStringList{"0001"});
        QVERIFY(receiver.write("01\r"));
        QTRY_COMPARE(f.calls(clsQueueItems::AssistQueue), QStringList{"0001"});
        // The assist message for the same number 0001 leaves that number in the assist queue only.
        QCOMPARE(f.calls(clsQueueItems::NormalQueue), QStringList());
        // At least two received signals show the text really came in separate reads.
        QVERIFY(received.size() >= 2);
    }

    // What the receiver sent, each piece once the one before it has been read, and the rows
    // it must leave: number, code and whether the call ended.
    void fragmentsNeverMakeOrLoseCalls_data()
    {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("rows");

        // The stale "NA70" must add no assist row of its own.
        QTest::newRow("stale start before a normal call")
            << QStringList{"NA70", "NN7002\r"} << QStringList{"7002 NN open"};
        QTest::newRow("stale start before its own message")
            << QStringList{"NA60", "NA6002\r"} << QStringList{"6002 NA open"};
        // After its fragment is dropped, the resent cancel still ends call 6001.
        QTest::newRow("cancel resent after a fragment of it")
            << QStringList{"NN6001\r", "NC6", "NC6001\r"} << QStringList{"6001 NN ended"};
        QTest::newRow("noise ending in n before a cancel")
            << QStringList{"NN1022\r", "noise n", "NC1022\r"} << QStringList{"1022 NN ended"};
        QTest::newRow("junk ending in N before a call")
            << QStringList{"junkN", "NN1021\r"} << QStringList{"1021 NN open"};
    }

    void fragmentsNeverMakeOrLoseCalls()
    {
        QFETCH(QStringList, writes);
        QFETCH(QStringList, rows);
        PseudoTerminal receiver;
        Fixture f;
        QVERIFY(!f.open(receiver.slavePath()));
        QString read;
        connect(&f.port, &ReceiverPort::received, this,
                [&read](const QString &text) { read += text; });
        QString written;
        // Each write waits until everything written so far has been read, so each piece arrives in
        // its own read, as in the framer's timing rows.
        for (const QString &piece : writes) {
            QVERIFY(receiver.write(piece.toLatin1()));
            written += piece;
            QTRY_COMPARE(read, written);
        }
        QCOMPARE(f.recordedCalls(), rows);
    }

    void fragmentLeftWaitingIsDroppedAtAPoll()
    {
        PseudoTerminal receiver;
        Fixture f;
        QVERIFY(!f.open(receiver.slavePath()));
        QSignalSpy received(&f.port, &ReceiverPort::received);
        QSignalSpy dropped(&f.port, &ReceiverPort::fragmentDropped);

        QVERIFY(receiver.write("NA60"));
        QTRY_COMPARE(received.size(), 1);
        // The first poll finds the fragment new and keeps it; after more than one interval a
        // second poll drops it.
        f.port.PollPort();
        QCOMPARE(dropped.size(), 0);
        QTest::qWait(int(RuntimeSettings::PollInterval.count()) + 100);
        f.port.PollPort();
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().first().toString(), QStringLiteral("NA60"));

        // Its rest, however soon, is never joined to it.
        QVERIFY(receiver.write("02\r"));
        QTRY_COMPARE(received.size(), 2);
        f.port.PollPort();
        // The rest "02\r" finds nothing held, is skipped as junk, and makes no call.
        QCOMPARE(f.recordedCalls(), QStringList());
    }

    void pollTakesMessageWithoutSeparator()
    {
        PseudoTerminal receiver;
        Fixture f;
        QVERIFY(!f.open(receiver.slavePath()));
        QSignalSpy received(&f.port, &ReceiverPort::received);

        QVERIFY(receiver.write("NN0003"));
        QTRY_VERIFY(!received.isEmpty());
        // A message without a separator stays out of the queue until PollPort takes it.
        QCOMPARE(f.queue.Count(clsQueueItems::NormalQueue), 0);
        f.port.PollPort();
        QCOMPARE(f.calls(clsQueueItems::NormalQueue), QStringList{"0003"});
    }

    void pollTellsClosedPort()
    {
        Fixture f;
        QSignalSpy closed(&f.port, &ReceiverPort::polledWhileClosed);
        // PollPort on a port never opened emits polledWhileClosed once.
        f.port.PollPort();
        QCOMPARE(closed.size(), 1);
    }

    void missingDeviceCannotBeOpened()
    {
        Fixture f;
        const auto error = f.open(QStringLiteral("/dev/corvalo-no-such-port"));
        QVERIFY(error);
        QCOMPARE(error->number, int(QSerialPort::DeviceNotFoundError));
        QVERIFY(!error->description.isEmpty());
        QVERIFY(!f.port.isOpen());
    }

    void lineSettingsTheDeviceRefusesAreAnError()
    {
        PseudoTerminal receiver;
        Fixture f;
        SerialLine line;
        line.device = receiver.slavePath();
        line.parity = QSerialPort::EvenParity;
        // Even parity, which a pseudo-terminal cannot carry, gives an error, and the port is not
        // left open.
        QVERIFY(f.port.TestAndOpenPort(line));
        QVERIFY(!f.port.isOpen());
    }

    void unpluggedAdapterIsReportedOnceAndComesBack()
    {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("receiver"));
        // The adapter sits behind a symbolic link so a new pseudo-terminal can appear at the same
        // path later.
        std::optional<PseudoTerminal> adapter(std::in_place);
        QVERIFY(QFile::link(adapter->slavePath(), device));

        Fixture f;
        QSignalSpy lost(&f.port, &ReceiverPort::connectionLost);
        QSignalSpy restored(&f.port, &ReceiverPort::connectionRestored);
        QVERIFY(!f.open(device));

        // Destroying the pseudo-terminal stands in for unplugging: loss is reported once and not
        // repeated over the next 300 ms.
        adapter.reset();
        QTRY_COMPARE(lost.size(), 1);
        QCOMPARE(f.port.state(), ReceiverPort::State::Lost);
        QTest::qWait(300);
        QCOMPARE(lost.size(), 1);

        adapter.emplace();
        QFile::remove(device);
        QVERIFY(QFile::link(adapter->slavePath(), device));
        // The test never reopens the port itself; the port must find the device again at the same
        // path, within 10 s here.
        QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 10000);
        QVERIFY(f.port.isOpen());

        QVERIFY(adapter->write("NA0002\r"));
        QTRY_COMPARE(f.calls(clsQueueItems::AssistQueue), QStringList{"0002"});
    }

    void portClosedOnPurposeStaysClosed()
    {
        PseudoTerminal receiver;
        Fixture f;
        QVERIFY(!f.open(receiver.slavePath()));
        // An explicit close leaves the state Closed, not Lost, and written text reaches no queue.
        f.port.close();
        QVERIFY(!f.port.isOpen());
        QCOMPARE(f.port.state(), ReceiverPort::State::Closed);
        QVERIFY(receiver.write("NA0001\r"));
        QTest::qWait(100);
        QCOMPARE(f.queue.Count(clsQueueItems::AssistQueue), 0);
    }
};

QTEST_GUILESS_MAIN(tst_ReceiverPort)
#include "tst_receiverport.moc"
