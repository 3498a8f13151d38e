#pragma once

#include "settings/serialdevices.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class SettingsStore;

// Beside a COM port number box: the device that number leads to, chosen from the serial devices
// present or typed as a path. Saving writes the number's [Serial] COMn mapping.
class SerialDevicePicker : public QWidget
{
    Q_OBJECT

public:
    SerialDevicePicker(SettingsStore &store, QLineEdit *portNumber, QWidget *parent = nullptr);

    // Lists the devices again, with their stable names from `folder`.
    void listDevices(const QString &byIdFolder);
    QString device() const;
    // Stores the device for the port number shown, when it differs from where the number led.
    void save();

private:
    int portNumber() const;
    void showPortDevice();
    void describe(const QString &path);

    SettingsStore &m_store;
    QLineEdit *m_portNumber;
    QComboBox *m_devices = nullptr;
    QLabel *m_description = nullptr;
    QList<SerialDevice> m_present;
};
