#include "tests/network/NetworkTestSupport.h"

#include "appframework/CrashReports.h"
#include "appframework/RunMark.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/settings/SettingsStore.h"
#include "tests/support/TextLines.h"

#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

using Veltrix::Core::CrashReports;
using Veltrix::Core::RunMark;
using Veltrix::WinUtils::Log::FileLogger;
using Veltrix::WinUtils::Log::Logger;

namespace AppFrameworkTests {
namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::exception_ptr Failure(const std::string& message)
{
    return std::make_exception_ptr(std::runtime_error(message));
}

TEST(CrashSummaryTest, MessageAndFirstAndLastTraceLines)
{
    const std::string trace = "   at First() in a.cpp:1\n   at Middle()\n   at Last() in c.cpp:3\n";
    const std::string message200(200, 'm');
    // "ä" is two bytes: 149 of them and one "ü" fill the 150 characters
    std::string umlauts;
    for (int i = 0; i < 160; ++i)
        umlauts += "\xC3\xA4";
    const struct {
        const char* name;
        std::string message;
        std::optional<std::string> trace;
        std::string expected;
    } cases[] = {
        {"short message, trace", "boom", trace, "boom\nat First() in a.cpp:1\n...\nat Last() in c.cpp:3\n"},
        {"long message: first 150 characters, no break", message200, std::nullopt, std::string(150, 'm')},
        {"one at line ending in a break", "x", "   at Only()\n", "x\nat Only()\n...\nat Only()\n"},
        {"no at", "x", "nothing here\n", "x\n"},
        {"at line without a break", "x", "   at Only()", "x\n"},
        {"no trace", "x", std::nullopt, "x\n"},
        {"multi-byte message cut on a character", umlauts, std::nullopt, umlauts.substr(0, 300)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrashReports::ExceptionSummary(c.message, c.trace), c.expected) << c.name;

    // The whole is cut to 300 characters, also when the cut falls inside a character
    std::string longTrace = "   at A()\n   at " + std::string(400, 'z');
    const std::string summary = CrashReports::ExceptionSummary(umlauts.substr(0, 20), longTrace);
    EXPECT_EQ(summary.substr(0, 21), umlauts.substr(0, 20) + "\n");
    EXPECT_EQ(summary.size(), 20u + 290);   // 10 two-byte characters, then 290 one-byte ones
    const std::string split = CrashReports::ExceptionSummary("a", std::string("   at x\n   at ") + std::string(285, 'q') + "\xE2\x82\xAC" + "tail");
    EXPECT_EQ(split.substr(split.size() - 3), "\xE2\x82\xAC") << "the euro sign is the 300th character, kept whole";
}

class CrashReportsTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        // The file logger starts again in this test's folder.
        Logger::Cleanup();
    }

    std::filesystem::path CrashLog() const { return Runtime::StorageRoots::LocalFolder() / CrashReports::CRASH_LOG_FILENAME; }
    std::filesystem::path Mark() const { return Runtime::StorageRoots::LocalFolder() / RunMark::FILENAME; }
    std::filesystem::path Log(std::string_view name = FileLogger::FileName) const
    {
        return Runtime::StorageRoots::LocalFolder() / name;
    }

    struct ChildRun {
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;   // the signal that ended it, for a crash
        std::string output;
    };
    // Runs the crash child on this test's data folder with the settings store closed.
    ChildRun RunChild(const char* failure)
    {
        Runtime::SettingsStore::SetCurrent(nullptr);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(CRASH_REPORT_CHILD, {QString::fromStdString(Runtime::StorageRoots::AppDataFolder().string()), failure});
        if (!child.waitForFinished(30000)) {
            ADD_FAILURE() << failure << " did not end";
            child.kill();
            child.waitForFinished();
        }
        return {child.exitStatus(), child.exitCode(), child.readAllStandardOutput().toStdString()};
    }
};

// How the crash child ends when its own SIGSEGV action ran ("fault", "sent").
constexpr int RecordedExitCode = 40;

