#include "engine/TickFailureLog.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/storage/StorageRoots.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace std::chrono_literals;
using Veltrix::Core::TickFailureLog;
using Veltrix::WinUtils::Log::FileLogger;

namespace {

template <typename E>
std::exception_ptr Error(const char* what)
{
    return std::make_exception_ptr(E(what));
}

// The messages of the log's entries, without level, time and tag, and without the
// exception's stack trace, which follows on lines of its own.
std::vector<std::string> Messages()
{
    std::vector<std::string> messages;
    std::istringstream log(FileLogger::ReadLog());
    for (std::string line; std::getline(log, line);) {
        if (const auto at = line.find("#EngineImpl -- "); at != std::string::npos)
            messages.push_back(line.substr(at + 15));
    }
    return messages;
}

} // namespace

TEST(TickFailureLog, FirstOfAKindInFullRepeatsCounted)
{
    QTemporaryDir data;
    Runtime::StorageRoots::SetAppDataFolder(data.path().toStdString());
    Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    FileLogger::Clear();
    auto clock = std::make_shared<Runtime::VirtualClock>();
    TickFailureLog log(clock);

    // A failure three times (the messages differ, the kind does not), then another type at
    // the same stage, another stage, and one kind again and again for over a minute
    log.Report(Error<std::out_of_range>("frame 1"), 10);
    log.Report(Error<std::out_of_range>("frame 2"), 10);
    log.Report(Error<std::out_of_range>("frame 3"), 10);
    log.Report(Error<std::runtime_error>("decode"), 10);
    log.Report(Error<std::runtime_error>("decode"), 7);
    log.Report(Error<std::runtime_error>("decode"), 10);
    for (int second = 0; second < 61; ++second) {
        clock->Advance(1s);
        log.Report(Error<std::runtime_error>("decode"), 10);
    }
    log.Report(Error<std::runtime_error>("decode"), 10);
    // And the engine stops (twice), starts again and fails the same way
    log.Flush();
    log.Flush();
    log.Report(Error<std::runtime_error>("decode"), 10);

    // Then each new kind is a full line, the repeats are counted when the kind changes,
    // every minute and at a stop, and after a stop the failure is new again
    const std::vector<std::string> expected{
        "A frame tick failed at stage 10 <std::out_of_range: frame 1",
        "The frame tick failed the same way 2 more times at stage 10; the last one: <std::out_of_range: frame 3",
        "A frame tick failed at stage 10 <std::runtime_error: decode",
        "A frame tick failed at stage 7 <std::runtime_error: decode",
        "A frame tick failed at stage 10 <std::runtime_error: decode",
        "The frame tick failed the same way 60 more times at stage 10; the last one: <std::runtime_error: decode",
        "The frame tick failed the same way 2 more times at stage 10; the last one: <std::runtime_error: decode",
        "A frame tick failed at stage 10 <std::runtime_error: decode",
    };
    EXPECT_EQ(Messages(), expected);
    FileLogger::Stop();
    Runtime::StorageRoots::SetAppDataFolder({});
    Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
}
