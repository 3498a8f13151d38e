#include "zonefile.h"

#include <QFile>
#include <QtGlobal>

namespace ZoneFile {

void readOnce()
{
#ifdef Q_OS_UNIX
    // Qt still finds the zone's name from this form, as the central link's rows need it.
    if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}

} // namespace ZoneFile
