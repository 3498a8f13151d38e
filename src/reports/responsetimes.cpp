/*
 * Computes the Response Times figures from calls handed over one at a time, in start order, for
 * the period and the one of equal length before it. A `Tally` lays out the report's day, hour,
 * weekday and shift groups when it is built. Its `add` places each call in a period by its start,
 * counts the open calls and those without a length apart, and adds each answered call to its
 * period and, for the current period, to its groups and call point. Its `finish` works out the
 * medians and 90th percentiles from the lengths it kept and picks the leading call points. Times
 * are read straight from their stored text, so no time zone enters the arithmetic.
 */
#include "responsetimes.h"

#include "calllength.h"
#include "store/database.h"
#include "store/sqliterows.h"
#include "store/storedtime.h"

#include <QLocale>
#include <QSqlError>

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr qint32 SecondsOfDay = 24 * 3600;
constexpr qint32 FiveMinutes = 5 * 60;
constexpr qint32 FifteenMinutes = 15 * 60;
// The Julian day number of 1970-01-01, which turns QDate's Julian days into days since 1970 and
// back.
constexpr qint64 JulianDayOfUnixEpoch = 2440588;

// A wall-clock reading as whole days since 1970-01-01 and seconds of its day: the stored
// text's own arithmetic, which no clock change or time zone enters.
struct WallTime
{
    qint64 day = 0;
    qint32 second = 0;

