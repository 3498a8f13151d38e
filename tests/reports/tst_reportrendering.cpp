/*
 * Checks the reports end to end: each test fills a ReportFixture, runs the report's query through
 * document(), and then either writes a PDF with ReportExport::writePdf, paints with
 * BandedRenderer, or builds CSV with exportedCsv. PDF output is read back as text or as positioned
 * words, and the checks look at captions, totals, page numbers and where words land on the page.
 * Fixture data must be added before document() is called, because the query runs only then. Some
 * tests add more rows and build the document a second time. Every PDF goes into the shared
 * temporary directory m_dir, and a later data row reuses its file name.
 */
#include "reportfixture.h"
#include "reports/bandedrenderer.h"
#include "reports/reportblocks.h"
#include "reports/reportexport.h"
#include "reports/textlines.h"
#include "store/storedtime.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Parses the same text form the store uses, so times in the tests match how calls are stored.
QDateTime at(const char *text)
{
    return StoredTime::fromText(QLatin1String(text));
}

// Every fixture call falls inside this period, so no test depends on the period's bounds.
const ReportPeriod December{at("2026-12-01 00:00:00"), at("2026-12-31 23:59:59")};
// A fixed print time keeps the footer's date and time predictable;
// namesReadWholeAndNothingOverprints looks for exactly this date and time.
const QDateTime PrintedAt = at("2026-12-13 08:30:00");

// callPointText is passed on as the name shown in a report's caption, which is how "Room 12"
// reaches the one-call-point caption below.
ReportDocument document(ReportFixture &fixture, const ReportParameters &parameters,
                        const QString &callPointText = {})
{
    ReportResult result = runReportQuery(fixture.db.connection(), parameters);
    // qFatal ends the whole test run, not only the current test, because no later check means
    // anything without query rows.
    if (!result.ok())
        qFatal("query failed: %s", qPrintable(result.error));
    return ReportDocument::read(parameters, result, callPointText, PrintedAt);
}

// Calls of one call point, one a minute.
QStringList manyCalls(int count)
{
    QStringList calls;
    const QDateTime start = at("2026-12-02 00:00:00");
    // Every call lasts 30 seconds and starts a minute after the last, so every response time is
    // 0:30. Even 1000 calls end within 2026-12-02, roughly 16 h 40 min after midnight, which keeps
    // them inside December.
    for (int i = 0; i < count; ++i) {
        // For example, i = 2 starts at 00:02:00 and ends at 00:02:30.
        const QDateTime begin = start.addSecs(60 * i);
        calls.append(QStringLiteral("0012|Room 12|NN|%1|%2")
                         .arg(StoredTime::toText(begin), StoredTime::toText(begin.addSecs(30))));
    }
    return calls;
}

} // namespace

// Each private slot is one test; QTest runs a slot with a _data partner once for each of its rows.
class tst_ReportRendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statisticsPdfCarriesCaptionsPagesAndTotals();
    void activityRunsOverPagesWithTheirNumbers();
    void captionsOfEachReport_data();
    void captionsOfEachReport();
    void namesReadWholeAndNothingOverprints_data();
    void namesReadWholeAndNothingOverprints();
    void pageCountIsKnownBeforePainting();
    void pageNumbersStayOnOneLine_data();
    void pageNumbersStayOnOneLine();
    void paintsOntoAnImage();
    void csvHoldsWhatTheReportShows_data();
    void csvHoldsWhatTheReportShows();
    void csvNeutralisesFormulas();
    void csvEncoding();

private:
    // Lives as long as the test object, so written PDFs stay readable until every test has run.
    QTemporaryDir m_dir;
};

