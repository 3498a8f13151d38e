/*
 * Holds every QuickPicks row in memory and shows one at a time through a single view,
 * clsQuickPick, which reads and writes whichever row m_current names. Load fills the rows and
 * points at the first one. Items moves that pointer and hands back the same view, so there is only
 * ever one current row. The view turns the current row's code and value into start and end
 * date/times relative to the clock given to Init, so Init must come before either Generate method.
 */
#include "clsquickpicks.h"

#include "base/clock.h"
#include "reportperiod.h"
#include "store/database.h"
#include "store/storedtime.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Noon and LastSecond work as a pair in GenerateDateTimeTo: a stored end of noon is widened to the
// day's last second.
const QTime Noon(12, 0, 0);
const QTime LastSecond(23, 59, 59);

// A time of day stored on the zero date; a bare "HH:mm:ss" is read too.
QTime timeOfDay(const QVariant &value)
{
    // StoredTime::fromText is tried first, and the bare-time form is read only when it gives no
    // valid date/time; text in neither form yields an invalid QTime.
    const QString text = value.toString();
    const QDateTime stored = StoredTime::fromText(text);
    return stored.isValid() ? stored.time() : QTime::fromString(text, QStringLiteral("HH:mm:ss"));
}

} // namespace

// ---- the row view

const QuickPickRow *clsQuickPick::current() const
{
    const qint32 index = m_picks.m_current;
    // m_current is -1 after Clear or after loading an empty table, and the lower bound check turns
    // that into nullptr.
    return index >= 0 && index < m_picks.Count() ? &m_picks.m_rows[size_t(index)] : nullptr;
}

QuickPickRow *clsQuickPick::current()
{
    return const_cast<QuickPickRow *>(std::as_const(*this).current());
}

template <typename T> T clsQuickPick::read(T QuickPickRow::*field) const
{
    const QuickPickRow *row = current();
    // T() gives the answers for "no current row": 0, an invalid QTime, an empty string or false.
    return row ? row->*field : T();
}

template <typename T> void clsQuickPick::write(T QuickPickRow::*field, const T &value)
{
    if (QuickPickRow *row = current())
        row->*field = value;
}

qint32 clsQuickPick::ID() const
{
    return read(&QuickPickRow::id);
}
void clsQuickPick::setID(qint32 value)
{
    write(&QuickPickRow::id, value);
}
qint32 clsQuickPick::Value() const
{
    return read(&QuickPickRow::value);
}
void clsQuickPick::setValue(qint32 value)
{
    write(&QuickPickRow::value, value);
}
qint32 clsQuickPick::Code() const
{
    return read(&QuickPickRow::code);
}
void clsQuickPick::setCode(qint32 value)
{
    write(&QuickPickRow::code, value);
}
QTime clsQuickPick::TimeFrom() const
{
    return read(&QuickPickRow::timeFrom);
}
void clsQuickPick::setTimeFrom(const QTime &value)
{
    write(&QuickPickRow::timeFrom, value);
}
QTime clsQuickPick::TimeTo() const
{
    return read(&QuickPickRow::timeTo);
}
void clsQuickPick::setTimeTo(const QTime &value)
{
    write(&QuickPickRow::timeTo, value);
}
QString clsQuickPick::Description() const
{
    return read(&QuickPickRow::description);
}
void clsQuickPick::setDescription(const QString &value)
{
    write(&QuickPickRow::description, value);
}
bool clsQuickPick::Enabled() const
{
    return read(&QuickPickRow::enabled);
}
void clsQuickPick::setEnabled(bool value)
{
    write(&QuickPickRow::enabled, value);
}
bool clsQuickPick::BuiltIn() const
{
    return read(&QuickPickRow::builtIn);
}

