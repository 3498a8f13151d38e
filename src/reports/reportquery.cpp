/*
 * Turns a report kind into its SQL text, binds the report's values to the placeholders that text
 * names, and starts it as a ReportRowReader inside a ReportResult. runReportQuery is the usual
 * path. It opens the connection and prepares the statement, choosing the call-length expression by
 * whether the calls' table has UTC offsets. It then binds the values and, for the two activity
 * reports, splits the period into day parts that are each run as a read of their own. Response
 * Times skips SQL here and computes its figures instead. The reader runs one part after another,
 * drops the columns the caller leaves out, and turns stored date-time text into QDateTime values
 * as it goes.
 */
#include "reportquery.h"

#include "calllength.h"
#include "store/database.h"
#include "store/storedtime.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A call's length in whole seconds, end less start, by its offsets from UTC where the table
// has them; it stands for {length} below.
QString secondsOfCall(bool offsets)
{
    // The epoch difference is worked out from the stored text. CallLength::sql combines it with
    // the offset difference, or with NULL when the table has no offset columns.
    return CallLength::sql(QStringLiteral("(unixepoch(CallEnd) - unixepoch(CallStart))"),
                           offsets ? QStringLiteral("(CallStartOffset - CallEndOffset)")
                                   : QStringLiteral("NULL"));
}

// Single calls ended within the range, ordered by start; open calls are left out, and the
// stored values are compared as they are.
QString activityStatement(bool oneCallPoint, bool offsets)
{
    // The three nested selects split Seconds into whole minutes and the seconds left over: 125 s
    // gives Minutes 2 and TrueSeconds 5, shown as "2:05". An empty :callCode lets every call code
    // through.
    return QStringLiteral(
               "SELECT *, Minutes || ':' || printf('%02d', TrueSeconds) AS TotalTimeLength FROM ("
               " SELECT *, Seconds - Minutes * 60 AS TrueSeconds FROM ("
               "  SELECT *, Seconds / 60 AS Minutes FROM ("
               "   SELECT CallPointCode, CallPoint, CallCode, CallStart, CallEnd,"
               "     {length} AS Seconds"
               "   FROM CallTransactions"
               "   WHERE CallStart >= :from AND CallStart < :startLimit"
               "     AND CallEnd <> :zero AND CallEnd <= :to"
               "     AND (:callCode = '' OR CallCode = :callCode)"
               "     {oneCallPoint})))"
               " ORDER BY CallStart")
        .replace(QLatin1String("{length}"), secondsOfCall(offsets))
        .replace(QLatin1String("{oneCallPoint}"),
                 oneCallPoint ? QStringLiteral("AND CallPointCode = :callPoint") : QString());
}

// Calls per display name and call code, compared to the whole second; names are grouped and
// ordered without regard to case, as the station's first database engine did. The average is
// not rounded before it is split; it is shown rounded to the whole second (119.5 s as 2:00,
// never 1:60).
QString statisticsStatement(bool offsets)
{
    // Rounding happens once, into AverageCallWholeSeconds, and both halves of AverageCall come
    // from that value. For 239 s over 2 calls the average is 119.5, which rounds to 120 and shows
    // as "2:00". AverageCallMinutes and AverageTrueSeconds still come from the unrounded average
    // (1 and 59.5 here). HAVING drops the group whose call point is empty and applies the
    // call-code filter after grouping.
    return QStringLiteral(
               "SELECT CallPoint, CallCode, Seconds, Minutes, TrueSeconds,"
               "  Minutes || ':' || printf('%02d', TrueSeconds) AS TotalTimeLength,"
               "  CountOfTransID, AverageCallSeconds, AverageCallMinutes, AverageTrueSeconds,"
               "  AverageCallWholeSeconds,"
               "  (AverageCallWholeSeconds / 60) || ':' || printf('%02d', AverageCallWholeSeconds "
               "% 60)"
               "    AS AverageCall FROM ("
               " SELECT *, Seconds - Minutes * 60 AS TrueSeconds,"
               "  AverageCallSeconds - AverageCallMinutes * 60 AS AverageTrueSeconds FROM ("
               "  SELECT *, Seconds / 60 AS Minutes,"
               "   CAST(AverageCallSeconds / 60 AS INTEGER) AS AverageCallMinutes,"
               "   CAST(round(AverageCallSeconds) AS INTEGER) AS AverageCallWholeSeconds FROM ("
               "   SELECT CallPoint, CallCode, Seconds, CountOfTransID,"
               "    CAST(Seconds AS REAL) / CountOfTransID AS AverageCallSeconds FROM ("
               "    SELECT CallPoint, CallCode, sum({length}) AS Seconds,"
               "     count(TransID) AS CountOfTransID"
               "    FROM CallTransactions"
               "    WHERE CallStart >= :from AND CallStart < :startLimit"
               "      AND CallEnd < :toWholeSecond AND CallEnd <> :zero"
               "    GROUP BY CallPoint COLLATE NOCASE, CallCode"
               "    HAVING CallPoint <> '' AND (:callCode = '' OR CallCode = :callCode)))))"
               " ORDER BY CallPoint COLLATE NOCASE")
        .replace(QLatin1String("{length}"), secondsOfCall(offsets));
}

