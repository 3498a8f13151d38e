#pragma once

#include "reportcatalogue.h"
#include "reportperiod.h"
#include "responsesettings.h"

#include <QList>
#include <QString>

#include <utility>

// What a report is run with.
struct ReportParameters
{
    ReportKind kind = ReportKind::CallPointList;
    ReportPeriod period;
    CallTypeFilter callType = CallTypeFilter::All;
    QString callPointNumber;        // Call Point Activity only
    ResponseSettings response = {}; // Response Times only
};

// The report's values by their placeholders (":from"), for every statement of the reports.
QList<std::pair<QString, QString>> reportParameterValues(const ReportParameters &parameters);
