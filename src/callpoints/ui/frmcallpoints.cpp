/*
 * Builds and runs the call point configuration window over one clsCallPoints directory that is
 * loaded when the window is built. The window shows a searchable list of names and numbers, a type
 * box, zone check boxes and a bar of action buttons. Each list row carries its call point's ID,
 * and every edit finds its record again through that ID. Type and zone changes go to all selected
 * records in memory and wait for Save, while a rename saves at once. Adding, removing and
 * importing go through helper namespaces and then refill the list, and during a refill m_filling
 * keeps list signals from acting on the directory.
 */
#include "frmcallpoints.h"

#include "base/dialogs.h"
#include "callpointaddcommands.h"
#include "callpoints/callpointfiles.h"
#include "controls/ui/mediabar.h"
#include "controls/ui/quilletsearch.h"
#include "controls/ui/twips.h"
#include "controls/ui/windowfont.h"
#include "displays/ui/uploadpanel.h"
#include "settings/clssettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

// Column indexes of the list; a row's ID is stored under Qt::UserRole of the name column.
enum Column { CallPointColumn, NumberColumn };

// The designed places of the controls, in twips.
namespace Layout {
constexpr int Left = 120;
constexpr int ListTop = 480;
constexpr int ListWidth = 4935;
constexpr int ListBottomGap = 150;
constexpr int NameColumnMargin = 350;
constexpr int NumberColumnWidth = 1200;
constexpr int CloseRightMargin = 150;
constexpr int SideLeft = 5280;
} // namespace Layout

} // namespace

