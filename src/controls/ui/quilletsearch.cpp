/*
 * Builds a search box from an outlined frame, a panel on the box's background, a borderless line
 * edit and clickable icons, all placed in twips converted to pixels. The edit also serves as its
 * own placeholder: when it is empty and unfocused it shows the checked category's caption in
 * placeholder colour, and hasSearchText tells real text from such a caption. An event filter on
 * the edit and the icons drives the rest. Keys are offered to the host through signals before the
 * edit sees them, focus swaps placeholder and typing, and icon clicks clear the text or open the
 * category menu.
 */
#include "quilletsearch.h"

#include "twips.h"
#include "windowfont.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace {

// Layout in twips, as the control was first drawn.
constexpr double Inset = 15;
constexpr double TextLeft = 420;
constexpr double TextTop = 30;
constexpr double TextWidth = 1800;
constexpr double TextHeight = 285;
constexpr double IconLeft = 30;
constexpr double IconWidth = 300;
constexpr double IconHeight = 240;
constexpr double EndSearchSide = 240;
constexpr double EndSearchGap = 50;

// A transparent start, so the painted icon has no background around it.
QPixmap newIcon(int width, int height)
{
    QPixmap icon(width, height);
    icon.fill(Qt::transparent);
    return icon;
}

// Draws in the pixels of a 16-high icon: the handle first, then the lens over its inner end.
void drawMagnifier(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(13.0, 13.0));
    painter.setPen(QPen(QColor(60, 80, 120), 1.4));
    painter.setBrush(QColor(220, 235, 250));
    painter.drawEllipse(QPointF(6.5, 6.5), 4.3, 4.3);
}

QPixmap magnifierIcon()
{
    QPixmap icon = newIcon(20, 16);
    QPainter painter(&icon);
    drawMagnifier(painter);
    return icon;
}

// The same magnifier with a small downward triangle to its right, showing that a menu opens from
// it.
QPixmap magnifierDropIcon()
{
    QPixmap icon = newIcon(20, 16);
    QPainter painter(&icon);
    drawMagnifier(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 60));
    painter.drawPolygon(QPolygonF{{14.5, 10.0}, {19.5, 10.0}, {17.0, 12.5}});
    return icon;
}

QPixmap endSearchIcon()
{
    QPixmap icon = newIcon(16, 16);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 150, 150));
    painter.drawEllipse(QRectF(1.0, 1.0, 14.0, 14.0));
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    return icon;
}

// Some keyboards give Delete the DEL character, but it edits rather than types.
bool producesCharacter(const QKeyEvent *event)
{
    return !event->text().isEmpty() && event->key() != Qt::Key_Delete;
}

// The type is checked before the cast, so only mouse events of that type are read as QMouseEvent.
bool isLeftButton(const QEvent *event, QEvent::Type type)
{
    return event->type() == type &&
           static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton;
}

} // namespace

