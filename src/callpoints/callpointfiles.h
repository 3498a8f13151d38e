#pragma once

class Dialogs;
class clsCallPoints;

// The Export and Import commands of the configuration window: the file boxes, the file and
// the messages around CallPointTransfer.
namespace CallPointFiles {

void exportCallPoints(clsCallPoints &directory, Dialogs &dialogs);

// True when the directory took the file (the list then shows it); false when the user
// stopped or nothing was imported, which has been said.
bool importCallPoints(clsCallPoints &directory, Dialogs &dialogs);

} // namespace CallPointFiles
