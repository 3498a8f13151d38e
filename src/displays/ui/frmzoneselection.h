#pragma once

#include "displays/zonedisplayformat.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QPushButton;

// Asks which zones the display answers to. It is made once in a run and only hidden between
// uploads, so it keeps the zone names it read first and the ticks of the last Upload.
class frmZoneSelection : public QDialog
{
    Q_OBJECT

public:
    // The dialog already made for `owner`, or a new one captioned with the site's zone names.
    static frmZoneSelection &of(QWidget *owner, const QSqlDatabase &conn);

    bool CancelPressed() const { return m_cancelPressed; }
    ZoneDisplay::Zones zones() const;

    void reject() override;

private:
    frmZoneSelection(const QSqlDatabase &conn, QWidget *owner);

    void upload();

    bool m_cancelPressed = false;
    std::array<QCheckBox *, CallPointRecord::ZoneCount> chkZone = {};
    QPushButton *cmdUpload = nullptr;
    QPushButton *cmdCancel = nullptr;
};