// What the crash child printed after `label` (a number in `base`); nothing when it did not.
std::optional<std::intmax_t> Printed(const std::string& output, const std::string& label, int base = 10)
{
    for (const std::string& line : TestSupport::Lines(output)) {
        if (line.starts_with(label + " "))
            return std::stoll(line.substr(label.size() + 1), nullptr, base);
    }
    return std::nullopt;
}

TEST_F(CrashReportsTest, Report_MarksTheCrashStoresTheSummaryAndAppendsEachRunsLog)
{
    // Given a crash whose exception wraps the cause
    Logger::InfoT("Test", "before the first crash");
    std::exception_ptr nested;
    try {
        try {
            throw std::runtime_error("the cause");
        } catch (...) {
            std::throw_with_nested(std::logic_error("the wrapper"));
        }
    } catch (...) {
        nested = std::current_exception();
    }

    // When it is reported, and later a second one
    CrashReports::OnUnhandledException(nested, "   at Thrower()\n   at main()\n");
    EXPECT_TRUE(CrashReports::ApplicationCrashed());
    EXPECT_EQ(CrashReports::LastExceptionInfo(), "the cause\nat Thrower()\n...\nat main()\n");
    Logger::InfoT("Test", "before the second crash");
    CrashReports::OnUnhandledException(Failure("second"));

    // Then the crash log holds both runs' logs, the older first, and the summary is the latest
    const std::string log = ReadFile(CrashLog());
    const auto first = log.find("the cause");
    const auto second = log.find("second");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
    EXPECT_EQ(log.find("the wrapper"), std::string::npos) << "reported as the inner exception";
    EXPECT_EQ(CrashReports::LastExceptionInfo(), "second\n");
}

TEST_F(CrashReportsTest, Report_WithoutAnException)
{
    CrashReports::OnUnhandledException(nullptr);
    EXPECT_EQ(CrashReports::LastExceptionInfo(), "Unhandled exception was null.");
    EXPECT_THAT(ReadFile(CrashLog()), ::testing::HasSubstr("There was an unhandled exception but the exception object is null."));
}

TEST_F(CrashReportsTest, Report_UnwritableLocalFolder_StillStoresFlagAndSummary)
{
    // Given a local folder that cannot exist: a file in its place
    const auto local = Runtime::StorageRoots::AppDataFolder() / "LocalState";
    std::filesystem::remove_all(local);
    std::ofstream(local) << "not a folder";

    // When a crash is reported, nothing escapes and the settings still say what happened
    CrashReports::OnUnhandledException(Failure("disk trouble"));
    EXPECT_TRUE(CrashReports::ApplicationCrashed());
    EXPECT_EQ(CrashReports::LastExceptionInfo(), "disk trouble\n");
    std::filesystem::remove(local);
}

TEST_F(CrashReportsTest, Report_SettingsThatCannotBeWritten_DoNotThrow)
{
    // Given a settings store that is gone (closed underneath the properties)
    Runtime::SettingsStore::SetCurrent(nullptr);
    std::filesystem::remove(Runtime::StorageRoots::SettingsFile());
    std::filesystem::create_directories(Runtime::StorageRoots::SettingsFile());   // a folder where the file was

    // When a crash is reported, the handler returns and the log is still saved
    CrashReports::OnUnhandledException(Failure("no settings"));
    EXPECT_THAT(ReadFile(CrashLog()), ::testing::HasSubstr("no settings"));
    std::filesystem::remove(Runtime::StorageRoots::SettingsFile());
}

TEST_F(CrashReportsTest, CrashLog_KeepsItsNewestMebibyte)
{
    // Given a crash log filled by earlier crashes
    {
        std::ofstream old(CrashLog(), std::ios::binary);
        for (int i = 0; i < 30000; ++i)
            old << "old line " << i << " of an earlier crash loop\n";
    }
    ASSERT_GT(std::filesystem::file_size(CrashLog()), CrashReports::MaxCrashLogBytes);

    // When one more crash is reported
    CrashReports::OnUnhandledException(Failure("the newest crash"));

    // Then the file keeps at most 1 MiB, starting at a line, ending with the newest crash
    const std::string log = ReadFile(CrashLog());
    EXPECT_LE(log.size(), CrashReports::MaxCrashLogBytes);
    EXPECT_TRUE(log.starts_with("old line ")) << log.substr(0, 40);
    EXPECT_THAT(log, ::testing::HasSubstr("old line 29999 of"));
    EXPECT_THAT(log.substr(log.size() - 4096), ::testing::HasSubstr("the newest crash"));
}

