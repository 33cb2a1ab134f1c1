#include "tests/Vocapt/StreamReadFault.h"

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstdio>

namespace {

std::atomic<bool> failing{false};
std::atomic<int> failedReads{0};

using PeekFunction = int (*)(void* stream, const void** data, size_t* bytes);

// The library's own definition, looked up in the already loaded library (the component
// loads it privately, so it is not in the program's global scope).
PeekFunction LibraryPeek()
{
    static const PeekFunction peek = [] {
        void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_NOLOAD);
        void* symbol = library ? dlsym(library, "pa_stream_peek") : nullptr;
        if (!symbol) {
            std::fprintf(stderr, "StreamReadFault: libpulse's pa_stream_peek is not loaded\n");
            std::abort();
        }
        return reinterpret_cast<PeekFunction>(symbol);
    }();
    return peek;
}

} // namespace

// Exported by the test program (ENABLE_EXPORTS), so the component's reference binds here.
extern "C" __attribute__((visibility("default"))) int pa_stream_peek(void* stream, const void** data, size_t* bytes)
{
    if (failing.load()) {
        ++failedReads;
        *data = nullptr;
        *bytes = 0;
        return -1;
    }
    return LibraryPeek()(stream, data, bytes);
}

namespace VocaptTests {

StreamReadFault::StreamReadFault()
{
    failedReads = 0;
    failing = true;
}

StreamReadFault::~StreamReadFault()
{
    failing = false;
}

int StreamReadFault::FailedReads()
{
    return failedReads.load();
}

} // namespace VocaptTests
