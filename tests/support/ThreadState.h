#pragma once

// What the threads of this process are doing, as the kernel tells it in /proc/self/task:
// for tests that must act once a thread has reached a wait (a sleep on a timer, a lock
// another thread holds), that count a thread's wakes, or that find threads by name; and
// the fields of any process's or thread's status file.

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <ios>
#include <optional>
#include <set>
#include <string>

namespace TestSupport {

// This thread's id, as /proc/self/task names it.
inline std::string CurrentThreadId() { return std::to_string(::syscall(SYS_gettid)); }

// Empty where the kernel tells which system call a thread is blocked in; otherwise why not,
// for a test that waits for such a state to skip with. Some kernels have no
// /proc/<pid>/task/<tid>/syscall at all (it needs the architecture's trace hooks), and a
// wait for a state that is never shown would only run into its guard.
inline std::string SyscallStateMissing()
{
    const std::string file = "/proc/self/task/" + CurrentThreadId() + "/syscall";
    std::ifstream state(file);
    std::string first;
    if (state >> first)
        return {};
    return file + " cannot be read: this kernel does not tell which system call a thread waits in";
}

// The system call a thread is blocked in, with its first arguments.
struct BlockedCall {
    long number = -1;
    std::array<unsigned long, 6> arguments{};
};

// The call thread `id` is blocked in; none while it runs (the kernel writes "running") or
// waits outside a system call (-1).
inline std::optional<BlockedCall> BlockedCallOf(const std::string& id)
{
    std::ifstream state("/proc/self/task/" + id + "/syscall");
    BlockedCall call;
    if (!(state >> call.number) || call.number < 0)
        return std::nullopt;
    // The arguments follow in hexadecimal, each with "0x" before it.
    state >> std::hex;
    for (unsigned long& argument : call.arguments)
        state >> argument;
    if (!state)
        return std::nullopt;
    return call;
}

// Whether the thread `id` is blocked in the system call `number` (SYS_read, SYS_futex).
inline bool BlockedIn(const std::string& id, long number)
{
    const std::optional<BlockedCall> call = BlockedCallOf(id);
    return call && call->number == number;
}

// Whether the thread `id` waits for the lock `mutex` (a std::mutex or std::recursive_mutex)
// and not for any other: glibc's mutexes wait in futex(2) on their first word, which the
// call's first argument names.
inline bool WaitsForLock(const std::string& id, const void* mutex)
{
    const std::optional<BlockedCall> call = BlockedCallOf(id);
    return call && call->number == SYS_futex && call->arguments[0] == reinterpret_cast<unsigned long>(mutex);
}

// The ids of this process's threads named `name`.
inline std::set<std::string> ThreadsNamed(const std::string& name)
{
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ids.insert(task.path().filename().string());
    }
    return ids;
}

// The value of the field `name` of a status file (/proc/<pid>/status,
// /proc/self/task/<tid>/status): what follows its colon, the blanks before it included;
// none when the file cannot be read or has no such field.
inline std::optional<std::string> StatusField(const std::filesystem::path& file, const std::string& name)
{
    std::ifstream status(file);
    const std::string label = name + ":";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(label))
            return line.substr(label.size());
    return std::nullopt;
}

// How often the thread `id` has given up the processor to wait: each sleep it wakes from is
// one; -1 when the kernel does not say.
inline long VoluntarySwitches(const std::string& id)
{
    const std::optional<std::string> switches = StatusField("/proc/self/task/" + id + "/status", "voluntary_ctxt_switches");
    return switches ? std::stol(*switches) : -1;
}

} // namespace TestSupport
