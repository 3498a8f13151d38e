#include "recordwrite.h"

#include "audit.h"
#include "storedtime.h"

#include <QSqlError>
#include <QSqlQuery>

RecordWrite RecordWrite::audit(const QString &action, const QDateTime &when)
{
    RecordWrite write;
    write.kind = Kind::Audit;
    write.action = action;
    write.when = when;
    return write;
}

bool writeRecord(QSqlDatabase &conn, const RecordWrite &write, qint32 *newTransId, QString *error)
{
    QSqlQuery query(conn);
    switch (write.kind) {
    case RecordWrite::Kind::CallStart:
        query.prepare(QStringLiteral("INSERT INTO CallTransactions "
                                     "(CallPointCode, CallPoint, CallStart, CallEnd, CallCode) "
                                     "VALUES (?, ?, ?, ?, ?)"));
        query.addBindValue(write.callPointCode);
        query.addBindValue(write.callPoint);
        query.addBindValue(StoredTime::toText(write.callStart));
        query.addBindValue(StoredTime::toText(write.callEnd));
        query.addBindValue(write.callCode);
        break;
    case RecordWrite::Kind::CallEnd:
        query.prepare(QStringLiteral("UPDATE CallTransactions SET CallEnd = ? WHERE TransID = ?"));
        query.addBindValue(StoredTime::toText(write.callEnd));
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
