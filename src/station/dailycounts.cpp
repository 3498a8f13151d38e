/*
 * Counts the calls whose end time falls on one day with one grouped query, split into standard and
 * assist codes, and keeps the latest figures in a counter that signals them to listeners. The
 * counter counts again on a repeating timer and on request. Requests that come within half a
 * second of the last requested count are merged into one delayed count by a single-shot timer.
 * start must come first, since recount does nothing without a valid connection; stop stops both
 * timers and drops the connection.
 */
#include "dailycounts.h"

#include "base/clock.h"
#include "base/runtimesettings.h"
#include "intake/callmessage.h"
#include "store/database.h"
#include "store/storedtime.h"

#include <QSqlQuery>

namespace {

// A count reads every call ended today: at most two a second while calls end.
constexpr qint64 RecountGapMs = 500;

} // namespace

QString DailyCallCounts::tickerText() const
{
    // With standard 3 and assist 2 the text ends "Standard Calls: 3;Assist Calls: 2;Total Calls:
    // 5".
    return QStringLiteral(
               "Number of Calls today;Standard Calls: %1;Assist Calls: %2;Total Calls: %3")
        .arg(standard)
        .arg(assist)
        .arg(standard + assist);
}

std::optional<DailyCallCounts> DailyCallCounts::count(QSqlDatabase &conn, const QDate &day)
{
    // A day with no calls still yields counts of 0 and 0; only a closed database or a failed query
    // gives nothing.
    if (!Database::ensureOpen(conn))
        return std::nullopt;
    // A range on the end time keeps to the index; open calls end in 1899 and stay out.
    QSqlQuery query(conn);
    query.prepare(QStringLiteral("SELECT CallCode, count(*) FROM CallTransactions "
                                 "WHERE CallEnd >= ? AND CallEnd < ? AND CallCode IN (?, ?) "
                                 "GROUP BY CallCode"));
    // The range is half-open, so a call ending exactly at the next midnight counts toward the next
    // day.
    query.addBindValue(StoredTime::dayStartText(day));
    query.addBindValue(StoredTime::dayStartText(day.addDays(1)));
    query.addBindValue(QLatin1String(CallMessage::NormalCall));
    query.addBindValue(QLatin1String(CallMessage::AssistCall));
    if (!query.exec())
        return std::nullopt;
    DailyCallCounts counts;
    // There is one row for each code that has calls, so a code with none has no row and keeps its
    // 0; the IN clause leaves only these two codes, so any other code read here is the assist one.
    while (query.next()) {
        const qint64 calls = query.value(1).toLongLong();
        if (query.value(0).toString() == QLatin1String(CallMessage::NormalCall))
            counts.standard = calls;
        else
            counts.assist = calls;
    }
    return counts;
}

DailyCounter::DailyCounter(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setObjectName(QStringLiteral("timCalcCalls"));
    m_timer.setInterval(RuntimeSettings::CalcCallsInterval);
    connect(&m_timer, &QTimer::timeout, this, &DailyCounter::recount);
    m_settle.setObjectName(QStringLiteral("timCountSettle"));
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        // Stamped before counting, so the delayed count opens a fresh half-second window for the
        // next request.
        m_lastSoon.start();
        recount();
    });
}

void DailyCounter::start(const QSqlDatabase &conn)
{
    m_conn = conn;
    m_timer.start();
    // Counts at once rather than waiting a full interval for the first figures.
    recount();
}

void DailyCounter::stop()
{
    m_timer.stop();
    m_settle.stop();
    // An empty connection is invalid, so a timer event still queued after stop finds nothing to
    // count.
    m_conn = QSqlDatabase();
}

void DailyCounter::recountSoon()
{
    if (m_settle.isActive())
        return;
    // With no earlier request the gap counts as already passed. If the last requested count was
    // 200 ms ago, the settle timer fires in 300 ms; more requests before then return at the check
    // above.
    const qint64 since = m_lastSoon.isValid() ? m_lastSoon.elapsed() : RecountGapMs;
    if (since < RecountGapMs) {
        m_settle.start(int(RecountGapMs - since));
        return;
    }
    m_lastSoon.start();
    recount();
}

void DailyCounter::recount()
{
    if (!m_conn.isValid())
        return;
    // Any count, timed or requested, covers a pending settled one, so the pending one is dropped.
    m_settle.stop();
    // A failed count clears the kept figures and signals nothing, so counts() reports nothing
    // until a later count succeeds.
    m_counts = DailyCallCounts::count(m_conn, m_clock.now().date());
    if (m_counts)
        Q_EMIT changed(*m_counts);
}
