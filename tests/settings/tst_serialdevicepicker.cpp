// The device picker beside a port number, with a pseudo-terminal standing in for an adapter
// under a by-id folder of its own.
#include "pseudoterminal.h"
#include "settings/ui/serialdevicepicker.h"
#include "station/settingsstore.h"
#include "testsettings.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// File name of the link inside the temporary by-id folder; link() joins it to the folder's path,
// and the tests expect that full path both as the listed entry and as the saved mapping.
const QString AdapterName = QStringLiteral("usb-FTDI_FT232R_USB_UART_A9K3Q1LZ-if00-port0");

struct Picker
{
    Picker()
    {
        // The folder and the link inside it are removed when the fixture is destroyed.
        byId.setAutoRemove(true);
        // The link is made before listDevices runs, so the listing finds an entry that resolves to
        // the pseudo-terminal's slave device.
        QFile::link(adapter.slavePath(), link());
        port.setObjectName(QStringLiteral("txtPort"));
        // Number 3 is set before the picker is built, and the tests then expect the picker to
        // start on COM3.
        port.setText(QStringLiteral("3"));
        m_picker = std::make_unique<SerialDevicePicker>(store, &port);
        m_picker->listDevices(byId.path());
    }

    QString link() const { return byId.filePath(AdapterName); }
    SerialDevicePicker &picker() { return *m_picker; }
    QComboBox *devices() { return m_picker->findChild<QComboBox *>(); }
    QString description() { return m_picker->findChild<QLabel *>()->text(); }

    TestSettings settings;
    SettingsStore store;
    PseudoTerminal adapter;
    QTemporaryDir byId;
    QLineEdit port;
    // Declared last, the picker is destroyed first, before the line edit and store it was given.
    std::unique_ptr<SerialDevicePicker> m_picker;
};

} // namespace

class tst_SerialDevicePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheStableNameAndItsTarget()
    {
        Picker p;
        QCOMPARE(p.picker().objectName(), QStringLiteral("txtPortDevice"));
        QCOMPARE(p.devices()->itemText(0), p.link());
        // Each entry carries, as its tool tip, the device its link resolves to.
        QCOMPARE(p.devices()->itemData(0, Qt::ToolTipRole).toString(), p.adapter.slavePath());
        // Unset, COM3 leads to the platform's own name for it.
        QCOMPARE(p.picker().device(), QStringLiteral("/dev/ttyS2"));
    }

    void choosingWritesTheMappingTheStationOpens()
    {
        Picker p;
        p.devices()->setCurrentIndex(0);
        QCOMPARE(p.description(), p.adapter.slavePath());
        p.picker().save();
        QCOMPARE(p.store.serialDevice(3), p.link());
        QSerialPort opened(p.store.serialDevice(3));
        QVERIFY(opened.open(QIODevice::ReadOnly));
    }

    void showsWhereEachNumberLeads()
    {
        Picker p;
        p.store.setSerialDevice(5, QStringLiteral("/dev/ttyUSB7"));
        p.port.setText(QStringLiteral("5"));
        QCOMPARE(p.picker().device(), QStringLiteral("/dev/ttyUSB7"));
        // No device exists at that mapped path, so the description reports it as absent.
        QCOMPARE(p.description(), QStringLiteral("not present now"));
        p.port.setText(QStringLiteral("0"));
        // Port 0 disables the picker, and saving then writes no key for COM0 at all.
        QVERIFY(!p.picker().isEnabled());
        p.picker().save();
        QVERIFY(p.settings.store()->allKeys().filter(QStringLiteral("COM0")).isEmpty());
    }

    void acceptsATypedPath()
    {
        Picker p;
        p.devices()->setEditText(p.adapter.slavePath());
        // A typed path that is not in the list is still checked; the pseudo-terminal exists, so
        // the description reads present.
        QCOMPARE(p.description(), QStringLiteral("present"));
        p.picker().save();
        QCOMPARE(p.store.serialDevice(3), p.adapter.slavePath());
    }

    void leavesAnUnchangedMappingUnwritten()
    {
        Picker p;
        // Saving while the picker still shows COM3's own platform name leaves the store without a
        // COM3 entry.
        p.picker().save();
        QVERIFY(!p.settings.store()->contains(QStringLiteral("Serial/COM3")));
    }
};

QTEST_MAIN(tst_SerialDevicePicker)
#include "tst_serialdevicepicker.moc"
