/*
 * A settings dialog with six tabs, filled from the settings store, the database connection and the
 * autostart entry, and written back on OK or Apply. Most values are stored as the typed text. The
 * Central and Web panels save themselves, and the serial pickers are found as children and saved.
 * Zone names go through clsSettings into the database. Shifts and start-at-login are checked and
 * may fail with a message while the rest stays stored. Every load and apply writes an audit row.
 */
#include "frmsettings.h"

#include "base/clock.h"
#include "base/dialogs.h"
#include "centralpanel.h"
#include "controls/ui/windowfont.h"
#include "reports/responsesettings.h"
#include "serialdevicepicker.h"
#include "settings/clssettings.h"
#include "station/settingsstore.h"
#include "store/audit.h"
#include "store/backup.h"
#include "webviewpanel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Section headings are labels drawn in a bold copy of their own font.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// 32767 is QLineEdit's own default limit, so a box given no length behaves like a plain line edit.
QLineEdit *box(const char *name, QWidget *parent, int maxLength = 32767)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

// Only digits can be typed into the boxes of seconds and port numbers.
QLineEdit *numberBox(const char *name, QWidget *parent, int maxLength = 32767)
{
    QLineEdit *edit = box(name, parent, maxLength);
    // The pattern also accepts an empty box, so a cleared value is applied as empty text.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// A stored value is shown whole, even where it is longer than the box lets the user type.
void showStored(QLineEdit *edit, const QString &value)
{
    // A port box limited to 2 characters that shows a stored 123 has its limit raised to 3, so
    // nothing is cut; the limit never drops below its original.
    edit->setMaxLength(qMax(edit->maxLength(), int(value.size())));
    edit->setText(value);
}

QWidget *secondsRow(QLineEdit *edit)
{
    // The row takes the box's parent and the box moves into the row, so the form gets one widget
    // holding the box and its "seconds" label.
    auto *row = new QWidget(edit->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    edit->setParent(row);
    // Fixed to the width of eight zeros, so all seconds boxes line up whatever the form's width.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    layout->addWidget(edit);
    layout->addWidget(new QLabel(QObject::tr("seconds"), row));
    layout->addStretch();
    return row;
}

// The waiting thresholds on the Display tab: box name, label, key and default.
struct WaitingThresholdField
{
    const char *box;
    const char *label;
    // A reference to the key constant, not a copy.
    const QString &key;
    // A pointer to the RuntimeSettings member that holds this threshold's default, read in load as
    // defaults.*field.
    qint32 RuntimeSettings::*field;
};
// The labels are only marked for translation here; createDisplayPanel looks them up with tr. The
// same order indexes txtWaiting in load and apply.
const std::array<WaitingThresholdField, 4> waitingThresholdFields = {{
    {"txtNormalReminderAfter", QT_TRANSLATE_NOOP("frmSettings", "Remind of a normal call after"),
     SettingsKey::NormalReminderAfter, &RuntimeSettings::NormalReminderAfter},
    {"txtNormalEscalateAfter", QT_TRANSLATE_NOOP("frmSettings", "Escalate a normal call after"),
     SettingsKey::NormalEscalateAfter, &RuntimeSettings::NormalEscalateAfter},
    {"txtAssistReminderAfter", QT_TRANSLATE_NOOP("frmSettings", "Remind of an assist call after"),
     SettingsKey::AssistReminderAfter, &RuntimeSettings::AssistReminderAfter},
    {"txtAssistEscalateAfter", QT_TRANSLATE_NOOP("frmSettings", "Escalate an assist call after"),
     SettingsKey::AssistEscalateAfter, &RuntimeSettings::AssistEscalateAfter},
}};

} // namespace

frmSettings::frmSettings(SettingsStore &store, const QSqlDatabase &conn, const Clock &clock,
                         Dialogs &dialogs, const QString &programFolder, QWidget *parent)
    : QDialog(parent), m_store(store), m_conn(conn), m_clock(clock), m_dialogs(dialogs),
      m_defaultBackupFolder(Backup::defaultFolder(programFolder)),
      m_autostart(QCoreApplication::applicationFilePath())
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(tr("Settings"));
    // A fixed-size dialog hint, with only the title bar and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(tahoma());

    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(createDisplayPanel(), tr("Display"));
    TabStrip1->addTab(createCommunicationsPanel(), tr("Communications"));
    TabStrip1->addTab(createSoundPanel(), tr("Sound"));
    TabStrip1->addTab(createBackupPanel(), tr("Backup"));
    // The panels are made without a parent; addTab reparents them to the tab widget.
    TabStrip1->addTab(m_centralPanel = new CentralPanel(m_store), tr("Central"));
    TabStrip1->addTab(m_webPanel = new WebViewPanel(m_store), tr("Web"));
    // A click on a tab takes the focus, so switching panels does not move it into a box.
    TabStrip1->tabBar()->setFocusPolicy(Qt::StrongFocus);

    auto *buttons = new QDialogButtonBox(this);
    auto *cmdOK = buttons->addButton(tr("&Ok"), QDialogButtonBox::AcceptRole);
    auto *cmdCancel = buttons->addButton(tr("&Close"), QDialogButtonBox::RejectRole);
    auto *cmdSave = buttons->addButton(tr("&Apply"), QDialogButtonBox::ApplyRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // OK closes the dialog only when apply reports full success; otherwise the window stays open
    // with the values to put right.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Apply keeps the dialog open whatever apply returns.
    connect(cmdSave, &QPushButton::clicked, this, &frmSettings::apply);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TabStrip1);
    layout->addWidget(buttons);

    // fixSize runs before load, so the size is measured with every zone row showing; load then
    // hides the rows unless the stored option needs them.
    fixSize();
    load();
}

