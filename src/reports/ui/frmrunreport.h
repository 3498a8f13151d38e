#pragma once

#include "callpoints/clscallpoints.h"
#include "reports/clsquickpicks.h"
#include "reports/reportcatalogue.h"
#include "reports/reportdocument.h"

#include <QFutureWatcher>
#include <QSqlDatabase>
#include <QWidget>

class Clock;
class Dialogs;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QTimeEdit;
class ReportPreviews;
class SettingsStore;

// What a run hands the report window: the report to show while its rows are still being read,
// or why it could not run.
struct ReportRunOutcome
{
    std::shared_ptr<const ReportDocument> document;
    QString error;
};

// The one parameter window of the six reports: a call point, a call type and a date/time
// range, typed or taken from a quick pick. Run reads the report on a thread of its own, so the
// station stays responsive, and shows it in a preview as soon as its statement has run.
class frmRunReport : public QWidget
{
    Q_OBJECT

public:
    // Loads the call points and the quick picks and fills the controls; the settings of
    // Response Times are read from `settings` at each run.
    frmRunReport(const QSqlDatabase &conn, const Clock &clock, Dialogs &dialogs,
                 const SettingsStore &settings, ReportPreviews &previews,
                 QWidget *parent = nullptr);
    ~frmRunReport() override;

    void Init(const QSqlDatabase &conn) { m_conn = conn; }
    // A menu entry: name, key and visibility; the lists and pickers keep their contents.
    void showEntry(const ReportEntry &entry);

    QString ReportKey() const { return m_reportKey; }
    void setReportKey(const QString &key) { m_reportKey = key; }
    QString ReportName() const;
    void setReportName(const QString &name);
    bool DisplayCallPoints() const;
    void setDisplayCallPoints(bool visible);
    bool DisplayCallCodes() const;
    void setDisplayCallCodes(bool visible);
    bool DisplayQuickPicks() const;
    void setDisplayQuickPicks(bool visible);
    // Hiding the dates hides the times too.
    bool DateVisible() const;
    void setDateVisible(bool visible);
    bool TimeVisible() const;
    void setTimeVisible(bool visible);

    // What Run would report on, from the controls as they stand.
    ReportParameters parameters() const;
    void Run();

Q_SIGNALS:
    // A run ended: shown in a preview, or reported as failed.
    void runFinished(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void Load();
    void ApplyQuickPick();
    // The settings of Response Times; a stored value it cannot use is said once a window.
    ResponseSettings readResponseSettings();
    void showResult();
    void reportFailure(const QString &reason);

    QSqlDatabase m_conn;
    const Clock &m_clock;
    Dialogs &m_dialogs;
    const SettingsStore &m_settings;
    ReportPreviews &m_previews;
    QString m_reportKey;
    clsCallPoints m_callPoints;
    clsQuickPicks m_quickPicks;
    ReportParameters m_runParameters;
    QList<UnusableSetting> m_saidSettings;
    QFutureWatcher<ReportRunOutcome> m_running;
    bool m_awaiting = false; // a run has not handed its report over yet

    QLabel *lblReportName = nullptr;
    QFrame *Line1 = nullptr;
    QLabel *lblCallPoints = nullptr;
    QComboBox *cboCallPoints = nullptr;
    QLabel *lblDisplayCallCodes = nullptr;
    QComboBox *cboDisplayCallCodes = nullptr;
    QLabel *lblDateFrom = nullptr;
    QDateEdit *dtDateFrom = nullptr;
    QLabel *lblDateTo = nullptr;
    QDateEdit *dtDateTo = nullptr;
    QTimeEdit *dtTimeFrom = nullptr;
    QTimeEdit *dtTimeTo = nullptr;
    QLabel *lblDateTimeQuickPick = nullptr;
    QComboBox *cboDateTimeQuickPick = nullptr;
    QPushButton *cmdRun = nullptr;
    QPushButton *cmdClose = nullptr;
};
