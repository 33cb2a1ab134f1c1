#include "runtime/diagnostics/StackTraceText.h"

// Function names, files and lines from the program's debug information through the
// compiler's libbacktrace.
#define BOOST_STACKTRACE_USE_BACKTRACE
#include <boost/stacktrace.hpp>

namespace Runtime {

std::string CurrentStackTraceText(std::size_t skip)
{
    // One more frame: this function.
    const boost::stacktrace::stacktrace trace(skip + 1, static_cast<std::size_t>(-1));
    std::string text;
    for (const boost::stacktrace::frame& frame : trace) {
        text += "   at ";
        std::string name = frame.name();
        if (name.empty()) {
            char address[32];
            std::snprintf(address, sizeof address, "0x%zx", reinterpret_cast<std::size_t>(frame.address()));
            name = address;
        }
        text += name;
        if (const std::string file = frame.source_file(); !file.empty())
            text += " in " + file + ":" + std::to_string(frame.source_line());
        text += '\n';
    }
    return text;
}

} // namespace Runtime
