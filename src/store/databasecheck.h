#pragma once

#include <QString>

#include <optional>

// Whether a file is a database the station can work on: an SQLite database holding the tables
// and columns the station reads and writes, without damage SQLite's quick check finds. It
// only reads the file, so a file that is refused stays as it was.
namespace DatabaseCheck {

// Larger files skip the quick check, which reads the whole file.
inline constexpr qint64 QuickCheckLimit = 64 * 1024 * 1024;

inline constexpr auto RefusalTitle = "Unusable Database";

// What is wrong with the file at `path`, or nothing when it is fit.
std::optional<QString> problem(const QString &path);

// The message that refuses the file.
QString refusal(const QString &path, const QString &problem);

} // namespace DatabaseCheck
