#pragma once

#include "runtime/diagnostics/StackTrace.h"

namespace Runtime {

// Where an exception was made: our exception kinds derive from it beside their std::
// base, so a report of one shows the stack of the code that threw it, which a C++
// exception does not keep by itself. Find it with dynamic_cast from the std::exception.
class ExceptionTrace {
public:
    const StackTrace& ThrowTrace() const noexcept { return m_trace; }

protected:
    ExceptionTrace() noexcept : m_trace(StackTrace::Capture()) {}
    ~ExceptionTrace() = default;
    ExceptionTrace(const ExceptionTrace&) = default;
    ExceptionTrace& operator=(const ExceptionTrace&) = default;

private:
    StackTrace m_trace;
};

} // namespace Runtime
