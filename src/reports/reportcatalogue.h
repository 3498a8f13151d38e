#pragma once

#include <QString>

#include <array>
#include <optional>

// The six reports of the Reports menu and what the report window shows for each.
enum class ReportKind {
    CallPointStatistics,
    CallPointActivity,
    AllCallPointsActivity,
    CallPointList,
    AppActivity,
    ResponseTimes
};

struct ReportEntry
{
    ReportKind kind;
    QString ReportName;
    QString ReportKey;
    bool DateVisible;
    bool TimeVisible;
    bool DisplayCallPoints;
    bool DisplayQuickPicks;
    bool DisplayCallCodes;
    QString commandName; // as the command-line tool takes it
};

namespace ReportCatalogue {

// In the order of the menu.
const std::array<ReportEntry, 6> &entries();
const ReportEntry &entry(ReportKind kind);
// A report key, compared without regard to case; nothing for any other text.
std::optional<ReportKind> fromKey(const QString &key);
// A command-line name or a report key.
std::optional<ReportKind> fromName(const QString &name);

} // namespace ReportCatalogue

// The call type list of the report window.
enum class CallTypeFilter { All, Normal, Assist };

namespace CallTypes {

inline const std::array<QString, 3> Captions = {QStringLiteral("All Calls"),
                                                QStringLiteral("Normal Calls Only"),
                                                QStringLiteral("Assist Calls Only")};

QString caption(CallTypeFilter filter);
// The call code a filter keeps; empty for all calls.
QString callCode(CallTypeFilter filter);
// From a caption or from "all", "normal", "assist".
std::optional<CallTypeFilter> fromText(const QString &text);

} // namespace CallTypes
