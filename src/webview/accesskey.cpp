/*
 * Makes access keys from the system's random source and compares a given key with the expected
 * one.
 */
#include "accesskey.h"

#include <QRandomGenerator>

#include <array>

namespace AccessKey {

QString generate()
{
    // Four 32-bit words are 16 bytes; their Base64 is 24 characters, 22 without the two '='
    // dropped.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), sizeof(words));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool matches(const QByteArray &given, const QByteArray &expected)
{
    if (expected.isEmpty())
        return false;
    // Every byte of the given key is looked at, whatever matched before.
    unsigned difference = unsigned(given.size() != expected.size());
    // The loop runs over every byte of the given key, reading the expected one cyclically, so it
    // never reads past its end; a length difference alone makes the result false.
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= unsigned(quint8(given[i]) ^ quint8(expected[i % expected.size()]));
    return difference == 0;
}

} // namespace AccessKey
