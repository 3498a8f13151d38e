#pragma once

#include "settings/autostartentry.h"

#include <QDialog>
#include <QSqlDatabase>

#include <array>

class CentralPanel;
class Clock;
class Dialogs;
class QCheckBox;
class QLineEdit;
class QLabel;
class QRadioButton;
class QTabWidget;
class SettingsStore;
class WebViewPanel;

// Where the operating settings and the site's zone names are changed while the station runs.
// Apply stores everything and asks the station to take the new values at once.
class frmSettings : public QDialog
{
    Q_OBJECT

public:
    frmSettings(SettingsStore &store, const QSqlDatabase &conn, const Clock &clock,
                Dialogs &dialogs, const QString &programFolder, QWidget *parent = nullptr);

    // Stores everything; false, after saying why, when the zone names could not be saved, the
    // start at log-in could not be changed or the shifts cannot be read.
    bool apply();

Q_SIGNALS:
    // The operating settings are stored: read them again, reset the timers, reopen the port.
    void applied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createDisplayPanel();
    QWidget *createCommunicationsPanel();
    QWidget *createSoundPanel();
    QWidget *createBackupPanel();
    void load();
    bool applyStartAtLogin();
    bool applyShifts();
    void fixSize();
    void showZoneRows(bool visible);
    bool backupBoxHoldsDefault() const;
    void showDefaultBackupFolder();
    void setBackupBoxGrey(bool grey);

    SettingsStore &m_store;
    QSqlDatabase m_conn;
    const Clock &m_clock;
    Dialogs &m_dialogs;
    QString m_defaultBackupFolder;
    // Starts this program when the user logs in.
    const AutostartEntry m_autostart;

    QTabWidget *TabStrip1 = nullptr;
    QLineEdit *txtAutoRemoveCall = nullptr;
    QLineEdit *txtCalculateCallLength = nullptr;
    QLineEdit *txtStatusRefreshTime = nullptr;
    // The waiting thresholds, in the order of waitingThresholdFields.
    std::array<QLineEdit *, 4> txtWaiting = {};
    QLineEdit *txtShifts = nullptr; // the shifts of the Response Times report
    QCheckBox *chkStartAtLogin = nullptr;
    QLineEdit *txtPort = nullptr;
    std::array<QRadioButton *, 3> optWriteDisplay = {};
    QLineEdit *txtPortRodar = nullptr;
    QLineEdit *txtDisplayWriteDelayMs = nullptr;
    std::array<QLabel *, 6> lblZone = {};
    std::array<QLineEdit *, 6> txtZone = {};
    QCheckBox *chkPlayAlertSound = nullptr;
    QCheckBox *chkPlayNormalSound = nullptr;
    QLineEdit *txtBackupLocation = nullptr;
    WebViewPanel *m_webPanel = nullptr;
    CentralPanel *m_centralPanel = nullptr;
};
