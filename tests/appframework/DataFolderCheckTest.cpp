#include "appframework/DataFolderCheck.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/TextLines.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using Veltrix::Core::DataFolderCheck;
using Veltrix::WinUtils::Log::FileLogger;
using Veltrix::WinUtils::Log::Logger;

namespace AppFrameworkTests {
namespace {

Q_LOGGING_CATEGORY(ToastCategory, "Toast")

// The run that shows why a start ended has a data folder it cannot write: what Qt says
// there, an error too, reaches stderr in the log's format and never makes a log file.
TEST(DataFolderCheckTest, TheReportRunsMessages_GoToStderrAndNeverIntoALogFile)
{
    // Given a data folder (as the report run has) and the log at its release level
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    Runtime::StorageRoots::SetAppDataFolder(data.path().toStdString());
    Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    FileLogger::Stop();
    const Logger::LogLevel savedLevel = Logger::Level();
    Logger::SetLevel(Logger::LogLevel::ERROR);
    const QtMessageHandler savedHandler = qInstallMessageHandler(nullptr);
    const struct Restore {
        Logger::LogLevel level;
        QtMessageHandler handler;
        ~Restore()
        {
            qInstallMessageHandler(handler);
            Logger::SetLevel(level);
            FileLogger::Stop();
            Runtime::StorageRoots::SetAppDataFolder({});
            Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        }
    } restore{savedLevel, savedHandler};

    // When the run's logging is set up and Qt reports an error, a warning and chatter
    DataFolderCheck::LogToStderrOnly();
    testing::internal::CaptureStderr();
    qCritical("the notifier broke");
    qCWarning(ToastCategory, "Toast not shown: no session bus");
    qInfo("chatter");
    const std::string said = testing::internal::GetCapturedStderr();

    // Then stderr has the error and the warning in the log's format, and no log file exists
    const auto lines = TestSupport::Lines(said);
    ASSERT_EQ(lines.size(), 2u) << said;
    EXPECT_TRUE(lines[0].starts_with("ERROR ") && lines[0].ends_with("-- #Qt -- the notifier broke")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("WARN ") && lines[1].ends_with("-- #Toast -- Toast not shown: no session bus")) << lines[1];
    EXPECT_FALSE(std::filesystem::exists(Runtime::StorageRoots::LocalFolder() / FileLogger::FileName));
}

} // namespace
} // namespace AppFrameworkTests
