#pragma once

// Reading, laying out, printing and writing a report happen on threads of their own, each
// second to the call path whenever both want the processor: a report may take a moment
// longer, a call may not.
namespace ReportThreads {

// Lowers the calling thread's priority for the report work it does from now on.
void yieldToCallPath();

} // namespace ReportThreads