void tst_ReportRendering::statisticsPdfCarriesCaptionsPagesAndTotals()
{
    ReportFixture fixture;
    // Room 1's three calls take 100, 110 and 121 seconds: 331 s in total, shown as 5:31, with an
    // average of 110.33 s, shown as 1:50. "bed 2" differs from "Bed 2" only in case and should
    // still make a row of its own.
    fixture.addCalls({"0001|Room 1|NN|2026-12-02 10:00:00|2026-12-02 10:01:40",
                      "0001|Room 1|NN|2026-12-03 10:00:00|2026-12-03 10:01:50",
                      "0001|Room 1|NN|2026-12-04 10:00:00|2026-12-04 10:02:01",
                      "0002|Bed 2|NA|2026-12-05 09:00:00|2026-12-05 09:03:07",
                      "0002|bed 2|NN|2026-12-06 09:00:00|2026-12-06 09:00:30"});
    const ReportDocument report =
        document(fixture, {ReportKind::CallPointStatistics, December, CallTypeFilter::All, {}});
    const QString path = m_dir.filePath(QStringLiteral("statistics.pdf"));
    QString error;
    QVERIFY2(ReportExport::writePdf(report, path, &error), qPrintable(error));

    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("Call Point Statistics")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Reporting Dates: 01/Dec/2026 00:00:00 to")));
    QVERIFY(text.contains(QStringLiteral("31/Dec/2026 23:59:59 (Inclusive)")));
    QVERIFY(text.contains(QStringLiteral("The generated report is showing All Calls")));
    // \s+ allows any spacing between columns, since spacing in extracted text does not follow the
    // layout's columns.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Room 1\\s+NN\\s+3\\s+5:31\\s+1:50"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Bed 2\\s+NA\\s+1\\s+3:07\\s+3:07"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("bed 2\\s+NN\\s+1\\s+0:30\\s+0:30"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total Calls\\s+5"))));
    // Call points, not rows: Bed 2 has a row for each call type, named as the rows group it.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total Call Points\\s+2"))));
    QVERIFY(text.contains(QStringLiteral("1 of 1")));
}

void tst_ReportRendering::activityRunsOverPagesWithTheirNumbers()
{
    ReportFixture fixture;
    fixture.addCalls(manyCalls(150));
    const ReportDocument report =
        document(fixture, {ReportKind::AllCallPointsActivity, December, CallTypeFilter::All, {}});
    const QString path = m_dir.filePath(QStringLiteral("activity.pdf"));
    QString error;
    QVERIFY2(ReportExport::writePdf(report, path, &error), qPrintable(error));

    // 11906 × 16838 twips is A4. The count comes from the renderer on its own, so the PDF's page
    // numbers are checked against an independent figure.
    const int count = pageCount(BandedRenderer(report, QSizeF(11906, 16838))); // A4
    QVERIFY(count > 2);
    const QString text = pdfText(path);
    const QString last = QString::number(count);
    QVERIFY(text.contains(QStringLiteral("1 of ") + last));
    QVERIFY(text.contains(last + QStringLiteral(" of ") + last));
    // The column caption repeats on every page, while the title appears only once.
    QCOMPARE(text.count(QStringLiteral("Response Time")), count);
    QCOMPARE(text.count(QStringLiteral("All Call Points Activity")), 1);
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total Calls\\s+150"))));
    // Every call on its own line, ending in its response time.
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("Room 12 .* 0:30$"),
                                           QRegularExpression::MultilineOption)),
             150);
}

void tst_ReportRendering::captionsOfEachReport_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QStringList>("texts");

    // One row per report kind, with phrases that must appear after whitespace is collapsed.
    QTest::newRow("one call point")
        << ReportKind::CallPointActivity
        << QStringList{"Selected Call Point Activity",
                       "The generated report is showing Room 12 and displaying Normal Calls Only",
                       "Total Calls"};
    QTest::newRow("all call points")
        << ReportKind::AllCallPointsActivity
        << QStringList{"All Call Points Activity",
                       "The generated report is showing Normal Calls Only"};
    QTest::newRow("list") << ReportKind::CallPointList
                          << QStringList{"Call Point List",
                                         "Below is a list of all known Alert Call Point Units and "
                                         "their Display Name.",
                                         "Display Call Point As", "Total Count:"};
    QTest::newRow("audit") << ReportKind::AppActivity
                           << QStringList{"Application Activity", "System Activity",
                                          "Reporting Dates: 01/Dec/2026 00:00:00 to"};
}

