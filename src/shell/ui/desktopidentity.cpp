#include "desktopidentity.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>

namespace DesktopIdentity {

void apply()
{
    const QString id = QStringLiteral(CORVALO_APP_ID);
    QGuiApplication::setDesktopFileName(id);
    // The theme has the icon once the package is installed; a build run from its folder
    // takes the copies built in.
    QIcon builtIn;
    QDirIterator icons(QStringLiteral(":/icons"));
    while (icons.hasNext())
        builtIn.addFile(icons.next());
    QApplication::setWindowIcon(QIcon::fromTheme(id, builtIn));
}

} // namespace DesktopIdentity
