/*
 * Checks ResponseTimes::compute against calls written into a fixture database. It covers the
 * nearest-rank median and 90th percentile, the inclusive target and thresholds, and grouping by
 * the day, hour, weekday and shift of each call's start. It also covers the comparison with the
 * period before, the call-point rankings and the call-type filter. Separate tests check how Shifts
 * text is read or refused and how ReportPeriod::previous derives the period before. Calls are
 * stored as pipe-separated text of number, name, type code, start and end, with wall-clock times.
 * The helpers in the anonymous namespace build those strings and run the computation, ending the
 * whole run on a query error.
 */
#include "reportfixture.h"
#include "reports/reportquery.h"
#include "store/storedtime.h"

#include <QTest>

// Lets ReportPeriod be a QTest data column, as previousPeriodOfEqualLength_data needs.
Q_DECLARE_METATYPE(ReportPeriod)

namespace {

// A stored time as the wall clock read it, free of any time zone.
QDateTime wall(const char *text)
{
    // Splits "yyyy-MM-dd HH:mm:ss" at fixed positions: the first ten characters are the date, and
    // from position 11 on the time. Marking the result UTC keeps Qt from applying any local offset
    // or daylight-saving change to it.
    const QString stored = QLatin1String(text);
    return QDateTime(QDate::fromString(stored.left(10), Qt::ISODate),
                     QTime::fromString(stored.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
}

ReportPeriod period(const char *from, const char *to)
{
    return {wall(from), wall(to)};
}

// A call of `seconds` from `start`, stored as the station stores it: wall-clock text.
QString call(const char *number, const char *name, const char *start, qint64 seconds,
             const char *code = "NN")
{
    // The end is the start plus `seconds`, written back through StoredTime::toText, so a length of
    // 0 gives an end equal to the start. The fields go in the order number, name, code, start,
    // end.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(QLatin1String(number), QLatin1String(name), QLatin1String(code), QLatin1String(start),
             StoredTime::toText(wall(start).addSecs(seconds)));
}

ResponseTimes figures(ReportFixture &fixture, const ReportPeriod &range,
                      CallTypeFilter type = CallTypeFilter::All,
                      const ResponseSettings &settings = {})
{
    // The empty braces leave the fourth parameter at its default. Default settings give the 120 s
    // target and the Day and Night shifts that the expectations below assume.
    const ReportParameters parameters{ReportKind::ResponseTimes, range, type, {}, settings};
    QString error;
    const std::optional<ResponseTimes> result =
        ResponseTimes::compute(fixture.db.connection(), parameters, &error);
    // qFatal ends the whole test run, not just this function, so a failed query can never pass as
    // empty figures.
    if (!result)
        qFatal("Response Times failed: %s", qPrintable(error));
    return *result;
}

// Both ends are included, as the calls starting at 23:59:59 that the tests count show.
const ReportPeriod December1 = period("2026-12-01 00:00:00", "2026-12-01 23:59:59");

} // namespace

class tst_ResponseTimes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percentilesByNearestRank_data();
    void percentilesByNearestRank();
    void targetAndThresholdsAreInclusive();
    void callsBelongToTheirStart();
    void aGapBetweenShiftsHasAGroupOfItsOwn();
    void readsShifts_data();
    void readsShifts();
    void daysOfTheClockChanges();
    void openAndLengthlessCallsAreCountedApart();
    void nothingAnswered();
    void comparesWithThePeriodBefore();
    void previousPeriodOfEqualLength_data();
    void previousPeriodOfEqualLength();
    void callPointsByNumberWithTheirLatestName();
    void keepsOneCallType();
};

