/*
 * Creates the main window's controls at their designed places in twips and lays them out again as
 * the window changes. The constructor makes the white central area and its controls, with the
 * assist heading, icon, assist list and console starting hidden. ResizeListviews stretches both
 * queue lists over the inner area, gives the assist list the upper half while it shows, and gives
 * notices the bottom of the normal list's place. layoutControls runs that, then centres the assist
 * heading and pins the ticker top right. applyColumns and storeColumns carry column widths between
 * the lists and a WindowGeometry in twips.
 */
#include "mainlayout.h"

#include "controls/ui/twips.h"
#include "controls/ui/windowfont.h"
#include "intake/clsqueueitems.h"
#include "intake/ui/debugconsole.h"
#include "monitor/ui/monitorstatusbar.h"
#include "monitor/ui/newsticker.h"
#include "monitor/ui/noticebanner.h"
#include "monitor/ui/pictures.h"
#include "monitor/ui/queuelistview.h"
#include "station/windowgeometry.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>

namespace {

// The designed places of the window's controls, in twips.
constexpr int ListLeft = 120;
constexpr int AssistListTop = 960;
constexpr int AssistListHeightMargin = 400;
constexpr int ListGap = 150;
constexpr int HiddenAssistShift = 250;
constexpr int NormalListBottomAdjust = 130;
constexpr int IconGap = 150;
constexpr int TickerRightMargin = 150;
constexpr int TickerGap = 260;

// Names the widget and places it by twips.
void place(QWidget *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    Twips::place(widget, left, top, width, height);
}

} // namespace

MainLayout::MainLayout(QMainWindow &window, const Clock &clock) : m_window(window)
{
    auto *central = new QWidget(&window);
    central->setAutoFillBackground(true);
    QPalette palette = central->palette();
    palette.setColor(QPalette::Window, Qt::white);
    central->setPalette(palette);
    central->setFont(tahoma(8.25));
    window.setCentralWidget(central);
    m_area = central;

    lblTitle = new QLabel(central);
    lblTitle->setFont(tahoma(15.75, true));
    place(lblTitle, "lblTitle", 120, 120, 2895, 375);

    txtInfo = new QLineEdit(central);
    txtInfo->setReadOnly(true);
    txtInfo->setFrame(false);
    txtInfo->setFocusPolicy(Qt::NoFocus);
    place(txtInfo, "txtInfo", 120, 480, 2550, 195);

    m_newsTicker = new NewsTicker(central);
    place(m_newsTicker, "NewsTicker", 4680, 480, 2175, 255);
    // The ticker is never narrower than designed: it widens to its current text plus a 150-twip
    // margin.
    const int tickerText =
        m_newsTicker->fontMetrics().horizontalAdvance(m_newsTicker->text()) + px(150);
    m_newsTicker->resize(qMax(m_newsTicker->width(), tickerText), m_newsTicker->height());

    lblAssist = new QLabel(QObject::tr("Assist Call"), central);
    lblAssist->setFont(tahoma(15.75, true));
    lblAssist->setAlignment(Qt::AlignCenter);
    place(lblAssist, "lblAssist", 3000, 600, 1695, 375);
    // Where Tahoma is missing the fallback font runs wider: keep the whole heading.
    lblAssist->resize(qMax(lblAssist->width(), lblAssist->sizeHint().width()), lblAssist->height());
    lblAssist->hide();

    imgAssist = new QLabel(central);
    place(imgAssist, "imgAssist", 2685, 675, 240, 240);
    imgAssist->setPixmap(Pictures::warningIcon(imgAssist->width()));
    imgAssist->hide();

    // Assist list is made first; both exist before either is placed.
    for (CallPointCodeType type : {clsQueueItems::AssistQueue, clsQueueItems::NormalQueue})
        lvwQueue[type] = new QueueListView(central);
    QueueListView *assist = lvwQueue[clsQueueItems::AssistQueue];
    place(assist, "lvwQueue0", ListLeft, AssistListTop, 6495, 1455);
    assist->setFont(tahoma(12, true));
    QPalette assistPalette = assist->palette();
    assistPalette.setColor(QPalette::Text, QColor(255, 0, 0));
    assistPalette.setBrush(QPalette::Base, QBrush(Pictures::assistBackground()));
    assist->setPalette(assistPalette);
    assist->hide();
    place(lvwQueue[clsQueueItems::NormalQueue], "lvwQueue1", ListLeft, 2520, 6495, 2175);
    lvwQueue[clsQueueItems::NormalQueue]->setFont(tahoma(12));

    txtDebug = new DebugConsole(central);
    place(txtDebug, "txtDebug", 3000, 3120, 3135, 1455);
    txtDebug->hide();

    // Parented to the window, not the central area, so the area's height leaves the status bar
    // out.
    StatusBar1 = new MonitorStatusBar(clock, &window);
    window.setStatusBar(StatusBar1);

    // Given no place here: ResizeListviews places it whenever it shows.
    m_notices = new NoticeBanner(central);
}