// The app's handler end to end: an exception from a posted Qt event, and one that ends in
// std::terminate, reach the report; the report is on disk and the process ends. A failure
// on another thread while a report is written leaves that report whole.
TEST_F(CrashReportsTest, UncaughtFailure_ReportWrittenAndProcessAborts)
{
    const auto dataFolder = Runtime::StorageRoots::AppDataFolder();
    const struct {
        const char* failure;
        const char* message;
        const char* firstFrame;   // the innermost frame the summary names
    } cases[] = {{"event", "boom from a posted event", ""},
                 {"thread", "boom from a thread", ""},
                 {"ours", "boom of ours", "CrashReportChild.cpp:"},
                 // A second thread failing while the first report is written waits for it.
                 {"two", "boom while another fails", ""}};
    for (const auto& c : cases) {
        Runtime::SettingsStore::SetCurrent(nullptr);
        std::filesystem::remove(CrashLog());

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(CRASH_REPORT_CHILD, {QString::fromStdString(dataFolder.string()), c.failure});
        ASSERT_TRUE(child.waitForFinished(30000)) << c.failure;
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << c.failure;

        OpenStore();
        EXPECT_TRUE(CrashReports::ApplicationCrashed()) << c.failure;
        const std::string summary = CrashReports::LastExceptionInfo();
        EXPECT_TRUE(summary.starts_with(std::string(c.message) + "\nat ")) << summary;
        EXPECT_THAT(summary, ::testing::HasSubstr("\n...\nat ")) << summary;
        // An exception of ours is reported with the stack it was thrown from.
        EXPECT_THAT(summary.substr(0, summary.find("\n...")), ::testing::HasSubstr(c.firstFrame)) << summary;
        EXPECT_THAT(ReadFile(CrashLog()), ::testing::HasSubstr(c.message)) << c.failure;
    }
}

// Failures that leave a lock held, which the report may need: the process still ends,
// with the report when the lock was not needed, within the report's deadline otherwise.
TEST_F(CrashReportsTest, UncaughtFailure_WithALockHeld_ProcessStillEnds)
{
    const auto notAFolder = Runtime::StorageRoots::AppDataFolder() / "file";
    std::ofstream(notAFolder) << "not a folder";
    const struct {
        const char* failure;
        std::filesystem::path dataFolder;
        bool reportFinishes;
    } cases[] = {
        // Opening the store fails on a data folder that cannot be made; the report asks
        // for the store again, which fails again without waiting.
        {"unwritable", notAFolder / "data", true},
        // The store's own lock stays held by the failed thread: the report cannot mark
        // the crash, and the process ends without it.
        {"locked", Runtime::StorageRoots::AppDataFolder(), false},
    };
    for (const auto& c : cases) {
        Runtime::SettingsStore::SetCurrent(nullptr);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(CRASH_REPORT_CHILD, {QString::fromStdString(c.dataFolder.string()), c.failure});
        const auto limit = CrashReports::ReportDeadline + std::chrono::seconds(10);
        ASSERT_TRUE(child.waitForFinished(static_cast<int>(std::chrono::milliseconds(limit).count()))) << c.failure;
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << c.failure;
        const bool cutShort = child.readAll().toStdString().find("did not finish in time") != std::string::npos;
        EXPECT_EQ(cutShort, !c.reportFinishes) << c.failure;
    }
    OpenStore();
}