frmCallPoints::frmCallPoints(const QSqlDatabase &conn, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_dialogs(dialogs), m_conn(conn)
{
    setObjectName(QStringLiteral("frmCallPoints"));
    setWindowTitle(tr("Call Point Configuration"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // The controls must exist before the zone names and the list fill below use them.
    createControls();
    createMenus();
    picUpload = new UploadPanel(centralWidget());

    m_callPoints.Init(m_conn);
    // The result is not checked: a failed read leaves the directory, and so the list, empty.
    m_callPoints.Load();

    clsSettings zoneNames;
    zoneNames.Init(m_conn);
    zoneNames.Load();
    // The check boxes take the zone names held in the settings.
    for (int zone = 1; zone <= clsSettings::ZoneCount; ++zone)
        chkZone[size_t(zone - 1)]->setText(zoneNames.Zone(zone));

    // A fill given no number selects nothing, so the first row is selected and shown here.
    RefreshCallPointList(false, QString());
    if (QTreeWidgetItem *first = lvwItems->topLevelItem(0)) {
        lvwItems->setCurrentItem(first);
        showCallPoint(first);
    }
    // The designed size in twips, then centred on the primary screen's free area when there is a
    // screen.
    resize(Twips::toPixels(9885, this), Twips::toPixels(7065, this));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmCallPoints::~frmCallPoints()
{
    // An open editor commits as the list goes, after the directory is gone.
    lvwItems->disconnect(this);
}

void frmCallPoints::createControls()
{
    auto *central = new QWidget(this);
    central->setFont(tahoma());
    setCentralWidget(central);
    const auto px = [central](int twips) { return Twips::toPixels(twips, central); };

    txtSearch = new QuilletSearch(central);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setSearchDropDown(false);
    txtSearch->move(px(Layout::Left), px(120));
    txtSearch->resize(px(Layout::ListWidth), txtSearch->height());

    lvwItems = new QTreeWidget(central);
    lvwItems->setObjectName(QStringLiteral("lvwItems"));
    lvwItems->setHeaderLabels({tr("Call Point"), tr("Number")});
    lvwItems->setRootIsDecorated(false);
    // Several rows can be selected; the type and zone boxes then change every selected call point.
    lvwItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A click on the selected row starts editing its name; F2 and a double-click do too.
    lvwItems->setEditTriggers(QAbstractItemView::SelectedClicked);
    // The name column takes what the number column leaves; neither is stretched by the header,
    // so the widths do not feed back into each other.
    lvwItems->header()->setStretchLastSection(false);
    Twips::place(lvwItems, Layout::Left, Layout::ListTop, Layout::ListWidth, 5000);
    lvwItems->setColumnWidth(NumberColumn, px(Layout::NumberColumnWidth));
    // The filter turns F2 and Delete key releases on the list into rename and remove.
    lvwItems->installEventFilter(this);

    Label2 = new QLabel(tr("Call Point Type:"), central);
    Label2->setObjectName(QStringLiteral("Label2"));
    Twips::place(Label2, Layout::SideLeft, Layout::ListTop, 2295, 255);
    cboCallPointType = new QComboBox(central);
    cboCallPointType->setObjectName(QStringLiteral("cboCallPointType"));
    // The items follow TypeNames, so an item's index is the stored type value: showCallPoint
    // selects by type and applyType stores the index.
    for (const QString &type : clsCallPoints::TypeNames)
        cboCallPointType->addItem(type);
    // No type is shown until a call point is.
    cboCallPointType->setCurrentIndex(-1);
    Twips::place(cboCallPointType, Layout::SideLeft, 780, 2295, 315);

    Label1 = new QLabel(tr("Zone:"), central);
    Label1->setObjectName(QStringLiteral("Label1"));
    Twips::place(Label1, Layout::SideLeft, 1260, 2295, 255);
    for (int zone = 1; zone <= CallPointRecord::ZoneCount; ++zone) {
        auto *box = new QCheckBox(central);
        box->setObjectName(QStringLiteral("chkZone%1").arg(zone));
        Twips::place(box, Layout::SideLeft, 1560 + (zone - 1) * 330, 4200, 285);
        // clicked, not toggled, so showCallPoint's setChecked does not write back to the selected
        // records.
        connect(box, &QCheckBox::clicked, this,
                [this, zone](bool member) { applyZone(zone, member); });
        chkZone[size_t(zone - 1)] = box;
    }

    tblActions = new MediaBar(central);
    tblActions->setObjectName(QStringLiteral("tblActions"));
    const auto button = [this](const char *name, const QString &caption, int left, int width) {
        auto *b = new QPushButton(caption, tblActions);
        b->setObjectName(QLatin1String(name));
        Twips::place(b, left, 60, width, 330);
        return b;
    };
    cmdAdd = button("cmdAdd", QStringLiteral("+"), 120, 495);
    cmdAdd->setToolTip(tr("Hold the Ctrl+Click to add multiple Call Points"));
    cmdRemove = button("cmdRemove", QStringLiteral("-"), 660, 495);
    cmdSave = button("cmdSave", tr("&Save"), 1260, 1000);
    cmdExport = button("cmdExport", tr("Export"), 2340, 1000);
    cmdImport = button("cmdImport", tr("Import"), 3420, 1000);
    cmdClose = button("cmdClose", tr("&Close"), 4500, 1000);
    // Add and remove act on the release of any mouse button, and Add reads the keys held then.
    for (QPushButton *b : {cmdAdd, cmdRemove}) {
        // They take no focus, so clicking them leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(this);
    }

    timSearch.setSingleShot(true);
    // Each key restarts the single-shot timer, so the list is refilled once typing pauses for
    // SearchDelayMs, not on every key.
    timSearch.setInterval(SearchDelayMs);

    connect(txtSearch, &QuilletSearch::KeyUp, this, [this] { timSearch.start(); });
    // Ending the search refills with the selection kept; the timer's refill does not keep it.
    connect(txtSearch, &QuilletSearch::EndSearchClick, this,
            [this] { RefreshCallPointList(true, QString()); });
    connect(&timSearch, &QTimer::timeout, this, [this] { RefreshCallPointList(false, QString()); });
    // Only a selected row is shown: the type and zone boxes change the selected call points.
    connect(lvwItems, &QTreeWidget::currentItemChanged, this, &frmCallPoints::showCurrentCallPoint);
    connect(lvwItems, &QTreeWidget::itemSelectionChanged, this,
            &frmCallPoints::showCurrentCallPoint);
    connect(lvwItems, &QTreeWidget::itemDoubleClicked, this, [this] { startRename(); });
    // itemChanged also fires while rows are built or their text is set by code; rename ignores
    // those through m_filling.
    connect(lvwItems, &QTreeWidget::itemChanged, this, &frmCallPoints::rename);
    // activated fires only on a user's choice, so setting the index in showCallPoint changes no
    // record.
    connect(cboCallPointType, &QComboBox::activated, this, &frmCallPoints::applyType);
    connect(cmdSave, &QPushButton::clicked, this, &frmCallPoints::save);
    connect(cmdExport, &QPushButton::clicked, this, &frmCallPoints::exportCallPoints);
    connect(cmdImport, &QPushButton::clicked, this, &frmCallPoints::importCallPoints);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmCallPoints::createMenus()
{
    QMenu *file = menuBar()->addMenu(tr("File"));
    // Menu items pass fixed modifiers to reach the same paths as the button: none adds one, Ctrl
    // adds a run.
    file->addAction(tr("Add Call Point"), this, [this] { addCallPoints(Qt::NoModifier); })
        ->setObjectName(QStringLiteral("mnuFileAdd0"));
    file->addAction(tr("Add Multiple Call Points..."), this,
                    [this] { addCallPoints(Qt::ControlModifier); })
        ->setObjectName(QStringLiteral("mnuFileAdd1"));
    file->addSeparator();
    file->addAction(tr("Save"), this, &frmCallPoints::save)
        ->setObjectName(QStringLiteral("mnuFileSave"));
    file->addSeparator();
    file->addAction(tr("Close"), this, &QWidget::close)
        ->setObjectName(QStringLiteral("mnuFileExit"));

    QMenu *options = menuBar()->addMenu(tr("Options"));
    options->addAction(tr("Export..."), this, &frmCallPoints::exportCallPoints)
        ->setObjectName(QStringLiteral("mnuFileExport"));
    options->addAction(tr("Import..."), this, &frmCallPoints::importCallPoints)
        ->setObjectName(QStringLiteral("mnuFileImport"));
}

void frmCallPoints::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Sizes depend on the central widget, so the layout is redone on each resize and on showing.
    layoutControls();
}

void frmCallPoints::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    layoutControls();
}

void frmCallPoints::layoutControls()
{
    QWidget *area = centralWidget();
    const auto px = [area](int twips) { return Twips::toPixels(twips, area); };
    // The bar spans the bottom at its own height; the list grows down to a gap above it, and a
    // height of zero or less is skipped.
    tblActions->setGeometry(0, area->height() - tblActions->height(), area->width(),
                            tblActions->height());
    const int listHeight =
        area->height() - lvwItems->y() - tblActions->height() - px(Layout::ListBottomGap);
    if (listHeight > 0)
        lvwItems->resize(lvwItems->width(), listHeight);
    // The name column takes the rest of the viewport, e.g. a 400-pixel viewport, an 80-pixel
    // number column and a 23-pixel margin leave 297.
    const int nameWidth = lvwItems->viewport()->width() - lvwItems->columnWidth(NumberColumn) -
                          px(Layout::NameColumnMargin);
    if (nameWidth > 0)
        lvwItems->setColumnWidth(CallPointColumn, nameWidth);
    // Close is kept against the bar's right edge; the other buttons keep their places.
    cmdClose->move(tblActions->width() - cmdClose->width() - px(Layout::CloseRightMargin),
                   cmdClose->y());
}

void frmCallPoints::RefreshCallPointList(bool keepSelection, const QString &selectNumber)
{
    QString remembered;
    // The current row counts only when it is also selected; a non-blank selectNumber replaces it.
    if (keepSelection && lvwItems->currentItem() && lvwItems->currentItem()->isSelected())
        remembered = lvwItems->currentItem()->text(NumberColumn);
    if (!selectNumber.trimmed().isEmpty())
        remembered = selectNumber;

    // Set while rows are rebuilt, so the item and selection signals of the rebuild write nothing
    // and show nothing.
    m_filling = true;
    lvwItems->clear();
    const QString filter = txtSearch->Text();
    const bool filtering = !filter.trimmed().isEmpty();
    for (qint32 i = 0; i < m_callPoints.Count(); ++i) {
        const clsCallPointItem &item = m_callPoints.Items(i);
        const QString name = item.DisplayName();
        // A name is kept when it contains the filter regardless of case, e.g. "bath" keeps
        // "Bathroom".
        if (filtering && !name.toLower().contains(filter.toLower()) && name != filter)
            continue;
        auto *row = new QTreeWidgetItem(lvwItems, {name, item.Number()});
        // Items(i) made record i current for the reads above; the row keeps the ID so later edits
        // find the record by ID, not by row position.
        row->setData(CallPointColumn, Qt::UserRole, item.ID());
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
    m_filling = false;

    // With nothing remembered no row is selected, and the type and zone boxes keep what they last
    // showed.
    if (remembered.isEmpty())
        return;
    // A remembered number that the filter now hides selects nothing.
    if (QTreeWidgetItem *row = rowOfNumber(remembered)) {
        lvwItems->setCurrentItem(row);
        lvwItems->scrollToItem(row);
        showCallPoint(row);
    }
}

QTreeWidgetItem *frmCallPoints::rowOfNumber(const QString &number) const
{
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < lvwItems->topLevelItemCount(); ++i) {
        // The scan does not stop, so the last row with the number is returned; null when no shown
        // row has it.
        if (lvwItems->topLevelItem(i)->text(NumberColumn) == number)
            found = lvwItems->topLevelItem(i);
    }
    return found;
}

qint32 frmCallPoints::idOf(const QTreeWidgetItem *row)
{
    // Reads the ID stored at fill time; a row without one reads 0.
    return row->data(CallPointColumn, Qt::UserRole).toInt();
}

void frmCallPoints::showCurrentCallPoint()
{
    QTreeWidgetItem *row = lvwItems->currentItem();
    // Being current is not enough: the row must also be selected to be shown.
    if (row && row->isSelected())
        showCallPoint(row);
}

void frmCallPoints::showCallPoint(QTreeWidgetItem *row)
{
    if (!row || m_filling)
        return;
    // Finding the record by ID makes it current; its type becomes the combo index and its zones
    // the check states, and neither call emits the signals that write back.
    const clsCallPointItem &item = m_callPoints.ItemsByID(idOf(row));
    cboCallPointType->setCurrentIndex(item.CallPointType());
    for (int zone = 1; zone <= clsCallPointItem::ZoneCount; ++zone)
        chkZone[size_t(zone - 1)]->setChecked(item.Zone(zone));
}

QList<qint32> frmCallPoints::selectedIds() const
{
    // Every selected row, in list order, not only the current one.
    QList<qint32> ids;
    for (int i = 0; i < lvwItems->topLevelItemCount(); ++i) {
        if (lvwItems->topLevelItem(i)->isSelected())
            ids.append(idOf(lvwItems->topLevelItem(i)));
    }
    return ids;
}

void frmCallPoints::applyType(int type)
{
    // Memory only, and only records whose type differs are marked; the change reaches the table
    // with Save or the next rename.
    for (qint32 id : selectedIds())
        m_callPoints.ItemsByID(id).setCallPointType(qint16(type));
}

void frmCallPoints::applyZone(int zone, bool member)
{
    // Each selected record takes the zone's new state in memory only, until Save or the next
    // rename.
    for (qint32 id : selectedIds())
        m_callPoints.ItemsByID(id).setZone(zone, member);
}

void frmCallPoints::startRename()
{
    QTreeWidgetItem *row = lvwItems->currentItem();
    // An editor opens only on a selected current row, and only in the name column.
    if (row && row->isSelected())
        lvwItems->editItem(row, CallPointColumn);
}

void frmCallPoints::rename(QTreeWidgetItem *row, int column)
{
    // Skips the fill's own signals, edits of the number column and rows whose ID no record has; a
    // found record becomes current, which SelectedItem then reads.
    if (m_filling || column != CallPointColumn ||
        m_callPoints.IndexOfCallPointID(QString::number(idOf(row))) < 0)
        return;
    clsCallPointItem &item = m_callPoints.SelectedItem();
    item.setDisplayName(row->text(CallPointColumn));
    if (item.DisplayName() != row->text(CallPointColumn)) {
        // The name was cut to what the directory keeps; show what was kept.
        m_filling = true;
        row->setText(CallPointColumn, item.DisplayName());
        m_filling = false;
    }
    // A rename saves at once, together with every pending type and zone change.
    save();
}

void frmCallPoints::save()
{
    // Whatever the window has said it keeps must not vanish quietly.
    if (!m_callPoints.Save())
        m_dialogs.message(Dialogs::Icon::Exclamation, QString(),
                          tr("The call points could not be saved: %1. Your changes are kept in "
                             "this window; try Save again.")
                              .arg(m_callPoints.lastError()));
}

bool frmCallPoints::eventFilter(QObject *watched, QEvent *event)
{
    // Key releases on the list: F2 renames and Delete removes the selected current row.
    if (watched == lvwItems && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F2)
            startRename();
        else if (key == Qt::Key_Delete)
            removeSelected();
    } else if (event->type() == QEvent::MouseButtonRelease &&
               (watched == cmdAdd || watched == cmdRemove)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *button = static_cast<QPushButton *>(watched);
        // A release outside the button does nothing, as with a click dragged off a button.
        if (button->rect().contains(mouse->position().toPoint())) {
            // Acted on once the button has had its release, not from inside it.
            const Qt::KeyboardModifiers modifiers = mouse->modifiers();
            // The modifiers are those held at release, so Ctrl or Alt held then chooses a run.
            if (watched == cmdAdd)
                QMetaObject::invokeMethod(
                    this, [this, modifiers] { addCallPoints(modifiers); }, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(this, &frmCallPoints::removeSelected,
                                          Qt::QueuedConnection);
        }
    }
    // The event is always passed on, so the button still gets its release and the list its keys.
    return QMainWindow::eventFilter(watched, event);
}

void frmCallPoints::removeSelected()
{
    QTreeWidgetItem *row = lvwItems->currentItem();
    // Acts only on a current row that is selected.
    if (!row || !row->isSelected() || lvwItems->topLevelItemCount() == 0)
        return;
    if (!m_dialogs.question(
            tr("Remove Call Point?"),
            tr("Do you wish to Remove Call Point '%1' ?").arg(row->text(CallPointColumn))))
        return;
    // The row that takes the removed one's place stays selected.
    const int position = lvwItems->indexOfTopLevelItem(row);
    const qint32 id = idOf(row);
    // The row below takes the place, or the row above when the last row goes: removing row 3 of 5
    // picks row 4, removing row 5 picks row 4. Its number is kept, not the row, because the refill
    // rebuilds every row.
    QTreeWidgetItem *next = lvwItems->topLevelItem(position + 1);
    if (!next && position > 0)
        next = lvwItems->topLevelItem(position - 1);
    const QString nextNumber = next ? next->text(NumberColumn) : QString();
    // Remove reloads the directory, so the list is refilled afterwards whether or not the removal
    // succeeded.
    if (!m_callPoints.Remove(id))
        m_dialogs.message(
            Dialogs::Icon::Exclamation, QString(),
            tr("The call point could not be removed: %1").arg(m_callPoints.lastError()));
    // Focus returns to the list so Delete and F2 act on the new selection straight away.
    lvwItems->setFocus();
    RefreshCallPointList(false, nextNumber);
}

void frmCallPoints::addCallPoints(Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Ctrl and Alt count: exactly Ctrl or exactly Alt adds a run, and any other mix,
    // Ctrl+Shift included, adds one.
    const auto held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QString added;
    if (held == Qt::ControlModifier || held == Qt::AltModifier)
        AddMultipleCallPoints();
    else
        added = AddCallPoint();
    // The refill selects the added call point and its name opens for editing; after a run, or when
    // nothing was added, nothing is selected.
    RefreshCallPointList(false, added);
    if (!added.trimmed().isEmpty())
        startRename();
}

QString frmCallPoints::AddCallPoint()
{
    const CallPointAddCommands::Single single =
        CallPointAddCommands::addOne(m_callPoints, m_dialogs);
    if (!single.existing.isEmpty()) {
        // The existing call point is shown instead of a second one being added.
        QMetaObject::invokeMethod(
            this,
            [this, number = single.existing] {
                // This runs after addCallPoints' refill, which selects nothing when no number was
                // added; selecting earlier would be undone by it.
                if (QTreeWidgetItem *row = rowOfNumber(number)) {
                    lvwItems->setCurrentItem(row);
                    lvwItems->scrollToItem(row);
                }
            },
            Qt::QueuedConnection);
    }
    return single.added;
}

void frmCallPoints::AddMultipleCallPoints()
{
    CallPointAddCommands::addRun(m_callPoints, m_dialogs);
}

void frmCallPoints::exportCallPoints()
{
    CallPointFiles::exportCallPoints(m_callPoints, m_dialogs);
}

void frmCallPoints::importCallPoints()
{
    // The list is refilled, keeping the selection, only when the directory took the file.
    if (CallPointFiles::importCallPoints(m_callPoints, m_dialogs))
        RefreshCallPointList(true, QString());
}
