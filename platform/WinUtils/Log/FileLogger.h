#pragma once

#include <string>
#include <string_view>

namespace Veltrix::WinUtils::Log {

// The log file, "VxNativeLog.txt" in the storage manager's local folder, and its writer.
//
// The writer starts with the first line (or Clear) and writes the header line once per
// run (a writer stopped to copy or read the file goes on with the same session, unless
// the file is new or was cleared); it appends, and hands every line to the system as one
// write, so a line is in the file when Log returns and survives the process being killed. No size limit: the
// app starts a new file at every start and keeps the last one beside it
// ("VxNativeLog.previous.txt"), so the run before a problem can still be read.
//
// Any thread: every operation holds one re-entrant lock, so lines never interleave and
// keep the order in which their threads took the lock.
class FileLogger {
public:
    static constexpr std::string_view FileName = "VxNativeLog.txt";
    static constexpr std::string_view PreviousFileName = "VxNativeLog.previous.txt";
    static constexpr std::string_view Header = "################### STARTED NEW LOG SESSION ###################";

    FileLogger() = delete;

    // The native path of the log file (the local folder joined with FileName), for code
    // that copies or sends it after Stop; empty when the local folder cannot be made.
    static std::string LogPath();
    static void SetLogPath(std::string path);

    // Opens the file (creating it when missing) for appending and writes the header when
    // this run has not written it to the file yet; nothing when started. Throws what
    // storage throws; the writer then stays stopped.
    // The first start also routes Qt's own messages into the log (QtMessageRouter).
    static void Start();
    // Closes the file, making what was written durable. Nothing when stopped.
    static void Stop() noexcept;
    // Stops, moves the file to PreviousFileName (replacing the one there) and starts
    // again, so the file holds only the header. A missing file counts as moved; a failure
    // is reported on stderr, and the next line tries again.
    static void Clear() noexcept;
    // Starts this run's log: Clear, unless this run's log has begun already (a Clear
    // before), whose lines it keeps. The app's start reaches it twice: as soon as the
    // earlier run's log was read for a crash report, and where the app's context is made.
    static void BeginRun() noexcept;

    // Appends msg and a line break, starting the writer when stopped. A line that cannot
    // be written is dropped and the writer stopped, so the next line starts it again; the
    // failure is reported once on stderr (a WARN line in the log's format, which
    // Logger::LogToStderr writes) until a line is written again. Lines reach the
    // system one by one, so flushImmediately asks for nothing more.
    static void Log(std::string_view msg, bool flushImmediately = false) noexcept;

    // The whole file; the empty text when it is missing or cannot be read. Stops the
    // writer first; the next line starts it again, in the same session.
    static std::string ReadLog() noexcept;
};

} // namespace Veltrix::WinUtils::Log
