#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The characters an audit entry keeps; the rest is cut off.
inline constexpr qsizetype AuditActionLength = 50;

// Adds one entry to the application's audit log. Never disturbs the caller: a failure
// leaves no entry and is otherwise ignored; the result tells whether it was written.
bool WriteAudit(QSqlDatabase &conn, const QString &action, const QDateTime &now);

// Entries made of a fixed cause and a detail that varies, written to fit the log: the cause
// first, then as much of the detail as fits, cut after a whole word and marked with "…". The
// whole detail belongs in the band and the system log.
namespace AuditEntry {

// "Web view off: The web view listens on 0.0.0.0…"
QString of(const QString &cause, const QString &detail);
// A device goes by its file name: "Receiver port lost: ttyUSB0".
QString ofDevice(const QString &cause, const QString &device);

} // namespace AuditEntry
