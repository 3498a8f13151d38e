/*
 * Keeps a device box beside a port number box in step: each edit of the number shows the device
 * the store holds for that number, and each change of the box's text shows a description. save
 * writes the choice back under that number. The devices present are read at construction and again
 * on each listDevices. describe looks paths up in that list and, for a path not in it, says only
 * whether the path exists on disk.
 */
#include "serialdevicepicker.h"

#include "station/settingsstore.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SerialDevicePicker::SerialDevicePicker(SettingsStore &store, QLineEdit *portNumber, QWidget *parent)
    : QWidget(parent), m_store(store), m_portNumber(portNumber)
{
    setObjectName(portNumber->objectName() + QStringLiteral("Device"));
    m_devices = new QComboBox(this);
    m_devices->setEditable(true);
    // A typed path changes only the current text; NoInsert keeps the list to the devices found.
    m_devices->setInsertPolicy(QComboBox::NoInsert);
    m_devices->setMinimumContentsLength(36);
    m_devices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_devices);
    layout->addWidget(m_description);

    connect(m_devices, &QComboBox::currentTextChanged, this, &SerialDevicePicker::describe);
    connect(m_portNumber, &QLineEdit::textChanged, this, &SerialDevicePicker::showPortDevice);
    listDevices(QLatin1String(SerialByIdFolder));
}

void SerialDevicePicker::listDevices(const QString &byIdFolder)
{
    m_present = presentSerialDevices(byIdFolder);
    m_devices->clear();
    for (const SerialDevice &device : std::as_const(m_present)) {
        m_devices->addItem(device.path);
        m_devices->setItemData(m_devices->count() - 1, device.description, Qt::ToolTipRole);
    }
    showPortDevice();
}

QString SerialDevicePicker::device() const
{
    return m_devices->currentText().trimmed();
}

void SerialDevicePicker::save()
{
    const int port = portNumber();
    // Nothing is written for no port, an empty box or a device equal to the stored one, so saving
    // without changes leaves the store as it was.
    if (port > 0 && !device().isEmpty() && device() != m_store.serialDevice(port))
        m_store.setSerialDevice(port, device());
}

int SerialDevicePicker::portNumber() const
{
    bool ok = false;
    const int port = m_portNumber->text().trimmed().toInt(&ok);
    // Text that is not a whole number, or is 0 or below, reads as 0: " 3 " gives 3, while "-1" and
    // "abc" give 0.
    return ok && port > 0 ? port : 0;
}

// A port number of none (0 or nothing) leads nowhere.
void SerialDevicePicker::showPortDevice()
{
    const int port = portNumber();
    setEnabled(port > 0);
    m_devices->setCurrentText(port > 0 ? m_store.serialDevice(port) : QString());
    describe(device());
}

void SerialDevicePicker::describe(const QString &path)
{
    const QString wanted = path.trimmed();
    QString text;
    for (const SerialDevice &device : std::as_const(m_present)) {
        if (device.path == wanted)
            text = device.description;
    }
    if (text.isEmpty() && !wanted.isEmpty())
        text = QFileInfo::exists(wanted) ? tr("present") : tr("not present now");
    m_description->setText(text);
}
