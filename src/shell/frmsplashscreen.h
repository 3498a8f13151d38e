#pragma once

#include <QDialog>
#include <QTimer>

#include <chrono>

class QLabel;

// The borderless picture window shown at start-up, closing itself, and as the About box,
// closed by a click or Escape.
class frmSplashscreen : public QDialog
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DisposeDelay{3000};

    explicit frmSplashscreen(QWidget *parent = nullptr);

    bool AutoDispose() const { return m_autoDispose; }
    void setAutoDispose(bool autoDispose);
    // How long the window stays once AutoDispose is set.
    void setDisposeDelay(std::chrono::milliseconds delay);

    QString versionText() const;
    QString additionalInfo() const;
    void setAdditionalInfo(const QString &text);

private:
    bool m_autoDispose = false;
    QTimer m_timSplash;
    QLabel *m_lblVersion = nullptr;
    QLabel *m_lblAdditionalInfo = nullptr;
};
