#pragma once

#include "centralsettings.h"

class ConnectionCut;

#include <QString>

// Tries the central link as the settings give it, before the station forwards anything: the
// server, the log-in, the central tables as this version needs them, the right to write them and
// the station's name. It leaves nothing behind on the server, and runs on any thread, on a
// connection of its own.
namespace CentralLinkCheck {

struct Outcome
{
    bool works = false;
    QString text; // what was found, in words
};

// `cut` lets another thread end a check that waits on a server that stopped answering.
Outcome run(const CentralSettings &settings, ConnectionCut *cut = nullptr);

} // namespace CentralLinkCheck
