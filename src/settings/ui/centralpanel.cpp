/*
 * Edits the central-database settings and tests a connection without blocking the window. load
 * fills the boxes from the store, shown rebuilds the settings from what the boxes hold, and save
 * writes those back. A test runs the link check on its own QThread with a copy of the settings and
 * posts the outcome back to the panel's thread for the label. m_testCut lets the destructor end a
 * test that is still waiting on the server.
 */
#include "centralpanel.h"

#include "station/settingsstore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QThread>

CentralPanel::CentralPanel(SettingsStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("picPanelCentral"));
    auto *form = new QFormLayout(this);
    auto *heading = new QLabel(tr("Central Database"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    form->addRow(heading);

    chkCentralEnabled = new QCheckBox(tr("Forward the calls to the site's central database"), this);
    chkCentralEnabled->setObjectName(QStringLiteral("chkCentralEnabled"));
    form->addRow(chkCentralEnabled);
    txtCentralConnection = new QLineEdit(this);
    txtCentralConnection->setObjectName(QStringLiteral("txtCentralConnection"));
    txtCentralConnection->setPlaceholderText(
        QStringLiteral("host=server dbname=corvalo user=ward3"));
    txtCentralConnection->setToolTip(
        tr("A PostgreSQL connection: host=... dbname=... user=..., or service=NAME. The password "
           "belongs in ~/.pgpass or the service file, never here."));
    form->addRow(tr("Connection"), txtCentralConnection);
    txtCentralStation = new QLineEdit(this);
    txtCentralStation->setObjectName(QStringLiteral("txtCentralStation"));
    // An empty station box shows this computer's host name as a grey hint.
    txtCentralStation->setPlaceholderText(QSysInfo::machineHostName());
    txtCentralStation->setToolTip(tr("The ward's name on the central server; empty for the name "
                                     "of this computer"));
    form->addRow(tr("Station Name"), txtCentralStation);

    cmdTestConnection = new QPushButton(tr("&Test connection"), this);
    cmdTestConnection->setObjectName(QStringLiteral("cmdTestConnection"));
    form->addRow(QString(), cmdTestConnection);
    lblCentralTest = new QLabel(this);
    lblCentralTest->setObjectName(QStringLiteral("lblCentralTest"));
    lblCentralTest->setWordWrap(true);
    lblCentralTest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(lblCentralTest);

    connect(cmdTestConnection, &QPushButton::clicked, this, &CentralPanel::testConnection);
    load();
}

CentralPanel::~CentralPanel()
{
    // A test still running is cut short: the window closes now, whatever the server does.
    if (m_test && !m_test->isFinished()) {
        // Cutting first lets wait return promptly instead of after the server's timeout. The
        // thread's lambda captures this, so it must end before the members are destroyed.
        m_testCut.cutForGood();
        m_test->wait();
    }
}

void CentralPanel::load()
{
    const CentralSettings settings = CentralSettings::read(m_store);
    chkCentralEnabled->setChecked(settings.enabled);
    txtCentralConnection->setText(settings.connection);
    txtCentralStation->setText(settings.station);
}

CentralSettings CentralPanel::shown() const
{
    // This starts from the stored settings, so any stored fields this panel does not show survive
    // a save.
    CentralSettings settings = CentralSettings::read(m_store);
    settings.enabled = chkCentralEnabled->isChecked();
    // Whitespace is trimmed from both boxes before the values are stored or tested.
    settings.connection = txtCentralConnection->text().trimmed();
    settings.station = txtCentralStation->text().trimmed();
    return settings;
}

void CentralPanel::save()
{
    shown().write(m_store);
}

// On a thread of its own: a server that does not answer holds up the test, not the window.
void CentralPanel::testConnection()
{
    // A thread object that is still running is waited for before it is replaced. The button stays
    // off until the outcome has been posted, so by then the old thread has at most its last steps
    // left.
    if (m_test)
        m_test->wait();
    cmdTestConnection->setEnabled(false);
    lblCentralTest->setText(tr("Trying the central server..."));
    const CentralSettings settings = shown();
    m_test.reset(QThread::create([this, settings] {
        const CentralLinkCheck::Outcome outcome = CentralLinkCheck::run(settings, &m_testCut);
        // invokeMethod with the panel as context queues the call onto the panel's thread, because
        // widgets may only be touched there.
        QMetaObject::invokeMethod(this, [this, outcome] { showOutcome(outcome); });
    }));
    m_test->start();
}

void CentralPanel::showOutcome(const CentralLinkCheck::Outcome &outcome)
{
    lblCentralTest->setText(outcome.text);
    QPalette palette = lblCentralTest->palette();
    // Green for a working connection, red for any failure.
    palette.setColor(QPalette::WindowText, outcome.works ? QColor(Qt::darkGreen) : QColor(Qt::red));
    lblCentralTest->setPalette(palette);
    cmdTestConnection->setEnabled(true);
}