    qint64 seconds() const { return day * SecondsOfDay + second; }
    QDateTime dateTime() const
    {
        // Qt::UTC applies no zone rules, so the wall-clock reading comes back exactly as it was
        // stored.
        return QDateTime(QDate::fromJulianDay(day + JulianDayOfUnixEpoch),
                         QTime::fromMSecsSinceStartOfDay(second * 1000), Qt::UTC);
    }
    static WallTime of(const QDateTime &value)
    {
        const QTime time = value.time();
        // Milliseconds are dropped: a reading keeps whole seconds only.
        return {value.date().toJulianDay() - JulianDayOfUnixEpoch,
                time.hour() * 3600 + time.minute() * 60 + time.second()};
    }
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    // The year is counted from March, so a leap day falls at its end. Tracing 1970-01-01: year
    // 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 × 146097 + 135080 − 719468
    // gives 0.
    year -= month <= 2 ? 1 : 0;
    // This floors the division for negative years, so each era covers 400 whole years of 146097
    // days.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Stored text "yyyy-MM-dd HH:mm:ss" read by position: a report reads it for every call.
std::optional<WallTime> wallTime(std::string_view text)
{
    // Only the digits at their fixed positions are read. Any shorter text is unreadable.
    if (text.size() < 19)
        return std::nullopt;
    bool ok = true;
    const auto number = [&text, &ok](size_t from, size_t length) {
        int result = 0;
        for (size_t i = from; i < from + length; ++i) {
            const int digit = text[i] - '0';
            // A single character that is not a digit leaves `ok` false. The number is still built,
            // but it is thrown away.
            ok = ok && digit >= 0 && digit <= 9;
            result = result * 10 + digit;
        }
        return result;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // The month's own length allows for leap years: 2024-02-29 is accepted and 2023-02-29 is
    // refused.
    if (!ok || month < 1 || month > 12 || day < 1 || day > QDate(year, month, 1).daysInMonth() ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return WallTime{daysFromCivil(year, month, day), hour * 3600 + minute * 60 + second};
}

// A whole number as SQLite gives it as text; none for NULL (an empty text) or another text.
std::optional<qint64> wholeNumber(std::string_view text)
{
    qint64 value = 0;
    // The whole text must be digits, with an optional leading minus. "12 " and "12abc" are
    // refused, and so is the empty text that SQLite gives for NULL.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// An answered call of the period, placed in its groups.
struct MeasuredCall
{
    // `room` indexes the tally's call points, `day` the report's days, `shift` the report's shifts
    // with the outside group last, and `weekday` runs from 0 for Monday.
    qint32 length = 0;
    qint32 room = 0;
    qint32 day = 0;
    qint16 shift = 0;
    qint8 hour = 0;
    qint8 weekday = 0;
};

ResponseGroup group(const QString &label, const QString &name = {})
{
    ResponseGroup result;
    result.label = label;
    result.name = name;
    return result;
}

void count(ResponseGroup &group, qint32 length, qint32 target)
{
    ++group.answered;
    // A call of exactly the target counts as within it. Calls over five or fifteen minutes must be
    // strictly longer.
    group.withinTarget += length <= target ? 1 : 0;
    group.overFiveMinutes += length > FiveMinutes ? 1 : 0;
    group.overFifteenMinutes += length > FifteenMinutes ? 1 : 0;
    group.totalSeconds += length;
    group.longestSeconds = std::max<qint64>(group.longestSeconds, length);
}

// The median and the 90th percentile by nearest rank: the values at positions ceil(n / 2)
// and ceil(9n / 10) of the n values in ascending order.
void rank(ResponseGroup &group, std::span<qint32> lengths)
{
    const auto n = qint64(lengths.size());
    if (n == 0)
        return;
    // `nth_element` reorders the span, which is harmless because each rank searches the whole span
    // again. For n = 5 the positions are 3 and 5; for n = 10 they are 5 and 9.
    const auto at = [&lengths](qint64 position) {
        const auto nth = lengths.begin() + (position - 1);
        std::nth_element(lengths.begin(), nth, lengths.end());
        return qint64(*nth);
    };
    group.medianSeconds = at((n + 1) / 2);
    group.percentile90Seconds = at((9 * n + 9) / 10);
}

// Ranks each group of `groups` over the lengths of its calls, gathered by `groupOf` into one
// buffer group after group.
template <typename GroupOf>
void rankGroups(std::span<ResponseGroup> groups, const std::vector<MeasuredCall> &calls,
                GroupOf groupOf, std::vector<qint32> &buffer)
{
    // This is a counting sort. The running sums of the groups' `answered` give each group its
    // first slot: counts 2, 0 and 3 give 0, 2, 2 and 5. It relies on every call of `calls` having
    // been counted once in the group `groupOf` gives it.
    std::vector<qint64> next(groups.size() + 1, 0);
    for (size_t group = 0; group < groups.size(); ++group)
        next[group + 1] = next[group] + groups[group].answered;
    // The starts are copied before `next` is advanced past each group's lengths while the buffer
    // is filled.
    const std::vector<qint64> starts = next;
    buffer.resize(calls.size());
    for (const MeasuredCall &call : calls)
        buffer[size_t(next[size_t(groupOf(call))]++)] = call.length;
    for (size_t group = 0; group < groups.size(); ++group)
        rank(groups[group], std::span(buffer).subspan(size_t(starts[group]),
                                                      size_t(starts[group + 1] - starts[group])));
}

// The first `count` groups by `before`.
template <typename Before>
QList<ResponseGroup> leading(std::vector<ResponseGroup> groups, Before before)
{
    // At most `RoomsListed` groups are kept. Only those are sorted, and the vector is a copy, so
    // the caller's order stays as it was.
    const auto end =
        groups.begin() + std::min<qsizetype>(ResponseTimes::RoomsListed, qsizetype(groups.size()));
    std::partial_sort(groups.begin(), end, groups.end(), before);
    return QList<ResponseGroup>(groups.begin(), end);
}

// Reads the calls of both periods in one pass and keeps what the figures need.
class Tally
{
public:
    Tally(ResponseTimes &report, const ReportPeriod &period)
        : m_report(report), m_target(report.settings.targetSeconds),
          m_from(WallTime::of(period.from)),
          m_limit(*wallTime(period.toWholeSecondLimit().toStdString())),
          m_fromText(period.fromText().toStdString())
    {
        // One group per day from the period's first day while that day's midnight is before the
        // limit. A period from 08:00 on the 1st to 00:00 on the 3rd gives the 1st and the 2nd; an
        // empty period gives none.
        for (qint64 day = m_from.day;
             m_from.seconds() < m_limit.seconds() && day * SecondsOfDay < m_limit.seconds(); ++day)
            m_report.days.append(group(WallTime{day, 0}.dateTime().date().toString(Qt::ISODate)));
        for (int hour = 0; hour < 24; ++hour)
            m_report.hours[size_t(hour)].label = QTime(hour, 0).toString(QStringLiteral("HH:mm"));
        for (int weekday = 0; weekday < 7; ++weekday)
            m_report.weekdays[size_t(weekday)].label = QLocale::c().dayName(weekday + 1);
        for (const Shift &shift : m_report.settings.shifts.list())
            m_report.shifts.append(group(shift.name));
        // This group catches calls that start in no shift. `finish` drops it again when no call
        // fell there.
        m_report.shifts.append(group(QStringLiteral("Outside the shifts")));
    }

    // The columns of a call as stored, in UTF-8.
    void add(std::string_view number, std::string_view name, std::string_view start,
             std::string_view end, std::string_view offsetChange)
    {
        const std::optional<WallTime> started = wallTime(start);
        // A start that cannot be read is compared as text. That works because the stored format
        // sorts in time order.
        const bool current = started ? started->seconds() >= m_from.seconds() : start >= m_fromText;
        ResponsePeriod &period = current ? m_report.current : m_report.previous;
        // An open call is recognised by its end matching the stored zero time exactly. It is
        // counted before its length is looked at.
        if (end == m_zeroText) {
            ++period.stillOpen;
            return;
        }
        const std::optional<WallTime> ended = wallTime(end);
        // When either time cannot be read, the length is 0 and the call is counted as without a
        // length. Otherwise CallLength adjusts the wall-clock difference by the offset change,
        // which is none when that column is empty or not a whole number.
        const qint64 length = started && ended
                                  ? CallLength::seconds(ended->seconds() - started->seconds(),
                                                        wholeNumber(offsetChange))
                                  : 0;
        // This also keeps every length that is counted within qint32.
        if (length <= 0 || length > std::numeric_limits<qint32>::max()) {
            ++period.withoutLength;
            return;
        }
        const auto seconds = qint32(length);
        count(period.calls, seconds, m_target);
        // Only a strictly longer call replaces the longest, so of equally long calls the first in
        // start order is kept. Index 0 is the previous period and index 1 the current one.
        if (seconds > m_longest[size_t(current)]) {
            m_longest[size_t(current)] = seconds;
            period.calls.longestCallPoint = QString::fromUtf8(name.empty() ? number : name);
            period.calls.longestStart = started->dateTime();
        }
        // Calls of the previous period feed only the period's own figures and its ranks.
        if (!current) {
            m_previousLengths.push_back(seconds);
            return;
        }
        MeasuredCall call;
        call.length = seconds;
        call.room = room(number, name);
        // The start lies at or after the period's start and before its limit, so this is an index
        // into the days laid out by the constructor.
        call.day = qint32(started->day - m_from.day);
        call.hour = qint8(started->second / 3600);
        call.weekday = qint8(((started->day + 3) % 7 + 7) % 7); // 1970-01-01 was a Thursday
        // A shift is found by the minute of the day. A call that starts in none goes to the last
        // group, "Outside the shifts".
        const int shift = m_report.settings.shifts.indexOf(started->second / 60);
        call.shift = qint16(shift == Shifts::None ? m_report.shifts.size() - 1 : shift);
        count(m_report.days[call.day], seconds, m_target);
        count(m_report.hours[size_t(call.hour)], seconds, m_target);
        count(m_report.weekdays[size_t(call.weekday)], seconds, m_target);
        count(m_report.shifts[call.shift], seconds, m_target);
        count(m_rooms[size_t(call.room)], seconds, m_target);
        m_calls.push_back(call);
    }

    void finish()
    {
        // Names are given at the end, so each call point carries the name stored with its latest
        // call.
        for (size_t room = 0; room < m_rooms.size(); ++room)
            m_rooms[room].name = QString::fromUtf8(m_roomNames[room]);
        std::vector<qint32> buffer;
        rank(m_report.previous.calls, m_previousLengths);
        // The current period's lengths are gathered as one group of index 0; it takes every kept
        // call.
        rankGroups(
            {&m_report.current.calls, 1}, m_calls, [](const MeasuredCall &) { return 0; }, buffer);
        rankGroups(
            m_report.days, m_calls, [](const MeasuredCall &c) { return c.day; }, buffer);
        rankGroups(
            m_report.hours, m_calls, [](const MeasuredCall &c) { return c.hour; }, buffer);
        rankGroups(
            m_report.weekdays, m_calls, [](const MeasuredCall &c) { return c.weekday; }, buffer);
        rankGroups(
            m_report.shifts, m_calls, [](const MeasuredCall &c) { return c.shift; }, buffer);
        rankGroups(
            m_rooms, m_calls, [](const MeasuredCall &c) { return c.room; }, buffer);
        if (m_report.shifts.last().answered == 0)
            m_report.shifts.removeLast();

        // More total response time comes first; call points that tie are ordered by number,
        // ascending.
        m_report.mostWaiting = leading(m_rooms, [](const auto &a, const auto &b) {
            return std::tie(b.totalSeconds, a.label) < std::tie(a.totalSeconds, b.label);
        });
        std::vector<ResponseGroup> late;
        std::copy_if(m_rooms.begin(), m_rooms.end(), std::back_inserter(late),
                     [](const ResponseGroup &room) { return room.overTarget() > 0; });
        // Only call points with at least one call over the target are listed. More calls over the
        // target come first, then more total time, then the lower number.
        m_report.mostOverTarget = leading(std::move(late), [](const auto &a, const auto &b) {
            const qint64 aLate = a.overTarget(), bLate = b.overTarget();
            return std::tie(bLate, b.totalSeconds, a.label) <
                   std::tie(aLate, a.totalSeconds, b.label);
        });
    }

private:
    // A call point by its number; its name is the one stored with its latest call so far.
    qint32 room(std::string_view number, std::string_view name)
    {
        // The lookup needs a std::string; assigning into the kept buffer reuses its storage from
        // call to call.
        m_key.assign(number);
        const auto found = m_roomIndex.find(m_key);
        if (found != m_roomIndex.end()) {
            // Every call overwrites the stored name, so with calls in start order the latest one
            // wins.
            m_roomNames[size_t(found->second)].assign(name);
            return found->second;
        }
        const auto index = qint32(m_rooms.size());
        m_roomIndex.emplace(m_key, index);
        m_rooms.push_back(group(QString::fromUtf8(number)));
        m_roomNames.emplace_back(name);
        return index;
    }

    ResponseTimes &m_report;
    const qint32 m_target;
    const WallTime m_from;
    const WallTime m_limit;
    const std::string m_fromText;
    const std::string m_zeroText = StoredTime::toText(StoredTime::zero()).toStdString();
    std::array<qint64, 2> m_longest{{0, 0}}; // previous, current
    std::vector<MeasuredCall> m_calls;
    std::vector<qint32> m_previousLengths;
    std::vector<ResponseGroup> m_rooms;
    std::vector<std::string> m_roomNames; // as stored with each call point's latest call
    std::unordered_map<std::string, qint32> m_roomIndex;
    std::string m_key; // a call's number, in a buffer used again
};

} // namespace

// Both periods are read at once, from the previous period's start to the limit. An empty
// `:callCode` selects every code. The fifth column is NULL when the table has no offset columns,
// which the report reads as no offset change.
QString responseTimesStatement(bool offsets)
{
    return QStringLiteral("SELECT CallPointCode, CallPoint, CallStart, CallEnd, %1"
                          " FROM CallTransactions"
                          " WHERE CallStart >= :previousFrom AND CallStart < :toWholeSecond"
                          "   AND (:callCode = '' OR CallCode = :callCode)"
                          " ORDER BY CallStart")
        .arg(offsets ? QStringLiteral("CallStartOffset - CallEndOffset") : QStringLiteral("NULL"));
}

std::optional<ResponseTimes>
ResponseTimes::compute(QSqlDatabase &conn, const ReportParameters &parameters, QString *error)
{
    if (!Database::ensureOpen(conn)) {
        *error = conn.lastError().text();
        return std::nullopt;
    }
    // Straight from SQLite: through QtSql a year of a million calls takes three times as long.
    SqliteRows rows(conn, responseTimesStatement(Database::hasCallOffsets(conn)),
                    reportParameterValues(parameters));
    // Each column is viewed in place as UTF-8 text; `Tally` copies whatever it keeps.
    const auto column = [&rows](int index) {
        const QByteArrayView text = rows.text(index);
        return std::string_view(text.data(), size_t(text.size()));
    };
    std::optional<ResponseTimes> report = compute(parameters, [&](const AddCall &add) {
        while (rows.next())
            add(column(0), column(1), column(2), column(3), column(4));
        // The read counts as failed when the rows report an error, even after some calls were
        // added.
        return rows.error().isEmpty();
    });
    if (!report)
        *error = rows.error();
    return report;
}

std::optional<ResponseTimes>
ResponseTimes::compute(const ReportParameters &parameters,
                       const std::function<bool(const AddCall &)> &read)
{
    // The settings and ranges must be in place before the `Tally` is built, because its
    // constructor reads the target and the shifts. `finish` runs only after every call was read.
    ResponseTimes report;
    report.settings = parameters.response;
    report.current.range = parameters.period;
    report.previous.range = parameters.period.previous();
    Tally tally(report, parameters.period);
    if (!read([&tally](std::string_view number, std::string_view name, std::string_view start,
                       std::string_view end, std::string_view offsetChange) {
            tally.add(number, name, start, end, offsetChange);
        }))
        return std::nullopt;
    tally.finish();
    return report;
}
