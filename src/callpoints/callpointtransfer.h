#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class clsCallPoints;

// Moving the directory to and from call point files.
namespace CallPointTransfer {

// One line for each call point, in directory order, unsaved changes included.
QStringList exportLines(clsCallPoints &directory);

struct LineError
{
    int line = 0; // of the file, from 1, where the line starts
    QString reason;
};

// Why an import changed nothing: the lines that are wrong, or what the database said.
struct ImportFailure
{
    QList<LineError> badLines;
    QString databaseError;
};

// Reads and checks every line first (blank lines are skipped); only a file without a bad line
// is applied. It adds the call points the directory lacks and overwrites the fields of those it
// has, later lines after earlier ones, and saves everything pending in one transaction. On any
// failure the directory is left as it was.
std::optional<ImportFailure> importLines(clsCallPoints &directory, const QStringList &lines);

} // namespace CallPointTransfer
