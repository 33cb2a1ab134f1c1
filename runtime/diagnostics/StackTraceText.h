#pragma once

#include <cstddef>
#include <string>

namespace Runtime {

// The calling thread's stack as text for crash reports and logs: one line per frame,
// innermost first, "   at <function> in <file>:<line>" (or "   at <function>" without debug
// information, "   at 0x<address>" without a symbol), separated by line breaks, the last
// one included. `skip` leaves out that many frames above the caller. Any thread; it
// allocates, so a crash handler calls it before anything else that could fail.
std::string CurrentStackTraceText(std::size_t skip = 0);

} // namespace Runtime
