#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// One thing a script does: send a message, or pause.
struct ScriptStep
{
    enum class Kind { Send, Wait };

    Kind kind = Kind::Send;
    QByteArray message; // Send: the message with its separator
    std::chrono::milliseconds wait{0};

    bool operator==(const ScriptStep &) const = default;
};

// Scripts are plain text, one step a line: a message without its separator ("NA0012"),
// "wait MS", or nothing (a blank line; "#" starts a comment).
namespace ScriptReader {

struct Line
{
    std::optional<ScriptStep> step; // none for a blank or comment line
    QString error;                  // why the line cannot be read; empty when it can
};

Line parseLine(QStringView line);

struct Script
{
    QList<ScriptStep> steps;
    int errorLine = 0; // the first line that cannot be read, counted from 1
    QString error;
};

Script parse(QStringView text);

} // namespace ScriptReader