void tst_ReportRendering::captionsOfEachReport()
{
    QFETCH(ReportKind, kind);
    QFETCH(QStringList, texts);

    ReportFixture fixture;
    // The fixture gets calls, call points and audit entries, so every report kind in the data has
    // rows to show. The filter is Normal and the selected call point is "0012".
    fixture.addCalls(manyCalls(2));
    fixture.addCallPoints({"0012|Room 12"});
    fixture.addAudit({"2026-12-02 10:00:00|Started Corvalo"});
    const ReportDocument report =
        document(fixture, {kind, December, CallTypeFilter::Normal, "0012"}, "Room 12");
    const QString path = m_dir.filePath(QStringLiteral("captions.pdf"));
    QString error;
    QVERIFY2(ReportExport::writePdf(report, path, &error), qPrintable(error));
    // simplified() joins a caption that wraps across lines into one run with single spaces, so
    // each long phrase can match whole.
    const QString text = pdfText(path).simplified();
    for (const QString &expected : texts)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
}

void tst_ReportRendering::namesReadWholeAndNothingOverprints_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("nameField"); // the detail band's control that shows the names

    // nameField names the detail control whose horizontal extent is taken as the names' column.
    QTest::newRow("statistics") << ReportKind::CallPointStatistics << "txtCallPoint";
    QTest::newRow("activity") << ReportKind::AllCallPointsActivity << "txtCallPoint";
    QTest::newRow("list") << ReportKind::CallPointList << "txtDisplayValue";
    QTest::newRow("audit") << ReportKind::AppActivity << "txtAction";
}

// Names longer than their box wrap onto more lines and their row grows to hold them: each
// reads whole in its column, no word is drawn over another, and the footer's date and time
// stay on one line.
void tst_ReportRendering::namesReadWholeAndNothingOverprints()
{
    QFETCH(ReportKind, kind);
    QFETCH(QString, nameField);

    const QStringList names = {"Bathroom East", "Bathroom West",
                               "Physiotherapy Department Treatment Room North Wing and Garden "
                               "Corridor Entrance",
                               "Room 1 Bed A", "Room 1 Bed B"};
    ReportFixture fixture;
    for (int i = 0; i < names.size(); ++i) {
        // Zero-padded to four digits: i = 0 gives "0001".
        const QString number = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        // Calls start an hour apart, from 10:00 for i = 0 to 14:00 for i = 4.
        const QString start = QStringLiteral("2026-12-02 1%1:00:00").arg(i);
        fixture.addCalls({QStringLiteral("%1|%2|NN|%3|%4")
                              .arg(number, names[i], start, start.left(14) + "01:40")});
        fixture.addCallPoints({number + QLatin1Char('|') + names[i]});
        // The same name is used as the audit action, so the audit report's names column holds the
        // same texts.
        fixture.addAudit({start + QLatin1Char('|') + names[i]});
    }
    const ReportDocument report = document(fixture, {kind, December, CallTypeFilter::All, {}});
    const QString path = m_dir.filePath(QStringLiteral("names.pdf"));
    QString error;
    QVERIFY2(ReportExport::writePdf(report, path, &error), qPrintable(error));

    const QList<PdfWord> words = pdfWords(path);
    QVERIFY(!words.isEmpty());
    // Every pair of words is compared. A shared area under half a point in either direction counts
    // as touching, not as overprinting.
    for (qsizetype i = 0; i < words.size(); ++i) {
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            const QRectF common = words[i].box.intersected(words[j].box);
            QVERIFY2(words[i].page != words[j].page || common.height() < 0.5 ||
                         common.width() < 0.5,
                     qPrintable(words[i].text + QStringLiteral(" is drawn over ") + words[j].text));
        }
    }

    // The names' column read line by line, as a person reads it.
    const ReportLayout layout = layoutFor(kind);
    // The control's box is in twips relative to the margin. It is shifted by the margin and
    // divided by 20 (twips per point), with half a point of slack, to compare with the PDF word
    // boxes.
    const QRect box = layoutFor(kind)
                          .section(ReportSection::Detail)
                          .control(nameField)
                          ->twips.translated(layout.margin, 0);
    QList<PdfWord> column;
    for (const PdfWord &word : words) {
        if (word.box.left() >= box.left() / 20.0 - 0.5 &&
            word.box.right() <= box.right() / 20.0 + 0.5)
            column.append(word);
    }
    // Rounding the top puts words on one line together despite small baseline differences. Sorting
    // by page, line, then left gives reading order.
    std::sort(column.begin(), column.end(), [](const PdfWord &a, const PdfWord &b) {
        return std::tuple(a.page, qRound(a.box.top()), a.box.left()) <
               std::tuple(b.page, qRound(b.box.top()), b.box.left());
    });
    QStringList read;
    for (const PdfWord &word : column)
        read.append(word.text);
    // The names are in alphabetical order and their calls also start in that order, so the
    // expected sequence is the same whichever of the two the report sorts by.
    QVERIFY2(read.join(QLatin1Char(' ')).contains(names.join(QLatin1Char(' '))),
             qPrintable(read.join(QLatin1Char(' '))));

    const QLocale locale;
    // Only a space or " - " may separate the date from the time; a line break between them fails
    // the match.
    const QRegularExpression footer(
        QRegularExpression::escape(locale.toString(PrintedAt.date(), QLocale::ShortFormat)) +
        QStringLiteral(" (- )?") +
        QRegularExpression::escape(locale.toString(PrintedAt.time(), QLocale::ShortFormat)));
    const QString text = pdfText(path);
    QVERIFY2(text.contains(footer), qPrintable(text));
}

