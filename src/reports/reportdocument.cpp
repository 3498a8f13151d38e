/*
 * Turns report parameters and a query result into a ReportDocument. It picks the layout for the
 * report kind, builds a row spool over the result's columns, wraps any response-time figures as
 * drawn blocks, and fills in the header captions each kind shows. make leaves the rows unread;
 * read is make followed by filling the spool from the result.
 */
#include "reportdocument.h"

#include "responsetimesblocks.h"

namespace {

// Names of the controls in the report layouts whose text is set for each report.
const QString Details = QStringLiteral("lblReportDetails");
const QString Heading = QStringLiteral("lblHeading");
const QString Additional = QStringLiteral("lblAdditionalDetail");
const QString Showing = QStringLiteral("The generated report is showing ");

} // namespace

ReportLayout layoutFor(ReportKind kind)
{
    switch (kind) {
    case ReportKind::CallPointStatistics:
        return ReportLayouts::callStatistics();
    case ReportKind::CallPointActivity:
    case ReportKind::AllCallPointsActivity:
        return ReportLayouts::callActivity();
    case ReportKind::CallPointList:
        return ReportLayouts::callPoints();
    case ReportKind::AppActivity:
        return ReportLayouts::applicationActivity();
    case ReportKind::ResponseTimes:
        return ReportLayouts::responseTimes();
    }
    // Reached only for a value outside ReportKind, which gives an empty layout.
    return {};
}

bool ReportDocument::setCaption(ReportSection::Kind section, const QString &controlName,
                                const QString &text)
{
    ReportControl *control = layout.section(section).control(controlName);
    if (control)
        control->text = text;
    // Returns false when the section has no control of that name; make does not check this answer.
    return control != nullptr;
}

ReportDocument ReportDocument::make(const ReportParameters &parameters, ReportResult &result,
                                    const QString &callPointText, const QDateTime &printedAt)
{
    // Without rows, the spool gets no columns.
    const QStringList columns = result.rows ? result.rows->columns() : QStringList();
    // The rows of several stations say whose each is.
    ReportLayout layout = columns.contains(QStringLiteral("Station"))
                              ? ReportLayouts::withStationColumn(layoutFor(parameters.kind))
                              : layoutFor(parameters.kind);
    ReportDocument document{std::move(layout), printedAt, {}, {}};
    // The spool is built from the document's own layout, after the move, so it sees the Station
    // column when one was added.
    document.rows = std::make_shared<ReportSpool>(document.layout, columns);
    if (result.responseTimes)
        document.blocks = std::make_shared<ResponseTimesBlocks>(std::move(*result.responseTimes));
    if (!result.rows)
        document.rows->finish();
    const QString dates = parameters.period.reportingDates();
    const QString callType = CallTypes::caption(parameters.callType);
    switch (parameters.kind) {
    case ReportKind::AppActivity:
        document.setCaption(ReportSection::ReportHeader, Details, dates);
        break;
    case ReportKind::CallPointList:
        document.setCaption(ReportSection::ReportHeader, Details,
                            QStringLiteral("Below is a list of all known Alert Call Point Units "
                                           "and their Display Name."));
        break;
    case ReportKind::CallPointStatistics:
        document.setCaption(ReportSection::ReportHeader, Details, dates);
        // Showing followed by the caption reads, for example, "The generated report is showing All
        // Calls".
        document.setCaption(ReportSection::ReportHeader, Additional, Showing + callType);
        break;
    case ReportKind::CallPointActivity:
        document.setCaption(ReportSection::ReportHeader, Details, dates);
        document.setCaption(ReportSection::ReportHeader, Heading,
                            QStringLiteral("Selected Call Point Activity"));
        // For this report the call type sentence goes in the page header and also names the call
        // point, as in "... showing <callPointText> and displaying Normal Calls Only".
        document.setCaption(ReportSection::PageHeader, Additional,
                            Showing + callPointText + QStringLiteral(" and displaying ") +
                                callType);
        break;
    case ReportKind::AllCallPointsActivity:
        document.setCaption(ReportSection::ReportHeader, Details, dates);
        document.setCaption(ReportSection::ReportHeader, Heading,
                            QStringLiteral("All Call Points Activity"));
        document.setCaption(ReportSection::PageHeader, Additional, Showing + callType);
        break;
    case ReportKind::ResponseTimes:
        document.setCaption(ReportSection::ReportHeader, Details, dates);
        document.setCaption(ReportSection::ReportHeader, Additional, Showing + callType);
        break;
    }
    return document;
}

ReportDocument ReportDocument::read(const ReportParameters &parameters, ReportResult &result,
                                    const QString &callPointText, const QDateTime &printedAt)
{
    ReportDocument document = make(parameters, result, callPointText, printedAt);
    if (result.rows)
        document.rows->fill(*result.rows);
    return document;
}