int MainLayout::px(int twips) const
{
    return Twips::toPixels(twips, m_area);
}

void MainLayout::ResizeListviews()
{
    if (m_window.isMinimized())
        return;
    // The designed layout counts the status bar inside the window's inner area.
    const int innerWidth = m_area->width();
    const int innerHeight = m_area->height() + StatusBar1->height();

    QueueListView *assist = lvwQueue[clsQueueItems::AssistQueue];
    QueueListView *normal = lvwQueue[clsQueueItems::NormalQueue];
    const int left = px(ListLeft);
    const int assistTop = px(AssistListTop);
    // The same left margin on both sides, clamped to zero for a window narrower than two margins.
    const int listWidth = qMax(0, innerWidth - 2 * left);
    // Half the inner height, less the list's top and a margin; in twips, an inner height of 6000
    // gives 3000 − 960 − 400 = 1640.
    const int assistHeight = qMax(0, innerHeight / 2 - assistTop - px(AssistListHeightMargin));
    assist->setGeometry(left, assistTop, listWidth, assistHeight);

    // isHidden, not isVisible: it follows what was set on the list even while the window itself is
    // not shown.
    const bool assistShown = !assist->isHidden();
    lblAssist->setVisible(assistShown);
    imgAssist->setVisible(assistShown);

    // Shown, the normal list starts a gap below the assist list; hidden, it moves 250 twips above
    // where the assist list would start.
    const int normalTop =
        assistShown ? assistTop + assistHeight + px(ListGap) : assistTop - px(HiddenAssistShift);
    // The rest of the inner height, less the status bar and a bottom margin equal to the left one,
    // plus 130 twips; in twips, with the assist list hidden and a 300-twip status bar, 6000 − 710
    // − 300 − 120 + 130 = 5000.
    int normalHeight =
        qMax(0, innerHeight - normalTop - StatusBar1->height() - left + px(NormalListBottomAdjust));
    // Notices take the bottom of the normal list's place: they never cover a call.
    if (!m_notices->isHidden()) {
        const int noticeHeight = m_notices->heightForWidth(listWidth);
        // The list gives up the notice's height plus a gap; a notice taller than that leaves it at
        // zero height.
        normalHeight = qMax(0, normalHeight - noticeHeight - px(ListGap));
        m_notices->setGeometry(left, normalTop + normalHeight + px(ListGap), listWidth,
                               noticeHeight);
    }
    normal->setGeometry(left, normalTop, listWidth, normalHeight);
}

void MainLayout::layoutControls()
{
    if (m_window.isMinimized())
        return;
    // Runs first, so the moves below read the lists' new geometry.
    ResizeListviews();
    const QueueListView *normal = lvwQueue[clsQueueItems::NormalQueue];
    // Centred on half the normal list's width, counted from the area's left edge; the icon sits
    // 150 twips left of the heading.
    lblAssist->move(normal->width() / 2 - lblAssist->width() / 2, lblAssist->y());
    imgAssist->move(lblAssist->x() - imgAssist->width() - px(IconGap), imgAssist->y());
    // Right-aligned with a 150-twip margin, its bottom 260 twips above the assist list's top,
    // which is placed whether the list shows or not.
    m_newsTicker->move(m_area->width() - m_newsTicker->width() - px(TickerRightMargin),
                       lvwQueue[clsQueueItems::AssistQueue]->y() - m_newsTicker->height() -
                           px(TickerGap));
}

void MainLayout::applyColumns(const WindowGeometry &geometry)
{
    // Both lists take the same stored widths.
    for (QueueListView *list : lvwQueue) {
        list->setColumnWidth(QueueListView::CallPointColumn, px(geometry.QueueColumn1));
        list->setColumnWidth(QueueListView::CallStartColumn, px(geometry.QueueColumn2));
        list->setColumnWidth(QueueListView::CallLengthColumn, px(geometry.QueueColumn3));
    }
}

void MainLayout::storeColumns(WindowGeometry &geometry) const
{
    // Widths are read from the assist list alone, even while it is hidden.
    const QueueListView *list = lvwQueue[clsQueueItems::AssistQueue];
    const auto twips = [this](int pixels) { return Twips::fromPixels(pixels, m_area); };
    geometry.QueueColumn1 = twips(list->columnWidth(QueueListView::CallPointColumn));
    geometry.QueueColumn2 = twips(list->columnWidth(QueueListView::CallStartColumn));
    geometry.QueueColumn3 = twips(list->columnWidth(QueueListView::CallLengthColumn));
}
