#include "audit.h"

#include "database.h"
#include "storedtime.h"

#include <QSqlQuery>

void WriteAudit(QSqlDatabase &conn, const QString &action, const QDateTime &now)
{
    static constexpr qsizetype MaxActionLength = 50;
    if (!Database::ensureOpen(conn))
        return;
    QSqlQuery query(conn);
    query.prepare(
        QStringLiteral("INSERT INTO AppActivity ([Action], [TimeDateStamp]) VALUES (?, ?)"));
    query.addBindValue(action.left(MaxActionLength));
    query.addBindValue(StoredTime::toText(StoredTime::toSecond(now)));
    query.exec();
}