void tst_ResponseTimes::percentilesByNearestRank_data()
{
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<qint64>("median");
    QTest::addColumn<qint64>("percentile90");
    QTest::addColumn<qint64>("total");

    // Nearest rank: positions ceil(n / 2) and ceil(0.9 n) of the lengths in order.
    QTest::newRow("one call: both are it") << QList<int>{100} << 100LL << 100LL << 100LL;
    // Sorted 100, 200: ceil(2/2) = 1 gives 100 and ceil(1.8) = 2 gives 200.
    QTest::newRow("two calls: the first and the second")
        << QList<int>{200, 100} << 100LL << 200LL << 300LL;
    // Sorted 10 to 100: ceil(5) = 5 gives 50 and ceil(9) = 9 gives 90; the lengths add up to 550.
    QTest::newRow("ten calls: the 5th and the 9th")
        << QList<int>{70, 10, 100, 40, 90, 20, 60, 30, 80, 50} << 50LL << 90LL << 550LL;
    // Sorted 10 to 110: ceil(5.5) = 6 gives 60 and ceil(9.9) = 10 gives 100.
    QTest::newRow("eleven calls: the 6th and the 10th")
        << QList<int>{110, 70, 10, 100, 40, 90, 20, 60, 30, 80, 50} << 60LL << 100LL << 660LL;
}

void tst_ResponseTimes::percentilesByNearestRank()
{
    QFETCH(QList<int>, lengths);
    QFETCH(qint64, median);
    QFETCH(qint64, percentile90);
    QFETCH(qint64, total);

    ReportFixture fixture;
    QStringList calls;
    // Call i starts at 10:ii:00, with the minute zero-padded to two digits. Its end is derived as
    // 10:00:00 plus 60 i plus the length, so it lands exactly lengths[i] seconds after the start.
    for (int index = 0; index < lengths.size(); ++index)
        calls.append(QStringLiteral("0001|Room 1|NN|2026-12-01 10:%1:00|%2")
                         .arg(index, 2, 10, QLatin1Char('0'))
                         .arg(StoredTime::toText(
                             wall("2026-12-01 10:00:00").addSecs(60 * index + lengths[index]))));
    fixture.addCalls(calls);
    const ResponseGroup result = figures(fixture, December1).current.calls;
    QCOMPARE(result.answered, qint64(lengths.size()));
    QCOMPARE(result.medianSeconds, median);
    QCOMPARE(result.percentile90Seconds, percentile90);
    QCOMPARE(result.totalSeconds, total);
    // The mean is total over answered in double, so 550 over 10 gives exactly 55.0.
    QCOMPARE(result.meanSeconds(), double(total) / double(lengths.size()));
}

// Within the target is at most the target; over 5 and 15 minutes is more than 300 and 900 s.
void tst_ResponseTimes::targetAndThresholdsAreInclusive()
{
    ReportFixture fixture;
    // With the default 120 s target, 119 and 120 are within and the other five are over. Only 301,
    // 900 and 901 exceed 300, and only 901 exceeds 900.
    fixture.addCalls({call("0001", "Room 1", "2026-12-01 10:00:00", 119),
                      call("0001", "Room 1", "2026-12-01 10:10:00", 120),
                      call("0001", "Room 1", "2026-12-01 10:20:00", 121),
                      call("0001", "Room 1", "2026-12-01 10:30:00", 300),
                      call("0001", "Room 1", "2026-12-01 10:40:00", 301),
                      call("0001", "Room 1", "2026-12-01 10:50:00", 900),
                      call("0001", "Room 1", "2026-12-01 11:00:00", 901)});
    const ResponseGroup result = figures(fixture, December1).current.calls;
    QCOMPARE(result.answered, 7);
    QCOMPARE(result.withinTarget, 2);
    QCOMPARE(result.overTarget(), 5);
    QCOMPARE(result.overFiveMinutes, 3);
    QCOMPARE(result.overFifteenMinutes, 1);
    QCOMPARE(result.longestSeconds, 901);

    ResponseSettings tighter;
    // Lowering the target to 119 leaves only the 119 s call within it, which shows the setting
    // replaces the default.
    tighter.targetSeconds = 119;
    QCOMPARE(figures(fixture, December1, CallTypeFilter::All, tighter).current.calls.withinTarget,
             1);
}

