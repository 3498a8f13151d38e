#pragma once

#include <QString>

class clsCallPoints;

// Adding call points one at a time or as a numbered run. Numbers follow the call point number
// rule (callpointnumber.h).
namespace CallPointAdding {

// The name that follows another: "Room 12" gives "Room 13", "Bed 09" gives "Bed 10";
// a name whose last word is no number is taken as it is.
QString followingName(const QString &previous);

enum class Outcome { Added, Exists, Refused };

// Adds call point `number` (four digits) named after the call point before it, if any, in
// one save. Refused when the database would not take it (the directory's lastError says why).
Outcome addSingle(clsCallPoints &directory, const QString &number);

struct Run
{
    qint16 start = 0;
    qint16 count = 0;
    QString name;
    qint16 room = 0;
    bool overwrite = false;
};

// Adds `count` call points from `start`, named `name` followed by room numbers counting from
// `room`; existing ones are renamed only with `overwrite`. Numbers outside 0 to 9999 are
// skipped. The run is saved as one, with everything else pending; false when the database
// refused it, and then nothing of it is kept.
bool addRun(clsCallPoints &directory, const Run &run);

} // namespace CallPointAdding
