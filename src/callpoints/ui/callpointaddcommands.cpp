/*
 * Drives the input boxes of the configuration window's add commands and hands the answers to
 * CallPointAdding. addOne asks for a number until it meets the call point number rule or the user
 * gives up, then reports whether it was added or already existed. addRun asks four questions and
 * one yes/no in turn, stopping at the first box that is cancelled or does not hold a whole number.
 */
#include "callpointaddcommands.h"

#include "base/dialogs.h"
#include "callpoints/callpointadding.h"
#include "callpoints/callpointnumber.h"
#include "callpoints/clscallpoints.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <optional>

namespace CallPointAddCommands {

namespace {

QString tr(const char *text)
{
    // The namespace is not a QObject, so its texts are translated under a fixed context.
    return QCoreApplication::translate("CallPointAddCommands", text);
}

// A box's answer as a whole number of the run, or nothing.
std::optional<qint16> whole(const std::optional<QString> &answer)
{
    bool ok = false;
    // A cancelled box gives nothing, as does text toShort cannot read, such as "abc" or "40000"; "
    // 12 " gives 12.
    const qint16 value = answer ? answer->trimmed().toShort(&ok) : 0;
    return ok ? std::optional<qint16>(value) : std::nullopt;
}

} // namespace

Single addOne(clsCallPoints &directory, Dialogs &dialogs)
{
    QString prompt = tr("New CallPoint Number");
    std::optional<QString> answer;
    std::optional<QString> number;
    // Loops while the answer is neither cancelled nor blank and fails the rule, asking again with
    // the rule added. E.g. "12a" is asked again, " 7 " ends it with 0007, and a blank answer ends
    // with nothing added.
    while ((answer = dialogs.input(tr("Number the new Call Point"), prompt)) &&
           !answer->trimmed().isEmpty() && !(number = CallPointNumber::normalised(*answer)))
        prompt = tr("New CallPoint Number\n(%1)").arg(CallPointNumber::rule());
    if (!number)
        return {};
    switch (CallPointAdding::addSingle(directory, *number)) {
    case CallPointAdding::Outcome::Added:
        return {*number, {}};
    case CallPointAdding::Outcome::Exists:
        return {{}, *number};
    case CallPointAdding::Outcome::Refused:
        dialogs.message(
            Dialogs::Icon::Exclamation, QString(),
            tr("Call point %1 could not be added: %2").arg(*number, directory.lastError()));
        break;
    }
    return {};
}

void addRun(clsCallPoints &directory, Dialogs &dialogs)
{
    const auto start = whole(dialogs.input(QString(), tr("Call Point Number Start. eg. 0001")));
    if (!start)
        return;
    const auto count =
        whole(dialogs.input(QString(), tr("Enter the number of call points required")));
    if (!count)
        return;
    // Only cancelling stops here; an empty name is passed on.
    const auto name = dialogs.input(QString(), tr("Name of the Call Points eg. Bathroom"));
    if (!name)
        return;
    // The box offers the start as its default, e.g. a start typed "0001" is read as 1 and offered
    // as "1".
    const auto room = whole(dialogs.input(QString(), tr("Enter the room number to start from"),
                                          QString::number(*start)));
    if (!room)
        return;
    const bool overwrite = dialogs.question(QString(), tr("Overwrite existing call points"));

    // The wait cursor covers only the run and is restored before any message box.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved =
        CallPointAdding::addRun(directory, {*start, *count, *name, *room, overwrite});
    QGuiApplication::restoreOverrideCursor();
    if (!saved)
        dialogs.message(Dialogs::Icon::Exclamation, QString(),
                        tr("The call points could not be added: %1. None of them was added.")
                            .arg(directory.lastError()));
}

} // namespace CallPointAddCommands