// A call belongs to the day, hour, weekday and shift of its start, wherever it ends; the
// night shift runs on past midnight.
void tst_ResponseTimes::callsBelongToTheirStart()
{
    ReportFixture fixture;
    fixture.addCalls({
        call("0001", "Room 1", "2026-11-30 23:59:00", 180), // before the period
        call("0001", "Room 1", "2026-12-01 18:59:30", 150), // Day, ends in the night
        call("0001", "Room 1", "2026-12-01 19:00:00", 45),  // Night from its first second
        call("0001", "Room 1", "2026-12-01 23:59:00", 150), // ends the next day
        call("0001", "Room 1", "2026-12-02 06:59:59", 60),  // Night, after midnight
        call("0001", "Room 1", "2026-12-02 07:00:00", 30),  // Day again
        call("0001", "Room 1", "2026-12-02 23:59:59", 11),  // ends after the period
    });
    const ResponseTimes report =
        figures(fixture, period("2026-12-01 00:00:00", "2026-12-02 23:59:59"));
    // Six calls start inside the two days. The call starting 30 November 23:59 falls in the two
    // days before and is counted there.
    QCOMPARE(report.current.calls.answered, 6);
    QCOMPARE(report.previous.calls.answered, 1);

    QCOMPARE(report.days.size(), 2);
    QCOMPARE(report.days[0].label, QStringLiteral("2026-12-01"));
    QCOMPARE(report.days[0].answered, 3);
    QCOMPARE(report.days[0].medianSeconds, 150); // 45, 150, 150
    QCOMPARE(report.days[1].label, QStringLiteral("2026-12-02"));
    QCOMPARE(report.days[1].answered, 3);
    QCOMPARE(report.days[1].medianSeconds, 30); // 11, 30, 60

    QCOMPARE(report.hours[18].answered, 1);
    QCOMPARE(report.hours[19].answered, 1);
    QCOMPARE(report.hours[23].answered, 2);
    QCOMPARE(report.hours[23].medianSeconds, 11); // 11, 150
    QCOMPARE(report.hours[6].answered, 1);
    QCOMPARE(report.hours[7].answered, 1);
    QCOMPARE(report.hours[0].answered, 0);
    QCOMPARE(report.hours[9].label, QStringLiteral("09:00"));

    QCOMPARE(report.weekdays[1].label, QStringLiteral("Tuesday")); // 1 December 2026
    QCOMPARE(report.weekdays[1].answered, 3);
    QCOMPARE(report.weekdays[2].answered, 3);
    // Weekday rows run Monday to Sunday from index 0, so 1 December is at 1 and 2 December at 2.
    QCOMPARE(report.weekdays[0].answered, 0);

    QCOMPARE(report.shifts.size(), 2); // nothing outside them
    QCOMPARE(report.shifts[0].label, QStringLiteral("Day"));
    // Day holds the 18:59:30 and 07:00:00 starts. The 19:00:00 call goes to Night, so a shift's
    // end time belongs to the next shift.
    QCOMPARE(report.shifts[0].answered, 2);
    QCOMPARE(report.shifts[0].medianSeconds, 30); // 30, 150
    QCOMPARE(report.shifts[1].label, QStringLiteral("Night"));
    // Night holds 19:00 and 23:59:00 on the first day, and 06:59:59 and 23:59:59 on the second.
    QCOMPARE(report.shifts[1].answered, 4);
    QCOMPARE(report.shifts[1].medianSeconds, 45); // 11, 45, 60, 150
    QCOMPARE(report.shifts[1].longestSeconds, 150);
}

