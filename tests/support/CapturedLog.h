#pragma once

// The app's log for one test: lines from `level` up go into a fresh VxNativeLog.txt in the
// current local folder (StorageRoots), which Text() reads; the level and the log path are
// put back when the object ends. Given a data folder, the app's data goes there for the
// object's life (back to the default after). Programs that use it link the platform library.

#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/TextLines.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

class CapturedLog {
public:
    using Logger = Veltrix::WinUtils::Log::Logger;
    using FileLogger = Veltrix::WinUtils::Log::FileLogger;

    explicit CapturedLog(Logger::LogLevel level, std::optional<std::filesystem::path> appDataFolder = std::nullopt)
        : m_ownsAppData(appDataFolder.has_value())
    {
        if (appDataFolder)
            UseAppData(*appDataFolder);
        m_savedPath = FileLogger::LogPath();
        FileLogger::SetLogPath((Runtime::StorageRoots::LocalFolder() / FileLogger::FileName).string());
        Logger::SetLevel(level);
        FileLogger::Clear();
    }
    ~CapturedLog()
    {
        FileLogger::Stop();
        Logger::SetLevel(m_savedLevel);
        FileLogger::SetLogPath(m_savedPath);
        if (m_ownsAppData)
            UseAppData({});
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string Text() const { return FileLogger::ReadLog(); }
    // Forgets what was written so far (the next case of a table starts afresh).
    void Clear() const { FileLogger::Clear(); }

    // The lines that start with `prefix` ("WARN ", or "   " for the lines of a stack trace).
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> lines = Lines(Text());
        std::erase_if(lines, [&prefix](const std::string& line) { return !line.starts_with(prefix); });
        return lines;
    }

private:
    static void UseAppData(const std::filesystem::path& folder)
    {
        Runtime::StorageRoots::SetAppDataFolder(folder);
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    }

    const bool m_ownsAppData;
    const Logger::LogLevel m_savedLevel = Logger::Level();
    std::string m_savedPath;
};

} // namespace TestSupport
