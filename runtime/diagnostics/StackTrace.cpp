#include "runtime/diagnostics/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include "runtime/diagnostics/ElfSymbols.h"

#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Runtime {

namespace {

// One frame as shown.
struct Frame {
    std::string function;
    std::string file;
    int line = 0;
    uintptr_t pc = 0;
};

std::string Demangled(const std::string& name)
{
    if (!name.starts_with("_Z"))
        return name;
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                                &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : name;
}

// "<module>+0x<offset>", the form addr2line -e <module> takes; "0x<pc>" outside any module.
std::string ModuleOffset(uintptr_t pc)
{
    Dl_info info {};
    char text[32];
    if (::dladdr(reinterpret_cast<void*>(pc), &info) == 0 || !info.dli_fname) {
        std::snprintf(text, sizeof text, "0x%zx", static_cast<size_t>(pc));
        return text;
    }
    std::string module = info.dli_fname;
    module = module.substr(module.rfind('/') + 1);
    std::snprintf(text, sizeof text, "+0x%zx", static_cast<size_t>(pc - reinterpret_cast<uintptr_t>(info.dli_fbase)));
    return module + text;
}

// The module (the program or a shared library) that holds a pc: its file and load bias.
struct Module {
    std::string Path;
    uintptr_t Bias = 0;
};

std::optional<Module> ModuleOf(uintptr_t pc)
{
    struct Search {
        uintptr_t pc;
        std::optional<Module> found;
    } search {pc, std::nullopt};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto& search = *static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && search.pc >= start && search.pc - start < segment.p_memsz) {
                    // The program itself has no name here.
                    const bool program = !info->dlpi_name || !*info->dlpi_name;
                    search.found = Module {program ? "/proc/self/exe" : info->dlpi_name, info->dlpi_addr};
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.found;
}

// The symbols of each module named so far, kept for the process: each keeps only an
// index of its line tables' address ranges (ElfSymbols). Any thread.
ElfSymbols& SymbolsOf(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<ElfSymbols>> modules;
    std::lock_guard lock(mutex);
    auto& symbols = modules[path];
    if (!symbols)
        symbols = std::make_unique<ElfSymbols>(path);
    return *symbols;
}

// The frames of the pcs, named from each module's symbol table and line tables; a pc
// they do not name keeps the dynamic symbol that holds it, if any.
std::vector<Frame> Named(const uintptr_t* pcs, size_t count)
{
    std::vector<Frame> frames(count);
    std::map<std::string, std::pair<uintptr_t, std::vector<size_t>>> modules;
    for (size_t i = 0; i < count; ++i) {
        frames[i].pc = pcs[i];
        if (const auto module = ModuleOf(pcs[i])) {
            auto& [bias, indexes] = modules[module->Path];
            bias = module->Bias;
            indexes.push_back(i);
        }
    }
    for (const auto& [path, module] : modules) {
        const auto& [bias, indexes] = module;
        std::vector<uint64_t> addresses;
        for (const size_t i : indexes)
            addresses.push_back(pcs[i] - bias);
        const auto locations = SymbolsOf(path).Resolve(addresses);
        for (size_t k = 0; k < indexes.size(); ++k) {
            Frame& frame = frames[indexes[k]];
            frame.function = Demangled(locations[k].Function);
            frame.file = locations[k].File;
            frame.line = locations[k].Line;
        }
    }
    for (Frame& frame : frames) {
        Dl_info info {};
        if (frame.function.empty() && ::dladdr(reinterpret_cast<void*>(frame.pc), &info) != 0 && info.dli_sname)
            frame.function = Demangled(info.dli_sname);
    }
    return frames;
}

// Whether the function's qualified name starts with `prefix`; the demangled names of
// function templates start with their return type ("void A::B<int>(...)"). An anonymous
// namespace is left out of the name: only some compilers' debug information names it.
bool NameStartsWith(std::string_view function, std::string_view prefix)
{
    static constexpr std::string_view Anonymous = "(anonymous namespace)::";
    std::string name(function);
    for (size_t at = name.find(Anonymous); at != std::string::npos; at = name.find(Anonymous, at))
        name.erase(at, Anonymous.size());
    const std::string_view head = std::string_view(name).substr(0, name.find('('));
    if (head.starts_with(prefix))
        return true;
    for (size_t space = head.find(' '); space != std::string_view::npos; space = head.find(' ', space + 1)) {
        if (head.substr(space + 1).starts_with(prefix))
            return true;
    }
    return false;
}

// A constructor of an exception ("Runtime::IOException::IOException(...)"): the frames
// an exception's own trace starts with.
bool IsExceptionConstructor(std::string_view function)
{
    const std::string_view head = function.substr(0, function.find('('));
    const size_t last = head.rfind("::");
    if (last == std::string_view::npos)
        return false;
    const std::string_view name = head.substr(last + 2);
    const std::string_view scope = head.substr(0, last);
    const bool constructor = scope == name || (scope.ends_with(name) && scope.substr(0, scope.size() - name.size()).ends_with("::"));
    return constructor && (name.find("Exception") != std::string_view::npos || name.find("_exception") != std::string_view::npos);
}

bool Hidden(const Frame& frame, std::initializer_list<std::string_view> prefixes)
{
    const std::string_view function = frame.function;
    if (NameStartsWith(function, "Runtime::StackTrace::") || NameStartsWith(function, "Runtime::ExceptionTrace::")
        || IsExceptionConstructor(function))
        return true;
    for (const std::string_view prefix : prefixes) {
        if (NameStartsWith(function, prefix))
            return true;
    }
    return false;
}

std::string Line(const Frame& frame)
{
    std::string line = "   at ";
    line += frame.function.empty() ? "??" : frame.function;
    if (!frame.file.empty()) {
        line += " in " + frame.file + ":" + std::to_string(frame.line);
    } else {
        line += " (" + ModuleOffset(frame.pc) + ")";
    }
    return line;
}

std::string Joined(const std::vector<Frame>& frames, size_t first)
{
    std::string text;
    for (size_t i = first; i < frames.size(); ++i) {
        if (i > first)
            text += '\n';
        text += Line(frames[i]);
    }
    return text;
}

} // namespace

std::string StackTrace::ToAddressString() const
{
    std::vector<Frame> frames;
    for (size_t i = 0; i < m_size; ++i)
        frames.push_back({{}, {}, 0, m_frames[i]});
    return Joined(frames, 0);
}

std::string StackTrace::ToString(std::initializer_list<std::string_view> hiddenPrefixes) const
{
    const std::vector<Frame> frames = Named(m_frames.data(), m_size);
    size_t first = 0;
    while (first < frames.size() && Hidden(frames[first], hiddenPrefixes))
        ++first;
    return Joined(frames, first);
}

} // namespace Runtime
