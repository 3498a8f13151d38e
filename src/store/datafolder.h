#pragma once

#include <QString>

// Where Corvalo.mdb and its backups live. A build run from its own folder keeps the database
// beside the executable, as always. An installed program cannot write its folder under /usr, so
// it keeps them in a folder per machine; --database or the DataFolder setting name another.
struct DataFolder
{
    QString path;
    bool createsDatabase = false; // a missing database is made there from the built-in schema

    // The per-machine folder of an installed program, and the folder it is installed in.
    static QString installedDataFolder();
    static QString installedProgramFolder();

    // The first given of: the command line's --database (a folder, or the Corvalo.mdb in it),
    // the setting, the installed program's folder per machine; else the program folder.
    static DataFolder choose(const QString &option, const QString &setting,
                             const QString &programFolder);

    // Makes the folder and, where it is to, the database; false with the reason.
    bool prepare(QString *error) const;

    // Makes the folder `name` in `dataFolder` unless it is there. In a data folder shared by a
    // group (writable by it) the folder, made now or before, gets the same group and the same
    // group rights, so the next user of the station can write in it too.
    static bool makeFolderIn(const QString &dataFolder, const QString &name);
};
