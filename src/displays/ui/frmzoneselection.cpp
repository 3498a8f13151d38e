/*
 * Builds and reuses the modal dialog in which the user ticks the zones a display answers to before
 * an upload. of() looks for an existing dialog among the owner's direct children by object name
 * and builds a new one only when none is found. Because the dialog is reused, the zone captions
 * read from the settings database at construction and the ticks from the last showing both carry
 * over. Upload clears the cancel flag and accepts, while every rejection clears all ticks and sets
 * the flag, so callers read CancelPressed() and zones() after the dialog closes.
 */
#include "frmzoneselection.h"

#include "controls/ui/windowfont.h"
#include "settings/clssettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString ObjectName = QStringLiteral("frmZoneSelection");
}

frmZoneSelection &frmZoneSelection::of(QWidget *owner, const QSqlDatabase &conn)
{
    // The lookup uses the fixed object name set in the constructor, which is how a second call
    // finds the first dialog; a different owner gets its own dialog.
    if (auto *loaded = owner->findChild<frmZoneSelection *>(ObjectName, Qt::FindDirectChildrenOnly))
        return *loaded;
    // The dialog is parented to owner, so Qt deletes it with the owner, and the returned reference
    // lasts as long as the owner does.
    return *new frmZoneSelection(conn, owner);
}

frmZoneSelection::frmZoneSelection(const QSqlDatabase &conn, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    // This must match the name of() searches for; if either changes, a new dialog is built on
    // every call.
    setObjectName(ObjectName);
    setWindowTitle(QStringLiteral("Form1"));
    setFont(tahoma());
    setModal(true);

    auto *zones = new QGridLayout;
    zones->addWidget(new QLabel(tr("Zone:"), this), 0, 0, Qt::AlignTop);
    // The settings are loaded once here, so zone names changed later are not seen by this dialog.
    clsSettings zoneNames;
    zoneNames.Init(conn);
    zoneNames.Load();
    // Zones count from 1: the box for zone k goes to grid row k-1 and to chkZone[k-1], so index i
    // in zones() is zone i+1.
    for (int zone = 1; zone <= CallPointRecord::ZoneCount; ++zone) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("chkZone%1").arg(zone));
        box->setText(zoneNames.Zone(zone));
        zones->addWidget(box, zone - 1, 1);
        chkZone[size_t(zone - 1)] = box;
    }

    // The boxes stand beside their label; the room to the right stays empty.
    zones->setColumnStretch(2, 1);

    cmdUpload = new QPushButton(tr("Upload"), this);
    cmdUpload->setObjectName(QStringLiteral("cmdUpload"));
    cmdUpload->setDefault(true);
    cmdCancel = new QPushButton(tr("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdUpload, &QPushButton::clicked, this, &frmZoneSelection::upload);
    connect(cmdCancel, &QPushButton::clicked, this, &frmZoneSelection::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpload);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("What Zones does this Quaymark device respond to?"), this));
    layout->addLayout(zones);
    layout->addWidget(new QLabel(tr("Version 2 or greater support 512 call points."), this));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

ZoneDisplay::Zones frmZoneSelection::zones() const
{
    ZoneDisplay::Zones ticked{};
    for (size_t i = 0; i < ticked.size(); ++i)
        ticked[i] = chkZone[i]->isChecked();
    return ticked;
}

void frmZoneSelection::upload()
{
    // The dialog is reused, so a cancel on an earlier showing would otherwise leave this true.
    m_cancelPressed = false;
    accept();
}

// Cancel, Escape and the close box all end here.
void frmZoneSelection::reject()
{
    // After any cancel, zones() therefore reports no zone ticked.
    for (QCheckBox *box : chkZone)
        box->setChecked(false);
    m_cancelPressed = true;
    QDialog::reject();
}
