#pragma once

#include <QLabel>
#include <QMap>

#include <chrono>

// Notices about the station itself (the receiver lost, calls held from the database) in a
// band of the main window. Nothing modal: a notice never hides a call and never waits for an
// answer. Each subject has one notice, replaced when its news changes, so an outage is told
// once and its end in the same place.
class NoticeBanner : public QLabel
{
    Q_OBJECT

public:
    explicit NoticeBanner(QWidget *parent = nullptr);

    // Shows `text` as the notice of `subject`; with `shownFor` above zero it leaves after
    // that time unless replaced meanwhile.
    void setNotice(const QString &subject, const QString &text,
                   std::chrono::seconds shownFor = std::chrono::seconds(0));
    void clearNotice(const QString &subject);

Q_SIGNALS:
    // Shown, hidden or grown: the window lays itself out again.
    void changed();

private:
    void showNotices();

    struct Notice
    {
        QString text;
        quint64 serial = 0;
    };
    QMap<QString, Notice> m_notices;
    quint64 m_serial = 0;
};
