/*
 * Produces the Response Times report for one fixed week of calls and checks what a user receives:
 * the text of the exported PDF, the pixels of one PDF page and the rows of the CSV export. Each
 * test loads WeekCalls into a new fixture database, runs the report query and reads the result
 * into a ReportDocument. The files are written into one temporary directory shared by the tests.
 * The pixel check runs the external pdftoppm program and ends the run if it fails.
 */
#include "reportfixture.h"
#include "reports/bandedrenderer.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/responsetimesblocks.h"
#include "store/storedtime.h"

#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Chart = ResponseTimesBlocks::Chart;

QDateTime at(const char *text)
{
    return StoredTime::fromText(QLatin1String(text));
}

// A week from Tuesday 1 December 2026, and the week before it, worked by hand below.
const ReportPeriod Week{at("2026-12-01 00:00:00"), at("2026-12-07 23:59:59")};
// This week has four answered calls of 60, 100, 200 and 30 s and one open call; the week before,
// 24 to 30 November, has 120 and 1000 s. Sorted 30, 60, 100, 200: median rank 2 is 60,
// 90th-percentile rank 4 is 200, and the mean is 390 / 4 = 97.5 s.
const QStringList WeekCalls = {
    "0009|Room 9|NN|2026-12-01 09:00:00|2026-12-01 09:01:00",  // 60 s
    "0009|Room 9|NN|2026-12-01 09:20:00|2026-12-01 09:21:40",  // 100 s
    "0012|=Sluice|NA|2026-12-03 09:40:00|2026-12-03 09:43:20", // 200 s, a name like a formula
    "0022|Bed 22|NN|2026-12-05 22:00:00|2026-12-05 22:00:30",  // 30 s, at night
    "0012|=Sluice|NN|2026-12-06 10:00:00|open",
    "0009|Room 9|NN|2026-11-25 10:00:00|2026-11-25 10:02:00", // the week before: 120 s
    "0009|Room 9|NN|2026-11-26 10:00:00|2026-11-26 10:16:40", // and 1000 s
};

ReportDocument responseTimes(ReportFixture &fixture, const ReportPeriod &period)
{
    const ReportParameters parameters{
        ReportKind::ResponseTimes, period, CallTypeFilter::All, {}, {}};
    ReportResult result = runReportQuery(fixture.db.connection(), parameters);
    if (!result.ok())
        qFatal("Response Times failed: %s", qPrintable(result.error));
    return ReportDocument::read(parameters, result, {}, at("2026-12-08 07:00:00"));
}

QString writePdf(const ReportDocument &document, const QTemporaryDir &dir, const char *name)
{
    const QString path = dir.filePath(QLatin1String(name));
    QString error;
    // Any export failure ends the run with the error text.
    if (!ReportExport::writePdf(document, path, &error))
        qFatal("no PDF: %s", qPrintable(error));
    return path;
}

// One page of a PDF as pdftoppm draws it.
QImage pageImage(const QString &pdf, int page, int dotsPerInch)
{
    // pdftoppm counts pages from 1, hence page + 1 for both the first and last page. With
    // -singlefile it writes one PNG at the stem plus ".png", with no page-number suffix.
    const QString stem = pdf + QStringLiteral("-page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"),
                   QString::number(page + 1), QStringLiteral("-l"), QString::number(page + 1),
                   QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, stem});
    // Waits up to a minute; a timeout or a non-zero exit ends the run. Converting to RGB32 makes
    // pixel() give plain RGB values for the grey checks.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftoppm failed");
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The sheet the PDF export lays its pages out on.
QSizeF exportedSheet(const QTemporaryDir &dir)
{
    QPdfWriter writer(dir.filePath(QStringLiteral("sheet.pdf")));
    // 1440 dots per inch makes one unit a twip, the unit the chart test turns into pixels with Dpi
    // / 1440.
    writer.setResolution(1440);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    return BandedRenderer::pageSize(&writer);
}

} // namespace

class tst_ResponseTimesPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pdfHoldsTheFiguresBesideThePeriodBefore();
    void aPeriodWithoutAnsweredCallsSaysSo();
    void hourChartDrawsItsBarsInPlaceInGreysOnly();
    void csvHoldsEveryTable();

