#pragma once

// Work on a thread of its own that comes second to the call path whenever both want the
// processor (a report, the central link's backlog): it may take a moment longer, a call may
// not.
namespace ThreadPriority {

// Lowers the calling thread's priority for the work it does from now on.
void yieldToCallPath();

} // namespace ThreadPriority
