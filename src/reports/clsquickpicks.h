#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class Clock;
class clsQuickPicks;

// One row of QuickPicks as loaded.
struct QuickPickRow
{
    qint32 id = 0;
    qint32 value = 0;
    qint32 code = 0;
    QTime timeFrom;
    QTime timeTo;
    QString description;
    bool enabled = false;
    bool builtIn = false;
};

// The collection's one view of a row: it shows whichever row is current.
class clsQuickPick
{
public:
    // Codes of the ranges a row describes, by what `Value` counts: this month; Value days
    // back to today; the last Value hours; the one day Value days back; the week (Monday to
    // Sunday) Value weeks back; the month Value months back.
    enum Code {
        ThisMonth = 0,
        DaysBack = 1,
        HoursBack = 2,
        DayBack = 3,
        WeekBack = 4,
        MonthBack = 5
    };

    // Without a current row the getters read 0, empty or false and the writers do nothing.
    qint32 ID() const;
    void setID(qint32 value);
    qint32 Value() const;
    void setValue(qint32 value);
    qint32 Code() const;
    void setCode(qint32 value);
    QTime TimeFrom() const;
    void setTimeFrom(const QTime &value);
    QTime TimeTo() const;
    void setTimeTo(const QTime &value);
    QString Description() const;
    void setDescription(const QString &value);
    bool Enabled() const;
    void setEnabled(bool value);
    bool BuiltIn() const;

    // The ends of the current row's range relative to the clock's present moment; the zero
    // date/time for a code outside 0 to 5. An end at noon becomes 23:59:59 in the loaded row.
    QDateTime GenerateDateTimeFrom() const;
    QDateTime GenerateDateTimeTo();

private:
    friend class clsQuickPicks;
    explicit clsQuickPick(clsQuickPicks &picks) : m_picks(picks) {}

    // The first and the last day of the current row's range, counted from today.
    std::optional<std::pair<QDate, QDate>> days(const QDate &today) const;
    const QuickPickRow *current() const;
    QuickPickRow *current();
    template <typename T> T read(T QuickPickRow::*field) const;
    template <typename T> void write(T QuickPickRow::*field, const T &value);

    clsQuickPicks &m_picks;
};

// The quick picks of the report window: every row of QuickPicks, read once and held in
// memory; nothing is ever written back.
class clsQuickPicks
{
public:
    clsQuickPicks();
    clsQuickPicks(const clsQuickPicks &) = delete;
    clsQuickPicks &operator=(const clsQuickPicks &) = delete;

    void Init(const QSqlDatabase &conn, const Clock &clock);
    // Reads the table afresh in the engine's row order; false with lastError on a failure.
    bool Load();
    void Clear();
    QString lastError() const { return m_lastError; }

    qint32 Count() const { return qint32(m_rows.size()); }
    // Moves to that row; an index out of range leaves the current row alone.
    clsQuickPick &Items(qint32 index);
    clsQuickPick &SelectedItem() { return m_item; }
    // The first row with that description (exactly, unless told otherwise), or -1.
    qint32 IndexOf(const QString &description, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

private:
    friend class clsQuickPick;

    QSqlDatabase m_conn;
    const Clock *m_clock = nullptr;
    std::vector<QuickPickRow> m_rows;
    qint32 m_current = -1;
    clsQuickPick m_item{*this};
    QString m_lastError;
};
