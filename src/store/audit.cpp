#include "audit.h"

#include "database.h"
#include "recordwrite.h"

bool WriteAudit(QSqlDatabase &conn, const QString &action, const QDateTime &now)
{
    return Database::ensureOpen(conn) && writeRecord(conn, RecordWrite::audit(action, now));
}
