#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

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