// Audit entries within the range to the whole second, in the engine's row order.
const QString AuditStatement =
    QStringLiteral("SELECT [Action], TimeDateStamp FROM AppActivity"
                   " WHERE TimeDateStamp >= :from AND TimeDateStamp < :toWholeSecond");

// Has no placeholders, so bindReportParameters binds nothing to it.
const QString CallPointsStatement = QStringLiteral("SELECT * FROM CallPoints");

} // namespace

// A kind not listed in the switch falls through to an empty statement, and runReportQuery then
// reports that statement's prepare error.
QString reportStatement(ReportKind kind, bool offsets)
{
    switch (kind) {
    case ReportKind::CallPointStatistics:
        return statisticsStatement(offsets);
    case ReportKind::CallPointActivity:
        return activityStatement(true, offsets);
    case ReportKind::AllCallPointsActivity:
        return activityStatement(false, offsets);
    case ReportKind::CallPointList:
        return CallPointsStatement;
    case ReportKind::AppActivity:
        return AuditStatement;
    case ReportKind::ResponseTimes:
        return responseTimesStatement(offsets);
    }
    return {};
}

// Each value is bound only when its placeholder appears in the prepared text as a whole word. The
// \b stops :to from matching inside :toWholeSecond, so a statement that uses only :toWholeSecond
// never gets :to bound. :from and :startLimit may later be rebound for each part by the reader.
void bindReportParameters(QSqlQuery &query, const ReportParameters &parameters)
{
    const QString sql = query.lastQuery();
    for (const auto &[placeholder, value] : reportParameterValues(parameters)) {
        if (sql.contains(QRegularExpression(placeholder + QStringLiteral("\\b"))))
            query.bindValue(placeholder, value);
    }
}

namespace {

// Stored text "yyyy-MM-dd HH:mm:ss" read by position: a long report reads many thousands.
QVariant storedDateTime(const QVariant &value)
{
    // Reads each field from a fixed position instead of parsing a format: "2026-12-11 23:59:59"
    // gives 2026, 12, 11, 23, 59, 59. A non-digit inside a field yields -1, which makes the date
    // or time invalid. The lambda stops at the end of the text, so short text never reads past it.
    const QString text = value.toString();
    const auto number = [&text](int from, int length) {
        int result = 0;
        for (int i = from; i < from + length && i < text.size(); ++i) {
            const int digit = text[i].digitValue();
            if (digit < 0)
                return -1;
            result = result * 10 + digit;
        }
        return result;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (text.size() < 19 || !date.isValid() || !time.isValid())
        return value; // not a stored date-time: shown as it is
    // Qt::UTC keeps the fields exactly as stored, so no local zone shifts them.
    return QDateTime(date, time, Qt::UTC);
}

// The days of a period, as parts of the activity reports: their rows come in the order of
// their starts, so reading one day after another keeps it.
QList<ReportRowReader::Part> days(const ReportPeriod &period)
{
    // The first part starts out covering the whole start range and is cut at each midnight that
    // follows. With a start limit of 03/Dec 12:00:00 and From at 01/Dec 00:00:00, the parts are
    // [From, 02/Dec 00:00), [02/Dec 00:00, 03/Dec 00:00) and [03/Dec 00:00, 03/Dec 12:00). The
    // comparison with `last` is a text comparison, so it depends on stored text sorting in time
    // order.
    QList<ReportRowReader::Part> parts{{period.fromText(), period.startLimit()}};
    const QString last = period.startLimit();
    const QDate first = StoredTime::fromText(parts.first().from).date();
    for (QDate day = first.addDays(1); day.isValid(); day = day.addDays(1)) {
        const QString midnight = StoredTime::toText(QDateTime(day, QTime(0, 0), Qt::UTC));
        if (midnight >= last)
            break;
        // Each new midnight closes the previous part and opens the next, so the parts never
        // overlap and together cover exactly [from, startLimit).
        parts.last().startLimit = midnight;
        parts.append({midnight, last});
    }
    return parts;
}

bool isDateTimeColumn(const QString &name)
{
    return name == QLatin1String("CallStart") || name == QLatin1String("CallEnd") ||
           name == QLatin1String("TimeDateStamp");
}

} // namespace

// Columns named in `left` are skipped. m_fields keeps each remaining column's query field and
// m_dated marks the three date-time columns to convert. The first exec binds the first part, if
// there is one. If that exec fails, the error stays and no columns are recorded.
ReportRowReader::ReportRowReader(QSqlQuery query, const QStringList &left, QList<Part> parts)
    : m_query(std::move(query)), m_parts(std::move(parts))
{
    m_query.setForwardOnly(true);
    if (!exec())
        return;
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i) {
        if (left.contains(record.fieldName(i)))
            continue;
        m_columns.append(record.fieldName(i));
        m_fields.push_back(i);
        m_dated.push_back(isDateTimeColumn(record.fieldName(i)));
    }
}

