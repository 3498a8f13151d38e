/*
 * Builds an SQL statement for each report kind over the central database's corvalo tables, with
 * columns carrying the names a station's own statement gives. Each statement is limited to a list
 * of stations through numbered placeholders. run prepares the statement and binds the report's
 * parameters, then the stations. It either feeds the Response Times rows to ResponseTimes::compute
 * or hands the query to startReportRows. Failures of opening or of listing stations are kept as a
 * described error in m_error, and those of a report go in its result's error.
 */
#include "centralreports.h"

#include "calllength.h"
#include "central/centralconnection.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace {

// The reports' statements in the central database's terms, giving each column the name the
// station's own statement gives it. Times are read as the text the station stored; lengths
// are whole seconds, end less start, as CallLength measures a call without its offsets from
// UTC; seconds under ten get a leading zero as printf('%02d') gives them.
const QString Seconds =
    CallLength::sql(QStringLiteral("CAST(EXTRACT(EPOCH FROM call_end - call_start) AS bigint)"),
                    QStringLiteral("NULL"));
// Formats a timestamp as year-month-day and 24-hour time with seconds, each part zero-padded.
const QString Text = QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')");

QString twoDigits(const QString &number)
{
    // 7 gives '07' and 42 gives '42'.
    return QStringLiteral("CASE WHEN %1 BETWEEN 0 AND 9 THEN '0' || %1 ELSE CAST(%1 AS text) END")
        .arg(number);
}

QString minutesAndSeconds(const QString &seconds)
{
    // 125 seconds read 2:05; the division is in whole numbers, since the seconds are bigint.
    return QStringLiteral("(%1 / 60) || ':' || %2").arg(seconds, twoDigits(seconds + " % 60"));
}

// Call point names grouped and ordered regardless of ASCII case, as at the station.
const QString FoldedName = QStringLiteral(
    "translate(call_point, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') "
    "COLLATE \"C\"");

QString activity(bool oneCallPoint, const QString &stations)
{
    // The inner query works out s once, so Seconds, Minutes, TrueSeconds and TotalTimeLength
    // agree. A call counts when it starts from :from up to before :startLimit and ends by :to, and
    // an empty :callCode takes every code.
    return QStringLiteral(
               "SELECT station AS \"Station\", call_point_code AS \"CallPointCode\","
               " call_point AS \"CallPoint\", call_code AS \"CallCode\","
               " %1 AS \"CallStart\", %2 AS \"CallEnd\", s AS \"Seconds\", s / 60 AS \"Minutes\","
               " s % 60 AS \"TrueSeconds\", %3 AS \"TotalTimeLength\" FROM ("
               " SELECT *, %4 AS s FROM corvalo.calls"
               " WHERE call_start >= CAST(:from AS timestamp)"
               "  AND call_start < CAST(:startLimit AS timestamp)"
               "  AND call_end <= CAST(:to AS timestamp)"
               "  AND (CAST(:callCode AS text) = '' OR call_code = CAST(:callCode AS text))"
               "  %5 AND %6) c"
               " ORDER BY call_start, station, trans_id")
        .arg(Text.arg(QStringLiteral("call_start")), Text.arg(QStringLiteral("call_end")),
             minutesAndSeconds(QStringLiteral("s")), Seconds,
             oneCallPoint ? QStringLiteral("AND call_point_code = CAST(:callPoint AS text)")
                          : QString(),
             stations);
}

