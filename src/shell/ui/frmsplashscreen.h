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

    // The version as the window shows it: plain decimals joined by dots.
    static QString versionLine(int major, int minor, int revision);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_autoDispose = false;
    // A child, so it lives and dies with the window.
    QTimer m_timSplash{this};
    QLabel *m_lblVersion = nullptr;
    QLabel *m_lblAdditionalInfo = nullptr;
};
