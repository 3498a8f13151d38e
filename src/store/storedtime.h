#pragma once

#include <QDateTime>
#include <QString>

// Date-times live in the database as local time text, so they sort and compare as text
// and read back as the same wall-clock time whatever the time zone does.
namespace StoredTime {

inline constexpr auto Format = "yyyy-MM-dd HH:mm:ss";

// The end time of a call that is still open: 30 December 1899, midnight.
QDateTime zero();
bool isZero(const QDateTime &value);

QString toText(const QDateTime &value);
QDateTime fromText(const QString &text);

// The first moment of a day, as stored text, for ranges over whole days.
QString dayStartText(const QDate &day);

// The same instant to the whole second, as calls and audit entries are recorded; it keeps
// which of the two readings of a repeated hour it is.
QDateTime toSecond(const QDateTime &value);

} // namespace StoredTime