// The average is not rounded before it is split; shown, it is rounded to the whole second,
// half away from zero.
QString statistics(const QString &stations)
{
    // Calls are grouped by station, case-folded name and code, with min(call_point) choosing one
    // spelling for the group. With 250 seconds over 3 calls, the average is 83.33, its minutes 1
    // and its true seconds 23.33, and the whole average 83 shows as 1:23. Only calls with a call
    // point and an end before :toWholeSecond count.
    return QStringLiteral(
               "SELECT station AS \"Station\", station || '|' || call_point AS "
               "\"StationCallPoint\", call_point AS \"CallPoint\", call_code AS \"CallCode\","
               " seconds AS \"Seconds\", seconds / 60 AS \"Minutes\","
               " seconds % 60 AS \"TrueSeconds\", %1 AS \"TotalTimeLength\","
               " calls AS \"CountOfTransID\", average AS \"AverageCallSeconds\","
               " trunc(average / 60) AS \"AverageCallMinutes\","
               " average - trunc(average / 60) * 60 AS \"AverageTrueSeconds\","
               " whole AS \"AverageCallWholeSeconds\", %2 AS \"AverageCall\" FROM ("
               " SELECT *, CAST(seconds AS double precision) / calls AS average,"
               "  CAST(round(CAST(seconds AS numeric) / calls) AS bigint) AS whole FROM ("
               "  SELECT station, min(call_point) AS call_point, call_code, folded,"
               "   CAST(sum(%3) AS bigint) AS seconds, count(*) AS calls FROM ("
               "   SELECT *, %4 AS folded FROM corvalo.calls"
               "   WHERE call_start >= CAST(:from AS timestamp)"
               "    AND call_start < CAST(:startLimit AS timestamp)"
               "    AND call_end < CAST(:toWholeSecond AS timestamp) AND call_point <> ''"
               "    AND (CAST(:callCode AS text) = '' OR call_code = CAST(:callCode AS text))"
               "    AND %5) c"
               "  GROUP BY station, folded, call_code) g) a"
               " ORDER BY station, folded, call_code")
        .arg(minutesAndSeconds(QStringLiteral("seconds")),
             minutesAndSeconds(QStringLiteral("whole")), Seconds, FoldedName, stations);
}

QString audit(const QString &stations)
{
    // Rows with the same stamp keep a fixed order through station and row_id.
    return QStringLiteral("SELECT station AS \"Station\", action AS \"Action\","
                          " %1 AS \"TimeDateStamp\" FROM corvalo.audit"
                          " WHERE time_date_stamp >= CAST(:from AS timestamp)"
                          "  AND time_date_stamp < CAST(:toWholeSecond AS timestamp) AND %2"
                          " ORDER BY time_date_stamp, station, row_id")
        .arg(Text.arg(QStringLiteral("time_date_stamp")), stations);
}

QString callPoints(const QString &stations)
{
    return QStringLiteral("SELECT station AS \"Station\", id AS \"ID\", value AS \"Value\","
                          " display_value AS \"DisplayValue\", call_point_type AS"
                          " \"CallPointType\", zone1 AS \"Zone1\", zone2 AS \"Zone2\","
                          " zone3 AS \"Zone3\", zone4 AS \"Zone4\", zone5 AS \"Zone5\","
                          " zone6 AS \"Zone6\" FROM corvalo.call_points WHERE %1"
                          " ORDER BY station, id")
        .arg(stations);
}

// Calls of the period and of the one before, in start order, as Response Times reads them: a
// call still open ends at the zero time; with several stations a call point's number is its
// station's too.
QString responseTimes(bool perStation, const QString &stations)
{
    // run reads the four columns by position: the call point number, the name, the start text and
    // the end text. The window opens at :previousFrom so that the period before is read too.
    return QStringLiteral(
               "SELECT %1, call_point, %2,"
               " coalesce(%3, '1899-12-30 00:00:00') FROM corvalo.calls"
               " WHERE call_start >= CAST(:previousFrom AS timestamp)"
               "  AND call_start < CAST(:toWholeSecond AS timestamp)"
               "  AND (CAST(:callCode AS text) = '' OR call_code = CAST(:callCode AS text))"
               "  AND %4 ORDER BY call_start, station, trans_id")
        .arg(perStation ? QStringLiteral("station || ' ' || call_point_code")
                        : QStringLiteral("call_point_code"),
             Text.arg(QStringLiteral("call_start")), Text.arg(QStringLiteral("call_end")),
             stations);
}

QString statement(ReportKind kind, const QString &stations)
{
    switch (kind) {
    case ReportKind::CallPointStatistics:
        return statistics(stations);
    case ReportKind::CallPointActivity:
        return activity(true, stations);
    case ReportKind::AllCallPointsActivity:
        return activity(false, stations);
    case ReportKind::CallPointList:
        return callPoints(stations);
    case ReportKind::AppActivity:
        return audit(stations);
    case ReportKind::ResponseTimes:
        break; // read by responseTimes()
    }
    // Any kind without a statement gets an empty one; run never asks for ResponseTimes here.
    return {};
}

