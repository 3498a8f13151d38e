/*
 * Shows a panel over its parent area while an upload runs, with a progress bar fed by the writer's
 * recordStarting signal and a Cancel button. Cancel, Escape anywhere in the window, and an attempt
 * to close the window while the writer runs all emit cancelRequested, which reaches the writer's
 * cancel slot. Event filters on the area and its top-level window re-lay out the controls on
 * resize and hold the window open during a write. showProgress sets the bar's range, lays out the
 * controls and brings the panel up.
 */
#include "uploadpanel.h"

#include "controls/ui/twips.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace {

// The designed places of the panel's controls, in twips.
namespace Layout {
// Each of these is turned into pixels for this widget by Twips::toPixels when the controls are
// laid out.
constexpr int BarLeft = 480;
constexpr int BarHeight = 375;
constexpr int LabelHeight = 255;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 375;
constexpr int ButtonGap = 150;
} // namespace Layout

} // namespace

UploadPanel::UploadPanel(QWidget *area) : QWidget(area)
{
    setObjectName(QStringLiteral("picUpload"));
    setAutoFillBackground(true);

    lblProgress = new QLabel(tr("Please Wait..."), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    cmdCancelUpload = new QPushButton(tr("Cancel"), this);
    cmdCancelUpload->setObjectName(QStringLiteral("cmdCancelUpload"));
    // WindowShortcut lets Escape fire from any widget in the window. It is routed through the
    // button's click so it takes the same path as pressing Cancel.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);

    connect(cmdCancelUpload, &QPushButton::clicked, this, &UploadPanel::cancelRequested);
    connect(escape, &QShortcut::activated, cmdCancelUpload, &QPushButton::click);
    // Both the button and the close filter end in this one signal, so there is a single route to
    // the writer's cancel.
    connect(this, &UploadPanel::cancelRequested, &m_writer, &DisplayWriter::cancel);
    connect(&m_writer, &DisplayWriter::recordStarting, ProgressBar1, &QProgressBar::setValue);

    // When the area is itself the top-level window, the second filter is skipped so the same
    // object is not filtered twice.
    area->installEventFilter(this);
    if (QWidget *window = area->window(); window != area)
        window->installEventFilter(this);
    hide();
}

void UploadPanel::showProgress(int maximum)
{
    ProgressBar1->setRange(0, maximum);
    // The bar is reset to zero because the panel is reused from one upload to the next.
    ProgressBar1->setValue(0);
    layoutControls();
    // raise() puts the panel above its sibling widgets so it covers them.
    raise();
    show();
    cmdCancelUpload->setFocus();
}

bool UploadPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        layoutControls();
    // The window stays while a table goes out; closing it asks the upload to stop.
    if (watched == window() && event->type() == QEvent::Close && m_writer.isRunning()) {
        // Ignoring the event and returning true keeps the window open; the close becomes a cancel
        // request, and the user closes again once the write has stopped.
        event->ignore();
        Q_EMIT cancelRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UploadPanel::layoutControls()
{
    const auto px = [this](int twips) { return Twips::toPixels(twips, this); };
    // The panel always fills its parent's whole rectangle.
    setGeometry(parentWidget()->rect());
    const int left = px(Layout::BarLeft);
    // The bar's top is at the vertical middle, with an equal margin on each side. qMax keeps the
    // width at zero rather than negative when the area is narrower than two margins.
    ProgressBar1->setGeometry(left, height() / 2, qMax(0, width() - 2 * left),
                              px(Layout::BarHeight));
    lblProgress->setGeometry(left, ProgressBar1->y() - px(Layout::LabelHeight),
                             ProgressBar1->width(), px(Layout::LabelHeight));
    // The button is right-aligned with the bar's right edge and sits one gap below it.
    cmdCancelUpload->setGeometry(ProgressBar1->x() + ProgressBar1->width() -
                                     px(Layout::ButtonWidth),
                                 ProgressBar1->y() + ProgressBar1->height() + px(Layout::ButtonGap),
                                 px(Layout::ButtonWidth), px(Layout::ButtonHeight));
}
