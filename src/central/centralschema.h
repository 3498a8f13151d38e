#pragma once

#include <QSqlDatabase>
#include <QSqlError>

// The central database's tables in the schema "corvalo", made and upgraded by the first
// station that connects, versioned like the station's own. Every row carries its station;
// the tables belong to the group role corvalo_station, and row-level security keeps each
// station's role to the rows of the station it claimed in corvalo.stations. Members of
// corvalo_reader read everything: the reports, and the hub, which follows each station's
// heartbeat and hears of every write to the calls on the channel CallsChannel.
namespace CentralSchema {

inline constexpr int Version = 2;
inline constexpr auto StationGroup = "corvalo_station";
inline constexpr auto ReaderGroup = "corvalo_reader";
// Told after every statement that writes corvalo.calls; it carries nothing.
inline constexpr auto CallsChannel = "corvalo_calls";

// Makes or upgrades the tables when they are older than this station; false with the
// server's reason in `error`.
bool ensure(QSqlDatabase &conn, QSqlError *error);

// Whether the connected role could forward: the tables are there and it may write them, or
// it may make them. False with the reason in `error`.
bool checkWritable(QSqlDatabase &conn, QSqlError *error);

} // namespace CentralSchema