QuilletSearch::QuilletSearch(QWidget *parent) : QWidget(parent)
{
    setFont(tahoma());

    m_txtOutline->setObjectName(QStringLiteral("txtOutline"));
    m_txtOutline->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    // The panel shares the box's background so the borderless edit and the icons sit on one
    // surface.
    m_picHolder->setObjectName(QStringLiteral("picHolder"));
    m_picHolder->setBackgroundRole(QPalette::Base);
    m_picHolder->setAutoFillBackground(true);

    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_txtSearch->setFrame(false);
    // Only the x stays from here; layoutParts sizes the edit to the holder on every resize.
    m_txtSearch->setGeometry(Twips::toPixels(TextLeft, this), Twips::toPixels(TextTop, this),
                             Twips::toPixels(TextWidth, this), Twips::toPixels(TextHeight, this));
    // The filter sees the edit's keys and focus changes before the edit does.
    m_txtSearch->installEventFilter(this);

    // Both magnifiers share this place; layoutParts copies the drop icon's geometry to the plain
    // one.
    const QRect iconPlace(Twips::toPixels(IconLeft, this), 0, Twips::toPixels(IconWidth, this),
                          Twips::toPixels(IconHeight, this));
    m_imgSearchDrop->setObjectName(QStringLiteral("imgSearchDrop"));
    m_imgSearchDrop->setPixmap(magnifierDropIcon());
    m_imgSearchDrop->setGeometry(iconPlace);
    m_imgSearchDrop->installEventFilter(this);

    m_imgSearch->setObjectName(QStringLiteral("imgSearch"));
    m_imgSearch->setPixmap(magnifierIcon());
    m_imgSearch->hide();

    const int endSearchSide = Twips::toPixels(EndSearchSide, this);
    m_imgEndSearch->setObjectName(QStringLiteral("imgEndSearch"));
    m_imgEndSearch->setPixmap(endSearchIcon());
    m_imgEndSearch->resize(endSearchSide, endSearchSide);
    m_imgEndSearch->setToolTip(tr("Clear the search"));
    m_imgEndSearch->hide();
    m_imgEndSearch->installEventFilter(this);

    m_mnuSearch->setObjectName(QStringLiteral("mnuSearch"));
    connect(m_mnuSearch, &QMenu::triggered, this, &QuilletSearch::entryChosen);
    // Entry 0 starts checked, so its caption is the first placeholder; ListCount leaves it out.
    AddItem(tr("Search"));
    m_mnuSearchList.constFirst()->setChecked(true);

    // Whatever height a host asks for, the control stays one line of text high: the height
    // of its text box.
    setFixedHeight(Twips::toPixels(TextHeight, this));
    // Focus given to the control goes to the edit, where it swaps the placeholder out.
    setFocusProxy(m_txtSearch);
    showPlaceholder(SelectedSearchCatagory());
    layoutParts();
}

QString QuilletSearch::Text() const
{
    return hasSearchText() ? m_txtSearch->text() : QString();
}

void QuilletSearch::setText(const QString &text)
{
    m_txtSearch->setText(text);
}

bool QuilletSearch::SearchDropDown() const
{
    // isHidden rather than isVisible, so the answer holds before the control itself is shown.
    return !m_imgSearchDrop->isHidden();
}

void QuilletSearch::setSearchDropDown(bool dropDown)
{
    m_imgSearchDrop->setVisible(dropDown);
    // The plain magnifier has no event filter, so without the drop icon a click opens no menu.
    m_imgSearch->setVisible(!dropDown);
}

void QuilletSearch::AddItem(const QString &caption)
{
    QAction *entry = m_mnuSearch->addAction(caption);
    entry->setObjectName(QStringLiteral("mnuSearchList"));
    entry->setCheckable(true);
    // The entries are checkable but share no action group; entryChosen keeps a single one checked.
    m_mnuSearchList.append(entry);
}

void QuilletSearch::EditSearchCatagories(int index, const QString &caption)
{
    if (index >= 0 && index < m_mnuSearchList.size())
        m_mnuSearchList.at(index)->setText(caption);
}

// Hides the entry rather than deleting it, so later indices keep their meaning and ListCount still
// counts it.
void QuilletSearch::RemoveItem(int index)
{
    // Entry 0 is the fallback placeholder and never goes.
    if (index > 0 && index < m_mnuSearchList.size())
        m_mnuSearchList.at(index)->setVisible(false);
}

int QuilletSearch::ListCount() const
{
    // Entry 0 is left out but hidden entries are counted: with entries 0, 1 and 2 this gives 2.
    return int(m_mnuSearchList.size()) - 1;
}

int QuilletSearch::ListIndex(const QString &caption) const
{
    for (int index = 0; index < m_mnuSearchList.size(); ++index) {
        if (m_mnuSearchList.at(index)->text().compare(caption, Qt::CaseInsensitive) == 0)
            return index;
    }
    // No match also gives 0, the same as matching the first entry.
    return 0;
}

