/*
 * Helpers for report tests. ReportFixture fills a fresh TestDatabase with calls, call points and
 * audit entries given as compact pipe-separated strings. The free functions read back what a
 * report produces: CSV bytes, a page count, or PDF text and word boxes from the external pdftotext
 * program. Each insert helper prepares one statement per entry and stops the whole test process
 * with qFatal if an insert fails.
 */
#pragma once

#include "localzone.h"
#include "reports/bandedrenderer.h"
#include "reports/reportexport.h"
#include "testdatabase.h"

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

// Calls, call points and audit entries stored straight into a fresh database.
struct ReportFixture
{
    // "0001|Room 1|NN|2026-12-01 10:00:00|2026-12-01 10:01:40"; an end of "open" is the zero
    // date/time of a call still open.
    void addCalls(const QStringList &calls)
    {
        // Fields are taken by position. value() gives an empty string for a missing field instead
        // of going out of range, so a short line binds empty values.
        QSqlQuery query(db.connection());
        for (const QString &call : calls) {
            const QStringList fields = call.split(QLatin1Char('|'));
            query.prepare(QStringLiteral("INSERT INTO CallTransactions "
                                         "(CallPointCode, CallPoint, CallCode, CallStart, CallEnd) "
                                         "VALUES (?, ?, ?, ?, ?)"));
            for (int i = 0; i < 4; ++i)
                query.addBindValue(fields.value(i));
            query.addBindValue(fields.value(4) == QLatin1String("open")
                                   ? QStringLiteral("1899-12-30 00:00:00")
                                   : fields.value(4));
            if (!query.exec())
                qFatal("cannot add a call");
        }
    }

    // "0001|Room 1"
    void addCallPoints(const QStringList &points)
    {
        QSqlQuery query(db.connection());
        for (const QString &point : points) {
            query.prepare(
                QStringLiteral("INSERT INTO CallPoints ([Value], DisplayValue) VALUES (?, ?)"));
            // Section 0 to 0 is the code, and the section from 1 onward is the whole rest, so a
            // display name that contains '|' stays intact.
            query.addBindValue(point.section(QLatin1Char('|'), 0, 0));
            query.addBindValue(point.section(QLatin1Char('|'), 1));
            if (!query.exec())
                qFatal("cannot add a call point");
        }
    }

    // "2026-12-01 10:00:00|Started Corvalo"
    void addAudit(const QStringList &entries)
    {
        QSqlQuery query(db.connection());
        for (const QString &entry : entries) {
            query.prepare(
                QStringLiteral("INSERT INTO AppActivity ([Action], TimeDateStamp) VALUES (?, ?)"));
            // Binding follows the column order Action then TimeDateStamp, so the text after the
            // first '|' is bound first and the leading time second.
            query.addBindValue(entry.section(QLatin1Char('|'), 1));
            query.addBindValue(entry.section(QLatin1Char('|'), 0, 0));
            if (!query.exec())
                qFatal("cannot add an audit entry");
        }
    }

    TestDatabase db;
};

// The CSV file a report exports, read back.
inline QByteArray exportedCsv(const ReportDocument &document)
{
    // The temporary directory and the file in it are deleted when dir leaves scope, so the bytes
    // are read before the function returns.
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    QString error;
    if (!ReportExport::writeCsv(document, path, &error))
        qFatal("no CSV: %s", qPrintable(error));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The pages a report is laid out on.
inline int pageCount(const BandedRenderer &renderer)
{
    ReportPages pages;
    renderer.paginate(pages);
    return pages.count();
}

// The text of a PDF as pdftotext lays it out.
inline QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waiting is bounded at 60 s; a timeout or a nonzero exit stops the test process instead of
    // returning partial text.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftotext failed");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A word of a PDF where pdftotext finds it, in points from the page's top left corner.
struct PdfWord
{
    int page = 0;
    QRectF box;
    QString text;
};

inline QList<PdfWord> pdfWords(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftotext failed");
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // One pattern matches both a page opening tag and a whole word element. The page branch has no
    // groups, so all of its captures are empty.
    static const QRegularExpression element(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    // page starts at -1 so the first page tag moves it to 0. A match with empty text and no xMin
    // is a page tag, and every word is filed under the latest page.
    int page = -1;
    for (const QRegularExpressionMatch &match : element.globalMatch(html)) {
        if (match.captured(5).isEmpty() && match.captured(1).isEmpty()) {
            ++page;
            continue;
        }
        // The box is built from its two corners, xMin,yMin and xMax,yMax, as the -bbox output
        // gives them.
        words.append({page,
                      QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                             QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
                      match.captured(5)});
    }
    return words;
}
