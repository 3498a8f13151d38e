#pragma once

#include <QString>

// The rules the station's texts keep in the database, whoever writes them: the directory,
// the live queue, the audit log and a replayed journal.
namespace StoredText {

// The longest call point name the directory's column takes.
inline constexpr qsizetype NameLength = 50;

// A text on one line, as names and audit entries are kept: each line break (a pasted one,
// say), other control character or direction override made a space.
QString oneLine(const QString &text);
// A name as the directory keeps it: on one line, and cut to the column.
QString keptName(const QString &name);

} // namespace StoredText
