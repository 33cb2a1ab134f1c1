// Starts a program on the display named by DISPLAY and tells when its first window was
// mapped, timed by the X server's map event instead of by polling for the window: the
// root window's substructure events are selected before the program starts, so the
// MapNotify of its first top-level window arrives however quickly it comes.
// bench/app_startup.sh starts the app and the bare window through it.
//
// Usage: window_map_time <program> [arguments...]
// Prints "pid N" once the program runs, then "map_ms M" (milliseconds from the fork to the
// map event, or "map_ms none" when no window was mapped within 30 s), and stays until the
// program ends, handing SIGTERM and SIGINT on to it; exits with the program's status.

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t child = 0;

void HandOn(int signal)
{
    if (child > 0)
        kill(child, signal);
}

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Waits for the first map of a window that is not override-redirect (a menu or tooltip)
// until `deadline`; the time of its arrival, or a negative value.
double WaitForMap(Display* display, double deadline)
{
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return NowMs();
        }
        const double left = deadline - NowMs();
        if (left <= 0)
            return -1;
        poll(&connection, 1, static_cast<int>(left) + 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_map_time <program> [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_map_time: cannot open the display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    std::signal(SIGTERM, HandOn);
    std::signal(SIGINT, HandOn);
    const double start = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        std::perror("window_map_time: exec");
        _exit(127);
    }
    if (pid < 0) {
        std::perror("window_map_time: fork");
        return 2;
    }
    child = pid;
    std::printf("pid %d\n", static_cast<int>(pid));
    std::fflush(stdout);
    const double mapped = WaitForMap(display, start + 30000);
    if (mapped < 0)
        std::printf("map_ms none\n");
    else
        std::printf("map_ms %.1f\n", mapped - start);
    std::fflush(stdout);
    XCloseDisplay(display);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
