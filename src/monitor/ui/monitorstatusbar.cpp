/*
 * A status bar with fixed-width date and time panels and a status panel that takes the rest of the
 * width. A one-second timer rereads the Clock and writes both panels in the system locale's short
 * formats, so a change of minute or day shows within a second.
 */
#include "monitorstatusbar.h"

#include "base/clock.h"
#include "controls/ui/twips.h"

#include <QLabel>
#include <QLocale>

MonitorStatusBar::MonitorStatusBar(const Clock &clock, QWidget *parent)
    : QStatusBar(parent), m_clock(clock), m_date(new QLabel(this)), m_time(new QLabel(this)),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(true);
    for (QLabel *panel : {m_date, m_time}) {
        // 1764 twips is turned into pixels for this widget's screen, so the panels keep their size
        // at any DPI.
        panel->setFixedWidth(Twips::toPixels(1764, this));
        panel->setAlignment(Qt::AlignCenter);
    }
    m_status->setToolTip(tr("Displays the current incoming call status from call points"));
    addWidget(m_date);
    addWidget(m_time);
    addWidget(m_status, 1);

    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &MonitorStatusBar::showClock);
    m_tick.start();
    // Filled at once so the panels are not empty for the first second.
    showClock();
}

QString MonitorStatusBar::dateText() const
{
    return m_date->text();
}

QString MonitorStatusBar::timeText() const
{
    return m_time->text();
}

void MonitorStatusBar::showClock()
{
    const QDateTime now = m_clock.now();
    // A default-constructed QLocale follows the system locale, unlike the fixed C locale of the
    // call lists.
    const QLocale locale;
    m_date->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_time->setText(locale.toString(now.time(), QLocale::ShortFormat));
}
