#pragma once

#include "reportparameters.h"
#include "reportperiod.h"
#include "responsesettings.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

// The figures of a group of answered calls: a period, a day, an hour of the day, a weekday,
// a shift or a call point. A call's response time is its length, end less start, measured as
// CallLength measures it.
struct ResponseGroup
{
    QString label; // "2026-12-05", "09:00", "Monday", "Night", or a call point's number
    QString name;  // a call point's name, as stored with its latest call of the period
    qint64 answered = 0;
    qint64 withinTarget = 0; // answered in at most the target
    qint64 overFiveMinutes = 0;
    qint64 overFifteenMinutes = 0;
    qint64 totalSeconds = 0;
    // By nearest rank: the value at position ceil(p * n) of the n response times in order.
    qint64 medianSeconds = 0;
    qint64 percentile90Seconds = 0;
    qint64 longestSeconds = 0;
    QString longestCallPoint; // the name stored with the longest call, or its number
    QDateTime longestStart;   // wall-clock, as stored

    double meanSeconds() const { return answered ? double(totalSeconds) / double(answered) : 0; }
    // Percent of the answered calls; 0 when none were.
    double withinTargetPercent() const
    {
        return answered ? 100.0 * double(withinTarget) / double(answered) : 0;
    }
    qint64 overTarget() const { return answered - withinTarget; }
};

// A period's calls as the report counts them: the answered ones, and those left out.
struct ResponsePeriod
{
    ReportPeriod range;
    ResponseGroup calls;
    qint64 stillOpen = 0;
    qint64 withoutLength = 0; // ended at or before they started, or with an unreadable time
};

// The Response Times report: calls that started within the period and have ended, with the
// same figures for the period of equal length before it.
struct ResponseTimes
{
    static constexpr int RoomsListed = 10;

    ResponseSettings settings;
    ResponsePeriod current;
    ResponsePeriod previous;
    QList<ResponseGroup> days; // every day of the period, also those without calls
    std::array<ResponseGroup, 24> hours;
    std::array<ResponseGroup, 7> weekdays; // Monday first
    // The shifts in their order; "Outside the shifts" after them when a call started there.
    QList<ResponseGroup> shifts;
    QList<ResponseGroup> mostWaiting;    // most total response time first
    QList<ResponseGroup> mostOverTarget; // most calls over the target first; none without

    // Reads the calls with the report's one statement, forward only over the start index and
    // straight from SQLite, and groups them in one pass. Nothing, and the reason in `error`,
    // when the query fails.
    static std::optional<ResponseTimes> compute(QSqlDatabase &conn,
                                                const ReportParameters &parameters, QString *error);

    // A call as stored, in UTF-8: its number, name, start and end ("1899-12-30 00:00:00" while
    // open), and its offset from UTC at the start less that at the end in seconds (empty
    // where either was not recorded).
    using AddCall =
        std::function<void(std::string_view number, std::string_view name, std::string_view start,
                           std::string_view end, std::string_view offsetChange)>;
    // The same from calls read elsewhere: `read` hands every call of both periods, in start
    // order, to the AddCall it is given, and says whether it could read them all.
    static std::optional<ResponseTimes> compute(const ReportParameters &parameters,
                                                const std::function<bool(const AddCall &)> &read);
};

// The statement the report reads its calls with, both periods at once, in start order;
// `offsets`: the calls' table has the offsets from UTC calls started and ended at.
QString responseTimesStatement(bool offsets);