// Sized once, with room for the zone rows, so that choosing a display does not resize it.
void frmSettings::fixSize()
{
    showZoneRows(true);
    setFixedSize(sizeHint());
}

QWidget *frmSettings::createDisplayPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("picPanel0"));
    auto *form = new QFormLayout(panel);
    form->addRow(heading(tr("Display Settings"), panel));
    txtAutoRemoveCall = numberBox("txtAutoRemoveCall", panel);
    txtCalculateCallLength = numberBox("txtCalculateCallLength", panel);
    txtStatusRefreshTime = numberBox("txtStatusRefreshTime", panel);
    form->addRow(tr("Auto remove call after"), secondsRow(txtAutoRemoveCall));
    form->addRow(tr("Calculate total call length every"), secondsRow(txtCalculateCallLength));
    form->addRow(tr("Display Status info for"), secondsRow(txtStatusRefreshTime));

    form->addRow(heading(tr("Waiting Calls (0 = off)"), panel));
    // The same index i picks the table entry and its box in txtWaiting.
    for (size_t i = 0; i < waitingThresholdFields.size(); ++i) {
        const WaitingThresholdField &field = waitingThresholdFields[i];
        txtWaiting[i] = numberBox(field.box, panel);
        form->addRow(tr(field.label), secondsRow(txtWaiting[i]));
    }

    form->addRow(heading(tr("Reports"), panel));
    txtShifts = box("txtShifts", panel);
    txtShifts->setToolTip(tr("The shifts of the Response Times report, as \"%1\"")
                              .arg(QLatin1String(Shifts::DefaultText)));
    form->addRow(tr("Shifts"), txtShifts);

    form->addRow(heading(tr("Start-up"), panel));
    chkStartAtLogin = new QCheckBox(tr("Start Corvalo when I log in"), panel);
    chkStartAtLogin->setObjectName(QStringLiteral("chkStartAtLogin"));
    form->addRow(chkStartAtLogin);
    return panel;
}

