#pragma once

namespace Runtime {

// The process's C heap (glibc's allocator), which every library of the process shares.
// Any thread.
class HeapMemory {
public:
    HeapMemory() = delete;

    // Holds the allocator to `arenas` arenas. Left alone, glibc gives a thread that starts
    // allocating while the others' arenas are busy an arena of its own (up to eight per
    // core), and each arena keeps the memory freed in it: the encoder's threads, new for
    // every clip, left one behind each. Called first thing, before any thread starts.
    static void LimitArenas(int arenas);
    // Hands what has been freed in every arena back to the system.
    static void ReleaseFreed();
};

} // namespace Runtime