QString QuilletSearch::SelectedSearchCatagory() const
{
    for (const QAction *entry : m_mnuSearchList) {
        if (entry->isChecked())
            return entry->text();
    }
    return {};
}

QSize QuilletSearch::sizeHint() const
{
    // Room for both insets, the edit's left offset and width, and the clear icon with its gap; the
    // height stays fixed.
    const int width = 2 * Twips::toPixels(Inset, this) + Twips::toPixels(TextLeft, this) +
                      Twips::toPixels(TextWidth, this) + Twips::toPixels(EndSearchSide, this) +
                      Twips::toPixels(EndSearchGap, this);
    return {width, height()};
}

QSize QuilletSearch::minimumSizeHint() const
{
    // At this width layoutParts computes a negative width for the edit and leaves its geometry as
    // it was.
    return {m_txtSearch->x() + m_imgEndSearch->width(), height()};
}

bool QuilletSearch::hasSearchText() const
{
    const QString text = m_txtSearch->text();
    // An empty edit, the word search in any case, or an exact, case-sensitive match of any entry's
    // caption all count as no search text.
    if (text.isEmpty() || text.compare(QLatin1String("search"), Qt::CaseInsensitive) == 0)
        return false;
    for (const QAction *entry : m_mnuSearchList) {
        if (entry->text() == text)
            return false;
    }
    return true;
}

void QuilletSearch::showPlaceholder(const QString &caption)
{
    setTextColour(palette().color(QPalette::PlaceholderText));
    m_txtSearch->setText(caption);
}

void QuilletSearch::setTextColour(const QColor &colour)
{
    QPalette textPalette = m_txtSearch->palette();
    textPalette.setColor(QPalette::Text, colour);
    m_txtSearch->setPalette(textPalette);
}

void QuilletSearch::layoutParts()
{
    const int inset = Twips::toPixels(Inset, this);
    const int gap = Twips::toPixels(EndSearchGap, this);

    // The outline covers the whole control and the holder sits inset within it, so the frame shows
    // around the edge.
    m_txtOutline->setGeometry(rect());

    const QSize holder(width() - 2 * inset, height() - 2 * inset);
    // A control smaller than both insets keeps the holder's last geometry.
    if (holder.isValid())
        m_picHolder->setGeometry(QRect(QPoint(inset, inset), holder));

    // Aligned to the holder's right edge less the gap and centred in its height; skipped when the
    // holder is too narrow.
    const int endSearchLeft = m_picHolder->width() - m_imgEndSearch->width() - gap;
    if (endSearchLeft >= 0)
        m_imgEndSearch->move(endSearchLeft, (m_picHolder->height() - m_imgEndSearch->height()) / 2);

    // The text line fills the holder's height; the control is as high as one line.
    const int textWidth = m_picHolder->width() - m_txtSearch->x() - m_imgEndSearch->width() - gap;
    // When there is no room, the edit keeps its old width.
    if (textWidth >= 0)
        m_txtSearch->setGeometry(m_txtSearch->x(), 0, textWidth, m_picHolder->height());

    // Keeps the plain magnifier in the drop icon's place, so swapping them in setSearchDropDown
    // changes only the picture.
    m_imgSearch->setGeometry(m_imgSearchDrop->geometry());
}

void QuilletSearch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool QuilletSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtSearch) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Only key presses can be swallowed; the returned value decides whether the edit sees
            // the key.
            return keyPressed(static_cast<QKeyEvent *>(event));
        case QEvent::KeyRelease:
            keyReleased(static_cast<QKeyEvent *>(event));
            break;
        case QEvent::FocusIn:
            focusEntered();
            break;
        case QEvent::FocusOut:
            focusLeft();
            break;
        default:
            break;
        }
    } else if (watched == m_imgEndSearch || watched == m_imgSearchDrop) {
        // Taking the press keeps the release, the click, on the icon.
        if (isLeftButton(event, QEvent::MouseButtonPress))
            return true;
        if (isLeftButton(event, QEvent::MouseButtonRelease)) {
            if (watched == m_imgEndSearch)
                endSearchClicked();
            else
                dropIconClicked();
            return true;
        }
    }
    // Releases, focus changes and anything not taken above reach their target as usual.
    return QWidget::eventFilter(watched, event);
}

