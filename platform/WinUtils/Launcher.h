#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

class QUrl;

namespace Veltrix::WinUtils {

// Opens addresses and files with the desktop's handlers (xdg-open). Only the schemes the
// app needs are let through: mailto, http, https and the maker's app schemes ("vx-...");
// files only through LaunchFile. The
// desktop is asked on the UI thread: a call from another thread is queued there and
// reports true once queued. Any thread.
class Launcher {
public:
    Launcher() = delete;

    // address: an encoded address ("mailto:a%40b?body=..."). False when it is invalid,
    // its scheme is not allowed, or the desktop refused it.
    static bool LaunchUri(std::string_view address);
    // Opens the file with its default application.
    static bool LaunchFile(const std::filesystem::path& file);
    // Opens the file or folder with its default application (xdg-open) and learns whether
    // that worked: false when the desktop has no handler for it. A handler still running
    // after HandlerWaitMs has taken it. UI thread.
    static QCoro::Task<bool> LaunchFileAsync(std::filesystem::path file);

    // Long enough for xdg-open to try every fallback and fail on a busy machine (seconds);
    // a handler that opens the file ends far sooner.
    static constexpr int HandlerWaitMs = 10000;
    // Runs a program with an argument list (no shell): its exit code, -1 when it did not
    // start or crashed, none when it still runs after waitMs (it is left to end on its
    // own). UI thread.
    static QCoro::Task<std::optional<int>> RunProgram(QString program, QStringList arguments, int waitMs);

    // What opens an address on the UI thread; tests record instead (nullptr restores
    // the desktop's).
    using Opener = std::function<bool(const QUrl&)>;
    static void SetOpener(Opener opener);
};

} // namespace Veltrix::WinUtils