void tst_ReportRendering::pageCountIsKnownBeforePainting()
{
    ReportFixture fixture;
    fixture.addCalls(manyCalls(1000));
    const ReportDocument report =
        document(fixture, {ReportKind::AllCallPointsActivity, December, CallTypeFilter::All, {}});
    const QString path = m_dir.filePath(QStringLiteral("count.pdf"));
    {
        // Zero margins make the renderer's page size the whole A4 sheet. The inner block destroys
        // the writer, which completes the file before it is read.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const BandedRenderer renderer(report, BandedRenderer::pageSize(&writer));
        // A4: 36 rows under the report header, 44 on each later page, and the report footer
        // no longer fits under the last 40 rows.
        QCOMPARE(pageCount(renderer), 24);
        QVERIFY(renderer.render(&writer));
    }
    // The 1000 rows fill 36 on page one, 21 later pages of 44 (924 rows) and 40 on page 23; the
    // footer then takes page 24. The form feeds in the extracted text are counted as page breaks.
    QCOMPARE(pdfText(path).count(QLatin1Char('\f')), 24);
}

void tst_ReportRendering::pageNumbersStayOnOneLine_data()
{
    QTest::addColumn<ReportKind>("kind");

    QTest::newRow("statistics") << ReportKind::CallPointStatistics;
    QTest::newRow("activity") << ReportKind::AllCallPointsActivity;
    QTest::newRow("list") << ReportKind::CallPointList;
    QTest::newRow("audit") << ReportKind::AppActivity;
    QTest::newRow("response times") << ReportKind::ResponseTimes;
}

