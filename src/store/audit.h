#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Adds one entry to the application's audit log. Never disturbs the caller: a failure
// leaves no entry and is otherwise ignored.
void WriteAudit(QSqlDatabase &conn, const QString &action, const QDateTime &now);
