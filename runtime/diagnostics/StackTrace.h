#pragma once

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
// when the trace is shown, from the program's debug information when it has some, else
// from its symbol tables, else as module + offset (which addr2line turns into a line).
// Any thread.
class StackTrace {
public:
    static constexpr size_t MaxFrames = 48;

    StackTrace() = default;

    // The stack of the caller of Capture, innermost frame first, leaving out `skip` more
    // frames. At most MaxFrames frames.
    [[gnu::noinline]] static StackTrace Capture(size_t skip = 0) noexcept;

    bool Empty() const noexcept { return m_size == 0; }
    size_t Size() const noexcept { return m_size; }

    // One line per frame, innermost first, each "   at <function> in <file>:<line>" (or
    // "   at <function> (<module>+0x<offset>)" without debug information), separated by
    // line breaks, no break after the last. Leading frames whose function starts with one
    // of `hiddenPrefixes` are left out (the code that took the trace), as are the frames
    // of the trace machinery itself and of the constructors of the exception that took it.
    std::string ToString(std::initializer_list<std::string_view> hiddenPrefixes = {}) const;

private:
    std::array<uintptr_t, MaxFrames> m_frames {};
    size_t m_size = 0;
};

} // namespace Runtime