QWidget *frmSettings::createCommunicationsPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("picPanel1"));
    auto *form = new QFormLayout(panel);
    form->addRow(heading(tr("Commuications"), panel));
    // The receiver port box takes at most two digits.
    txtPort = numberBox("txtPort", panel, 2);
    form->addRow(tr("Commuications Port"), txtPort);
    form->addRow(tr("Receiver device"), new SerialDevicePicker(m_store, txtPort, panel));

    form->addRow(heading(tr("External Display"), panel));
    // A button's index is the value stored as the external display option, and only index 1 shows
    // the zone rows.
    const QString options[] = {tr("No External Display"), tr("Quaymark"), tr("Write Rodar")};
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(options[i], panel);
        option->setObjectName(QStringLiteral("optWriteDisplay%1").arg(i));
        // Clicking a choice shows the zone rows for option 1 and hides them for the other two.
        connect(option, &QRadioButton::clicked, this, [this, i] { showZoneRows(i == 1); });
        optWriteDisplay[size_t(i)] = option;
        form->addRow(option);
    }
    // Kept so a stored choice passes through unchanged, but not offered.
    optWriteDisplay[2]->hide();

    txtPortRodar = box("txtPortRodar", panel, 2);
    form->addRow(tr("External Display Port"), txtPortRodar);
    form->addRow(tr("Display device"), new SerialDevicePicker(m_store, txtPortRodar, panel));
    txtDisplayWriteDelayMs = box("txtDisplayWriteDelayMs", panel, 3);
    // The delay box stays hidden but is loaded and applied like the others, so its stored text is
    // written back as it was.
    txtDisplayWriteDelayMs->hide();

    for (int zone = 1; zone <= clsSettings::ZoneCount; ++zone) {
        auto *label = new QLabel(tr("Zone %1").arg(zone), panel);
        label->setObjectName(QStringLiteral("lblZone%1").arg(zone));
        // The names go into a column of 25 characters.
        QLineEdit *name = box(qPrintable(QStringLiteral("txtZone%1").arg(zone)), panel,
                              int(clsSettings::ZoneNameSize));
        lblZone[size_t(zone - 1)] = label;
        txtZone[size_t(zone - 1)] = name;
        form->addRow(label, name);
    }
    return panel;
}

QWidget *frmSettings::createSoundPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("picPanel2"));
    auto *form = new QFormLayout(panel);
    form->addRow(heading(tr("Sounds"), panel));
    chkPlayAlertSound = new QCheckBox(tr("Play Sound on Alert Call"), panel);
    chkPlayAlertSound->setObjectName(QStringLiteral("chkPlayAlertSound"));
    chkPlayAlertSound->setToolTip(tr("When an Alert Call comes in play a sound (System Asterisk)"));
    chkPlayNormalSound = new QCheckBox(tr("Play Sound on Normal Call"), panel);
    chkPlayNormalSound->setObjectName(QStringLiteral("chkPlayNormalSound"));
    chkPlayNormalSound->setToolTip(
        tr("When a Normal Call comes in play a sound (System Exclamation)"));
    form->addRow(chkPlayAlertSound);
    form->addRow(chkPlayNormalSound);
    return panel;
}

QWidget *frmSettings::createBackupPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("picPanel3"));
    auto *form = new QFormLayout(panel);
    form->addRow(heading(tr("File Locations"), panel));
    txtBackupLocation = box("txtBackupLocation", panel);
    txtBackupLocation->setMinimumWidth(
        txtBackupLocation->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    txtBackupLocation->installEventFilter(this);
    form->addRow(tr("Backup Location"), txtBackupLocation);
    return panel;
}

