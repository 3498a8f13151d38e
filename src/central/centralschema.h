#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

#include <optional>

// The central database's tables in the schema "corvalo", versioned like the station's own. The
// site's administrator makes and upgrades them with corvalo-central setup (CentralSetup); a
// station or the hub only reads the version. Everything in the schema belongs to the role
// corvalo_owner, of which no station's or reader's role is a member. Every row carries its
// station; members of corvalo_station read and write only the rows of the station their role
// claimed in corvalo.stations, through row-level security that binds the owner too, with no
// right to truncate, alter or drop anything. Members of corvalo_reader read everything: the
// reports, and the hub, which follows each station's heartbeat and hears of every write to the
// calls on the channel CallsChannel.
namespace CentralSchema {

inline constexpr int Version = 3;
inline constexpr auto OwnerRole = "corvalo_owner";
inline constexpr auto StationGroup = "corvalo_station";
inline constexpr auto ReaderGroup = "corvalo_reader";
// Told after every statement that writes corvalo.calls; it carries nothing.
inline constexpr auto CallsChannel = "corvalo_calls";

// The version of the tables there, 0 without them; none, with the server's reason in `error`.
std::optional<int> installedVersion(QSqlDatabase &conn, QSqlError *error);
// Why this version of Corvalo cannot use tables of that version, in words; none when it can.
// A newer version only adds to what this one writes and reads.
std::optional<QString> unfitness(int version);

// For the setup, as the owner in its transaction. The statements that bring version n to
// n + 1: steps()[n].
QList<QStringList> steps();
// The triggers and their functions, row-level security, policies and grants as this version
// has them, in place of whatever else is there.
QStringList guards();

} // namespace CentralSchema
