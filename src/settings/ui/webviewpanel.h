#pragma once

#include "webview/webviewsettings.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsStore;

// The "Web" tab of the settings window: whether the calls are served to browsers, where,
// and the access key. A new key is shown once, as the link to open on the display.
class WebViewPanel : public QWidget
{
    Q_OBJECT

public:
    explicit WebViewPanel(SettingsStore &store, QWidget *parent = nullptr);

    // Stores what the panel shows.
    void save();

private:
    void load();
    void generateKey();
    void removeKey();
    void showKeyState();
    WebViewSettings shown() const;

    SettingsStore &m_store;
    QString m_accessKey;

    QCheckBox *chkWebEnabled = nullptr;
    QLineEdit *txtWebAddress = nullptr;
    QLineEdit *txtWebPort = nullptr;
    QLabel *lblWebKey = nullptr;
    QLabel *lblWebLink = nullptr;
    QPushButton *cmdGenerateKey = nullptr;
    QPushButton *cmdRemoveKey = nullptr;
};
