#include "runtime/diagnostics/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>

#if MIMBLET_HAVE_LIBBACKTRACE
#include <backtrace.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Runtime {

namespace {

// One frame as shown; a pc inside inlined code gives one frame per inlined call.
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

#if MIMBLET_HAVE_LIBBACKTRACE

void IgnoreError(void* /*data*/, const char* /*message*/, int /*errnum*/) {}

// Created once; the debug information it reads is kept for the life of the process.
backtrace_state* DebugInfo()
{
    static backtrace_state* const state = backtrace_create_state(nullptr /*this program*/, 1 /*threaded*/, IgnoreError, nullptr);
    return state;
}

int AddFrame(void* data, uintptr_t pc, const char* file, int line, const char* function)
{
    if (function || file)
        static_cast<std::vector<Frame>*>(data)->push_back({function ? Demangled(function) : "", file ? file : "", line, pc});
    return 0;   // go on with the calls this one was inlined into
}

void AddSymbol(void* data, uintptr_t /*pc*/, const char* symbol, uintptr_t /*value*/, uintptr_t /*size*/)
{
    if (symbol)
        static_cast<Frame*>(data)->function = Demangled(symbol);
}

// From the debug information, else from the symbol table (code built without -g).
void AddFrames(uintptr_t pc, std::vector<Frame>& frames)
{
    backtrace_state* state = DebugInfo();
    const size_t before = frames.size();
    if (state)
        backtrace_pcinfo(state, pc, AddFrame, IgnoreError, &frames);
    if (frames.size() > before)
        return;
    Frame frame {{}, {}, 0, pc};
    if (state)
        backtrace_syminfo(state, pc, AddSymbol, IgnoreError, &frame);
    frames.push_back(std::move(frame));
}

#else

void AddFrames(uintptr_t pc, std::vector<Frame>& frames)
{
    Dl_info info {};
    const bool named = ::dladdr(reinterpret_cast<void*>(pc), &info) != 0 && info.dli_sname;
    frames.push_back({named ? Demangled(info.dli_sname) : "", {}, 0, pc});
}

#endif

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
    std::vector<Frame> frames;
    for (size_t i = 0; i < m_size; ++i)
        AddFrames(m_frames[i], frames);
    size_t first = 0;
    while (first < frames.size() && Hidden(frames[first], hiddenPrefixes))
        ++first;
    return Joined(frames, first);
}

} // namespace Runtime
