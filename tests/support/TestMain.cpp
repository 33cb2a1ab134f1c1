// The main of every test program: a Qt GUI application (offscreen unless told otherwise)
// so that tests can run the UI thread's event loop, then GoogleTest.

#include "tests/support/SanitizerOptions.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// Debian's Qt is not built with ThreadSanitizer, so the locking inside its event queue,
// thread pool and wait conditions is invisible and Qt's hand-overs of its own objects
// show as races (Qt Gui's image scaling and software rendering hand buffers to Qt's pool
// too). Suppress reports that involve Qt's code; our cross-thread hand-overs
// go through our own queues and locks. The same holds for Debian's cpp-httplib, whose
// server threads (the fake back end's) hand requests over inside the library. Qt's event
// dispatcher and its D-Bus thread wake each other through GLib's event descriptors, also
// uninstrumented. PulseAudio's client library recycles its memory blocks between its
// threads through lock-free lists, and OpenAL's mixer thread shares the device with the
// thread that closes it under OpenAL's own locks: both libraries are uninstrumented too.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so.6\nrace:libQt6Gui.so.6\nrace:libcpp-httplib.so\nrace:libglib-2.0.so.0\n"
           "race:libpulsecommon\nrace:libopenal.so.1\n";
}
#endif

int main(int argc, char** argv)
{
    TestSupport::ExportSanitizerOptions();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
