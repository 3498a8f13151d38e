#pragma once

#include "reportlayout.h"
#include "reportquery.h"

#include <QDateTime>

// A report ready to draw: its layout with the captions of this run, and its rows.
struct ReportDocument
{
    ReportLayout layout;
    ReportTable table;
    QDateTime printedAt; // for "%d" and "%t"

    // Sets a control's caption by its section and name; false when there is none.
    bool setCaption(ReportSection::Kind section, const QString &controlName, const QString &text);

    // The layout for a report, with the run-time captions of its key. callPointText is what
    // the call point list shows for the chosen call point.
    static ReportDocument make(const ReportParameters &parameters, ReportTable table,
                               const QString &callPointText, const QDateTime &printedAt);
};

ReportLayout layoutFor(ReportKind kind);
