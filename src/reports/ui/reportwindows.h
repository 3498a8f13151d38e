#pragma once

#include "reportpreviews.h"
#include "reports/reportcatalogue.h"

#include <QPointer>
#include <QSqlDatabase>

class Clock;
class Dialogs;
class SettingsStore;
class frmRunReport;
class QWidget;

// The report windows of a main window: the one parameter window, made when a Reports menu
// entry first asks for it and gone once closed, and the previews of the reports it runs,
// which live on after it. The main window holds them, and both go with it.
class ReportWindows
{
public:
    ReportWindows(Dialogs &dialogs, QWidget *mainWindow);
    ~ReportWindows();
    ReportWindows(const ReportWindows &) = delete;
    ReportWindows &operator=(const ReportWindows &) = delete;

    // What a Reports menu entry does: opens the parameter window, or only relabels it when it
    // is open already.
    frmRunReport &open(ReportKind kind, const QSqlDatabase &conn, const Clock &clock,
                       const SettingsStore &settings);

    ReportPreviews &previews() { return m_previews; }

private:
    Dialogs &m_dialogs;
    QWidget *m_mainWindow;
    ReportPreviews m_previews;
    QPointer<frmRunReport> m_runReport;
};
