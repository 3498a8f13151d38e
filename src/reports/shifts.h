#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

// A named part of the day, "Night 19:00-07:00"; one that ends at or before its start runs on
// past midnight, and one that ends where it starts takes the whole day.
struct Shift
{
    QString name;
    int startMinute = 0; // of the day, 0 to 1439
    int endMinute = 0;

    bool contains(int minuteOfDay) const;
    // "Night 19:00-07:00"
    QString text() const;
};

// The shifts of a site, read from text such as "Day 07:00-19:00; Night 19:00-07:00". No two
// overlap; a time of day outside them all belongs to no shift.
class Shifts
{
public:
    static constexpr auto DefaultText = "Day 07:00-19:00; Night 19:00-07:00";
    static constexpr int MinutesOfDay = 24 * 60;
    static constexpr int None = -1;

    Shifts();

    // Nothing, and why in `reason`, for a text that names no shift, a shift without a name,
    // a time that is no time of day, or two shifts that overlap.
    static std::optional<Shifts> fromText(const QString &text, QString *reason = nullptr);

    const QList<Shift> &list() const { return m_shifts; }
    // The shift a minute of the day belongs to: its index, or None.
    int indexOf(int minuteOfDay) const { return m_byMinute[size_t(minuteOfDay)]; }
    QString text() const;

private:
    QList<Shift> m_shifts;
    std::array<qint16, MinutesOfDay> m_byMinute;
};
