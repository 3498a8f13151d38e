#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class clsCallPoints;

// Moving the directory to and from call point files.
namespace CallPointTransfer {

// One line for each call point, in directory order, unsaved changes included.
QStringList exportLines(clsCallPoints &directory);

struct ImportError
{
    int line = 0; // from 1
    QString reason;
};

// Adds the call points the directory lacks and overwrites the fields of those it has, line by
// line, then saves. A bad line ends the import there: earlier lines keep their effect.
std::optional<ImportError> importLines(clsCallPoints &directory, const QStringList &lines);

} // namespace CallPointTransfer
