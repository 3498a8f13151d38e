#pragma once

#include <QDateTime>
#include <QString>

// How a call's start and length read in the live lists.
namespace CallFormat {

// Minutes and seconds, at least two digits each and no hours: 75 gives "01:15",
// 3725 gives "62:05"; a negative length (the clock was set back) gives "-01:-05".
QString FormatCallLength(qint64 seconds);

// "07/01/2013  2:52:05 PM"
QString callStart(const QDateTime &start);

} // namespace CallFormat
