/*
 * Builds the web view tab and moves its values between the controls and the settings store. load
 * fills the controls from the stored settings once, at construction. shown gathers the controls
 * back into a settings value, which save writes. The access key is held only in m_accessKey: the
 * label says just whether one is set, and a new key's link is shown once, until it is removed or
 * the panel goes.
 */
#include "webviewpanel.h"

#include "station/settingsstore.h"
#include "webview/accesskey.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

WebViewPanel::WebViewPanel(SettingsStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("picPanelWeb"));
    auto *form = new QFormLayout(this);
    auto *heading = new QLabel(tr("Web View"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    form->addRow(heading);

    chkWebEnabled = new QCheckBox(tr("Show the live calls in a web browser"), this);
    chkWebEnabled->setObjectName(QStringLiteral("chkWebEnabled"));
    form->addRow(chkWebEnabled);
    txtWebAddress = new QLineEdit(this);
    txtWebAddress->setObjectName(QStringLiteral("txtWebAddress"));
    txtWebAddress->setToolTip(tr("127.0.0.1 serves this computer only; another address of this "
                                 "computer serves the network and needs an access key"));
    form->addRow(tr("Listen Address"), txtWebAddress);
    txtWebPort = new QLineEdit(this);
    txtWebPort->setObjectName(QStringLiteral("txtWebPort"));
    // Typed text stays within 1 to 65535; the length limit of 5 matches the widest port.
    txtWebPort->setValidator(new QIntValidator(1, 65535, txtWebPort));
    txtWebPort->setMaxLength(5);
    form->addRow(tr("Port"), txtWebPort);

    lblWebKey = new QLabel(this);
    lblWebKey->setObjectName(QStringLiteral("lblWebKey"));
    cmdGenerateKey = new QPushButton(tr("&Generate Key"), this);
    cmdGenerateKey->setObjectName(QStringLiteral("cmdGenerateKey"));
    cmdRemoveKey = new QPushButton(tr("&Remove Key"), this);
    cmdRemoveKey->setObjectName(QStringLiteral("cmdRemoveKey"));
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(lblWebKey, 1);
    keyRow->addWidget(cmdGenerateKey);
    keyRow->addWidget(cmdRemoveKey);
    form->addRow(tr("Access Key"), keyRow);

    lblWebLink = new QLabel(this);
    lblWebLink->setObjectName(QStringLiteral("lblWebLink"));
    lblWebLink->setWordWrap(true);
    lblWebLink->setTextInteractionFlags(Qt::TextBrowserInteraction);
    lblWebLink->setOpenExternalLinks(true);
    lblWebLink->hide();
    form->addRow(lblWebLink);

    connect(cmdGenerateKey, &QPushButton::clicked, this, &WebViewPanel::generateKey);
    connect(cmdRemoveKey, &QPushButton::clicked, this, &WebViewPanel::removeKey);
    load();
}

void WebViewPanel::load()
{
    const WebViewSettings settings = WebViewSettings::read(m_store);
    chkWebEnabled->setChecked(settings.enabled);
    txtWebAddress->setText(settings.address);
    txtWebPort->setText(QString::number(settings.port));
    // The key stays out of the controls, so save carries it back unchanged unless it was generated
    // or removed meanwhile.
    m_accessKey = settings.accessKey;
    showKeyState();
}

WebViewSettings WebViewPanel::shown() const
{
    WebViewSettings settings;
    settings.enabled = chkWebEnabled->isChecked();
    settings.address = txtWebAddress->text().trimmed();
    const int port = txtWebPort->text().toInt();
    // Empty or out-of-range text falls back to the default: "" gives toInt 0 and so DefaultPort,
    // while "8080" stays 8080.
    settings.port = port > 0 && port <= 65535 ? quint16(port) : WebViewSettings::DefaultPort;
    settings.accessKey = m_accessKey;
    return settings;
}

void WebViewPanel::save()
{
    shown().write(m_store);
}

// The key itself is never shown again once the window closes: only whether there is one.
void WebViewPanel::showKeyState()
{
    lblWebKey->setText(m_accessKey.isEmpty() ? tr("None") : tr("Set"));
    cmdRemoveKey->setEnabled(!m_accessKey.isEmpty());
}

void WebViewPanel::generateKey()
{
    m_accessKey = AccessKey::generate();
    showKeyState();
    // The link is built from the new key and the fields as they stand at the moment of generating.
    const QString link = shown().link();
    lblWebLink->setText(tr("Open this link on the display once Apply is pressed (it is shown "
                           "only now):<br><a href=\"%1\">%1</a>")
                            .arg(link.toHtmlEscaped()));
    lblWebLink->show();
}

void WebViewPanel::removeKey()
{
    m_accessKey.clear();
    // Hiding and clearing the link removes the only place the discarded key was shown.
    lblWebLink->hide();
    lblWebLink->clear();
    showKeyState();
}