// A long report's numbers read whole in its footer, as in a years-long audit log.
void tst_ReportRendering::pageNumbersStayOnOneLine()
{
    QFETCH(ReportKind, kind);

    ReportFixture fixture;
    const ReportDocument report = document(fixture, {kind, December, CallTypeFilter::All, {}});
    // Only page structure is built here: each page has zero rows, and the two flags mark the first
    // and last pages. Painting a single page avoids laying out tens of thousands of pages.
    constexpr int Count = 35715;
    ReportPages pages;
    for (int page = 0; page < Count; ++page)
        pages.append({0, 0, 0, page == 0, page + 1 == Count});
    pages.finish();
    const QString path = m_dir.filePath(QStringLiteral("numbers.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const BandedRenderer renderer(report, BandedRenderer::pageSize(&writer));
        QPainter painter(&writer);
        // Page index Count - 2 is zero-based, so its footer reads "35714 of 35715".
        renderer.paintPage(painter, pages, Count - 2, writer.logicalDpiY());
    }
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("35714 of 35715")), qPrintable(text));

    // The widest numbers a report can have fit its box as well.
    ReportLayout layout = layoutFor(kind);
    const ReportControl *label =
        layout.section(ReportSection::PageFooter).control(QStringLiteral("lblPageNumber"));
    // "2147483647 of 2147483647" is the longest text the label can hold for an int page count; it
    // must wrap to exactly one line at the label's width.
    const QString widest = QStringLiteral("%1 of %1").arg(std::numeric_limits<int>::max());
    QCOMPARE(TextWrapper(reportFont(label->font)).wrap(widest, label->twips.width()).lines,
             QStringList{widest});
}

void tst_ReportRendering::paintsOntoAnImage()
{
    ReportFixture fixture;
    fixture.addCallPoints({"0012|Room 12"});
    const ReportDocument report =
        document(fixture, {ReportKind::CallPointList, December, CallTypeFilter::All, {}});
    // 794 × 1123 pixels is 8.27 × 11.69 inches at 96 dpi.
    QImage page(794, 1123, QImage::Format_RGB32); // A4 at 96 dots an inch
    page.fill(Qt::white);
    QVERIFY(BandedRenderer(report, BandedRenderer::pageSize(&page)).render(&page));
    // The heading's rule under the column captions is drawn black across its width.
    const int y = qRound((1440 + 2310 + 435 + 7) * 96 / 1440.0);
    QCOMPARE(page.pixelColor(qRound((1440 + 555 + 3000) * 96 / 1440.0), y), QColor(Qt::black));
    // A pixel near the top-left corner staying white shows that the black pixel comes from the
    // rule, not from filling the page.
    QCOMPARE(page.pixelColor(10, 10), QColor(Qt::white));
}

void tst_ReportRendering::csvHoldsWhatTheReportShows_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QStringList>("lines");

    // Durations appear both as m:ss and as whole seconds: 331 s total, and the average 110.33 s
    // truncated to 110.
    QTest::newRow("statistics")
        << ReportKind::CallPointStatistics
        << QStringList{"Call Point,Assist Type,Number of Calls,Total Response Time,Total Response "
                       "Time (seconds),Average Response Time,Average Response Time (seconds)",
                       "Room 1,NN,3,5:31,331,1:50,110"};
    QTest::newRow("activity")
        << ReportKind::AllCallPointsActivity
        << QStringList{"Call Point,Assist Type,Call Start,Call End,Response Time,Response Time "
                       "(seconds)",
                       "Room 1,NN,2026-12-02 10:00:00,2026-12-02 10:01:40,1:40,100",
                       "Room 1,NN,2026-12-03 10:00:00,2026-12-03 10:01:50,1:50,110",
                       "Room 1,NN,2026-12-04 10:00:00,2026-12-04 10:02:01,2:01,121"};
    QTest::newRow("list") << ReportKind::CallPointList
                          << QStringList{"Call Point ID,Display Call Point As", "0001,Room 1"};
    QTest::newRow("audit") << ReportKind::AppActivity
                           << QStringList{"Activity Date/Time,System Activity",
                                          "2026-12-02 09:00:00,Started Corvalo"};
}

