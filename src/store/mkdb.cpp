// Creates Corvalo.mdb from the schema built in, then runs any scripts given after it; leaves
// an existing database untouched.
#include "installeddatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << "usage: corvalo-mkdb DATABASE [SCRIPT...]\n";
        return 2;
    }
    if (QFileInfo::exists(args[1]))
        return 0;
    QString error;
    if (!createDatabase(args[1], &error, args.mid(2))) {
        err << "corvalo-mkdb: " << error << '\n';
        return 1;
    }
    return 0;
}
