#include "intake/clsqueueitems.h"
#include "intake/receiverport.h"
#include "manualclock.h"
#include "pseudoterminal.h"
#include "recordingsoundplayer.h"
#include "shell/runtimesettings.h"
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
    struct Fixture
    {
        Fixture()
        {
            queue.Init(db.connection(), 60);
            QObject::connect(&port, &ReceiverPort::messagesArrived, &queue,
                             &clsQueueItems::ProcessCallPoint);
        }

        std::optional<ReceiverPort::Error> open(const QString &device)
        {
            SerialLine line;
            line.device = device;
            line.parity = QSerialPort::NoParity; // a pseudo-terminal cannot carry parity
            return port.TestAndOpenPort(line);
        }

        QStringList calls(int type) const
        {
            QStringList numbers;
            for (int i = 0; i < queue.Count(type); ++i)
                numbers.append(queue.Items(type, i).CallPoint);
            return numbers;
        }

        TestDatabase db;
        RuntimeSettings settings;
        ManualClock clock;
        RecordingSoundPlayer sounds;
        clsQueueItems queue{settings, clock, sounds};
        ReceiverPort port;
    };

private Q_SLOTS:
    void messagesReachQueueAndDatabase()
    {
        PseudoTerminal receiver;
        Fixture f;
        QVERIFY(!f.open(receiver.slavePath()));
        QVERIFY(f.port.isOpen());

        QVERIFY(receiver.write("NA0012\rNN0013\r"));
        QTRY_COMPARE(f.calls(clsQueueItems::NormalQueue), QStringList{"0013"});
        QCOMPARE(f.calls(clsQueueItems::AssistQueue), QStringList{"0012"});
        QCOMPARE(f.db.rows(QStringLiteral(
                     "SELECT CallPointCode, CallCode FROM CallTransactions ORDER BY TransID")),
                 (QList<QVariantList>{{"0012", "NA"}, {"0013", "NN"}}));

        QVERIFY(receiver.write("NC0012\r"));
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
        QCOMPARE(f.calls(clsQueueItems::NormalQueue), QStringList());
        QVERIFY(received.size() >= 2);
    }

    void pollTakesMessageWithoutSeparator()
    {
        PseudoTerminal receiver;
        Fixture f;
        QVERIFY(!f.open(receiver.slavePath()));
        QSignalSpy received(&f.port, &ReceiverPort::received);

        QVERIFY(receiver.write("NN0003"));
        QTRY_VERIFY(!received.isEmpty());
        QCOMPARE(f.queue.Count(clsQueueItems::NormalQueue), 0);
        f.port.PollPort();
        QCOMPARE(f.calls(clsQueueItems::NormalQueue), QStringList{"0003"});
    }

    void pollTellsClosedPort()
    {
        Fixture f;
        QSignalSpy closed(&f.port, &ReceiverPort::polledWhileClosed);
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
        QVERIFY(f.port.TestAndOpenPort(line));
        QVERIFY(!f.port.isOpen());
    }

    void unpluggedAdapterIsReportedOnceAndComesBack()
    {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("receiver"));
        std::optional<PseudoTerminal> adapter(std::in_place);
        QVERIFY(QFile::link(adapter->slavePath(), device));

        Fixture f;
        QSignalSpy lost(&f.port, &ReceiverPort::connectionLost);
        QSignalSpy restored(&f.port, &ReceiverPort::connectionRestored);
        QVERIFY(!f.open(device));

        adapter.reset();
        QTRY_COMPARE(lost.size(), 1);
        QCOMPARE(f.port.state(), ReceiverPort::State::Lost);
        QTest::qWait(300);
        QCOMPARE(lost.size(), 1);

        adapter.emplace();
        QFile::remove(device);
        QVERIFY(QFile::link(adapter->slavePath(), device));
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
