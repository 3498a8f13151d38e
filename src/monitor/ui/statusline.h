#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QLabel;
class QLineEdit;

// The short status text of the main window, repeated in the status bar. A new text shows in
// blue and falls back to "Status: Waiting" in black after a while.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    static inline const QString Waiting = QStringLiteral("Status: Waiting");
    static inline const QString IncomingCall = QStringLiteral("Status: Incoming Call");
    static inline const QString PortClosed = QStringLiteral("Status: Port Closed");

    StatusLine(QLineEdit *txtInfo, QLabel *panel, QObject *parent = nullptr);

    void ShowStatus(const QString &text);
    // The text as shown, with the mark.
    QString text() const;
    // Follows every text from now on, so that a demo is never taken for a live ward.
    void setMark(const QString &mark);

    // How long a text stays; zero keeps it for ever.
    void setFallbackInterval(std::chrono::milliseconds interval);
    // Arms the fall-back as start-up does, so the first tick settles the colour.
    void start();

private:
    void fallBack();
    void arm();
    void display(const QString &text);

    QPointer<QLineEdit> m_txtInfo;
    QPointer<QLabel> m_panel;
    QString m_mark;
    QString m_shown; // without the mark
    QTimer m_timClearMessage{this};
};
