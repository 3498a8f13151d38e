/*
 * Keeps at most one parameter window alive, alongside the previews that outlive it. open reuses a
 * window still open or creates one that deletes itself on close, then shows the catalogue entry
 * for the kind asked for.
 */
#include "reportwindows.h"

#include "controls/ui/screenplacement.h"
#include "frmrunreport.h"

ReportWindows::ReportWindows(Dialogs &dialogs, QWidget *mainWindow)
    : m_dialogs(dialogs), m_mainWindow(mainWindow), m_previews(dialogs, mainWindow)
{}

ReportWindows::~ReportWindows()
{
    // Its run, if any, is cancelled before the previews' threads are waited for.
    delete m_runReport.data();
}

frmRunReport &ReportWindows::open(ReportKind kind, const QSqlDatabase &conn, const Clock &clock,
                                  const SettingsStore &settings)
{
    if (m_runReport) {
        // A reused window only takes the new connection; the clock and settings given at creation
        // stay.
        m_runReport->Init(conn);
    } else {
        m_runReport = new frmRunReport(conn, clock, m_dialogs, settings, m_previews, m_mainWindow);
        m_runReport->setAttribute(Qt::WA_DeleteOnClose);
        ScreenPlacement::placeBesideOwner(m_runReport);
    }
    m_runReport->showEntry(ReportCatalogue::entry(kind));
    m_runReport->show();
    m_runReport->raise();
    m_runReport->activateWindow();
    return *m_runReport;
}
