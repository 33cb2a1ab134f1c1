#include "platform/WinUtils/Log/FileLogger.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Log/QtMessageRouter.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/Exceptions.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace Veltrix::WinUtils::Log {

namespace {

struct WriterState {
    // Re-entrant: operations that hold it call Start and Stop.
    std::recursive_mutex lock;
    std::unique_ptr<Runtime::IRandomAccessStream> file; // null while stopped
    std::string line;                                    // the line being written, kept for its capacity
    bool failing = false;                                // a failure was reported and nothing written since
    bool sessionStarted = false;                         // the file has this run's header
    bool runBegun = false;                               // a Clear succeeded: the file is this run's log

    std::mutex pathMutex;
    std::optional<std::string> logPath;
};

WriterState& State()
{
    static WriterState state;
    return state;
}

std::shared_ptr<Storage::IFolder> LocalFolder() { return StorageManager::Current()->LocalFolder(); }

// The failure goes to stderr, in the log's format: the log itself is what failed. A full
// disk is an ordinary condition, so a warning.
void ReportFailure(WriterState& state, const char* step, const std::exception& e)
{
    if (state.failing)
        return;
    state.failing = true;
    try {
        const std::string message = std::string(FileLogger::FileName) + ": " + step + " failed: " + e.what();
        Logger::LogToStderr(Logger::LogLevel::WARN, "FileLogger", message);
    } catch (...) {
        // Out of memory for the message: the report is lost, the writer goes on.
    }
}

void WriteLine(WriterState& state, std::string_view msg)
{
    state.line.assign(msg);
    state.line += '\n';
    state.file->Write(state.line.data(), state.line.size());
}

} // namespace

std::string FileLogger::LogPath()
{
    auto& state = State();
    std::lock_guard lock(state.pathMutex);
    if (!state.logPath) {
        try {
            state.logPath = (std::filesystem::path(LocalFolder()->Path()) / FileName).string();
        } catch (const std::exception&) {
            return {}; // asked again next time
        }
    }
    return *state.logPath;
}

void FileLogger::SetLogPath(std::string path)
{
    auto& state = State();
    std::lock_guard lock(state.pathMutex);
    state.logPath = std::move(path);
}

void FileLogger::Start()
{
    auto& state = State();
    std::lock_guard lock(state.lock);
    if (state.file)
        return;
    QtMessageRouter::Install();
    auto file = LocalFolder()->CreateFile(FileName, Storage::CreationCollisionOption::OpenIfExists);
    state.file = file->Open(Storage::FileAccess::ReadAndWrite);
    try {
        const std::uint64_t size = state.file->Size();
        state.file->Seek(size);
        // One header per run: a writer stopped to copy or read the file goes on with the
        // same session, unless the file is new.
        if (!state.sessionStarted || size == 0)
            WriteLine(state, Header);
        state.sessionStarted = true;
    } catch (...) {
        state.file.reset();
        throw;
    }
}

void FileLogger::Stop() noexcept
{
    auto& state = State();
    std::lock_guard lock(state.lock);
    if (!state.file)
        return;
    try {
        state.file->Flush();
    } catch (const std::exception& e) {
        ReportFailure(state, "flush", e);
    }
    state.file.reset();
}

void FileLogger::Clear() noexcept
{
    auto& state = State();
    std::lock_guard lock(state.lock);
    Stop();
    state.sessionStarted = false;
    try {
        try {
            LocalFolder()->GetFile(FileName)->Rename(PreviousFileName, Storage::NameCollisionOption::ReplaceExisting);
        } catch (const Runtime::PlatformException& e) {
            if (e.HResult() != Runtime::HResults::FileNotFound)
                throw;
        }
        Start();
        state.runBegun = true;
        state.failing = false;
    } catch (const std::exception& e) {
        ReportFailure(state, "clear", e);
    }
}

void FileLogger::BeginRun() noexcept
{
    auto& state = State();
    std::lock_guard lock(state.lock);
    if (!state.runBegun)
        Clear();
}

void FileLogger::Log(std::string_view msg, bool /*flushImmediately*/) noexcept
{
    auto& state = State();
    std::lock_guard lock(state.lock);
    try {
        if (!state.file)
            Start();
        WriteLine(state, msg);
        state.failing = false;
    } catch (const std::exception& e) {
        state.file.reset();
        ReportFailure(state, "write", e);
    } catch (...) {
        state.file.reset();
    }
}

std::string FileLogger::ReadLog() noexcept
{
    auto& state = State();
    std::lock_guard lock(state.lock);
    Stop();
    try {
        const auto stream = LocalFolder()->GetFile(FileName)->Open(Storage::FileAccess::Read);
        std::string text(stream->Size(), '\0');
        size_t filled = 0;
        while (filled < text.size()) {
            const size_t n = stream->Read(text.data() + filled, text.size() - filled);
            if (n == 0)
                break;
            filled += n;
        }
        text.resize(filled);
        return text;
    } catch (...) {
        return {};
    }
}

} // namespace Veltrix::WinUtils::Log
