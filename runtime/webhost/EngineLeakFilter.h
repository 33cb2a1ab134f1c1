#pragma once

namespace Runtime::Xaml {

// Under LeakSanitizer, keeps the memory that the web engine allocates itself out of the
// leak reports: the engine cannot be shut down within a process and leaves its objects
// behind as the process ends, and its library names none of its own functions, so no
// suppression can name them. A block counts as the engine's when the function that called
// the allocator lies in the engine's library; a block that our code allocates inside the
// engine's callbacks is not ignored itself.
//
// What this cannot see: LeakSanitizer treats an ignored block as a root, so anything that
// only an engine block still points to is never reported, ours included (a block of ours
// handed to the engine and forgotten there leaks unseen).
//
// Built in the sanitized tree only (MIMBLET_SANITIZE). It looks up the allocation stack of
// every block the process allocates, so it is installed only when the process checks for
// leaks: detect_leaks as the run time reads it, from the program's defaults and from
// ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS.
class EngineLeakFilter {
public:
    EngineLeakFilter() = delete;

    // Installs the filter once, before the engine starts, when the process checks for
    // leaks. UI thread.
    static void Install();
};

} // namespace Runtime::Xaml
