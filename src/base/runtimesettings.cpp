/*
 * Joins the arguments and turns slashes into dashes, so "/D" and "-d" both match.
 */
#include "runtimesettings.h"

bool commandLineSetsDebugMode(const QStringList &arguments)
{
    QString line = arguments.join(QLatin1Char(' '));
    line.replace(QLatin1Char('/'), QLatin1Char('-'));
    return line.toLower().contains(QLatin1String("-d"));
}
