// Creates Corvalo.mdb from the installed script; leaves an existing database untouched.
#include "installeddatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: corvalo-mkdb SCRIPT DATABASE\n";
        return 2;
    }
    if (QFileInfo::exists(args[2]))
        return 0;
    QString error;
    if (!createDatabaseFromScript(args[2], args[1], &error)) {
        err << "corvalo-mkdb: " << error << '\n';
        return 1;
    }
    return 0;
}
