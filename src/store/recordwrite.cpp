#include "recordwrite.h"

#include "audit.h"
#include "storedtext.h"
#include "storedtime.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

RecordWrite RecordWrite::audit(const QString &action, const QDateTime &when)
{
    RecordWrite write;
    write.kind = Kind::Audit;
    // As the log keeps it, on one line, so that a held entry is the one the database would
    // have taken.
    write.action = StoredText::oneLine(action).left(AuditActionLength);
    write.when = when;
    return write;
}

namespace {

// A call point number as a receiver message carries it.
bool isCallPointNumber(const QString &text)
{
    constexpr qsizetype NumberLength = 4;
    return text.size() == NumberLength &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A time a station's clock gives: of this century, no placeholder or overflowed date.
bool isTime(const QDateTime &value)
{
    static const QDate First(2000, 1, 1);
    static const QDate Last(2099, 12, 31);
    return value.isValid() && !StoredTime::isZero(value) && value.date() >= First &&
           value.date() <= Last;
}

// The call itself: its number, "NN" or "NA", and its start.
bool isCall(const QString &number, const QString &code, const QDateTime &start)
{
    return isCallPointNumber(number) &&
           (code == QLatin1String("NN") || code == QLatin1String("NA")) && isTime(start);
}

// An end no earlier than its start, as their local texts read, but for the hour the autumn
// clock change turns them back.
bool endsAfter(const QDateTime &start, const QDateTime &end)
{
    constexpr qint64 ClockChange = 3600;
    constexpr qint64 Day = 24 * 3600;
    const qint64 wallClock =
        start.date().daysTo(end.date()) * Day + start.time().secsTo(end.time());
    return wallClock >= -ClockChange;
}

// The offset from UTC a time was taken at, which tells apart the two readings of the hour the
// clocks go back; none for the zero time of an open call.
QVariant offsetOf(const QDateTime &value)
{
    return isTime(value) ? QVariant(value.offsetFromUtc()) : QVariant(QMetaType::fromType<int>());
}

} // namespace

bool RecordWrite::isWellFormed() const
{
    switch (kind) {
    case Kind::CallStart:
        return transId == 0 && isCall(callPointCode, callCode, callStart) &&
               callPoint == StoredText::keptName(callPoint) &&
               (StoredTime::isZero(callEnd) ||
                (isTime(callEnd) && endsAfter(callStart, callEnd))) &&
               action.isEmpty() && !when.isValid();
    case Kind::CallEnd: {
        // Ends held before they named their call have none.
        const bool unnamed = callPointCode.isEmpty() && callCode.isEmpty() && !callStart.isValid();
        return transId > 0 && callPoint.isEmpty() && isTime(callEnd) &&
               (unnamed ||
                (isCall(callPointCode, callCode, callStart) && endsAfter(callStart, callEnd))) &&
               action.isEmpty() && !when.isValid();
    }
    case Kind::Audit:
        return transId == 0 && callPointCode.isEmpty() && callPoint.isEmpty() &&
               callCode.isEmpty() && !callStart.isValid() && !callEnd.isValid() &&
               !action.isEmpty() && action == StoredText::oneLine(action) &&
               action.size() <= AuditActionLength && isTime(when);
    }
    return false;
}

bool writeRecord(QSqlDatabase &conn, const RecordWrite &write, qint32 *newTransId, QString *error)
{
    QSqlQuery query(conn);
    switch (write.kind) {
    case RecordWrite::Kind::CallStart:
        query.prepare(QStringLiteral("INSERT INTO CallTransactions "
                                     "(CallPointCode, CallPoint, CallStart, CallEnd, CallCode, "
                                     "CallStartOffset, CallEndOffset) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(write.callPointCode);
        query.addBindValue(write.callPoint);
        query.addBindValue(StoredTime::toText(write.callStart));
        query.addBindValue(StoredTime::toText(write.callEnd));
        query.addBindValue(write.callCode);
        query.addBindValue(offsetOf(write.callStart));
        query.addBindValue(offsetOf(write.callEnd));
        break;
    case RecordWrite::Kind::CallEnd:
        query.prepare(QStringLiteral(
            "UPDATE CallTransactions SET CallEnd = ?, CallEndOffset = ? WHERE TransID = ?"));
        query.addBindValue(StoredTime::toText(write.callEnd));
        query.addBindValue(offsetOf(write.callEnd));
        query.addBindValue(write.transId);
        break;
    case RecordWrite::Kind::Audit:
        query.prepare(
            QStringLiteral("INSERT INTO AppActivity ([Action], [TimeDateStamp]) VALUES (?, ?)"));
        query.addBindValue(write.action.left(AuditActionLength));
        query.addBindValue(StoredTime::toText(StoredTime::toSecond(write.when)));
        break;
    }
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    if (newTransId && write.kind == RecordWrite::Kind::CallStart)
        *newTransId = query.lastInsertId().toInt();
    return true;
}
