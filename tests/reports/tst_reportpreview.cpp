#include "reportfixture.h"
#include "reports/ui/reportpreview.h"
#include "reports/ui/reportpreviews.h"
#include "scripteddialogs.h"
#include "store/storedtime.h"

#include <QAction>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QDateTime at(const char *text)
{
    return StoredTime::fromText(QLatin1String(text));
}

const ReportParameters Activity{ReportKind::AllCallPointsActivity,
                                {at("2026-12-01 00:00:00"), at("2026-12-31 23:59:59")},
                                CallTypeFilter::All,
                                {}};

// A report whose rows the test hands over itself, as a long run reads them: some, then
// the rest when the test says so.
struct Feed
{
    explicit Feed(int calls)
    {
        QStringList rows;
        const QDateTime start = at("2026-12-02 00:00:00");
        for (int i = 0; i < calls; ++i) {
            const QDateTime begin = start.addSecs(60 * i);
            rows.append(QStringLiteral("0012|Room 12|NN|%1|%2")
                            .arg(StoredTime::toText(begin), StoredTime::toText(begin.addSecs(30))));
        }
        fixture.db.connection().transaction();
        fixture.addCalls(rows);
        fixture.db.connection().commit();
        result = runReportQuery(fixture.db.connection(), Activity);
        if (!result.ok())
            qFatal("%s", qPrintable(result.error));
        document = std::make_shared<ReportDocument>(
            ReportDocument::make(Activity, result, {}, at("2026-12-13 08:30:00")));
    }

    void hand(int rows)
    {
        QVariantList row;
        for (int i = 0; i < rows && result.rows->next(row); ++i)
            document->rows->append(row);
        document->rows->publish();
    }

    void end() { document->rows->fill(*result.rows); }

    ReportFixture fixture;
    ReportResult result;
    std::shared_ptr<ReportDocument> document;
};

struct Previews
{
    ScriptedDialogs dialogs;
    QWidget mainWindow;
    ReportPreviews previews{dialogs, &mainWindow};
};

bool anyInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 64)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_ReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheFirstPageBeforeTheRestIsLaidOut();
    void aCancelledExportLeavesNoFile_data();
    void aCancelledExportLeavesNoFile();
    void aPrintJobKeepsWhatWasChosen();
};

// The first rows are in: the first page shows and the preview says its pages are still being
// counted, its footer "1 of ?"; with the rest, the count ends where the PDF's does.
void tst_ReportPreview::showsTheFirstPageBeforeTheRestIsLaidOut()
{
    Feed feed(300);
    feed.hand(50);
    Previews station;
    station.previews.show(feed.document);
    ReportPreview *preview = station.previews.preview(QStringLiteral("rptCallActivity"));
    QVERIFY(preview && preview->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() >= 1, 20000);
    QVERIFY(!preview->counted());
    QVERIFY2(preview->status().contains(QStringLiteral("still being counted")),
             qPrintable(preview->status()));
    auto *pages = preview->findChild<ReportPageView *>();
    QVERIFY(pages);
    QVERIFY(anyInk(pages->viewport()->grab().toImage()));

    feed.end();
    QTRY_VERIFY_WITH_TIMEOUT(preview->counted(), 20000);
    ReportPages expected;
    BandedRenderer(*feed.document, BandedRenderer::pageSize(preview->printer().get()))
        .paginate(expected);
    QVERIFY(expected.count() > 5);
    QCOMPARE(preview->pageCount(), expected.count());
    QTRY_COMPARE(preview->status(), QStringLiteral("Page 1 of %1").arg(expected.count()));
    QVERIFY(station.dialogs.boxes.isEmpty());
}

void tst_ReportPreview::aCancelledExportLeavesNoFile_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");

    QTest::newRow("pdf") << "actionExportPdf"
                         << "activity.pdf";
    QTest::newRow("csv") << "actionExportCsv"
                         << "activity.csv";
}

// An export waits for the last rows; cancelled meanwhile, it writes nothing, then or later,
// and says nothing.
void tst_ReportPreview::aCancelledExportLeavesNoFile()
{
    QFETCH(QString, action);
    QFETCH(QString, file);

    Feed feed(300);
    feed.hand(50);
    Previews station;
    station.previews.show(feed.document);
    ReportPreview *preview = station.previews.preview(QStringLiteral("rptCallActivity"));
    const QTemporaryDir folder;
    station.dialogs.answers = {folder.filePath(file)};
    preview->findChild<QAction *>(action)->trigger();
    QPointer<QProgressDialog> progress = preview->findChild<QProgressDialog *>();
    QVERIFY(progress);
    progress->findChild<QPushButton *>()->click(); // Cancel
    QTRY_VERIFY_WITH_TIMEOUT(!progress, 20000);    // the job has ended
    feed.end();
    QTRY_VERIFY_WITH_TIMEOUT(preview->counted(), 20000);
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QCOMPARE(station.dialogs.titles(),
             QStringList{action.contains("Pdf") ? "Export PDF" : "Export CSV"});
}

// A print job paints into a printer of its own, as chosen in its dialog: the next print chosen
// in the same preview while the job waits for its rows is the next job's, not this one's.
void tst_ReportPreview::aPrintJobKeepsWhatWasChosen()
{
    Feed feed(300);
    feed.hand(50);
    Previews station;
    station.previews.show(feed.document);
    ReportPreview *preview = station.previews.preview(QStringLiteral("rptCallActivity"));
    const QTemporaryDir folder;
    const QString chosen = folder.filePath(QStringLiteral("chosen.pdf"));
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(chosen);
    // Whoever prints takes the dialog as it stands.
    QTimer accept;
    accept.setInterval(10);
    connect(&accept, &QTimer::timeout, preview, [preview] {
        auto *dialog = preview->findChild<QPrintDialog *>();
        if (dialog && dialog->isVisible())
            dialog->accept();
    });
    accept.start();
    preview->findChild<QAction *>(QStringLiteral("actionPrint"))->trigger();
    accept.stop();
    QPointer<QProgressDialog> progress = preview->findChild<QProgressDialog *>();
    QVERIFY(progress);

    const QString next = folder.filePath(QStringLiteral("next.pdf"));
    preview->printer()->setOutputFileName(next);
    feed.end();
    QTRY_VERIFY_WITH_TIMEOUT(!progress, 30000); // the job has ended
    QVERIFY(QFileInfo(chosen).size() > 0);
    QVERIFY(!QFile::exists(next));
    QVERIFY(station.dialogs.boxes.isEmpty());
}

QTEST_MAIN(tst_ReportPreview)
#include "tst_reportpreview.moc"
