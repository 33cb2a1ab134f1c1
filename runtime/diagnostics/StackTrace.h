#pragma once

#include <unwind.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Runtime {

// The calling thread's stack as return addresses. Taking one is cheap and allocates
// nothing (exceptions take one when they are made, and a crash handler may take one with
// the heap in doubt); the addresses become function names, source files and lines only
// when the trace is shown, from each module's symbol table and line tables (ElfSymbols:
// no other debug information is read, and little is kept), else as module + offset
// (which addr2line turns into a line). Any thread.
//
// Capture is defined here, so that code which only throws (the shared components) needs
// nothing linked for it; ToString lives in the runtime library.
class StackTrace {
public:
    static constexpr size_t MaxFrames = 48;

    StackTrace() = default;

    // The stack of the caller of Capture, innermost frame first, leaving out `skip` more
    // frames. At most MaxFrames frames.
    [[gnu::noinline]] static StackTrace Capture(size_t skip = 0) noexcept
    {
        StackTrace trace;
        Collector collector {trace, skip + 1 /*Capture itself*/};
        _Unwind_Backtrace(&StackTrace::CollectFrame, &collector);
        return trace;
    }

    bool Empty() const noexcept { return m_size == 0; }
    size_t Size() const noexcept { return m_size; }

    // One line per frame, innermost first, each "   at <function> in <file>:<line>" (or
    // "   at <function> (<module>+0x<offset>)" without debug information), separated by
    // line breaks, no break after the last. Leading frames whose function starts with one
    // of `hiddenPrefixes` are left out (the code that took the trace), as are the frames
    // of the trace machinery itself and of the constructors of the exception that took it.
    std::string ToString(std::initializer_list<std::string_view> hiddenPrefixes = {}) const;
    // The same lines without reading any debug information or symbol table, each
    // "   at ?? (<module>+0x<offset>)" (addr2line -e <module> <offset> names it): cheap
    // enough for a thread that must not stall, where ToString reads the program's symbol
    // and line tables (the first time, all of its line tables, to index them).
    std::string ToAddressString() const;

private:
    struct Collector {
        StackTrace& trace;
        size_t skip;
    };
    static _Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* collector) noexcept;

    std::array<uintptr_t, MaxFrames> m_frames {};
    size_t m_size = 0;
};

inline _Unwind_Reason_Code StackTrace::CollectFrame(_Unwind_Context* context, void* collector) noexcept
{
    auto& state = *static_cast<Collector*>(collector);
    int beforeInstruction = 0;
    uintptr_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (pc == 0)
        return _URC_END_OF_STACK;
    // A return address points past its call, which may already be the next line.
    if (!beforeInstruction)
        --pc;
    if (state.skip > 0) {
        --state.skip;
        return _URC_NO_REASON;
    }
    state.trace.m_frames[state.trace.m_size++] = pc;
    return state.trace.m_size == MaxFrames ? _URC_END_OF_STACK : _URC_NO_REASON;
}

} // namespace Runtime