private:
    // One directory shared by every test of the class; each test writes files under its own names.
    QTemporaryDir m_dir;
};

void tst_ResponseTimesPages::pdfHoldsTheFiguresBesideThePeriodBefore()
{
    ReportFixture fixture;
    fixture.addCalls(WeekCalls);
    const QString text = pdfText(writePdf(responseTimes(fixture, Week), m_dir, "week.pdf"));

    // Each line is a regular expression over the PDF text: a label, then this period, the period
    // before and the change, separated by runs of white space. Within 2:00, this week has 60, 100
    // and 30 (3 of 4, 75.0%), and the week before has only 120 (1 of 2). The mean before is (120 +
    // 1000) / 2 = 560 s, 9:20. Call-point rows read number, name, calls answered, total, over
    // target, median and longest; Room 9's total is 60 + 100 = 160 s, 2:40.
    const QStringList lines = {
        "Calls answered\\s+4\\s+2\\s+\\+2",
        "Median response\\s+1:00\\s+2:00\\s+-1:00",
        "Mean response\\s+1:38\\s+9:20\\s+-7:42", // 97.5 s shown rounded
        "90th percentile response\\s+3:20\\s+16:40\\s+-13:20",
        "Answered within the target \\(2:00\\)\\s+75\\.0% \\(3\\)\\s+50\\.0% \\(1\\)\\s+\\+25\\.0 "
        "points",
        "Over 5 minutes\\s+0 \\(0\\.0%\\)\\s+1 \\(50\\.0%\\)\\s+-1",
        "Over 15 minutes\\s+0 \\(0\\.0%\\)\\s+1 \\(50\\.0%\\)\\s+-1",
        "Longest response\\s+3:20\\s+16:40\\s+-13:20",
        "The longest call\\s+=Sluice, 03/Dec/2026 09:40:00\\s+Room 9, 26/Nov/2026 10:00:00",
        "Still open, not counted\\s+1\\s+0\\s+\\+1",
        "Without a length, not counted\\s+0\\s+0\\s+0",
        "0012\\s+=Sluice\\s+1\\s+3:20\\s+1\\s+3:20\\s+3:20",
        "0009\\s+Room 9\\s+2\\s+2:40\\s+0\\s+1:00\\s+1:40",
        "0022\\s+Bed 22\\s+1\\s+0:30\\s+0\\s+0:30\\s+0:30",
    };
    for (const QString &line : lines)
        QVERIFY2(text.contains(QRegularExpression(line)), qPrintable(line + "\n" + text));
    // "1 of 2" and "2 of 2" show that the report fills exactly two pages.
    for (const char *said :
         {"Response Times", "Reporting Dates: 01/Dec/2026 00:00:00 to",
          "The generated report is showing All Calls", "Target: 2:00 (120 seconds)",
          "goal: 90% of the calls within the target", "Shifts: Day 07:00-19:00; Night 19:00-07:00",
          "Compared with the period before: 24/Nov/2026 00:00:00 to 30/Nov/2026 23:59:59.",
          "Median and 90th percentile by nearest rank", "per day", "by hour of day", "by weekday",
          "by shift", "Call points with the most total response time",
          "Call points with the most calls over the target", "1 of 2", "2 of 2"})
        QVERIFY2(text.simplified().contains(QLatin1String(said)), said); // across wrapped lines
    // With answered calls present, the empty-period notice must not appear anywhere.
    QVERIFY(!text.contains(QStringLiteral("No calls were answered")));
}

