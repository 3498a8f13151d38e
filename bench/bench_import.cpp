// How long a full call point file takes: 10,000 lines (every number 0000 to 9999) read from
// disk, checked whole and applied in one transaction, first into an empty directory (all
// added), then again over itself (all compared, nothing written), then with every name changed.
#include "benchdatabase.h"
#include "callpoints/callpointcsv.h"
#include "callpoints/callpointtransfer.h"
#include "callpoints/clscallpoints.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return CallPointCsv::decodeFile(file.readAll());
}

void writeFile(const QString &path, const QString &prefix)
{
    QStringList lines;
    for (int number = 0; number <= 9999; ++number)
        lines.append(CallPointCsv::formatLine(
            {QString::number(number).rightJustified(4, u'0'),
             QStringLiteral("%1 %2, \"Wing\" Ünal").arg(prefix).arg(number),
             1,
             {true}}));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CallPointCsv::encodeFile(lines)) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

void timeImport(const char *what, clsCallPoints &directory, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const auto failure = CallPointTransfer::importLines(directory, fileLines(path));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (failure)
        qFatal("import failed");
    std::printf("%-34s %8.1f ms  (%d call points)\n", what, ms, directory.Count());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QSqlDatabase conn = Bench::openDatabase(Bench::createDatabase(dir));

    clsCallPoints directory;
    directory.Init(conn);
    directory.Load();
    const QString first = dir.filePath(QStringLiteral("first.csv"));
    const QString renamed = dir.filePath(QStringLiteral("renamed.csv"));
    writeFile(first, QStringLiteral("Room"));
    writeFile(renamed, QStringLiteral("Bed"));
    timeImport("10,000 new call points", directory, first);
    timeImport("the same file again", directory, first);
    timeImport("every name changed", directory, renamed);
    return 0;
}
