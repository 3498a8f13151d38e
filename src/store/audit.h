#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The characters an audit entry keeps; the rest is cut off.
inline constexpr qsizetype AuditActionLength = 50;

// Adds one entry to the application's audit log. Never disturbs the caller: a failure
// leaves no entry and is otherwise ignored; the result tells whether it was written.
bool WriteAudit(QSqlDatabase &conn, const QString &action, const QDateTime &now);
