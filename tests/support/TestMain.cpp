// The main of every test program: a Qt GUI application (offscreen unless told otherwise)
// so that tests can run the UI thread's event loop, then GoogleTest.

#include "tests/support/SanitizerOptions.h"
#include "tests/support/TestRun.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Debian's Qt is not built with ThreadSanitizer: the locking inside Qt is invisible, and
// what Qt does with its own memory between threads (its thread pool's tasks, posted
// events, the shared data of its strings, its wait conditions) reached ThreadSanitizer
// only through the allocator, memmove and pthread calls Qt makes, as races. Those calls
// are not checked (ignore_noninstrumented_modules): every access made by our code still
// is, whatever Qt code is on its stack, so no suppression names Qt. PulseAudio's client
// library recycles its memory blocks between its threads through lock-free lists, and
// OpenAL's mixer thread shares the device with the thread that closes it under OpenAL's
// own locks: both are uninstrumented too.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
extern "C" const char* __tsan_default_suppressions() { return "race:libpulsecommon\nrace:libopenal.so.1\n"; }
#endif
#endif

int main(int argc, char** argv)
{
    TestSupport::ExportSanitizerOptions();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return TestSupport::RunAllTests();
}
