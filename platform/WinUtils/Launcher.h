#pragma once

#include <filesystem>
#include <functional>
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

    // What opens an address on the UI thread; tests record instead (nullptr restores
    // the desktop's).
    using Opener = std::function<bool(const QUrl&)>;
    static void SetOpener(Opener opener);
};

} // namespace Veltrix::WinUtils
