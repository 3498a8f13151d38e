#pragma once

// Local times are converted by the C library, which, while TZ is unset, looks at /etc/localtime
// again at every conversion (a stat at the least): a station converts several times for each
// message. Naming the system's zone file once has it read once. A change of the system's time
// zone is then taken at the next start, as most services take it.
namespace ZoneFile {

// Before anything converts a time; leaves a TZ already set as it is.
void readOnce();

} // namespace ZoneFile
