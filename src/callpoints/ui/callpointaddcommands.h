#pragma once

#include <QString>

class Dialogs;
class clsCallPoints;

// The boxes of the configuration window's "+" commands around CallPointAdding.
namespace CallPointAddCommands {

struct Single
{
    QString added;    // the new call point's number, empty when none was added
    QString existing; // the number asked for when that call point exists already
};

// Asks for a number, again with the rule while the answer is not one, and adds that call
// point. A refusal of the database is said.
Single addOne(clsCallPoints &directory, Dialogs &dialogs);

// Asks for start, count, name and first room, and whether existing ones are renamed, then adds
// the run. Ends without change on a box that does not hold a whole number; a refusal of the
// database is said.
void addRun(clsCallPoints &directory, Dialogs &dialogs);

} // namespace CallPointAddCommands