void QuilletSearch::replaceKey(int key, const QString &text)
{
    // Read only while KeyDown and KeyPress are handled: keyPressed clears it before emitting and
    // reads it afterwards.
    m_replacement = Replacement{key, text};
}

bool QuilletSearch::keyPressed(QKeyEvent *event)
{
    // The replacement key passes through this filter again; m_forwarding lets it reach the edit
    // untouched.
    if (m_forwarding)
        return false;
    // The edit has not seen the key yet: this is the text from before it.
    const bool searching = hasSearchText();
    // The clear icon and black text follow the text from before this key; keyReleased updates the
    // icon once the edit has changed.
    m_imgEndSearch->setVisible(searching);
    if (searching)
        setTextColour(Qt::black);

    m_replacement.reset();
    // A handler that ignores the event cancels the key, and KeyPress is then not emitted.
    Q_EMIT KeyDown(event);
    if (event->isAccepted() && producesCharacter(event))
        Q_EMIT KeyPress(event);
    if (event->isAccepted() && m_replacement) {
        // The host's key goes to the box in place of the one pressed.
        QKeyEvent replaced(QEvent::KeyPress, m_replacement->key, event->modifiers(),
                           m_replacement->text, event->isAutoRepeat());
        m_replacement.reset();
        m_forwarding = true;
        // Sent at once, so m_forwarding is set only while the edit handles the replacement; the
        // original key is swallowed.
        QCoreApplication::sendEvent(m_txtSearch, &replaced);
        m_forwarding = false;
        return true;
    }
    if (event->isAccepted())
        return false;

    // Cancelled by the host: the key stops here rather than travelling on to the window.
    event->accept();
    return true;
}

void QuilletSearch::keyReleased(QKeyEvent *event)
{
    // Runs after the edit has applied the key, so the clear icon matches the text as it now is.
    m_imgEndSearch->setVisible(hasSearchText());
    Q_EMIT KeyUp(event);
}

void QuilletSearch::focusEntered()
{
    // Real text stays for editing; a caption is removed so that typing starts from empty.
    if (hasSearchText())
        return;
    m_txtSearch->clear();
    setTextColour(Qt::black);
}

void QuilletSearch::focusLeft()
{
    // An empty edit or a leftover caption shows the current category's caption again.
    if (!hasSearchText())
        showPlaceholder(SelectedSearchCatagory());
}

void QuilletSearch::endSearchClicked()
{
    m_imgEndSearch->hide();
    m_txtSearch->clear();
    setTextColour(Qt::black);
    m_txtSearch->end(false);
    Q_EMIT EndSearchClick();
}

void QuilletSearch::dropIconClicked()
{
    if (!SearchDropDown())
        return;
    // Opens below and to the right of the icon area, using the plain magnifier's height, which
    // layoutParts makes equal to the drop icon's.
    m_mnuSearch->popup(mapToGlobal(QPoint(m_imgSearchDrop->width(), m_imgSearch->height())));
}

void QuilletSearch::entryChosen(QAction *entry)
{
    // Unchecking all and checking the chosen one keeps exactly one entry checked.
    for (QAction *other : std::as_const(m_mnuSearchList))
        other->setChecked(false);
    entry->setChecked(true);

    const QString caption = entry->text();
    // Only the placeholder follows the new category, selected so that typing replaces it; real
    // search text stays.
    if (!hasSearchText()) {
        showPlaceholder(caption);
        m_txtSearch->selectAll();
    }
    // Emitted whether or not there was search text.
    Q_EMIT SearchFieldClick(caption);
}
