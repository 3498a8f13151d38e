#pragma once

#include "central/centrallinkcheck.h"
#include "central/centralsettings.h"
#include "central/connectioncut.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

// The "Central" tab of the settings window: whether the station forwards its calls to the
// site's central database, the connection, and the name its rows carry there. "Test
// connection" tries what the boxes show and says what failed in words.
class CentralPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CentralPanel(SettingsStore &store, QWidget *parent = nullptr);
    // Waits for a test still running: it ends within the connection's timeout.
    ~CentralPanel() override;

    // Stores what the panel shows.
    void save();

private:
    void load();
    CentralSettings shown() const;
    void testConnection();
    void showOutcome(const CentralLinkCheck::Outcome &outcome);

    SettingsStore &m_store;
    std::unique_ptr<QThread> m_test;
    ConnectionCut m_testCut; // ends a test that waits on a server that stopped answering

    QCheckBox *chkCentralEnabled = nullptr;
    QLineEdit *txtCentralConnection = nullptr;
    QLineEdit *txtCentralStation = nullptr;
    QPushButton *cmdTestConnection = nullptr;
    QLabel *lblCentralTest = nullptr;
};