// A run that ends on a fatal signal or is killed leaves its mark, and the next start
// writes its crash report from its log, once. A run whose unhandled exception was
// reported leaves no mark: it is not reported twice.
TEST_F(CrashReportsTest, RunEndedWithoutClosing_TheNextStartReportsItOnce)
{
    const auto dataFolder = Runtime::StorageRoots::AppDataFolder();
    const struct {
        const char* failure;
        const char* ending;   // none: no mark is left
        bool stack;
    } cases[] = {{"signal", "Fatal signal 11 (Segmentation fault)", true},
                 {"overflow", "Fatal signal 11 (Segmentation fault)", true},
                 {"killed", "The app ended without closing", false},
                 {"event", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        Runtime::SettingsStore::SetCurrent(nullptr);
        std::filesystem::remove(CrashLog());
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Threads without a signal stack of their own, as in a build without the sanitizer
        // (which gives each thread one).
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":use_sigaltstack=0");
        child.setProcessEnvironment(environment);
        child.start(CRASH_REPORT_CHILD, {QString::fromStdString(dataFolder.string()), c.failure});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        OpenStore();
        if (!c.ending) {
            EXPECT_FALSE(std::filesystem::exists(Mark()));
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(Mark()));
        CrashReports::SetApplicationCrashed(false);

        // The next start reports it
        RunMark::Begin();
        RunMark::End();
        EXPECT_FALSE(std::filesystem::exists(Mark()));
        EXPECT_TRUE(CrashReports::ApplicationCrashed());
        const std::string summary = CrashReports::LastExceptionInfo();
        EXPECT_TRUE(summary.starts_with(c.ending)) << summary;
        EXPECT_EQ(summary.find("\n...\nat ") != std::string::npos, c.stack) << summary;
        const std::string log = ReadFile(CrashLog());
        EXPECT_THAT(log, ::testing::HasSubstr(c.ending));

        // and the start after that finds nothing to report
        std::filesystem::remove(CrashLog());
        RunMark::Begin();
        RunMark::End();
        EXPECT_FALSE(std::filesystem::exists(CrashLog()));
    }
}

// The action the run mark's handler replaced (a sanitizer's report, a debugger, the
// desktop's crash handler) is handed a fatal signal as it came: a fault with the address
// that faulted, a sent signal as a sent one. The mark holds the signal either way.
TEST_F(CrashReportsTest, FatalSignal_TheReplacedActionSeesItAsItCame)
{
    for (const bool fault : {true, false}) {
        SCOPED_TRACE(fault ? "fault" : "sent");
        std::filesystem::remove(Mark());
        const ChildRun run = RunChild(fault ? "fault" : "sent");
        ASSERT_EQ(run.status, QProcess::NormalExit) << "the replaced action never ran";
        EXPECT_EQ(run.code, RecordedExitCode);
        const auto code = Printed(run.output, "code");
        ASSERT_TRUE(code.has_value()) << run.output;
        if (fault) {
            EXPECT_GT(*code, 0) << "raised by the processor, not sent";
            ASSERT_TRUE(Printed(run.output, "expected", 16).has_value()) << run.output;
            EXPECT_EQ(Printed(run.output, "address", 16), Printed(run.output, "expected", 16)) << run.output;
        } else {
            EXPECT_LE(*code, 0) << "a signal that was sent";
        }
        const RunMark::Ending ending = RunMark::EndingOf(ReadFile(Mark()));
        EXPECT_EQ(ending.description, "Fatal signal 11 (Segmentation fault)");
        EXPECT_TRUE(ending.stackTrace.has_value());
    }
    OpenStore();
}

