#pragma once

#include <QString>

#include <optional>

// Whether a file is a database the station can work on: one it may read and write, beside
// the files SQLite keeps next to it, and an SQLite database holding the tables and columns the
// station reads and writes, without damage SQLite's quick check finds. It only reads the
// file, so a file that is refused stays as it was.
namespace DatabaseCheck {

// Larger files skip the quick check, which reads the whole file.
inline constexpr qint64 QuickCheckLimit = 64 * 1024 * 1024;

inline constexpr auto NotWritableTitle = "Database Not Writable";
inline constexpr auto RefusalTitle = "Unusable Database";

// Why the station does not start on the file at `path`, as its box says it.
struct Refusal
{
    QString title;
    QString text;
};

// Less free than this, SQLite can neither look at nor open a database in the folder (it
// needs room for the files it keeps beside it).
inline constexpr qint64 FullBelowBytes = 1024 * 1024;

// Whether the disk that holds the file at `path` is full, for this process.
bool diskFull(const QString &path);

// Why the file at `path` cannot be the station's database, or nothing when it is fit. On a
// full disk its content cannot be looked at, and is not refused for that.
std::optional<Refusal> refusal(const QString &path);

// Why the database at `path` cannot be written when the file system of its folder is mounted
// read-only; nothing otherwise.
std::optional<Refusal> readOnlyFolder(const QString &path);

} // namespace DatabaseCheck
