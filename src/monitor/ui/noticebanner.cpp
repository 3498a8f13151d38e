/*
 * A yellow, word-wrapped label listing one line per subject's notice, hidden when there are none.
 * Each notice carries a serial from a running counter. A timed notice's timer removes it only if
 * that serial is still the subject's, so a replacement outlives the timer of the notice it
 * replaced.
 */
#include "noticebanner.h"

#include <QTimer>

NoticeBanner::NoticeBanner(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblNotice"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMargin(4);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 243, 176));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setFrameShape(QFrame::Box);
    hide();
}

void NoticeBanner::setNotice(const QString &subject, const QString &text,
                             std::chrono::seconds shownFor)
{
    // The pre-increment starts serials at 1, so a missing subject, whose default serial is 0,
    // never matches.
    const quint64 serial = ++m_serial;
    m_notices.insert(subject, {text, serial});
    if (shownFor.count() > 0) {
        // Timer context is the banner, so the lambda is dropped if the banner goes first.
        QTimer::singleShot(shownFor, this, [this, subject, serial] {
            if (m_notices.value(subject).serial == serial)
                clearNotice(subject);
        });
    }
    showNotices();
}

void NoticeBanner::clearNotice(const QString &subject)
{
    if (m_notices.remove(subject) > 0)
        showNotices();
}

void NoticeBanner::showNotices()
{
    QStringList lines;
    // QMap iterates in key order, so the lines follow the subjects' names, not the order the
    // notices arrived.
    for (const Notice &notice : std::as_const(m_notices))
        lines.append(notice.text);
    setText(lines.join(QLatin1Char('\n')));
    setVisible(!lines.isEmpty());
    // Emitted on every show, even when the text is unchanged.
    Q_EMIT changed();
}