std::optional<std::pair<QDate, QDate>> clsQuickPick::days(const QDate &today) const
{
    switch (Code()) {
    case ThisMonth:
        return std::pair(QDate(today.year(), today.month(), 1), today);
    case DaysBack:
        return std::pair(today.addDays(-Value()), today);
    case HoursBack:
        return std::pair(today, today); // the start counts back from the present moment
    case DayBack:
        return std::pair(today.addDays(-Value()), today.addDays(-Value()));
    case WeekBack: {
        // Starting on a Wednesday (dayOfWeek 3) with Value 1, the offset is 1 - 3 - 7 = -9 days,
        // which lands on the Monday of the previous week; the range ends six days later, on that
        // week's Sunday.
        const QDate monday = today.addDays(1 - today.dayOfWeek() - 7 * qint64(Value()));
        return std::pair(monday, monday.addDays(6));
    }
    case MonthBack: {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-Value());
        // Adding daysInMonth() - 1 reaches the month's last day; in a 30-day month that is the
        // first plus 29 days. Value 0 gives the current month.
        return std::pair(first, first.addDays(first.daysInMonth() - 1));
    }
    default:
        return std::nullopt;
    }
}

QDateTime clsQuickPick::GenerateDateTimeFrom() const
{
    const QDateTime now = StoredTime::toSecond(m_picks.m_clock->now());
    // days is consulted only when a row is current, because otherwise Code() reads 0 and would
    // pass for ThisMonth.
    const auto range = current() ? days(now.date()) : std::nullopt;
    if (!range)
        return StoredTime::zero();
    if (Code() == HoursBack)
        return ReportPeriod::addWallClockHours(now, -Value());
    return QDateTime(range->first, TimeFrom());
}

QDateTime clsQuickPick::GenerateDateTimeTo()
{
    const auto range = current() ? days(m_picks.m_clock->now().date()) : std::nullopt;
    if (!range)
        return StoredTime::zero();
    // This rewrites the current row itself, so later TimeTo() reads also give 23:59:59. Only the
    // date of the present moment is used here.
    if (TimeTo() == Noon)
        setTimeTo(LastSecond);
    return QDateTime(range->second, TimeTo());
}

// ---- the collection

clsQuickPicks::clsQuickPicks() = default;

void clsQuickPicks::Init(const QSqlDatabase &conn, const Clock &clock)
{
    m_conn = conn;
    m_clock = &clock;
}

bool clsQuickPicks::Load()
{
    Clear();
    // Clear has already run, so a failure leaves no rows and no current row, with the reason in
    // lastError.
    if (!Database::ensureOpen(m_conn)) {
        m_lastError = m_conn.lastError().text();
        return false;
    }
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT QuickPickID, QuickPickValue, QuickPickCode, QuickPickTimeFrom, "
            "QuickPickTimeTo, QuickPickDescription, QuickPickEnabled, QuickPickBuiltIn "
            "FROM QuickPicks"))) {
        m_lastError = query.lastError().text();
        return false;
    }
    while (query.next()) {
        m_rows.push_back({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                          timeOfDay(query.value(3)), timeOfDay(query.value(4)),
                          query.value(5).toString(), query.value(6).toBool(),
                          query.value(7).toBool()});
    }
    m_current = m_rows.empty() ? -1 : 0;
    m_lastError.clear();
    return true;
}

void clsQuickPicks::Clear()
{
    m_rows.clear();
    m_current = -1;
}

clsQuickPick &clsQuickPicks::Items(qint32 index)
{
    // The same view comes back whether or not the index was valid, so after a bad index it still
    // shows the previous row, or no row at all.
    if (index >= 0 && index < Count())
        m_current = index;
    return m_item;
}

qint32 clsQuickPicks::IndexOf(const QString &description, Qt::CaseSensitivity sensitivity)
{
    for (qint32 index = 0; index < Count(); ++index) {
        // Items moves the current row during the search, so afterwards the current row is the
        // match, or the last row when none matches.
        if (Items(index).Description().compare(description, sensitivity) == 0)
            return index;
    }
    return -1;
}