// The start after a run that ended without closing reports that run from its log as the
// run left it, keeps that log beside its own, and says in its own log how the run ended.
TEST_F(CrashReportsTest, NextStart_ReportsTheEarlierRunFromItsLog_AndSaysSoInItsOwn)
{
    ASSERT_EQ(RunChild("signal").status, QProcess::CrashExit);
    const std::string earlierLog = ReadFile(Log());
    ASSERT_THAT(earlierLog, ::testing::HasSubstr("The child runs: signal"));

    const ChildRun next = RunChild("start");
    EXPECT_EQ(next.status, QProcess::NormalExit);
    EXPECT_EQ(next.code, 0);

    EXPECT_EQ(ReadFile(Log(FileLogger::PreviousFileName)), earlierLog);
    EXPECT_TRUE(ReadFile(CrashLog()).starts_with(earlierLog)) << ReadFile(CrashLog());
    const auto lines = TestSupport::Lines(ReadFile(Log()));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), FileLogger::Header);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(FileLogger::Header)), 1);
    EXPECT_GE(TestSupport::LineWith(lines, "The previous run ended without closing (Fatal signal 11"), 1) << ReadFile(Log());
    EXPECT_GE(TestSupport::LineWith(lines, "The next run goes on"), 1) << ReadFile(Log());
    OpenStore();
}

// A second Ctrl+C while the app closes ends it at once, by SIGINT, as it ends a terminal
// program. The user asked for that: the run leaves no mark to be reported as a crash, and
// what it logged is in its log.
TEST_F(CrashReportsTest, SecondCtrlC_EndsTheRunAtOnce_WithoutAMark)
{
    const ChildRun run = RunChild("second-request");
    EXPECT_EQ(run.output.find("swallowed"), std::string::npos);
    EXPECT_EQ(run.status, QProcess::CrashExit);
    EXPECT_EQ(run.code, SIGINT);
    EXPECT_FALSE(std::filesystem::exists(Mark()));
    EXPECT_THAT(ReadFile(Log()), ::testing::HasSubstr("The session asks the app to end"));
    OpenStore();
}

TEST(RunMarkTest, EndingOf_ReadsTheSignalAndTheStack)
{
    const auto signal = RunMark::EndingOf("pid 12\nsignal 7\n/bin/app(+0x10)[0x1]\n/lib/libc.so.6(+0x20)[0x2]\n");
    EXPECT_EQ(signal.description, "Fatal signal 7 (Bus error)");
    EXPECT_EQ(signal.stackTrace, "   at /bin/app(+0x10)[0x1]\n   at /lib/libc.so.6(+0x20)[0x2]\n");
    const auto killed = RunMark::EndingOf("pid 12\n");
    EXPECT_TRUE(killed.description.starts_with("The app ended without closing")) << killed.description;
    EXPECT_FALSE(killed.stackTrace.has_value());
    EXPECT_FALSE(RunMark::EndingOf("pid 12\nsignal 15\n").stackTrace.has_value());
}

// The run's end delivers what is still posted while the application object lives: an element
// a panel released on the next turn, holding a running animation that posts as it stops, goes
// then, never in Qt's own clean-up, which would post under its queue's lock and wait on itself
// (the child would never end); and work that posts more work runs to its end.
TEST_F(CrashReportsTest, WorkPostedAtTheEnd_IsDeliveredBeforeQtCleansUp)
{
    const ChildRun run = RunChild("posted-at-end");
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.output.find("released while the application lived"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the chain of posts ended"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(Mark()));
}

// Work that does not end by the end of the run (stuck, or deaf to the closing) is left to end
// with the process: nothing it uses is destroyed under it, the run keeps its exit code and
// counts as closed, and one warning, in the flushed log, names the work by where it was started.
TEST_F(CrashReportsTest, WorkStillRunningAtTheEnd_EndsWithTheProcess_NamedInOneWarning)
{
    const ChildRun run = RunChild("work-left");
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 41) << run.output;
    EXPECT_EQ(run.output.find("the object the work uses went"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("the end went on"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(Mark()));
    const auto lines = TestSupport::Lines(ReadFile(Log()));
    const auto warnings = std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("WARN"); });
    EXPECT_EQ(warnings, 1) << ReadFile(Log());
    EXPECT_NE(TestSupport::LineWith(lines, "Background work still running as the app ends"), -1) << ReadFile(Log());
    EXPECT_NE(TestSupport::LineWith(lines, "CrashReportChild.cpp:"), -1) << ReadFile(Log());
    OpenStore();
}

} // namespace
} // namespace AppFrameworkTests