// "station IN (:station0, :station1)", for binding with bindStations().
QString stationFilter(const QStringList &stations)
{
    // Two stations give station IN (:station0, :station1).
    QStringList placeholders;
    for (qsizetype i = 0; i < stations.size(); ++i)
        placeholders.append(QStringLiteral(":station%1").arg(i));
    return QStringLiteral("station IN (%1)").arg(placeholders.join(QStringLiteral(", ")));
}

void bindStations(QSqlQuery &query, const QStringList &stations)
{
    // The names match those stationFilter wrote for the same list, so it must get the same
    // stations in the same order.
    for (qsizetype i = 0; i < stations.size(); ++i)
        query.bindValue(QStringLiteral(":station%1").arg(i), stations[i]);
}

} // namespace

bool CentralReports::open()
{
    if (CentralConnection::open(m_conn))
        return true;
    // The message is worded for the manager and kept for the caller to read.
    m_error = CentralConnection::describe(m_conn.lastError(), CentralConnection::Party::Manager);
    return false;
}

std::optional<QStringList> CentralReports::stations()
{
    QSqlQuery query(m_conn);
    // Forward-only, since the rows are read once and in order.
    query.setForwardOnly(true);
    // COLLATE "C" sorts the names by their bytes.
    if (!query.exec(QStringLiteral(
            "SELECT station FROM corvalo.stations ORDER BY station COLLATE \"C\""))) {
        m_error = CentralConnection::describe(query.lastError(), CentralConnection::Party::Manager);
        return std::nullopt;
    }
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

ReportResult CentralReports::run(const ReportParameters &parameters, const QStringList &stations)
{
    const bool response = parameters.kind == ReportKind::ResponseTimes;
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    ReportResult result;
    // Response Times has its own statement, with each call point number prefixed by its station
    // when more than one station is asked for.
    if (!query.prepare(response ? responseTimes(stations.size() > 1, stationFilter(stations))
                                : statement(parameters.kind, stationFilter(stations)))) {
        result.error = query.lastError().text();
        return result;
    }
    // Binding comes after prepare: the report's parameters first, then the stations' placeholders.
    bindReportParameters(query, parameters);
    bindStations(query, stations);
    if (response) {
        if (!query.exec()) {
            result.error = query.lastError().text();
            return result;
        }
        result.responseTimes =
            ResponseTimes::compute(parameters, [&query](const ResponseTimes::AddCall &add) {
                // Each row is handed to add as four views into UTF-8 copies held in columns, which
                // live until add returns for that row.
                while (query.next()) {
                    std::array<QByteArray, 4> columns;
                    std::array<std::string_view, 4> text;
                    for (size_t i = 0; i < columns.size(); ++i) {
                        columns[i] = query.value(int(i)).toString().toUtf8();
                        text[i] =
                            std::string_view(columns[i].constData(), size_t(columns[i].size()));
                    }
                    add(text[0], text[1], text[2], text[3], {});
                }
                // Tells whether the rows ran out without an error; an empty result from compute
                // takes the query's last error text below.
                return !query.lastError().isValid();
            });
        if (!result.responseTimes)
            result.error = query.lastError().text();
        return result;
    }
    // The station's columns, for one station: its report is the station's own.
    return startReportRows(std::move(query), stations.size() == 1
                                                 ? QStringList{QStringLiteral("Station"),
                                                               QStringLiteral("StationCallPoint")}
                                                 : QStringList());
}

QString CentralReports::callPointText(const QStringList &stations, const QString &number)
{
    QSqlQuery query(m_conn);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT DISTINCT display_value FROM corvalo.call_points "
                                 "WHERE value = :number AND display_value <> '' AND ") +
                  stationFilter(stations));
    query.bindValue(QStringLiteral(":number"), number);
    bindStations(query, stations);
    QStringList names;
    if (query.exec()) {
        while (query.next())
            names.append(query.value(0).toString());
    }
    // Only one distinct name is taken: none, or different names at different stations, return the
    // number as given. If two stations both call number 12 "Room 12", that text is returned.
    return names.size() == 1 ? names.first() : number;
}
