#pragma once

// Ties the running program to its menu entry and gives its windows the program's icon, so a
// dock or task bar shows Corvalo rather than a generic window.
namespace DesktopIdentity {

void apply();

} // namespace DesktopIdentity
