#pragma once

#include <QByteArray>
#include <QString>

// The secret a display presents to see the calls from another machine.
namespace AccessKey {
// Keys shorter than this are refused: the generated ones carry 128 random bits.
inline constexpr qsizetype MinimumLength = 22;

// 16 bytes from the system's random source, as URL-safe text.
QString generate();
// Compares in time that depends only on the lengths, so an attacker learns nothing from it.
bool matches(const QByteArray &given, const QByteArray &expected);
} // namespace AccessKey
