#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Makes the central database ready for the stations, as the site's administrator runs it once
// and again after each upgrade (corvalo-central setup): the group roles that are missing, the
// tables at this version, everything in the schema taken over by corvalo_owner (from
// corvalo_station, whose stations made the tables before there was a setup), and only the
// rights each group needs. In one transaction: all of it or nothing, and every row kept.
namespace CentralSetup {

struct Outcome
{
    bool done = false;
    QStringList said; // what it did, or why it changed nothing, a line each
};

// On a connection as the server's superuser, or as a member of corvalo_owner that may create
// the roles missing.
Outcome run(QSqlDatabase &conn);

} // namespace CentralSetup