void tst_ResponseTimes::aGapBetweenShiftsHasAGroupOfItsOwn()
{
    ReportFixture fixture;
    // 05:59:59 is one second before Early begins and 22:00:00 is where Late ends, so both fall
    // outside; 06:00:00 is Early's first second.
    fixture.addCalls({call("0001", "Room 1", "2026-12-01 05:59:59", 20),
                      call("0001", "Room 1", "2026-12-01 06:00:00", 30),
                      call("0001", "Room 1", "2026-12-01 22:00:00", 40)});
    ResponseSettings settings;
    settings.shifts = *Shifts::fromText(QStringLiteral("Early 06:00-14:00;Late 14:00-22:00"));
    const ResponseTimes report = figures(fixture, December1, CallTypeFilter::All, settings);
    // Two shifts leave 22:00 to 06:00 uncovered, so a third group follows them for calls outside
    // every shift. With the default shifts covering the whole day, callsBelongToTheirStart sees
    // only two groups.
    QCOMPARE(report.shifts.size(), 3);
    QCOMPARE(report.shifts[0].answered, 1);
    QCOMPARE(report.shifts[1].answered, 0);
    QCOMPARE(report.shifts[2].label, QStringLiteral("Outside the shifts"));
    QCOMPARE(report.shifts[2].answered, 2);
}

void tst_ResponseTimes::readsShifts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read"); // as written back, or empty when refused
    QTest::addColumn<QString>("reason");

    // The default text must read back unchanged.
    QTest::newRow("the default") << Shifts::DefaultText << Shifts::DefaultText << "";
    // Blanks inside a name are kept as written, a one-digit hour gains a leading zero, and
    // separators are written back as "; ". The empty entry after the last semicolon is dropped.
    QTest::newRow("names with blanks, loose spacing")
        << " Early  day 6:00 - 14:00 ;Late 14:00-06:00; "
        << "Early  day 06:00-14:00; Late 14:00-06:00"
        << "";
    // A shift whose start equals its end is accepted and written back as given.
    QTest::newRow("the whole day") << "All 00:00-00:00"
                                   << "All 00:00-00:00"
                                   << "";
    // Night 18:00-07:00 runs past midnight and shares Day's last hour; the reason names both
    // shifts and the first shared time.
    QTest::newRow("overlap across midnight") << "Day 07:00-19:00; Night 18:00-07:00"
                                             << ""
                                             << "Day and Night overlap at 18:00";
    QTest::newRow("no name") << "07:00-19:00"
                             << ""
                             << "\"07:00-19:00\" is not a name";
    // 24:00 is refused as a time of day.
    QTest::newRow("no time of day") << "Day 07:00-24:00"
                                    << ""
                                    << "not a time of day";
    // Text with only blanks and separators names no shift and is refused.
    QTest::newRow("nothing") << " ; "
                             << ""
                             << "no shift is named";
}

void tst_ResponseTimes::readsShifts()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    QFETCH(QString, reason);

    QString why;
    const std::optional<Shifts> shifts = Shifts::fromText(text, &why);
    // A refused text must give no value and a reason containing the expected phrase; the full
    // reason is printed on failure.
    QCOMPARE(shifts.has_value(), !read.isEmpty());
    if (shifts)
        QCOMPARE(shifts->text(), read);
    else
        QVERIFY2(why.contains(reason), qPrintable(why));
}

