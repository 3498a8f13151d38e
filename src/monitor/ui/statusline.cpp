/*
 * Shows one status text in both a line edit and a label, with an optional mark before it. A new
 * text turns blue, and a single-shot timer later puts the waiting text back in black. The text is
 * kept without its mark, so a changed mark redraws it and a repeated text is recognised.
 */
#include "statusline.h"

#include <QLabel>
#include <QLineEdit>

namespace {

void setTextColour(QLineEdit *edit, const QColor &colour)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, colour);
    edit->setPalette(palette);
}

} // namespace

StatusLine::StatusLine(QLineEdit *txtInfo, QLabel *panel, QObject *parent)
    : QObject(parent), m_txtInfo(txtInfo), m_panel(panel)
{
    m_timClearMessage.setObjectName(QStringLiteral("timClearMessage"));
    m_timClearMessage.setSingleShot(true);
    connect(&m_timClearMessage, &QTimer::timeout, this, &StatusLine::fallBack);
    // Leaves the colour as it is; start() arms the timer so that its first timeout sets black.
    display(Waiting);
}

void StatusLine::ShowStatus(const QString &text)
{
    // Showing the same text again does not prolong it.
    if (m_shown == text)
        return;
    setTextColour(m_txtInfo, Qt::blue);
    display(text);
    arm();
}

QString StatusLine::text() const
{
    return m_txtInfo->text();
}

void StatusLine::setFallbackInterval(std::chrono::milliseconds interval)
{
    m_timClearMessage.setInterval(interval);
    if (interval.count() == 0)
        m_timClearMessage.stop();
}

void StatusLine::start()
{
    arm();
}

void StatusLine::setMark(const QString &mark)
{
    m_mark = mark;
    display(m_shown);
}

void StatusLine::fallBack()
{
    display(Waiting);
    setTextColour(m_txtInfo, Qt::black);
}

void StatusLine::arm()
{
    // Zero means the text stays, so the timer is not started.
    if (m_timClearMessage.interval() > 0)
        m_timClearMessage.start();
}

void StatusLine::display(const QString &text)
{
    m_shown = text;
    // The mark goes first, where a narrow field never cuts it off.
    const QString marked = m_mark.isEmpty() ? text : QStringLiteral("%1 - %2").arg(m_mark, text);
    m_txtInfo->setText(marked);
    m_panel->setText(marked);
}
