#pragma once

// What another thread of this process is doing, as the kernel tells it: for tests that must
// act once a thread has reached a wait (a sleep on a timer, a lock another thread holds).

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace TestSupport {

// This thread's id, as /proc/self/task names it.
inline std::string CurrentThreadId() { return std::to_string(::syscall(SYS_gettid)); }

// Whether the thread `id` is blocked in the system call `number` (SYS_read, SYS_futex).
// The kernel writes "running" for a thread that runs, and -1 for one that waits outside a
// system call.
inline bool BlockedIn(const std::string& id, long number)
{
    std::ifstream syscall("/proc/self/task/" + id + "/syscall");
    long current = -1;
    return syscall >> current && current == number;
}

} // namespace TestSupport
