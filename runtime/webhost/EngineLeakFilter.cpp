#include "runtime/webhost/EngineLeakFilter.h"

#include <QWebEngineUrlScheme>

#include <dlfcn.h>
#include <link.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#include <sanitizer/ubsan_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace Runtime::Xaml {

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

// A flag's value as the run time reads it: 0, no, false or 1, yes, true.
std::optional<bool> FlagValue(std::string_view value)
{
    if (value == "0" || value == "no" || value == "false")
        return false;
    if (value == "1" || value == "yes" || value == "true")
        return true;
    return std::nullopt;
}

struct Option {
    std::string_view Name;
    std::string_view Value;
};

// The option of `options` that starts at or after `at`, and `at` moved past it, as the run
// time's option parser reads them: name=value, separated by spaces, commas, colons, tabs or
// line breaks, a value possibly in quotes. Nothing at the end, nor where the run time would
// have stopped the program on malformed options.
std::optional<Option> NextOption(std::string_view options, std::size_t& at)
{
    constexpr std::string_view separators = " ,:\t\n\r";
    at = options.find_first_not_of(separators, at);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t equals = options.find_first_of(" ,:\t\n\r=", at);
    if (equals == std::string_view::npos || options[equals] != '=')
        return std::nullopt;
    Option option{options.substr(at, equals - at), {}};
    at = equals + 1;
    if (at < options.size() && (options[at] == '"' || options[at] == '\'')) {
        const std::size_t close = options.find(options[at], at + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        option.Value = options.substr(at + 1, close - at - 1);
        at = close + 1;
    } else {
        const std::size_t end = options.find_first_of(separators, at);
        option.Value = options.substr(at, end - at);   // to the end when no separator follows
        at = end;
    }
    return option;
}

// What `options` sets detect_leaks to, if anything (the last setting wins). Files named by
// include= are not read.
std::optional<bool> DetectLeaksIn(std::string_view options)
{
    std::optional<bool> found;
    std::size_t at = 0;
    while (const auto option = NextOption(options, at)) {
        if (const auto flag = FlagValue(option->Value); flag && option->Name == "detect_leaks")
            found = flag;
    }
    return found;
}

// Whether LeakSanitizer checks this process: the run time reads detect_leaks (on by default)
// from each of these in turn, a later one overriding an earlier.
bool LeaksChecked()
{
    bool checked = true;
    const std::initializer_list<const char*> sources{__asan_default_options(), __ubsan_default_options(),
                                                     __lsan_default_options(), std::getenv("ASAN_OPTIONS"),
                                                     std::getenv("LSAN_OPTIONS"), std::getenv("UBSAN_OPTIONS")};
    for (const char* options : sources) {
        if (options)
            checked = DetectLeaksIn(options).value_or(checked);
    }
    return checked;
}

} // namespace

void EngineLeakFilter::Install()
{
    static const bool installed = [] {
        if (!LeaksChecked())
            return false;
        Dl_info engine{};
        if (!dladdr(reinterpret_cast<void*>(&QWebEngineUrlScheme::registerScheme), &engine))
            return false;
        dl_iterate_phdr(FindEngineCode, engine.dli_fbase);
        return engineCodeEnd.load() != 0 && __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
    }();
    static_cast<void>(installed);
}

} // namespace Runtime::Xaml