// The report's own columns under its own headings, a duration also in whole seconds, so a
// spreadsheet never reads 1:50 as a time of day.
void tst_ReportRendering::csvHoldsWhatTheReportShows()
{
    QFETCH(ReportKind, kind);
    QFETCH(QStringList, lines);

    ReportFixture fixture;
    fixture.addCalls({"0001|Room 1|NN|2026-12-02 10:00:00|2026-12-02 10:01:40",
                      "0001|Room 1|NN|2026-12-03 10:00:00|2026-12-03 10:01:50",
                      "0001|Room 1|NN|2026-12-04 10:00:00|2026-12-04 10:02:01"});
    fixture.addCallPoints({"0001|Room 1"});
    fixture.addAudit({"2026-12-02 09:00:00|Started Corvalo"});
    const ReportDocument report = document(fixture, {kind, December, CallTypeFilter::All, {}});
    // Every line, the last included, ends in CRLF. Latin-1 is enough to read it back because this
    // data is plain ASCII.
    QCOMPARE(QString::fromLatin1(exportedCsv(report)), lines.join("\r\n") + "\r\n");
}

// A text a spreadsheet would run as a formula is written as text; numbers stay numbers.
void tst_ReportRendering::csvNeutralisesFormulas()
{
    ReportFixture fixture;
    // Only a leading =, +, -, @, tab or carriage return gets the apostrophe, so "Room = 7" stays
    // as it is. Fields containing quotes or a carriage return are also quoted, with inner quotes
    // doubled.
    fixture.addCallPoints({"0001|=HYPERLINK(\"http://example.org\")", "0002|+1", "0003|-1",
                           "0004|@SUM(A1)", "0005|\tTab", "0006|\rReturn", "0007|Room = 7"});
    const QByteArray list = exportedCsv(
        document(fixture, {ReportKind::CallPointList, December, CallTypeFilter::All, {}}));
    QCOMPARE(
        QString::fromLatin1(list).split("\r\n"),
        QStringList({"Call Point ID,Display Call Point As",
                     "0001,\"'=HYPERLINK(\"\"http://example.org\"\")\"", "0002,'+1", "0003,'-1",
                     "0004,'@SUM(A1)", "0005,'\tTab", "0006,\"'\rReturn\"", "0007,Room = 7", ""}));

    // A name from a call's row is written as text too.
    fixture.addCalls({"0003|-1|NN|2026-12-03 10:00:00|2026-12-03 10:01:50"});
    const QByteArray activity = exportedCsv(
        document(fixture, {ReportKind::AllCallPointsActivity, December, CallTypeFilter::All, {}}));
    QVERIFY2(activity.contains("'-1,NN,2026-12-03 10:00:00,2026-12-03 10:01:50,1:50,110\r\n"),
             activity.constData());
}

// Windows-1252 when every character fits, otherwise UTF-8 with a byte-order mark.
void tst_ReportRendering::csvEncoding()
{
    ReportFixture fixture;
    fixture.addCallPoints({"0012|Room 12, east", "0013|Zoë's \"room\""});
    const QByteArray bytes = exportedCsv(
        document(fixture, {ReportKind::CallPointList, December, CallTypeFilter::All, {}}));
    // With every character in Windows-1252, no byte-order mark is written and ë is the single byte
    // 0xEB. The comma and the quotes force quoting, and the inner quotes are doubled.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains("0012,\"Room 12, east\"\r\n"));
    QVERIFY(bytes.contains("0013,\"Zo\xEB's \"\"room\"\"\"\r\n"));

    // One Cyrillic name is enough to switch the whole file to UTF-8 with a byte-order mark.
    fixture.addCallPoints({"0014|Палата"});
    const QByteArray utf8 = exportedCsv(
        document(fixture, {ReportKind::CallPointList, December, CallTypeFilter::All, {}}));
    QVERIFY(utf8.startsWith("\xEF\xBB\xBF"));
    QVERIFY(QString::fromUtf8(utf8).contains(QStringLiteral("0014,Палата\r\n")));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_ReportRendering)
#include "tst_reportrendering.moc"