// With parts, each call binds the next part's range and moves m_part on. Without parts, it runs
// the query once with whatever was already bound.
bool ReportRowReader::exec()
{
    if (m_part < m_parts.size()) {
        m_query.bindValue(QStringLiteral(":from"), m_parts[m_part].from);
        m_query.bindValue(QStringLiteral(":startLimit"), m_parts[m_part].startLimit);
        ++m_part;
    }
    if (!m_query.exec())
        m_error = m_query.lastError().text();
    return ok();
}

// When the current run has no more rows, a query error ends the reading with that error. Otherwise
// the next part is run and the loop goes on into its rows, so a part with no rows just passes to
// the one after. The normal end returns false while ok() stays true.
bool ReportRowReader::next(QVariantList &row)
{
    while (ok() && !m_query.next()) {
        if (m_query.lastError().isValid())
            m_error = m_query.lastError().text();
        else if (m_part == m_parts.size() || !exec())
            return false;
    }
    if (!ok())
        return false;
    row.clear();
    row.reserve(qsizetype(m_fields.size()));
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const QVariant value = m_query.value(m_fields[i]);
        // A null value stays null instead of becoming an invalid date-time.
        row.append(m_dated[i] && !value.isNull() ? storedDateTime(value) : value);
    }
    return true;
}

// Response Times returns with no reader; its failure comes back through the error pointer.
ReportResult runReportQuery(QSqlDatabase &conn, const ReportParameters &parameters)
{
    ReportResult result;
    if (parameters.kind == ReportKind::ResponseTimes) {
        result.responseTimes = ResponseTimes::compute(conn, parameters, &result.error);
        return result;
    }
    if (!Database::ensureOpen(conn)) {
        result.error = conn.lastError().text();
        return result;
    }
    QSqlQuery query(conn);
    if (!query.prepare(reportStatement(parameters.kind, Database::hasCallOffsets(conn)))) {
        result.error = query.lastError().text();
        return result;
    }
    bindReportParameters(query, parameters);
    // Only the activity reports are split into days, because they use :startLimit and order by
    // start, so reading the days in turn keeps the overall order. The statistics aggregate across
    // the whole range and must run once.
    const bool byStart = parameters.kind == ReportKind::AllCallPointsActivity ||
                         parameters.kind == ReportKind::CallPointActivity;
    return startReportRows(std::move(query), {},
                           byStart ? days(parameters.period) : QList<ReportRowReader::Part>());
}

// The first exec's error is copied into the result, so a caller sees a failed start before reading
// any row; rows still holds the reader.
ReportResult startReportRows(QSqlQuery query, const QStringList &left,
                             QList<ReportRowReader::Part> parts)
{
    ReportResult result;
    result.rows.emplace(std::move(query), left, std::move(parts));
    result.error = result.rows->error();
    return result;
}
