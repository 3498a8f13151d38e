#pragma once

#include "responsetimes.h"

#include <QString>

// How the Response Times report writes its figures on the page.
namespace ResponseTimesText {

// A figure that has no value: no call to take it from.
inline const QString None = QStringLiteral("\u2013");
inline const QString NoneAnswered = QStringLiteral("No calls were answered in this period.");

// Whole minutes and seconds, "1:35" or "125:00", as the other reports write lengths.
QString duration(qint64 seconds);
// A change: "+0:05", "-1:10", "0:00".
QString signedDuration(qint64 seconds);
// "+2", "-1", "0"
QString signedCount(qint64 change);
// A change of a share: "+5.0 points".
QString signedPoints(double change);
// "2 (16.7%)"
QString countAndShare(qint64 count, qint64 of);
// "75.0% (9)"
QString shareAndCount(qint64 count, qint64 of);
// The longest call's call point and start: "Room 12, 05/Dec/2026 09:00:00".
QString longestCall(const ResponseGroup &group);
// "05/Dec/2026 09:00:00", as the reporting dates.
QString dateTime(const QDateTime &value);

} // namespace ResponseTimesText
