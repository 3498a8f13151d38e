#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

#include <optional>

class Clock;

// Calls finished on one day, counted by the date of their end.
struct DailyCallCounts
{
    qint64 standard = 0;
    qint64 assist = 0;

    // The ticker's items: a heading and the three counts, separated by ";".
    QString tickerText() const;

    // Nothing when the database cannot be read.
    static std::optional<DailyCallCounts> count(QSqlDatabase &conn, const QDate &day);
};

// Today's finished calls, kept in one place for every viewer (the ticker, the web view):
// counted again whenever the station asks (a call ended) and once a minute, so that the day's
// figures also start afresh after midnight.
class DailyCounter : public QObject
{
    Q_OBJECT

public:
    explicit DailyCounter(const Clock &clock, QObject *parent = nullptr);

    // Counts from this connection from now on, once a minute and when asked.
    void start(const QSqlDatabase &conn);
    // Lets go of the connection.
    void stop();
    void recount();
    // Counts at once, or a little later when a call's end had it count a moment ago: a flood
    // of calls ending costs a count now and then, not one a call.
    void recountSoon();
    // Nothing before the first count, or while the database cannot be read.
    const std::optional<DailyCallCounts> &counts() const { return m_counts; }

Q_SIGNALS:
    void changed(const DailyCallCounts &counts);

private:
    const Clock &m_clock;
    QSqlDatabase m_conn;
    std::optional<DailyCallCounts> m_counts;
    QTimer m_timer;
    QTimer m_settle;
    QElapsedTimer m_lastSoon; // the last count asked for by a call's end
};
