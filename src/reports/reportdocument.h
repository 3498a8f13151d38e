#pragma once

#include "reportblocks.h"
#include "reportlayout.h"
#include "reportquery.h"
#include "reportspool.h"

#include <QDateTime>

#include <memory>

// A report ready to draw: its layout with the captions of this run, and its rows, spooled as
// they are read, or the blocks it draws in their place.
struct ReportDocument
{
    ReportLayout layout;
    QDateTime printedAt; // for "%d" and "%t"
    std::shared_ptr<const ReportBlocks> blocks;
    std::shared_ptr<ReportSpool> rows; // none for blocks: empty and finished

    // Sets a control's caption by its section and name; false when there is none.
    bool setCaption(ReportSection::Kind section, const QString &controlName, const QString &text);

    // The layout for a report, with the run-time captions of its key, over the rows or figures
    // of a started run; its rows still have to be read into `rows` (ReportSpool::fill).
    // callPointText is what the call point list shows for the chosen call point. Needs a
    // QGuiApplication, as blocks measure their texts.
    static ReportDocument make(const ReportParameters &parameters, ReportResult &result,
                               const QString &callPointText, const QDateTime &printedAt);
    // The same with every row read, for a program that waits for the whole report.
    static ReportDocument read(const ReportParameters &parameters, ReportResult &result,
                               const QString &callPointText, const QDateTime &printedAt);
};

ReportLayout layoutFor(ReportKind kind);
