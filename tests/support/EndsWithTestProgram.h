#pragma once

// The processes a test starts (display and sound servers, buses, the app) end with the
// test program however it ends: an abort or a kill runs no destructor, and a server left
// running holds its socket, its folder and whatever reads the program's output.

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace TestSupport {

// In a child between fork and exec: the kernel kills it when `testProgram` (its parent)
// ends. The signal comes when the thread that started the child ends, so start children
// from a thread that outlives them (the test's). Async-signal-safe.
inline void EndWithTestProgram(pid_t testProgram)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != testProgram)   // the program ended before the request was made
        _exit(127);
}

// Makes the process that `process` starts end with this test program.
inline void EndWithTestProgram(QProcess& process)
{
    process.setChildProcessModifier([testProgram = getpid()] { EndWithTestProgram(testProgram); });
}

} // namespace TestSupport
