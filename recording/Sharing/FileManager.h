#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>

#include <filesystem>

namespace Veltrix::Sharing {

// The desktop's file manager: shows a file selected in its folder through the file
// manager's D-Bus interface, else opens the folder with its default handler (xdg-open).
// UI thread.
class FileManager {
public:
    FileManager() = delete;

    static constexpr const char* Service = "org.freedesktop.FileManager1";
    static constexpr const char* Path = "/org/freedesktop/FileManager1";
    static constexpr const char* Interface = "org.freedesktop.FileManager1";
    // How long the file manager may take to answer before the folder is opened instead.
    static constexpr int TimeoutMs = 3000;

    // False when neither could show it.
    static QCoro::Task<bool> ShowItem(std::filesystem::path file, QDBusConnection connection = QDBusConnection::sessionBus());
};

} // namespace Veltrix::Sharing
