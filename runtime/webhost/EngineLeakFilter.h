#pragma once

namespace Runtime::Xaml {

// Under LeakSanitizer, keeps the memory that the web engine allocates itself out of the
// leak reports: the engine cannot be shut down within a process and leaves its objects
// behind as the process ends, and its library names none of its own functions, so no
// suppression can name them. What our code allocates inside the engine's callbacks is
// still checked: a block counts as the engine's when the function that called the
// allocator lies in the engine's library. No effect in a build without AddressSanitizer.
class EngineLeakFilter {
public:
    EngineLeakFilter() = delete;

    // Installs the filter once, before the engine starts. UI thread.
    static void Install();
};

} // namespace Runtime::Xaml