void frmSettings::load()
{
    // Boxes show what is stored, or the default the station itself would use.
    const RuntimeSettings defaults;
    // The stored text for a key, with the station's default number as text for the fallback.
    const auto shown = [this](const QString &key, int fallback) {
        return m_store.text(key, QString::number(fallback));
    };
    // The zone rows start hidden; only a stored option 1 shows them again below.
    showZoneRows(false);
    showStored(txtStatusRefreshTime,
               shown(SettingsKey::StatusRefreshTime, defaults.StatusRefreshTime));
    showStored(txtCalculateCallLength,
               shown(SettingsKey::CalculateCallLength, defaults.CalculateCallLength));
    showStored(txtAutoRemoveCall, shown(SettingsKey::AutoRemoveCall, defaults.AutoRemoveCall));
    for (size_t i = 0; i < waitingThresholdFields.size(); ++i) {
        const WaitingThresholdField &field = waitingThresholdFields[i];
        showStored(txtWaiting[i], shown(field.key, defaults.*field.field));
    }
    const QString shifts = m_store.text(ResponseKey::Shifts);
    // A blank or whitespace-only stored value shows the report's default shifts instead.
    showStored(txtShifts, shifts.trimmed().isEmpty() ? QLatin1String(Shifts::DefaultText) : shifts);
    chkStartAtLogin->setChecked(m_autostart.isEnabled());
    showStored(txtPort, shown(SettingsKey::Port, defaults.Port));
    chkPlayAlertSound->setChecked(m_store.flag(SettingsKey::AlertSound, defaults.AlertSound));
    chkPlayNormalSound->setChecked(m_store.flag(SettingsKey::NormalSound, defaults.NormalSound));
    showStored(txtBackupLocation, m_store.text(SettingsKey::BackupLocation));
    showStored(txtPortRodar, shown(SettingsKey::CommPortRodar, defaults.CommPortRodar));
    const int option = m_store.number(SettingsKey::ExternalDisplayOption, 0);
    // An out-of-range stored option leaves no button checked, and apply then stores no option.
    if (option >= 0 && option < int(optWriteDisplay.size())) {
        optWriteDisplay[size_t(option)]->setChecked(true);
        showZoneRows(option == 1);
    }
    showStored(txtDisplayWriteDelayMs,
               shown(SettingsKey::WriteDisplaySleepMS, defaults.WriteDisplaySleepMS));
    // An empty stored location shows the default folder, greyed.
    if (txtBackupLocation->text().isEmpty())
        showDefaultBackupFolder();

    clsSettings zoneNames;
    zoneNames.Init(m_conn);
    zoneNames.Load();
    // Count is 0 after any failed Load, and the zone boxes then keep what they already held.
    if (zoneNames.Count() > 0) {
        for (int zone = 1; zone <= clsSettings::ZoneCount; ++zone)
            showStored(txtZone[size_t(zone - 1)], zoneNames.Zone(zone));
    }
    WriteAudit(m_conn, QStringLiteral("Opened Corvalo Settings"), m_clock.now());
}

