// What the test programs export to the sanitized programs they start, and ThreadSanitizer's
// defaults. Under AddressSanitizer each program carries its own defaults, written for it by
// the build (mimblet_sanitizer_defaults in cmake/MimbletTargets.cmake): the run time's weak
// defaults functions would win over weak ones here, and strong ones here would clash with
// a program's own. MIMBLET_ASAN_OPTIONS and the like come from the build
// (tests/sanitizer-options.sh); ThreadSanitizer's are below.

#include "tests/support/SanitizerOptions.h"

#include <cstdlib>
#include <string>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MIMBLET_TSAN_RUNTIME 1
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>
#endif
#endif

#if defined(MIMBLET_TSAN_RUNTIME)
// Debian's Qt is not built with ThreadSanitizer: the locking inside Qt is invisible, and
// what Qt does with its own memory between threads (its thread pool's tasks, posted
// events, the shared data of its strings, its wait conditions) reached ThreadSanitizer
// only through the allocator, memmove and pthread calls Qt makes, as races. Those calls
// are not checked (ignore_noninstrumented_modules): every access made by our code still
// is, whatever Qt code is on its stack, so no suppression names Qt. A deadly signal that
// reaches the run time (the crash child's re-raised SIGSEGV) ends the program with SIGABRT
// rather than an exit code, as a crash (abort_on_error).
#define MIMBLET_TSAN_OPTIONS "ignore_noninstrumented_modules=1:abort_on_error=1"
extern "C" const char* __tsan_default_options() { return MIMBLET_TSAN_OPTIONS; }
// PulseAudio's client library recycles its memory blocks between its threads through
// lock-free lists, and OpenAL's mixer thread shares the device with the thread that closes
// it under OpenAL's own locks: both are uninstrumented too.
extern "C" const char* __tsan_default_suppressions() { return "race:libpulsecommon\nrace:libopenal.so.1\n"; }

// ThreadSanitizer's own handling of clone (its run time's interceptor, which `clone` below
// stands in front of).
extern "C" int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg, pid_t* parentTid, void* tls,
                                   pid_t* childTid);

// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child runs in the
// parent's memory, the parent's thread-local data included, while the parent waits until it
// execs. clang 16's ThreadSanitizer handles every clone as a fork: in the child it re-attaches
// the thread's state, which is the parent's own, and the parent then stops on a failed
// internal check ("((!thr->slot)) != (0)" in ForkAfter). Such a child runs only Qt's code (not
// instrumented, its calls not checked: ignore_noninstrumented_modules; Qt takes this way only
// for a QProcess without a child modifier) up to its exec, so it is started past
// ThreadSanitizer; every other clone goes through ThreadSanitizer's handling. The run time's `clone` is a weak symbol: this one
// is taken in the test programs, which link this file.
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    auto* parentTid = va_arg(rest, pid_t*);
    auto* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if ((flags & (CLONE_VM | CLONE_VFORK)) != (CLONE_VM | CLONE_VFORK))
        return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto libcClone = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return libcClone(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif

namespace TestSupport {

namespace {

// Later options win: the user's own come after the defaults.
[[maybe_unused]] void PrependDefaults(const char* name, const char* defaults)
{
    std::string value = defaults;
    if (const char* own = std::getenv(name); own && *own)
        value += std::string(":") + own;
    setenv(name, value.c_str(), 1);
}

} // namespace

void ExportSanitizerOptions()
{
#if defined(MIMBLET_ASAN_OPTIONS)
    PrependDefaults("ASAN_OPTIONS", MIMBLET_ASAN_OPTIONS);
    PrependDefaults("UBSAN_OPTIONS", MIMBLET_UBSAN_OPTIONS);
    PrependDefaults("LSAN_OPTIONS", MIMBLET_LSAN_OPTIONS);
#endif
#if defined(MIMBLET_TSAN_RUNTIME)
    PrependDefaults("TSAN_OPTIONS", MIMBLET_TSAN_OPTIONS);
#endif
}

const char* AppAsanOptions([[maybe_unused]] bool checkLeaks)
{
#if defined(MIMBLET_APP_LEAK_CHECK_ASAN_OPTIONS)
    return checkLeaks ? MIMBLET_APP_LEAK_CHECK_ASAN_OPTIONS : MIMBLET_APP_NO_LEAK_CHECK_ASAN_OPTIONS;
#else
    return "";
#endif
}

} // namespace TestSupport
