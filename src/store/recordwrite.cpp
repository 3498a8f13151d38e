#include "recordwrite.h"

#include "audit.h"
#include "storedtime.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

RecordWrite RecordWrite::audit(const QString &action, const QDateTime &when)
{
    RecordWrite write;
    write.kind = Kind::Audit;
    // As the log keeps it, so that a held entry is the one the database would have taken.
    write.action = action.left(AuditActionLength);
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

bool isTime(const QDateTime &value)
{
    return value.isValid() && !StoredTime::isZero(value);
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
        return transId == 0 && isCallPointNumber(callPointCode) &&
               (callCode == QLatin1String("NN") || callCode == QLatin1String("NA")) &&
               isTime(callStart) && (StoredTime::isZero(callEnd) || isTime(callEnd)) &&
               action.isEmpty() && !when.isValid();
    case Kind::CallEnd:
        return transId > 0 && callPointCode.isEmpty() && callPoint.isEmpty() &&
               callCode.isEmpty() && !callStart.isValid() && isTime(callEnd) && action.isEmpty() &&
               !when.isValid();
    case Kind::Audit:
        return transId == 0 && callPointCode.isEmpty() && callPoint.isEmpty() &&
               callCode.isEmpty() && !callStart.isValid() && !callEnd.isValid() &&
               !action.isEmpty() && action.size() <= AuditActionLength && isTime(when);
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
