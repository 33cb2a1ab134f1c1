#pragma once

namespace Runtime {

// The process's C heap (glibc's allocator), which every library of the process shares.
// Any thread.
class HeapMemory {
public:
    HeapMemory() = delete;

    // Holds the allocator to `arenas` arenas. Left alone, glibc gives a thread that starts
    // allocating while the others' arenas are busy an arena of its own (up to eight per
    // core), and ReleaseFreed cannot give back the free end of an arena other than the
    // first. Called first thing, before any thread starts.
    static void LimitArenas(int arenas);
    // Hands what has been freed back to the system (malloc_trim).
    static void ReleaseFreed();
};

} // namespace Runtime