bool frmSettings::apply()
{
    // Boxes are stored as typed, with no check beyond the digit-only validators.
    m_store.setText(SettingsKey::AutoRemoveCall, txtAutoRemoveCall->text());
    for (size_t i = 0; i < waitingThresholdFields.size(); ++i)
        m_store.setText(waitingThresholdFields[i].key, txtWaiting[i]->text());
    m_store.setText(SettingsKey::StatusRefreshTime, txtStatusRefreshTime->text());
    m_store.setText(SettingsKey::CalculateCallLength, txtCalculateCallLength->text());
    m_store.setText(SettingsKey::Port, txtPort->text());
    m_store.setText(SettingsKey::AlertSound,
                    chkPlayAlertSound->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m_store.setText(SettingsKey::NormalSound,
                    chkPlayNormalSound->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m_store.setText(SettingsKey::CommPortRodar, txtPortRodar->text());
    m_store.setText(SettingsKey::WriteDisplaySleepMS, txtDisplayWriteDelayMs->text());
    // Each picker stores its own device choice, so the dialog keeps no pointers to them.
    for (SerialDevicePicker *picker : findChildren<SerialDevicePicker *>())
        picker->save();
    // Only the first checked button is stored, and nothing when no button is checked.
    for (int i = 0; i < int(optWriteDisplay.size()); ++i) {
        if (optWriteDisplay[size_t(i)]->isChecked()) {
            m_store.setText(SettingsKey::ExternalDisplayOption, QString::number(i));
            break;
        }
    }
    // A box still holding the default folder, in any letter case, leaves the stored location
    // untouched, so an unset location stays unset.
    if (!backupBoxHoldsDefault())
        m_store.setText(SettingsKey::BackupLocation, txtBackupLocation->text());
    m_webPanel->save();
    m_centralPanel->save();

    // Emitted once the box values are in the store, but before start-at-login, shifts and zone
    // names are applied.
    Q_EMIT applied();
    const bool startAtLoginApplied = applyStartAtLogin();
    const bool shiftsApplied = applyShifts();

    clsSettings zoneNames;
    zoneNames.Init(m_conn);
    // Load comes first to get the rowid. If it fails the names are still set, the && skips Save,
    // and the message shows Load's error.
    bool saved = zoneNames.Load();
    for (int zone = 1; zone <= clsSettings::ZoneCount; ++zone)
        zoneNames.setZone(zone, txtZone[size_t(zone - 1)]->text());
    saved = saved && zoneNames.Save();
    WriteAudit(m_conn, QStringLiteral("Saved Corvalo Settings"), m_clock.now());
    if (!saved)
        m_dialogs.message(Dialogs::Icon::Exclamation, windowTitle(),
                          tr("The zone names could not be saved: %1. The other settings are "
                             "stored; the zone names stay in this window to try again.")
                              .arg(zoneNames.lastError()));
    // OK closes only when the zone names, start-at-login and shifts all succeeded; each failure
    // has already shown its own message.
    return saved && startAtLoginApplied && shiftsApplied;
}

// Shifts the report could not read stay in the box, unstored, to be put right.
bool frmSettings::applyShifts()
{
    QString reason;
    // fromText fills reason when it cannot read the text, which is then left unstored.
    if (!Shifts::fromText(txtShifts->text(), &reason)) {
        m_dialogs.message(Dialogs::Icon::Exclamation, windowTitle(),
                          tr("The shifts cannot be used: %1. The other settings are stored; the "
                             "shifts stay in this window to put right.")
                              .arg(reason));
        return false;
    }
    m_store.setText(ResponseKey::Shifts, txtShifts->text());
    return true;
}

// Writes the autostart entry while the box is ticked (so it starts this program), removes it
// while not.
bool frmSettings::applyStartAtLogin()
{
    // Ticked writes the entry and unticked removes it; any error message is shown and makes apply
    // report failure.
    const std::optional<QString> error = m_autostart.setEnabled(chkStartAtLogin->isChecked());
    if (error)
        m_dialogs.message(Dialogs::Icon::Exclamation, windowTitle(),
                          tr("Starting Corvalo when you log in could not be changed: %1. The "
                             "other settings are stored.")
                              .arg(*error));
    return !error;
}

void frmSettings::showZoneRows(bool visible)
{
    // There is one label and one box per zone, at the same index in both arrays.
    for (size_t i = 0; i < lblZone.size(); ++i) {
        lblZone[i]->setVisible(visible);
        txtZone[i]->setVisible(visible);
    }
}

bool frmSettings::backupBoxHoldsDefault() const
{
    // The comparison ignores letter case, so a typed path that differs only in case from the
    // default also counts as the default.
    return txtBackupLocation->text().compare(m_defaultBackupFolder, Qt::CaseInsensitive) == 0;
}

void frmSettings::showDefaultBackupFolder()
{
    txtBackupLocation->setText(m_defaultBackupFolder);
    setBackupBoxGrey(true);
}

void frmSettings::setBackupBoxGrey(bool grey)
{
    QPalette palette = txtBackupLocation->palette();
    // Grey is the application palette's disabled text colour; otherwise the text is plain black.
    palette.setColor(QPalette::Text,
                     grey ? QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text)
                          : QColor(Qt::black));
    txtBackupLocation->setPalette(palette);
}

bool frmSettings::eventFilter(QObject *watched, QEvent *event)
{
    // This acts only while the box holds the default. Focusing it turns the text black for
    // editing, and leaving it still on the default restores the greyed default in its own casing.
    // Once other text is typed, neither event changes anything.
    if (watched == txtBackupLocation && backupBoxHoldsDefault()) {
        if (event->type() == QEvent::FocusIn)
            setBackupBoxGrey(false);
        else if (event->type() == QEvent::FocusOut)
            showDefaultBackupFolder();
    }
    // The event is always passed on, so the box still receives its focus changes.
    return QDialog::eventFilter(watched, event);
}
