// A port the station may not open says what to do about it; other failures keep the system's
// own words.
#include "intake/receiverport.h"
#include "pseudoterminal.h"

#include <QSerialPort>
#include <QTest>

class tst_PortError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedPortNamesTheDialoutGroup()
    {
        PseudoTerminal line;
        // Another program holding the port is refused the same way as a user outside dialout.
        QSerialPort holder(line.slavePath());
        QVERIFY(holder.open(QIODevice::ReadOnly));

        ReceiverPort port;
        SerialLine serial;
        serial.device = line.slavePath();
        const auto error = port.TestAndOpenPort(serial);
        QVERIFY(error.has_value());
        QCOMPARE(error->number, int(QSerialPort::PermissionError));
        QVERIFY2(error->description.contains(QStringLiteral("\"dialout\" group")),
                 qPrintable(error->description));
    }

    void missingPortKeepsTheSystemsWords()
    {
        ReceiverPort port;
        SerialLine serial;
        serial.device = QStringLiteral("/dev/no-such-port");
        const auto error = port.TestAndOpenPort(serial);
        QVERIFY(error.has_value());
        QCOMPARE(error->number, int(QSerialPort::DeviceNotFoundError));
        QVERIFY(!error->description.contains(QStringLiteral("dialout")));
    }
};

QTEST_GUILESS_MAIN(tst_PortError)
#include "tst_porterror.moc"
