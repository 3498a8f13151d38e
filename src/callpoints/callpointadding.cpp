/*
 * Works out call point names from their neighbours and adds call points to the directory inside
 * its saveChanges(), so each add is saved or dropped as a whole. followingName() counts on the
 * last word of a name, and addSingle() uses it to name a new call point after the one numbered
 * just below it. Both adders read SelectedItem() directly after IndexOfCallPointNumber() or
 * append(), and take it to be the call point just looked up or added, so that order must stay.
 */
#include "callpointadding.h"

#include "callpointnumber.h"
#include "clscallpoints.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace CallPointAdding {

namespace {

// Doubles hold every whole number up to 2^53 exactly.
constexpr double LargestExactWhole = 9007199254740992.0;

// "199" gives "200", "0099" gives "100": any length, so no name is too long to count on.
QString incrementedDigits(QStringView digits)
{
    // Adds one from the right, carrying over nines: "0099" becomes "0100", and "999" becomes "000"
    // and then gets a leading 1, giving "1000".
    QString result = digits.toString();
    qsizetype i = result.size() - 1;
    for (; i >= 0 && result[i] == u'9'; --i)
        result[i] = u'0';
    if (i < 0)
        result.prepend(u'1');
    else
        result[i] = QChar(result[i].unicode() + 1);
    // Leading zeros are dropped, but the last character is always kept, so "0099" ends as "100"
    // and "0" stays "0".
    qsizetype firstKept = 0;
    while (firstKept < result.size() - 1 && result[firstKept] == u'0')
        ++firstKept;
    return result.mid(firstKept);
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString followingName(const QString &previous)
{
    // With no space, lastIndexOf gives -1, so head is empty and the whole name is the tail: "42"
    // gives "43".
    const qsizetype blank = previous.lastIndexOf(QLatin1Char(' '));
    const QString head = previous.left(blank + 1);
    const QStringView tail = QStringView(previous).mid(blank + 1);
    if (allDigits(tail))
        return head + incrementedDigits(tail);
    // Other numbers ("1.5", "-3") count on rounded, halves to even, while they stay exact.
    bool ok = false;
    const double value = tail.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return previous;
    // Default rounding goes to even: "1.5" gives 2, "2.5" gives 4, and "-3" gives "-2".
    const double next = std::nearbyint(value + 1);
    // Past 2^53 a double skips whole numbers, so the qint64 would not be the next count; the name
    // stays.
    if (std::abs(next) > LargestExactWhole)
        return previous;
    return head + QString::number(qint64(next));
}

Outcome addSingle(clsCallPoints &directory, const QString &number)
{
    // The check comes before any save, so an existing number changes nothing.
    if (directory.IndexOfCallPointNumber(number) >= 0)
        return Outcome::Exists;
    const auto own = CallPointNumber::normalised(number);
    const auto previousNumber = own ? CallPointNumber::fromValue(own->toInt() - 1) : std::nullopt;
    const bool saved = directory.saveChanges([&] {
        std::optional<QString> name;
        // The previous name is read before append(); the code then renames SelectedItem() as the
        // new call point.
        if (previousNumber && directory.IndexOfCallPointNumber(*previousNumber) >= 0)
            name = followingName(directory.SelectedItem().DisplayName());
        if (directory.append(number, QString(), 1, {}) && name)
            directory.SelectedItem().setDisplayName(*name);
    });
    // Refused covers any failed save, whether or not append() took the number.
    return saved ? Outcome::Added : Outcome::Refused;
}

bool addRun(clsCallPoints &directory, const Run &run)
{
    return directory.saveChanges([&] {
        for (int i = 0; i < run.count; ++i) {
            // Counted in qint64, so start 32767 plus i cannot overflow. Values that fromValue()
            // rejects are skipped: start 9998 with count 5 handles 9998 and 9999 only.
            const auto number = CallPointNumber::fromValue(qint64(run.start) + i);
            if (!number)
                continue;
            // No separator is added: name "Room " with room 1 gives "Room 1", but "Room" gives
            // "Room1".
            const QString name = run.name + QString::number(run.room + i);
            if (directory.IndexOfCallPointNumber(*number) < 0)
                directory.append(*number, name, 1, {});
            else if (run.overwrite)
                directory.SelectedItem().setDisplayName(name);
        }
    });
}

} // namespace CallPointAdding
