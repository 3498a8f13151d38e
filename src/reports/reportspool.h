#pragma once

#include "reportlayout.h"

#include <QDataStream>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariantList>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <map>

class ReportRowReader;

// A report's rows as they are read, kept in a temporary file so that a report of any length
// takes little memory, with the totals its footers show gathered on the way. One thread writes
// it while any number read it back, each through a cursor of its own, up to the rows
// published so far. What it holds never changes after: a preview over it is a snapshot.
class ReportSpool
{
public:
    // Keeps of each row only the columns the layout draws, totals or exports.
    ReportSpool(const ReportLayout &layout, const QStringList &columns);
    ReportSpool(const ReportSpool &) = delete;
    ReportSpool &operator=(const ReportSpool &) = delete;

    const QStringList &columns() const { return m_columns; }
    int column(const QString &name) const { return int(m_columns.indexOf(name)); }

    // Writing, from one thread: every row of the reader, published a few hundred at a time,
    // then the end (with the reader's failure, if it failed). Stops early once cancelled.
    void fill(ReportRowReader &reader);
    void append(const QVariantList &row);
    void publish();
    void finish(const QString &error = {});

    // Asks the writer and everyone waiting to stop; a spool not finished yet ends failed.
    void cancel();
    bool cancelled() const { return m_cancelled; }

    struct State
    {
        qint64 rows = 0; // published
        bool finished = false;
        QString error;
    };
    State state() const;
    // Waits up to `ms` for rows beyond `rows`, or for the end.
    State wait(qint64 rows, int ms) const;
    // Waits for the end, as long as `going` says so; false when stopped, cancelled or failed.
    bool waitForEnd(const std::function<bool()> &going = {}) const;

    // The text of a footer's Count, DistinctCount or Sum over every row, once finished.
    QString total(const ReportControl &control) const;

    // Reads published rows back from a position a writer or an earlier cursor gave.
    class Cursor
    {
    public:
        explicit Cursor(const ReportSpool &spool);
        qint64 offset() const { return m_file.pos(); }
        bool seek(qint64 offset);
        bool next(QVariantList &row);

    private:
        QFile m_file;
        QDataStream m_stream;
    };

private:
    QStringList m_columns;
    std::vector<int> m_sources; // the reader's column of each kept column
    QTemporaryFile m_file;
    QDataStream m_out;
    qint64 m_appended = 0;

    // Totals by column, as the footers' functions use them.
    std::map<int, QSet<QString>> m_distinct;
    std::map<int, double> m_sums;

    mutable QMutex m_mutex;
    mutable QWaitCondition m_grown;
    State m_state;
    std::atomic_bool m_cancelled = false;
};