// In Europe/London 29 March 2026 has 23 hours and 25 October 2026 has 25. Calls stored
// without their offsets from UTC are measured by their wall-clock times, and a call belongs
// to the hour its start reads, so nothing moves through the time zone: a call over the lost
// hour reads an hour longer; one whose end reads before its start went back through the
// repeated hour, and is measured from the first reading of it to the second.
void tst_ResponseTimes::daysOfTheClockChanges()
{
    const LocalZone london("Europe/London");
    ReportFixture fixture;
    fixture.addCalls({
        call("0001", "Room 1", "2026-03-28 23:00:00", 120),
        call("0001", "Room 1", "2026-03-29 00:30:00", 7200),      // to 02:30, through the lost hour
        call("0001", "Room 1", "2026-03-29 01:30:00", 100),       // a time the clocks skip
        "0002|Room 2|NN|2026-10-25 01:50:00|2026-10-25 01:10:00", // back through the hour
        call("0002", "Room 2", "2026-10-25 01:15:00", 1800),
        call("0002", "Room 2", "2026-10-25 00:30:00", 10800), // to 03:30
    });

    const ResponseTimes spring =
        figures(fixture, period("2026-03-28 00:00:00", "2026-03-30 23:59:59"));
    // All three calendar days of the period get a row, the short 29 March among them.
    QCOMPARE(spring.days.size(), 3);
    QCOMPARE(spring.days[1].label, QStringLiteral("2026-03-29"));
    QCOMPARE(spring.days[1].answered, 2);
    // 00:30 to 02:30 reads 7200 s by the wall clock, although only an hour passes in London.
    QCOMPARE(spring.days[1].longestSeconds, 7200);
    QCOMPARE(spring.days[2].label, QStringLiteral("2026-03-30"));
    // Hour 0 holds the 00:30 call and hour 1 the 01:30 call. Hour 2 stays empty, because the long
    // call counts only in the hour of its start.
    QCOMPARE(spring.hours[0].answered, 1);
    QCOMPARE(spring.hours[1].answered, 1);
    QCOMPARE(spring.hours[1].medianSeconds, 100);
    QCOMPARE(spring.hours[2].answered, 0);
    QCOMPARE(spring.weekdays[6].answered, 2); // Sunday

    const ResponseTimes autumn =
        figures(fixture, period("2026-10-25 00:00:00", "2026-10-25 23:59:59"));
    QCOMPARE(autumn.days.size(), 1);
    // The 01:50 call's end reads 01:10, before its start. It is measured through the repeated
    // hour, 01:50 to 02:00 and then 01:00 to 01:10, which gives 1200 s. It is counted as answered
    // rather than set aside as having no length.
    QCOMPARE(autumn.current.calls.answered, 3);
    QCOMPARE(autumn.current.withoutLength, 0);
    QCOMPARE(autumn.current.calls.totalSeconds, 1800 + 10800 + 1200);
    QCOMPARE(autumn.hours[0].answered, 1);
    // Hour 1 holds the 01:50 call (1200 s) and the 01:15 call (1800 s). Nearest rank of two takes
    // the first in order, 1200.
    QCOMPARE(autumn.hours[1].answered, 2);
    QCOMPARE(autumn.hours[1].medianSeconds, 1200);
    // The day before is one day of the wall clock, not 25 hours.
    QCOMPARE(StoredTime::toText(autumn.previous.range.from), QStringLiteral("2026-10-24 00:00:00"));
    QCOMPARE(StoredTime::toText(autumn.previous.range.to), QStringLiteral("2026-10-24 23:59:59"));
}

void tst_ResponseTimes::openAndLengthlessCallsAreCountedApart()
{
    ReportFixture fixture;
    // There are two open calls on 1 December and one on 30 November. The zero-length call and the
    // end whose minutes are not digits are both counted as without a length.
    fixture.addCalls({call("0001", "Room 1", "2026-12-01 10:00:00", 100),
                      "0001|Room 1|NN|2026-12-01 11:00:00|open",
                      "0002|Room 2|NN|2026-12-01 12:00:00|open",
                      call("0003", "Room 3", "2026-12-01 13:00:00", 0),
                      "0004|Room 4|NN|2026-12-01 14:00:00|2026-12-01 14:xx:00",
                      "0001|Room 1|NN|2026-11-30 11:00:00|open"});
    const ResponseTimes report = figures(fixture, December1);
    QCOMPARE(report.current.calls.answered, 1);
    QCOMPARE(report.current.calls.medianSeconds, 100);
    QCOMPARE(report.current.stillOpen, 2);
    QCOMPARE(report.current.withoutLength, 2);
    QCOMPARE(report.previous.stillOpen, 1);
    QCOMPARE(report.previous.calls.answered, 0);
    // Neither open nor lengthless calls reach the hour groups, though they start in hours 11 to
    // 13.
    QCOMPARE(report.hours[11].answered + report.hours[12].answered + report.hours[13].answered, 0);
}

