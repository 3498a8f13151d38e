#include "callpointadding.h"

#include "clscallpoints.h"

#include <cmath>

namespace CallPointAdding {

namespace {

constexpr int HighestNumber = 9999;

QString padded(int number)
{
    return QString::number(number).rightJustified(4, QLatin1Char('0'));
}

} // namespace

std::optional<QString> fourDigitNumber(const QString &typed)
{
    if (!clsCallPoints::isNumeric(typed))
        return std::nullopt;
    const double number = std::nearbyint(typed.trimmed().toDouble());
    if (number < 0 || number > HighestNumber)
        return std::nullopt;
    return padded(int(number));
}

QString followingName(const QString &previous)
{
    const qsizetype blank = previous.lastIndexOf(QLatin1Char(' '));
    const QString tail = previous.mid(blank + 1);
    if (!clsCallPoints::isNumeric(tail))
        return previous;
    const double next = std::nearbyint(tail.trimmed().toDouble() + 1);
    return previous.left(blank + 1) + QString::number(qint64(next));
}

bool addSingle(clsCallPoints &directory, const QString &number)
{
    if (directory.IndexOfCallPointNumber(number) >= 0)
        return false;
    if (directory.Add(number, QString(), 1, {}) == 0)
        return false;
    const qint32 added = directory.IndexOfCallPointNumber(number);
    const int previousNumber = number.toInt() - 1;
    if (previousNumber < 0 || directory.IndexOfCallPointNumber(padded(previousNumber)) < 0)
        return true;
    const QString name = followingName(directory.SelectedItem().DisplayName());
    directory.Items(added).setDisplayName(name);
    return directory.Save();
}

void addRun(clsCallPoints &directory, const Run &run)
{
    for (int i = 0; i < run.count; ++i) {
        const int number = run.start + i;
        if (number < 0 || number > HighestNumber)
            continue;
        const QString name = run.name + QString::number(run.room + i);
        if (directory.IndexOfCallPointNumber(padded(number)) < 0)
            directory.Add(QString::number(number), name, 1, {});
        else if (run.overwrite)
            directory.SelectedItem().setDisplayName(name);
    }
}

} // namespace CallPointAdding
