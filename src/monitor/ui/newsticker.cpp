/*
 * Splits a ";"-separated text into trimmed, non-empty items and shows one at a time. showItem
 * stops both timers and starts a slide from one widget width to the right down to rest. The
 * slide's end starts the pause, and the pause's timeout calls advance, which wraps to the first
 * item after the last. paintEvent reads the slide's current value to place the text, so each step
 * of the animation repaints.
 */
#include "newsticker.h"

#include "controls/ui/twips.h"
#include "controls/ui/windowfont.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int Margin = 2;

// " a; ;b " gives "a" and "b": empty parts are dropped, so a trailing ";" adds no blank item.
QStringList itemsOf(const QString &text)
{
    QStringList items;
    for (const QString &part : text.split(u';')) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

} // namespace

NewsTicker::NewsTicker(QWidget *parent) : QWidget(parent)
{
    setFont(tahoma());
    // paintEvent fills the whole widget with white, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &NewsTicker::advance);

    // The slide runs from a full width away down to rest; the pause starts once it lands.
    m_slide.setDuration(SlideMs);
    m_slide.setStartValue(1.0);
    m_slide.setEndValue(0.0);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, qOverload<>(&NewsTicker::update));
    connect(&m_slide, &QVariantAnimation::finished, &m_pause, qOverload<>(&QTimer::start));
}

QString NewsTicker::text() const
{
    return m_text;
}

void NewsTicker::setText(const QString &text)
{
    const QStringList items = itemsOf(text);
    m_text = text;
    // The station sends the same text every minute; only a change restarts the rotation.
    if (items == m_items)
        return;
    m_items = items;
    showItem(0);
}

QString NewsTicker::currentItem() const
{
    // value() gives an empty string when there are no items, so the ticker then paints only white.
    return m_items.value(m_index);
}

QString NewsTicker::displayedText() const
{
    return fontMetrics().elidedText(currentItem(), Qt::ElideRight, textArea().width());
}

bool NewsTicker::isSliding() const
{
    return m_slide.state() == QAbstractAnimation::Running;
}

void NewsTicker::advance()
{
    // A lone item would only slide in over itself.
    if (m_items.size() < 2)
        return;
    // With three items, index 2 moves to 0.
    showItem((m_index + 1) % m_items.size());
}

void NewsTicker::showItem(qsizetype index)
{
    m_index = index;
    m_pause.stop();
    m_slide.stop();
    // With no items nothing slides, so the pause never starts and the rotation stops until new
    // text arrives.
    if (!m_items.isEmpty())
        m_slide.start();
    update();
}

QSize NewsTicker::sizeHint() const
{
    return {Twips::toPixels(2175, this),
            std::max(Twips::toPixels(255, this), minimumSizeHint().height())};
}

QSize NewsTicker::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 4, fontMetrics().height() + Margin};
}

QRect NewsTicker::textArea() const
{
    return rect().adjusted(Margin, 0, -Margin, 0);
}

void NewsTicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);

    const QString shown = displayedText();
    if (shown.isEmpty())
        return;

    // At a slide value of 0.5 and a width of 200, the text is drawn 100 px to the right of its
    // rest position.
    const int offset = isSliding() ? int(m_slide.currentValue().toDouble() * width()) : 0;
    painter.setPen(Qt::black);
    painter.drawText(textArea().translated(offset, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