void tst_ResponseTimes::nothingAnswered()
{
    ReportFixture fixture;
    fixture.addCalls({"0001|Room 1|NN|2026-12-01 11:00:00|open",
                      call("0001", "Room 1", "2026-12-02 10:00:00", 100)});
    const ResponseTimes report = figures(fixture, December1);
    QCOMPARE(report.current.calls.answered, 0);
    // With no answered call, the percentage and the mean come out as 0 instead of dividing by
    // zero.
    QCOMPARE(report.current.calls.withinTargetPercent(), 0.0);
    QCOMPARE(report.current.calls.meanSeconds(), 0.0);
    // The period's one day still gets a row, with zero calls.
    QCOMPARE(report.days.size(), 1);
    QCOMPARE(report.days[0].answered, 0);
    QVERIFY(report.mostWaiting.isEmpty());
    QVERIFY(report.mostOverTarget.isEmpty());
}

void tst_ResponseTimes::comparesWithThePeriodBefore()
{
    ReportFixture fixture;
    // The period before 1 December is all of 30 November: its first and last seconds count, and 29
    // November 23:59:59 does not.
    fixture.addCalls({call("0001", "Room 1", "2026-11-30 00:00:00", 200),
                      call("0001", "Room 1", "2026-11-30 23:59:59", 100),
                      call("0002", "Bed 2", "2026-11-30 12:00:00", 1000),
                      call("0001", "Room 1", "2026-11-29 23:59:59", 50), // two days before
                      call("0001", "Room 1", "2026-12-01 08:00:00", 60)});
    const ResponseTimes report = figures(fixture, December1);
    const ResponseGroup &before = report.previous.calls;
    QCOMPARE(before.answered, 3);
    // Sorted 100, 200, 1000: rank ceil(1.5) = 2 gives 200 and ceil(2.7) = 3 gives 1000.
    QCOMPARE(before.medianSeconds, 200);
    QCOMPARE(before.percentile90Seconds, 1000);
    // Only the 100 s call is within the 120 s target, and only the 1000 s call is over 900 s.
    QCOMPARE(before.withinTarget, 1);
    QCOMPARE(before.overFifteenMinutes, 1);
    QCOMPARE(before.longestCallPoint, QStringLiteral("Bed 2"));
    QCOMPARE(StoredTime::toText(before.longestStart), QStringLiteral("2026-11-30 12:00:00"));
    QCOMPARE(report.current.calls.answered, 1);
}

void tst_ResponseTimes::previousPeriodOfEqualLength_data()
{
    QTest::addColumn<ReportPeriod>("range");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    // The period before ends one second before the range begins and spans the same seven days.
    QTest::newRow("seven days") << period("2026-12-05 00:00:00", "2026-12-11 23:59:59")
                                << "2026-11-28 00:00:00"
                                << "2026-12-04 23:59:59";
    // Eight hours back from 06:30 crosses midnight into 30 November.
    QTest::newRow("eight hours") << period("2026-12-01 06:30:00", "2026-12-01 14:29:59")
                                 << "2026-11-30 22:30:00"
                                 << "2026-12-01 06:29:59";
    // The length is kept, not the calendar month: 31 days back from 1 March runs from 29 January
    // to 28 February.
    QTest::newRow("a month of 31 days")
        << period("2026-03-01 00:00:00", "2026-03-31 23:59:59") << "2026-01-29 00:00:00"
        << "2026-02-28 23:59:59";
    // The row expects the period before to end one second before the start and to begin at the
    // start itself, as if the length were zero.
    QTest::newRow("an end before the start")
        << period("2026-12-02 00:00:00", "2026-12-01 00:00:00") << "2026-12-02 00:00:00"
        << "2026-12-01 23:59:59";
}

void tst_ResponseTimes::previousPeriodOfEqualLength()
{
    QFETCH(ReportPeriod, range);
    QFETCH(QString, from);
    QFETCH(QString, to);

    const ReportPeriod previous = range.previous();
    QCOMPARE(StoredTime::toText(previous.from), from);
    QCOMPARE(StoredTime::toText(previous.to), to);
}

