#pragma once

// The app's log for one test: lines from `level` up go into a fresh VxNativeLog.txt in the
// current local folder (StorageRoots), which Text() reads; the level and the log path are
// put back when the object ends. Programs that use it link the platform library.

#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/TextLines.h"

#include <string>
#include <vector>

namespace TestSupport {

class CapturedLog {
public:
    using Logger = Veltrix::WinUtils::Log::Logger;
    using FileLogger = Veltrix::WinUtils::Log::FileLogger;

    explicit CapturedLog(Logger::LogLevel level)
    {
        FileLogger::SetLogPath((Runtime::StorageRoots::LocalFolder() / FileLogger::FileName).string());
        Logger::SetLevel(level);
        FileLogger::Clear();
    }
    ~CapturedLog()
    {
        FileLogger::Stop();
        Logger::SetLevel(m_savedLevel);
        FileLogger::SetLogPath(m_savedPath);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string Text() const { return FileLogger::ReadLog(); }

    // The lines that start with `prefix` ("WARN ", or "   " for the lines of a stack trace).
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> lines = Lines(Text());
        std::erase_if(lines, [&prefix](const std::string& line) { return !line.starts_with(prefix); });
        return lines;
    }

private:
    const Logger::LogLevel m_savedLevel = Logger::Level();
    const std::string m_savedPath = FileLogger::LogPath();
};

} // namespace TestSupport
