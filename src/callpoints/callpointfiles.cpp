/*
 * Exports and imports the call point list as a CSV file, with the user choosing the file and being
 * told the outcome. Export writes CallPointTransfer::exportLines() encoded by
 * CallPointCsv::encodeFile(). Import asks first, decodes the file with CallPointCsv::decodeFile()
 * and hands the lines to CallPointTransfer::importLines(). Every failure, a cancelled file box
 * included, ends in an information box: a number and a text, or the bad lines. importCallPoints()
 * returns true only when the import went through.
 */
#include "callpointfiles.h"

#include "base/dialogs.h"
#include "callpointcsv.h"
#include "callpointtransfer.h"
#include "clscallpoints.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace CallPointFiles {

namespace {

const QString FileFilter = QStringLiteral("CSV (*.csv)");
// What the file dialogs report when the user cancels them, and a line that cannot be read.
constexpr int CancelErrorNumber = 32755;
// Cancelling is reported, not passed over silently, with this fixed number and text.
const QString CancelErrorText = QStringLiteral("Cancel was selected.");
constexpr int BadLineErrorNumber = 13;
// A long list of bad lines is cut short in the message; the first ones show what is wrong.
constexpr qsizetype LinesShown = 10;

QString tr(const char *text)
{
    return QCoreApplication::translate("CallPointFiles", text);
}

QString problem(const QString &what, const QString &detail)
{
    // For example: "There was a problem Exporting the list of Call Points. 32755 - Cancel was
    // selected."
    return QStringLiteral("There was a problem %1 the list of Call Points. %2").arg(what, detail);
}

QString problem(const QString &what, int number, const QString &text)
{
    return problem(what, QStringLiteral("%1 - %2").arg(number).arg(text));
}

QString badLinesText(const QList<CallPointTransfer::LineError> &badLines)
{
    QStringList shown;
    for (qsizetype i = 0; i < qMin(badLines.size(), LinesShown); ++i)
        shown.append(tr("Line %1: %2").arg(badLines[i].line).arg(badLines[i].reason));
    // With 13 bad lines, 10 are listed and then "... and 3 more lines." follows.
    if (badLines.size() > LinesShown)
        shown.append(tr("... and %1 more lines.").arg(badLines.size() - LinesShown));
    return shown.join(u'\n');
}

} // namespace

void exportCallPoints(clsCallPoints &directory, Dialogs &dialogs)
{
    const auto path = dialogs.saveFileName(tr("Export Call Points"), QDir::homePath(), FileFilter);
    if (!path) {
        dialogs.message(Dialogs::Icon::Information, QString(),
                        problem(QStringLiteral("Exporting"), CancelErrorNumber, CancelErrorText));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // export leaves any earlier file whole.
    QSaveFile file(*path);
    // A failure in open, write or commit is reported with the QFileDevice error code and its text.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(CallPointCsv::encodeFile(CallPointTransfer::exportLines(directory))) < 0 ||
        !file.commit()) {
        dialogs.message(Dialogs::Icon::Information, QString(),
                        problem(QStringLiteral("Exporting"), file.error(), file.errorString()));
        return;
    }
    dialogs.message(Dialogs::Icon::Information, QString(),
                    tr("Export of Call Points complete. Exported to '%1'").arg(*path));
}

bool importCallPoints(clsCallPoints &directory, Dialogs &dialogs)
{
    // No is the default answer; declining returns before any file box opens.
    if (!dialogs.question(QString(), tr("Are you sure you would like to import over the existing "
                                        "Call Point list? (No call points will be removed, only "
                                        "added and modified)")))
        return false;
    const auto path = dialogs.openFileName(tr("Import Call Points"), QDir::homePath(), FileFilter);
    const QString importing = QStringLiteral("Importing");
    if (!path) {
        dialogs.message(Dialogs::Icon::Information, QString(),
                        problem(importing, CancelErrorNumber, CancelErrorText));
        return false;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs.message(Dialogs::Icon::Information, QString(),
                        problem(importing, file.error(), file.errorString()));
        return false;
    }
    // The whole file is read at once. An empty result means everything was imported; a failure
    // means nothing was, as the messages below say.
    const auto failure =
        CallPointTransfer::importLines(directory, CallPointCsv::decodeFile(file.readAll()));
    if (!failure)
        return true;
    const QString nothing = tr("Nothing was imported.");
    // With no bad lines the failure came from the database, so its error text is shown instead of
    // a line list.
    if (failure->badLines.isEmpty())
        dialogs.message(Dialogs::Icon::Information, QString(),
                        problem(importing, tr("The database did not take the changes: %1. %2")
                                               .arg(failure->databaseError, nothing)));
    else
        dialogs.message(Dialogs::Icon::Information, QString(),
                        problem(importing, BadLineErrorNumber,
                                badLinesText(failure->badLines) + u'\n' + nothing));
    // Every path that fails or is cancelled returns false.
    return false;
}

} // namespace CallPointFiles
