/*
 * Keeps the report catalogue as one static table in ReportKind order and maps keys, command names
 * and call type texts to enum values by linear search. entry indexes the table by the enum's
 * value, and caption and fromText index Captions the same way. Reordering either enum therefore
 * means reordering its table too.
 */
#include "reportcatalogue.h"

#include "intake/callmessage.h"

namespace ReportCatalogue {

const std::array<ReportEntry, 6> &entries()
{
    // The flags in each entry follow the field order: date, time, call point list, quick picks,
    // call codes. Only Call Point Activity shows the call point list, and Call Point List shows
    // none of them.
    static const std::array<ReportEntry, 6> table = {{
        {ReportKind::CallPointStatistics, QStringLiteral("Call Point Statistics"),
         QStringLiteral("CallPointStatistics"), true, true, false, true, true,
         QStringLiteral("statistics")},
        {ReportKind::CallPointActivity, QStringLiteral("Call Point Activity"),
         QStringLiteral("CallPointActivity"), true, true, true, true, true,
         QStringLiteral("activity")},
        {ReportKind::AllCallPointsActivity, QStringLiteral("All Call Points Activity"),
         QStringLiteral("AllCallPointsActivity"), true, true, false, true, true,
         QStringLiteral("all-activity")},
        {ReportKind::CallPointList, QStringLiteral("Call Point List"),
         QStringLiteral("CallPointList"), false, false, false, false, false,
         QStringLiteral("list")},
        {ReportKind::AppActivity, QStringLiteral("Application Activity"),
         QStringLiteral("AppActivity"), true, true, false, true, false, QStringLiteral("audit")},
        {ReportKind::ResponseTimes, QStringLiteral("Response Times"),
         QStringLiteral("ResponseTimes"), true, true, false, true, true,
         QStringLiteral("response-times")},
    }};
    return table;
}

const ReportEntry &entry(ReportKind kind)
{
    return entries()[size_t(kind)];
}

std::optional<ReportKind> fromKey(const QString &key)
{
    for (const ReportEntry &report : entries()) {
        if (report.ReportKey.compare(key, Qt::CaseInsensitive) == 0)
            return report.kind;
    }
    return std::nullopt;
}

std::optional<ReportKind> fromName(const QString &name)
{
    for (const ReportEntry &report : entries()) {
        // The command name must match exactly; only when none does is the text tried as a report
        // key, ignoring case.
        if (report.commandName == name)
            return report.kind;
    }
    return fromKey(name);
}

} // namespace ReportCatalogue

namespace CallTypes {

QString caption(CallTypeFilter filter)
{
    return Captions[size_t(filter)];
}

QString callCode(CallTypeFilter filter)
{
    switch (filter) {
    case CallTypeFilter::Normal:
        return QLatin1String(CallMessage::NormalCall);
    case CallTypeFilter::Assist:
        return QLatin1String(CallMessage::AssistCall);
    case CallTypeFilter::All:
        break;
    }
    return {};
}

std::optional<CallTypeFilter> fromText(const QString &text)
{
    static const std::array<QString, 3> words = {QStringLiteral("all"), QStringLiteral("normal"),
                                                 QStringLiteral("assist")};
    for (size_t i = 0; i < Captions.size(); ++i) {
        // Either the exact caption or the word at the same position matches, the word ignoring
        // case, so "Assist Calls Only" and "ASSIST" both give Assist.
        if (text == Captions[i] || text.compare(words[i], Qt::CaseInsensitive) == 0)
            return CallTypeFilter(i);
    }
    return std::nullopt;
}

} // namespace CallTypes