void tst_ResponseTimesPages::aPeriodWithoutAnsweredCallsSaysSo()
{
    ReportFixture fixture;
    fixture.addCalls(WeekCalls);
    // 6 December holds only the open call, and the day before holds the 30 s call at night.
    const ReportDocument report =
        responseTimes(fixture, {at("2026-12-06 00:00:00"), at("2026-12-06 23:59:59")});
    const QString text = pdfText(writePdf(report, m_dir, "empty.pdf"));
    // Several sections each state the notice, and at least four of them are required.
    QVERIFY2(text.count(QStringLiteral("No calls were answered in this period.")) >= 4,
             qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Calls answered\\s+0\\s+1\\s+-1"))));
    // A median with no calls is shown as an en dash, and so is its change, instead of a number.
    QVERIFY(text.contains(
        QRegularExpression(QStringLiteral("Median response\\s+\u2013\\s+0:30\\s+\u2013"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Still open, not counted\\s+1"))));
    QVERIFY(text.contains(QStringLiteral("No call was answered later than the target.")));
    const QByteArray csv = exportedCsv(report);
    // Neither the PDF text nor the CSV may show NaN or infinity from dividing by a zero count.
    for (const QString &shown : {text, QString::fromLatin1(csv)})
        QVERIFY(!shown.contains(QStringLiteral("nan"), Qt::CaseInsensitive) &&
                !shown.contains(QStringLiteral("inf"), Qt::CaseInsensitive));
    // In the CSV, both the empty period's median and the change are empty fields around the period
    // before's 30.
    QVERIFY(csv.contains("\r\nMedian response (seconds),,30,\r\n"));
}

// Room 9 and =Sluice have three calls in the 09:00 hour, Bed 22 one in the 22:00 hour: the
// calls' axis runs to 3, so the 09:00 bar fills the plot's height and the 22:00 bar a third.
void tst_ResponseTimesPages::hourChartDrawsItsBarsInPlaceInGreysOnly()
{
    ReportFixture fixture;
    fixture.addCalls(WeekCalls);
    const ReportDocument report = responseTimes(fixture, Week);
    // The static_cast assumes the Response Times document's blocks are ResponseTimesBlocks.
    const auto &blocks = static_cast<const ResponseTimesBlocks &>(*report.blocks);
    const ResponseChart chart = blocks.chart(Chart::ByHour);
    // The axis maximum is the busiest hour's count, 3 calls at 09:00.
    QCOMPARE(chart.barAxis().maximum, 3.0);

    // The renderer paginates on the same bare A4 sheet the export uses, so the page and position
    // it finds can be looked up in the written PDF.
    const BandedRenderer renderer(report, exportedSheet(m_dir));
    ReportPages pages;
    renderer.paginate(pages);
    // placement gives the page and origin of the chart's block. The plot rectangle is relative to
    // the block, so it is moved by that origin.
    const auto place = renderer.placement(pages, blocks.block(Chart::ByHour));
    QVERIFY(place);
    const QRectF plot = blocks.plot(Chart::ByHour).translated(place->origin);
    constexpr int Dpi = 100;
    const QImage page = pageImage(writePdf(report, m_dir, "chart.pdf"), place->page, Dpi);
    QVERIFY(!page.isNull());
    // The plot width is split into 24 equal slots, one per hour.
    const double slot = plot.width() / 24;
    // A point of the plot, as the hour's bar's left part and a share of the plot's height.
    const auto grey = [&](int hour, double height) {
        // Samples 0.3 of the way into the hour's slot, at the given share of the plot height up
        // from its bottom, and turns twips into pixels at 100 dots per inch.
        const QPointF twips(plot.left() + (hour + 0.3) * slot,
                            plot.bottom() - height * plot.height());
        return qGray(page.pixel((twips * Dpi / 1440).toPoint()));
    };
    // Bars must read as mid grey between 150 and 200, and blank paper as above 210.
    const auto isBar = [](int value) { return value > 150 && value < 200; };
    QVERIFY2(isBar(grey(9, 0.05)) && isBar(grey(9, 0.5)) && isBar(grey(9, 0.95)),
             qPrintable(QString::number(grey(9, 0.5))));
    // The 22:00 bar is a third of the plot height: filled at 0.05 and 0.2, blank at 0.45.
    QVERIFY(isBar(grey(22, 0.05)) && isBar(grey(22, 0.2)));
    QVERIFY(grey(22, 0.45) > 210);
    // Hours without calls must be blank just above the baseline.
    for (const int empty : {0, 3, 10, 21, 23})
        QVERIFY2(grey(empty, 0.1) > 210, qPrintable(QString::number(empty)));

    // Every pixel must have equal red, green and blue, so nothing on the page is drawn in colour.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
        }
    }
}

void tst_ResponseTimesPages::csvHoldsEveryTable()
{
    ReportFixture fixture;
    fixture.addCalls(WeekCalls);
    // Lines end in CRLF; the empty string after the last CRLF matches the final "" of the expected
    // list.
    const QStringList lines = QString::fromLatin1(exportedCsv(responseTimes(fixture, Week)))
                                  .split(QStringLiteral("\r\n"));
    const QString groupHeadings =
        QStringLiteral("Calls answered,Within target,Within target (%),Over target,Median response "
                       "(seconds),90th percentile response (seconds),Longest response "
                       "(seconds),Total response (seconds)");
    const QString roomHeadings = QStringLiteral(
        "Call point,Name,Calls answered,Total response (seconds),Over target,Median response "
        "(seconds),Longest response (seconds)");
    // A group with no calls: the counts and the total are 0, and the percentage, median,
    // percentile and longest are empty fields.
    const QString none = QStringLiteral("0,0,,0,,,,0");
    // The mean 97.5 is rounded to 98 here, and its change is 98 - 560 = -462. The name =Sluice is
    // written with a leading apostrophe, so a spreadsheet does not read it as a formula.
    QStringList expected = {
        "Headline",
        "Figure,This period,Period before,Change",
        "From,2026-12-01 00:00:00,2026-11-24 00:00:00,",
        "To,2026-12-07 23:59:59,2026-11-30 23:59:59,",
        "Target (seconds),120,120,",
        "Calls answered,4,2,2",
        "Median response (seconds),60,120,-60",
        "Mean response (seconds),98,560,-462",
        "90th percentile response (seconds),200,1000,-800",
        "Within target,3,1,2",
        "Within target (%),75,50,25",
        "Over 5 minutes,0,1,-1",
        "Over 15 minutes,0,1,-1",
        "Longest response (seconds),200,1000,-800",
        "Longest call: call point,'=Sluice,Room 9,",
        "Longest call: start,2026-12-03 09:40:00,2026-11-26 10:00:00,",
        "Still open (not counted),1,0,1",
        "Without a length (not counted),0,0,0",
        "",
        "Per day",
        "Day," + groupHeadings,
        "2026-12-01,2,2,100,0,60,100,100,160",
        "2026-12-02," + none,
        "2026-12-03,1,0,0,1,200,200,200,200",
        "2026-12-04," + none,
        "2026-12-05,1,1,100,0,30,30,30,30",
        "2026-12-06," + none,
        "2026-12-07," + none,
        "",
        "Per hour of day",
        "Hour," + groupHeadings,
    };
    for (int hour = 0; hour < 24; ++hour) {
        const QString label = QStringLiteral("%1:00,").arg(hour, 2, 10, QLatin1Char('0'));
        // Hour 9 holds 60, 100 and 200 s: two within the target (66.7%, one decimal), median 100,
        // 90th percentile and longest 200, total 360.
        expected.append(label + (hour == 9    ? QStringLiteral("3,2,66.7,1,100,200,200,360")
                                 : hour == 22 ? QStringLiteral("1,1,100,0,30,30,30,30")
                                              : none));
    }
    // Only 0012's 200 s call is over the target, so the last ranking has one row.
    expected += QStringList{
        "",
        "Per weekday",
        "Weekday," + groupHeadings,
        "Monday," + none,
        "Tuesday,2,2,100,0,60,100,100,160",
        "Wednesday," + none,
        "Thursday,1,0,0,1,200,200,200,200",
        "Friday," + none,
        "Saturday,1,1,100,0,30,30,30,30",
        "Sunday," + none,
        "",
        "Per shift",
        "Shift," + groupHeadings,
        "Day,3,2,66.7,1,100,200,200,360",
        "Night,1,1,100,0,30,30,30,30",
        "",
        "Call points with the most total response time",
        roomHeadings,
        "0012,'=Sluice,1,200,1,200,200",
        "0009,Room 9,2,160,0,60,100",
        "0022,Bed 22,1,30,0,30,30",
        "",
        "Call points with the most calls over the target",
        roomHeadings,
        "0012,'=Sluice,1,200,1,200,200",
        "",
    };
    // Compares the whole file row by row, so any extra, missing or reordered row fails.
    QCOMPARE(lines, expected);
}

QTEST_MAIN(tst_ResponseTimesPages)
#include "tst_responsetimespages.moc"
