#pragma once

#include <QList>
#include <QString>

// One released version, as the What's New window lists it.
struct VersionRecord
{
    QString versionNumber;
    QString releaseNotes; // lines joined by CR LF
    QString fileSize;
    QString releaseDate;
};

QList<VersionRecord> versionHistory();