// Grouped by number, named as stored with the call point's latest call; ties go by number.
void tst_ResponseTimes::callPointsByNumberWithTheirLatestName()
{
    ReportFixture fixture;
    QStringList calls;
    // Call point N, named Room N, starts at 09:00 and ends N × 30 s later, from 30 s up to 360 s.
    // The minute and second are computed separately and zero-padded.
    for (int point = 1; point <= 12; ++point) {
        calls.append(QStringLiteral("%1|Room %2|NN|2026-12-01 09:00:00|2026-12-01 09:%3:%4")
                         .arg(point, 4, 10, QLatin1Char('0'))
                         .arg(point)
                         .arg(point * 30 / 60, 2, 10, QLatin1Char('0'))
                         .arg(point * 30 % 60, 2, 10, QLatin1Char('0')));
    }
    calls.append(call("0012", "Bed 12", "2026-12-01 08:00:00", 400));
    // 0012's latest call starts at 10:00 under a new name, so that name is shown even though its
    // 08:00 call was stored as Bed 12.
    calls.append(call("0012", "Room 12 east", "2026-12-01 10:00:00", 20));
    calls.append(call("0002", "Room 2", "2026-12-01 10:00:00", 150)); // 210 in all, as 0007
    fixture.addCalls(calls);
    const ResponseTimes report = figures(fixture, December1);

    // Twelve call points are cut to RoomsListed entries, and the order compared below holds ten.
    QCOMPARE(report.mostWaiting.size(), ResponseTimes::RoomsListed);
    const ResponseGroup &first = report.mostWaiting.first();
    QCOMPARE(first.label, QStringLiteral("0012"));
    QCOMPARE(first.name, QStringLiteral("Room 12 east"));
    QCOMPARE(first.answered, 3);
    QCOMPARE(first.totalSeconds, 360 + 400 + 20);
    // Sorted 20, 360, 400: rank ceil(1.5) = 2 gives 360.
    QCOMPARE(first.medianSeconds, 360);
    QCOMPARE(first.longestSeconds, 400);
    QCOMPARE(first.overTarget(), 2);
    QStringList order;
    for (const ResponseGroup &room : report.mostWaiting)
        order.append(room.label);
    // The totals run 780, 330, 300, 270, 240, then 210 twice. In that tie, 0002 comes before 0007
    // by number. 0003 (90 s) and 0001 (30 s) fall off the end.
    QCOMPARE(order, QStringList({"0012", "0011", "0010", "0009", "0008", "0002", "0007", "0006",
                                 "0005", "0004"}));

    // Over the target (120 s): 0005 to 0011 once, 0012 twice, 0002 once; none of 0001 to 0004.
    order.clear();
    for (const ResponseGroup &room : report.mostOverTarget)
        order.append(room.label);
    // Among call points with one call over the target, the order matches the total-time ranking
    // above, again with 0002 before 0007; call points with none are left out.
    QCOMPARE(order,
             QStringList({"0012", "0011", "0010", "0009", "0008", "0002", "0007", "0006", "0005"}));
}

void tst_ResponseTimes::keepsOneCallType()
{
    ReportFixture fixture;
    fixture.addCalls({call("0001", "Room 1", "2026-12-01 10:00:00", 100, "NN"),
                      call("0001", "Room 1", "2026-12-01 11:00:00", 50, "NA"),
                      call("0001", "Room 1", "2026-12-01 12:00:00", 70, "NA")});
    // Normal keeps only the NN call, and Assist keeps only the two NA calls.
    QCOMPARE(figures(fixture, December1, CallTypeFilter::Normal).current.calls.answered, 1);
    const ResponseGroup assist = figures(fixture, December1, CallTypeFilter::Assist).current.calls;
    QCOMPARE(assist.answered, 2);
    // Sorted 50, 70: rank ceil(1) = 1 gives 50.
    QCOMPARE(assist.medianSeconds, 50);
}

QTEST_GUILESS_MAIN(tst_ResponseTimes)
#include "tst_responsetimes.moc"
