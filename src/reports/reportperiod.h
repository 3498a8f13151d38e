#pragma once

#include <QDateTime>
#include <QString>

// The date/time range of a report, and every way the reports write or compare its ends.
// Date-times are wall-clock local times, as the station records them: only their date and
// time of day count, never their offset, so the ends compare with the stored text as written
// on the nights the clocks go back or forward.
struct ReportPeriod
{
    QDateTime from;
    QDateTime to;

    // The ends as stored text, for binding. Both are inclusive.
    QString fromText() const;
    QString toText() const;
    // The first moment after To's second: "at or before To, to the whole second" is
    // "before this", which keeps the comparison on the index.
    QString toWholeSecondLimit() const;
    // Calls are looked for among those started up to a day after To, which keeps the range on
    // the start index; only a call whose clock went back by more than a day escapes it.
    QString startLimit() const;

    // The period of the same length that ends the second before this one starts, its ends
    // kept free of any time zone (Qt::UTC) like the stored times.
    ReportPeriod previous() const;

    // "Reporting Dates: 01/Dec/2026 00:00:00 to" CR LF "11/Dec/2026 23:59:59 (Inclusive)".
    QString reportingDates() const;

    // The window's text forms: "dd/MMM/yyyy" and "HH:mm:ss" with English month names.
    static QString dateText(const QDate &date);
    static QString timeText(const QTime &time);

    // Hours added on the wall clock, as the station's dates count them: 01:30 less three
    // hours is 22:30 the day before, whatever the clocks did in between.
    static QDateTime addWallClockHours(const QDateTime &value, int hours);
};
