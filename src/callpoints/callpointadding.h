#pragma once

#include <QString>

#include <optional>

class clsCallPoints;

// Adding call points one at a time or as a numbered run.
namespace CallPointAdding {

// The four-digit number typed for a new call point: "5" gives 0005, "12.6" gives 0013;
// nothing for numbers the receiver cannot send (above 9999, negative) or non-numbers.
std::optional<QString> fourDigitNumber(const QString &typed);

// The name that follows another: "Room 12" gives "Room 13", "Bed 09" gives "Bed 10";
// a name whose last word is no number is taken as it is.
QString followingName(const QString &previous);

// Adds call point `number` (four digits) named after the call point before it, if any.
// False when the number exists already or the database refused it.
bool addSingle(clsCallPoints &directory, const QString &number);

struct Run
{
    qint16 start = 0;
    qint16 count = 0;
    QString name;
    qint16 room = 0;
    bool overwrite = false;
};

// Adds `count` call points from `start`, named `name` followed by room numbers counting from
// `room`; existing ones are renamed only with `overwrite`, and only in memory until the next
// save. Numbers outside 0 to 9999 are skipped.
void addRun(clsCallPoints &directory, const Run &run);

} // namespace CallPointAdding
