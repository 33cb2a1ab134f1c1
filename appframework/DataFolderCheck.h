#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace Veltrix::Core {

// The start-up check of the app's data folders: before anything else uses them, the
// folders are made (user-only, existing ones tightened: Runtime::StorageRoots::
// RestrictFolders), a block is written to each once, and the settings store is opened. A
// data folder on a read-only or full disk, or one the user may not write, ends the start
// with a message instead of a window that never comes (or a crash at the first save).
// UI thread, before the app's services start.
class DataFolderCheck {
public:
    // The longest the desktop notification may hold the start: the whole check ends
    // well within two seconds also when a notification service does not answer.
    static constexpr std::chrono::milliseconds NotificationTimeout {800};
    // What each folder is written to once: enough that a disk with no space left fails.
    static constexpr std::size_t ProbeBytes = 4096;

    DataFolderCheck() = delete;

    // The message for the user when a data folder cannot be written, else none.
    static std::optional<std::string> Problem();

    // The argument that starts the program as the notification of ShowReport.
    static constexpr const char* ReportArgument = "--show-start-problem";

    // Writes `message` to stderr and shows it as a desktop notification where the
    // session has a notification service: the program runs itself again with
    // ReportArgument and the message, and ends that run after NotificationTimeout at the
    // latest, whatever the session bus does. Needs the application object.
    static void Report(const std::string& message);

    // Whether the command line asks for the run that shows the message (ReportArgument,
    // then the message).
    static bool IsReportRun(int argc, char** argv);
    // That run: shows the message as a desktop notification and returns the exit code; why
    // it could not is a warning on stderr in the log's format. Makes its own application
    // object; the only thing the run does. It writes no log file (LogToStderrOnly).
    static int ShowReport(int argc, char** argv);

    // Sends Qt's warnings and errors to stderr in the log's format, and nowhere else (no
    // log file is made or written): for ShowReport's run, whose data folder cannot be
    // written. Replaces Qt's message handler for the rest of the process.
    static void LogToStderrOnly();
};

} // namespace Veltrix::Core
