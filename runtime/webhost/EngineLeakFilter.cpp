#include "runtime/webhost/EngineLeakFilter.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIMBLET_ENGINE_LEAK_FILTER 1
#endif
#endif

#if defined(MIMBLET_ENGINE_LEAK_FILTER)
#include <QWebEngineUrlScheme>

#include <dlfcn.h>
#include <link.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#endif

namespace Runtime::Xaml {

#if defined(MIMBLET_ENGINE_LEAK_FILTER)
namespace {

// The engine library's code, set once before the allocation hook is installed and read by
// the hook on every thread: the run time's hooks take no context of their own.
std::atomic<std::uintptr_t> engineCodeBegin{0};
std::atomic<std::uintptr_t> engineCodeEnd{0};

// Finds the executable segment of the library loaded at `base`.
int FindEngineCode(dl_phdr_info* info, std::size_t, void* base)
{
    if (reinterpret_cast<void*>(info->dlpi_addr) != base)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            engineCodeBegin.store(info->dlpi_addr + segment.p_vaddr, std::memory_order_relaxed);
            engineCodeEnd.store(info->dlpi_addr + segment.p_vaddr + segment.p_memsz, std::memory_order_relaxed);
        }
    }
    return 1;
}

// Any thread, inside the allocator: the block's stored allocation stack starts with the
// allocator's entry point, then the function that called it.
void OnAllocation(const volatile void* block, std::size_t)
{
    void* frames[2];
    int thread = 0;
    auto* address = const_cast<void*>(block);
    if (__asan_get_alloc_stack(address, frames, 2, &thread) < 2)
        return;
    const auto caller = reinterpret_cast<std::uintptr_t>(frames[1]);
    if (caller >= engineCodeBegin.load(std::memory_order_relaxed) && caller < engineCodeEnd.load(std::memory_order_relaxed))
        __lsan_ignore_object(address);
}

void OnFree(const volatile void*) {}

} // namespace

void EngineLeakFilter::Install()
{
    static const bool installed = [] {
        Dl_info engine{};
        if (!dladdr(reinterpret_cast<void*>(&QWebEngineUrlScheme::registerScheme), &engine))
            return false;
        dl_iterate_phdr(FindEngineCode, engine.dli_fbase);
        return engineCodeEnd.load() != 0 && __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
    }();
    static_cast<void>(installed);
}
#else
void EngineLeakFilter::Install() {}
#endif

} // namespace Runtime::Xaml
