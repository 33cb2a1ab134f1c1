#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Log/LoggerDispatcher.h"
#include "platform/WinUtils/Log/QtMessageRouter.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UiThread.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/TextLines.h"
#include "tests/support/ScopedEnvironment.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Veltrix::WinUtils::Launcher;
using Veltrix::WinUtils::StorageManager;
using Veltrix::WinUtils::Log::FailureLog;
using Veltrix::WinUtils::Log::FileLogger;
using Veltrix::WinUtils::Log::Logger;
using Veltrix::WinUtils::Log::LoggerDispatcher;
using LogLevel = Logger::LogLevel;

namespace {

using TestSupport::LineWith;
using TestSupport::Lines;

const std::string Header(FileLogger::Header);

// "<LEVEL> yyyy-MM-dd HH:mm:ss.fff (t<id>)  (<total>/<current>)  -- " and the rest.
// (Qt's expressions: GCC 12 warns falsely inside std::regex in sanitizer builds.)
QRegularExpression LinePattern(const std::string& level, const std::string& rest)
{
    return QRegularExpression(QString::fromStdString(
        "^" + level + R"( \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \(t\d+\)  \(\d+/\d+\)  -- )" + rest + "$"));
}

QRegularExpressionMatch Match(const QRegularExpression& pattern, const std::string& line)
{
    return pattern.match(QString::fromStdString(line));
}

// The lines of the last entry of a log: its line and the stack trace lines after it.
std::vector<std::string> LastEntry(const std::string& text)
{
    const auto lines = Lines(text);
    const QRegularExpression start(R"(^(VERBOSE|DEBUG|INFO|WARN|ERROR) \d{4}-)");
    for (size_t i = lines.size(); i-- > 0;) {
        if (Match(start, lines[i]).hasMatch())
            return {lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end()};
    }
    return {};
}

} // namespace

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileLogger::Stop();
        m_savedLevel = Logger::Level();
        Runtime::StorageRoots::SetAppDataFolder(m_dataFolder);
        StorageManager::SetCurrent(nullptr);
    }

    void TearDown() override
    {
        FileLogger::Stop();
        Logger::SetLevel(m_savedLevel);
        Launcher::SetOpener(nullptr);
        LoggerDispatcher::SetAppName(std::nullopt);
        LoggerDispatcher::SetAppVersion(std::nullopt);
        LoggerDispatcher::SetEmailAddress("");
        Runtime::StorageRoots::SetAppDataFolder({});
        fs::remove_all(m_dataFolder);
    }

    fs::path LogFile() const { return m_dataFolder / "LocalState" / "VxNativeLog.txt"; }

    std::string FileText() const
    {
        std::ifstream in(LogFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    const fs::path m_dataFolder = fs::temp_directory_path() / ("mimblet-logger-" + std::to_string(::getpid()));
    LogLevel m_savedLevel = LogLevel::ERROR;
};

TEST_F(LoggerTest, Level_BelowIsDroppedWithoutFile_ErrorStartsTheFileWithTheHeader)
{
    // Given the release level
    Logger::SetLevel(LogLevel::ERROR);

    // When a Debug line is logged, then nothing is written, not even the file
    Logger::Debug("not written {0}", 1);
    Logger::DebugT("Tag", "not written");
    EXPECT_FALSE(fs::exists(LogFile()));

    // When an Error line is logged, then the file holds the header and the line
    Logger::ErrorT("AppContext", "Failed {0} times", 3);
    const auto lines = Lines(FileText());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Header);
    EXPECT_TRUE(Match(LinePattern("ERROR", "#AppContext -- Failed 3 times"), lines[1]).hasMatch()) << lines[1];
}

TEST_F(LoggerTest, EnabledFlags_FollowTheLevel)
{
    Logger::SetLevel(LogLevel::INFO);
    EXPECT_FALSE(Logger::VerboseEnabled());
    EXPECT_FALSE(Logger::DebugEnabled());
    EXPECT_TRUE(Logger::InfoEnabled());
    EXPECT_TRUE(Logger::WarnEnabled());
    EXPECT_TRUE(Logger::ErrorEnabled());
}

TEST_F(LoggerTest, LineFormat_TagsArgumentsExceptionsAndBadTemplates)
{
    Logger::SetLevel(LogLevel::VERBOSE);
    const std::runtime_error failure("disk full");
    std::exception_ptr pointer;
    try {
        try {
            throw std::out_of_range("inner");
        } catch (...) {
            std::throw_with_nested(Runtime::IOException("outer"));
        }
    } catch (...) {
        pointer = std::current_exception();
    }
    const Runtime::OperationCanceledException cancelled;
    const auto cancelledPointer = std::make_exception_ptr(Runtime::OperationCanceledException("stopped"));
    const auto noRoomPointer = std::make_exception_ptr(std::filesystem::filesystem_error(
        "write", std::make_error_code(std::errc::no_space_on_device)));

    struct Case {
        std::function<void()> log;
        std::string level;
        std::string rest; // a regular expression
    };
    const std::vector<Case> cases = {
        // A template without arguments is written as it is.
        {[] { Logger::InfoT("Tag", "value {0}"); }, "INFO", R"(#Tag -- value \{0\})"},
        {[] { Logger::InfoT("Tag", "value {0}", 42); }, "INFO", "#Tag -- value 42"},
        {[] { Logger::Verbose("plain"); }, "VERBOSE", "plain"},
        {[] { Logger::Warn("{0} and {1}", "a", true); }, "WARN", "a and True"},
        {[&] { Logger::Debug(failure, "write"); }, "DEBUG", "write <std::runtime_error: disk full>"},
        {[&] { Logger::ErrorT("Store", failure, "save {0}", "x"); }, "ERROR", "#Store -- save x <std::runtime_error: disk full>"},
        {[&] { Logger::Error(pointer, "nested"); }, "ERROR", "nested <Runtime::IOException: outer ---> std::out_of_range: inner>"},
        // Below ERROR an exception tells an expected condition: one line, no trace.
        {[&] { Logger::WarnT("Net", pointer, "gave up"); }, "WARN", "#Net -- gave up <Runtime::IOException: outer ---> std::out_of_range: inner>"},
        // A failure of awaited work: at its level, unless it was cancelled, which is no
        // failure and one INFO line, held by reference or by pointer.
        {[&] { FailureLog::Write(LogLevel::ERROR, "Sheet", failure, "The sheet failed"); }, "ERROR",
         "#Sheet -- The sheet failed <std::runtime_error: disk full>"},
        {[&] { FailureLog::Write(LogLevel::WARN, "Sheet", pointer, "No copy in {0}", "x"); }, "WARN",
         "#Sheet -- No copy in x <Runtime::IOException: outer ---> std::out_of_range: inner>"},
        {[&] { FailureLog::Write(LogLevel::ERROR, "Sheet", cancelled, "The sheet failed"); }, "INFO",
         "#Sheet -- Cancelled: The sheet failed <Runtime::OperationCanceledException: The operation was canceled.>"},
        {[&] { FailureLog::Write(LogLevel::WARN, "Sheet", cancelledPointer, "No copy in {0}", "x"); }, "INFO",
         "#Sheet -- Cancelled: No copy in x <Runtime::OperationCanceledException: stopped>"},
        // A full disk is no fault of the program: a warning, without a stack.
        {[&] { FailureLog::Write(LogLevel::ERROR, "Sheet", noRoomPointer, "Not saved"); }, "WARN",
         "#Sheet -- Not saved <std::filesystem::.*filesystem_error: .*No space left on device>"},
        // A template that does not match its arguments is kept, with a note.
        {[] { Logger::InfoT("Tag", "missing {1}", "a"); }, "INFO", R"(#Tag -- missing \{1\} \[format error: .*; arguments: 'a'\])"},
    };
    for (const auto& c : cases) {
        EXPECT_NO_THROW(c.log());
        const auto entry = LastEntry(FileLogger::ReadLog());
        ASSERT_FALSE(entry.empty());
        // An error's exception brings its stack trace on lines of its own, and the entry
        // closes it; a lower level's stays on the line
        std::string rest = c.rest;
        const bool traced = rest.ends_with(">") && c.level == "ERROR";
        if (traced)
            rest.pop_back();
        EXPECT_TRUE(Match(LinePattern(c.level, rest), entry[0]).hasMatch()) << entry[0];
        EXPECT_EQ(entry.size() > 1, traced) << entry[0];
        for (size_t i = 1; i < entry.size(); ++i)
            EXPECT_TRUE(entry[i].starts_with("   ")) << entry[i];
        if (traced) {
            EXPECT_TRUE(entry.back().ends_with(">")) << entry.back();
        }
    }
}

namespace {

volatile int g_calls = 0;

[[gnu::noinline]] void SaveTheGame()
{
    g_calls = g_calls + 1;
    throw Runtime::IOException("disk full");
}

[[gnu::noinline]] void ReportTheFailure(const std::exception& e)
{
    Logger::ErrorT("Store", e, "Save failed");
    g_calls = g_calls + 1;
}

void LogAndCheckNamedTraces();

} // namespace

// Off the UI thread the trace names its frames.
TEST_F(LoggerTest, ExceptionText_CarriesWhereItWasThrown_OrElseWhereItWasLogged)
{
    Logger::SetLevel(LogLevel::ERROR);
    std::thread([] { LogAndCheckNamedTraces(); }).join();
}

// The UI thread never waits for the debug information: its lines keep the trace as module
// offsets, which addr2line names later.
TEST_F(LoggerTest, ExceptionText_OnTheUiThread_KeepsTheTraceUnnamed)
{
    ASSERT_TRUE(Runtime::IsUiThread());
    Logger::SetLevel(LogLevel::ERROR);
    try {
        SaveTheGame();
    } catch (const std::exception& e) {
        ReportTheFailure(e);
    }
    const auto entry = LastEntry(FileLogger::ReadLog());
    ASSERT_GE(entry.size(), 2u);
    EXPECT_TRUE(entry[0].ends_with("#Store -- Save failed <Runtime::IOException: disk full")) << entry[0];
    for (size_t i = 1; i < entry.size(); ++i)
        EXPECT_TRUE(Match(QRegularExpression(QStringLiteral(R"(^   at \?\? \(.+\+0x[0-9a-f]+\)>?$)")), entry[i]).hasMatch()) << entry[i];
    EXPECT_EQ(LineWith(entry, "SaveTheGame"), -1);
}

namespace {

void LogAndCheckNamedTraces()
{
    // Given one of our exceptions, thrown in one function and logged in another
    try {
        SaveTheGame();
    } catch (const std::exception& e) {
        ReportTheFailure(e);
    }
    // Then its trace starts where it was thrown
    auto entry = LastEntry(FileLogger::ReadLog());
    ASSERT_GE(entry.size(), 2u);
    EXPECT_TRUE(entry[0].ends_with("#Store -- Save failed <Runtime::IOException: disk full")) << entry[0];
    EXPECT_NE(entry[1].find("SaveTheGame"), std::string::npos) << entry[1];
    EXPECT_EQ(LineWith(entry, "logged from"), -1);

    // Given a std:: exception, which keeps no trace of its own
    ReportTheFailure(std::runtime_error("bad reply"));
    // Then the trace shows where it was logged, without the logger's own frames
    entry = LastEntry(FileLogger::ReadLog());
    ASSERT_GE(entry.size(), 3u);
    EXPECT_EQ(entry[1], "   --- logged from ---");
    EXPECT_NE(entry[2].find("ReportTheFailure"), std::string::npos) << entry[2];
    EXPECT_EQ(LineWith(entry, "Log::Logger::"), -1);

    // Given an exception nested in another, both ours: the inner trace comes first
    try {
        try {
            SaveTheGame();
        } catch (...) {
            std::throw_with_nested(Runtime::InvalidOperationException("cannot save"));
        }
    } catch (const std::exception& e) {
        Logger::Error(e, "nested");
    }
    entry = LastEntry(FileLogger::ReadLog());
    EXPECT_TRUE(entry[0].ends_with("<Runtime::InvalidOperationException: cannot save ---> Runtime::IOException: disk full"))
        << entry[0];
    const int end = LineWith(entry, "   --- End of inner exception stack trace ---");
    ASSERT_GT(end, 0);
    EXPECT_LT(LineWith(entry, "SaveTheGame"), end);
    EXPECT_TRUE(entry.back().ends_with(">"));
}

} // namespace

// One header per run: a writer stopped to read the file, or by the app's closing (which
// logs its end afterwards), goes on in the same session; a cleared file starts a new one.
TEST_F(LoggerTest, ReadLogAndStop_StopTheWriter_NextLineContinuesTheSession)
{
    Logger::SetLevel(LogLevel::ERROR);
    EXPECT_EQ(FileLogger::ReadLog(), ""); // no file yet

    Logger::Error("first");
    const std::string first = FileLogger::ReadLog();
    Logger::Error("second");
    Logger::Cleanup();
    Logger::Error("third");

    const auto lines = Lines(FileText());
    ASSERT_EQ(lines.size(), 4u) << FileText();
    EXPECT_EQ(Lines(first).size(), 2u);
    EXPECT_EQ(lines[0], Header);
    EXPECT_TRUE(lines[1].ends_with("-- first"));
    EXPECT_TRUE(lines[2].ends_with("-- second"));
    EXPECT_TRUE(lines[3].ends_with("-- third"));

    FileLogger::Clear();
    Logger::Error("next run");
    EXPECT_EQ(Lines(FileText()).front(), Header);
}

TEST_F(LoggerTest, Clear_LeavesOnlyTheHeader_AndKeepsOneEarlierRunBesideIt)
{
    const auto previousText = [this] {
        std::ifstream in(m_dataFolder / "LocalState" / FileLogger::PreviousFileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Logger::SetLevel(LogLevel::ERROR);
    FileLogger::Clear(); // first run: nothing to keep
    EXPECT_EQ(FileText(), Header + "\n");

    // Two runs later, the last run's log is kept and the one before it is gone
    Logger::Error("older run");
    FileLogger::Clear();
    Logger::Error("last run");
    FileLogger::Clear();
    Logger::Error("this run");
    const auto lines = Lines(FileText());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Header);
    EXPECT_TRUE(lines[1].ends_with("-- this run"));
    const auto previous = Lines(previousText());
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_TRUE(previous[1].ends_with("-- last run"));

    // The app's start begins its log once: a later start of it in the same run (where the
    // app's context is made) keeps what the run logged since
    Logger::ClearSavedLog();
    Logger::Error("still this run");
    EXPECT_EQ(Lines(FileText()).size(), 3u) << FileText();
    EXPECT_EQ(Lines(previousText()), previous);
}

TEST_F(LoggerTest, WarningsAndErrorsAlsoGoToStderr)
{
    Logger::SetLevel(LogLevel::INFO);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Logger::InfoT("Tag", "only in the file");
    Logger::WarnT("Tag", "a warning {0}", 1);
    qWarning("a Qt warning");
    Logger::ErrorT("Tag", "an error");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Each once, as the file has it
    const auto lines = Lines(errors);
    ASSERT_EQ(lines.size(), 3u) << errors;
    EXPECT_TRUE(Match(LinePattern("WARN", "#Tag -- a warning 1"), lines[0]).hasMatch()) << lines[0];
    EXPECT_TRUE(Match(LinePattern("WARN", "#Qt -- a Qt warning"), lines[1]).hasMatch()) << lines[1];
    EXPECT_TRUE(Match(LinePattern("ERROR", "#Tag -- an error"), lines[2]).hasMatch()) << lines[2];
    EXPECT_NE(FileText().find("only in the file"), std::string::npos);
}

// The default level keeps the file to errors, but a terminal still hears every warning,
// the app's and Qt's, in the log's format; Qt's chatter below the level is dropped, not
// printed raw.
TEST_F(LoggerTest, AtTheErrorLevel_WarningsStillReachStderrInTheLogsFormat_QtChatterNothing)
{
    Logger::SetLevel(LogLevel::ERROR);
    Logger::Error("started");   // routes Qt's messages
    testing::internal::CaptureStderr();
    Logger::WarnT("Tag", "a warning");
    qWarning("a Qt warning");
    qInfo("Qt chatter");
    qDebug("more chatter");
    Logger::InfoT("Tag", "not written");
    FailureLog::Write(LogLevel::ERROR, "Tag", Runtime::OperationCanceledException(), "cancelled, not written");
    const std::string errors = testing::internal::GetCapturedStderr();

    const auto lines = Lines(errors);
    ASSERT_EQ(lines.size(), 2u) << errors;
    EXPECT_TRUE(Match(LinePattern("WARN", "#Tag -- a warning"), lines[0]).hasMatch()) << lines[0];
    EXPECT_TRUE(Match(LinePattern("WARN", "#Qt -- a Qt warning"), lines[1]).hasMatch()) << lines[1];
    EXPECT_EQ(FileText().find("warning"), std::string::npos) << FileText();
    EXPECT_EQ(FileText().find("cancelled"), std::string::npos) << FileText();
}

TEST_F(LoggerTest, UnwritableLocalFolder_LoggingNeverThrows_AndRecoversWhenItIsBack)
{
    // Given a local folder that cannot be made (a file stands where it belongs)
    Logger::SetLevel(LogLevel::ERROR);
    fs::create_directories(m_dataFolder);
    std::ofstream(m_dataFolder / "LocalState") << "not a folder";

    // When lines are logged, cleared and read, then nothing reaches the caller
    EXPECT_NO_THROW(Logger::Error("lost"));
    EXPECT_NO_THROW(Logger::ClearSavedLog());
    EXPECT_EQ(FileLogger::ReadLog(), "");

    // When the folder can be made again, then the next line is written
    fs::remove(m_dataFolder / "LocalState");
    Logger::Error("kept");
    const auto lines = Lines(FileText());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].ends_with("-- kept"));
}

namespace {

// The descriptor the log writer holds `file` open on; -1 when none.
int DescriptorOf(const fs::path& file)
{
    const fs::path target = fs::canonical(file);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == target)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// Points descriptor `fd` at /dev/full, where every write fails as on a full disk.
void FillUp(int fd)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(::dup2(full, fd), fd);
    ::close(full);
}

} // namespace

// A log file that cannot be written is reported once on stderr, as a warning in the log's
// own format; once a line is written again, a new failure is reported again.
TEST_F(LoggerTest, FailedWrite_IsReportedOnceInTheLogsFormat_AndAgainAfterARecovery)
{
    // Given a writer whose file fills up, and a device standing where the file was, so
    // that the writer cannot open it again either
    Logger::SetLevel(LogLevel::ERROR);
    Logger::Error("written");
    const int fd = DescriptorOf(LogFile());
    ASSERT_GE(fd, 0);
    fs::remove(LogFile());
    fs::create_symlink("/dev/full", LogFile());
    FillUp(fd);

    // When three lines are logged
    testing::internal::CaptureStderr();
    for (int i = 1; i <= 3; ++i)
        Logger::Error("lost {0}", i);
    auto lines = Lines(testing::internal::GetCapturedStderr());

    // Then stderr holds the failure once, in the log's format, and each line
    const QRegularExpression failure = LinePattern("WARN", "#FileLogger -- VxNativeLog\\.txt: write failed: .*No space left on device");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(Match(failure, lines[0]).hasMatch()) << lines[0];
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(Match(LinePattern("ERROR", "lost " + std::to_string(i)), lines[i]).hasMatch()) << lines[i];

    // When the file can be written again, a line is kept; when it fails anew, that is
    // reported once more
    fs::remove(LogFile());
    Logger::Error("kept");
    EXPECT_TRUE(FileText().ends_with("-- kept\n")) << FileText();
    FillUp(DescriptorOf(LogFile()));
    testing::internal::CaptureStderr();
    Logger::Error("lost again");
    lines = Lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Match(failure, lines[0]).hasMatch()) << lines[0];
}

TEST_F(LoggerTest, ManyThreads_LinesAreNeverInterleaved)
{
    Logger::SetLevel(LogLevel::INFO);
    constexpr int threads = 8;
    constexpr int perThread = 500;
    const std::string payload(200, 'x');
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t, &payload] {
            for (int i = 0; i < perThread; ++i)
                Logger::InfoT("Writer", "{0}:{1}:{2}", t, i, payload);
        });
    for (auto& writer : writers)
        writer.join();

    const auto lines = Lines(FileText());
    ASSERT_EQ(lines.size(), 1u + threads * perThread);
    const QRegularExpression pattern = LinePattern("INFO", "#Writer -- (\\d):(\\d+):" + payload);
    std::vector<int> next(threads, 0);
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto match = Match(pattern, lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i];
        // Each thread's lines keep their order.
        const int t = match.captured(1).toInt();
        EXPECT_EQ(match.captured(2).toInt(), next[t]++);
    }
}

TEST_F(LoggerTest, CrashLog_PlainAndWithTechnicalDetails)
{
    Logger::SetLevel(LogLevel::ERROR);
    Logger::Error("boom");
    const std::string log = FileLogger::ReadLog();

    EXPECT_EQ(Logger::GetCrashLog(false), log);

    // Initialize was never called: the app lines have nothing after their labels.
    const auto lines = Lines(Logger::GetCrashLog(true));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "=Auto Generated Technical Detail=");
    EXPECT_TRUE(lines[1].starts_with("DeviceManufactorer: "));
    EXPECT_TRUE(lines[2].starts_with("DeviceModel: "));
    EXPECT_TRUE(lines[3].starts_with("DeviceOSVer: "));
    EXPECT_EQ(lines[4], "AppName: ");
    EXPECT_EQ(lines[5], "AppVersion: ");
    EXPECT_EQ(lines[6], "Stack Trace:");
    EXPECT_EQ(lines[7], Header);

    Logger::Initialize("Mimblet", "1.2.3");
    const auto named = Lines(Logger::GetCrashLog(true));
    EXPECT_EQ(named[4], "AppName: Mimblet");
    EXPECT_EQ(named[5], "AppVersion: 1.2.3");
}

TEST_F(LoggerTest, EmailReport_DefaultComments_AndTheLogCannotAddMailFields)
{
    // Given a log holding text that would end the body and add a recipient if unescaped
    Logger::SetLevel(LogLevel::ERROR);
    Logger::Error("server said ?x=1&bcc=evil@example.com#frag+more");
    Logger::SetEmailAddress("crash@example.com");
    std::vector<QUrl> opened;
    Launcher::SetOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });

    for (const std::optional<std::string>& comments : {std::optional<std::string>(), std::optional<std::string>("")}) {
        opened.clear();
        LoggerDispatcher::EmailReport(comments);

        ASSERT_EQ(opened.size(), 1u);
        const QUrl& url = opened[0];
        EXPECT_EQ(url.scheme(), "mailto");
        EXPECT_EQ(url.path(), "crash@example.com");
        const QUrlQuery query(url.query(QUrl::FullyEncoded));
        ASSERT_EQ(query.queryItems().size(), 2);
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Windows Phone Crash report");
        const std::string body = query.queryItemValue("body", QUrl::FullyDecoded).toStdString();
        EXPECT_EQ(body, "User Comments:\n<Add any extra detail you'd like to here>\n" + Logger::GetCrashLog(true));
        EXPECT_NE(body.find("&bcc=evil@example.com#frag+more"), std::string::npos);
    }
}

TEST_F(LoggerTest, EmailAddress_TheGridsElseTheConfiguredDefault)
{
    std::vector<QUrl> opened;
    Launcher::SetOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });

    // Given a default recipient in the service configuration, the mail goes to it
    TestSupport::ScopedEnvironment address("MIMBLET_CRASH_REPORT_EMAIL_ADDRESS", "support@example.com");
    EXPECT_EQ(LoggerDispatcher::EmailAddress(), "support@example.com");
    LoggerDispatcher::EmailReport();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path(), "support@example.com");

    // When the grid names one, it replaces the default; the empty text goes back to it
    Logger::SetEmailAddress("grid@example.com");
    EXPECT_EQ(LoggerDispatcher::EmailAddress(), "grid@example.com");
    Logger::SetEmailAddress("");
    EXPECT_EQ(LoggerDispatcher::EmailAddress(), "support@example.com");

    // The repository's configuration names nobody
    address.Unset("MIMBLET_CRASH_REPORT_EMAIL_ADDRESS");
    EXPECT_EQ(LoggerDispatcher::EmailAddress(), "");
}

TEST_F(LoggerTest, QtMessages_ReachTheLogAtTheirLevels)
{
    // Given the log started (which routes Qt's messages into it)
    Logger::SetLevel(LogLevel::VERBOSE);
    Logger::Info("started");

    // When Qt and QML speak
    qDebug("a debug note");
    qInfo("an info {0}");
    qWarning("a warning");
    qCritical("a critical");
    const QLoggingCategory category("mimblet.test");
    qCWarning(category, "categorised");
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject { property int size: noSuchValue }", QUrl("file:///Broken.qml"));
        const std::unique_ptr<QObject> object(component.create());
    }
    Logger::SetLevel(LogLevel::WARN);
    qInfo("below the level");

    // Then each is a line at its level, tagged with its category
    const auto lines = Lines(FileText());
    const auto logged = [&lines](const std::string& level, const std::string& rest) {
        const QRegularExpression pattern = LinePattern(level, rest);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return Match(pattern, line).hasMatch(); });
    };
    EXPECT_TRUE(logged("DEBUG", "#Qt -- a debug note"));
    EXPECT_TRUE(logged("INFO", R"(#Qt -- an info \{0\})"));
    EXPECT_TRUE(logged("WARN", "#Qt -- a warning"));
    EXPECT_TRUE(logged("ERROR", "#Qt -- a critical"));
    EXPECT_TRUE(logged("WARN", R"(#mimblet\.test -- categorised)"));
    EXPECT_TRUE(logged("WARN", "#.* -- .*Broken\\.qml.*noSuchValue is not defined.*")) << FileText();
    EXPECT_FALSE(logged("INFO", ".*below the level"));
}

// The web engine's registration chatter as its first page opens is no warning of ours;
// every other Qt warning, a look-alike of another type or wording included, stays one.
TEST(QtMessageRouterTest, LevelOf_KnownEngineChatterIsDebug_OtherWarningsStayWarnings)
{
    using Veltrix::WinUtils::Log::QtMessageRouter;
    const std::string tail = " is neither a QObject, nor default- and copy-constructible.\nYou should not use it as a QML type.";
    struct Case {
        std::string message;
        QtMsgType type;
        LogLevel level;
    };
    const std::vector<Case> cases{
        {"QWebEngineCertificateError" + tail, QtWarningMsg, LogLevel::DEBUG},
        {"QWebEngineFullScreenRequest" + tail, QtWarningMsg, LogLevel::DEBUG},
        {"QWebEngineLoadingInfo" + tail, QtWarningMsg, LogLevel::DEBUG},
        {"QWebEngineLoadingInfo is neither a QObject, nor default- and copy-constructible, nor uncreatable.", QtWarningMsg,
         LogLevel::DEBUG},
        {"MyGadget" + tail, QtWarningMsg, LogLevel::WARN},
        {"Warning: QWebEngineLoadingInfo" + tail, QtWarningMsg, LogLevel::WARN},
        {"QWebEngineLoadingInfo: the page failed", QtWarningMsg, LogLevel::WARN},
        {"QWebEngineCertificateError" + tail, QtCriticalMsg, LogLevel::ERROR},
        {"QWebEngineCertificateError" + tail, QtInfoMsg, LogLevel::INFO},
        {"", QtWarningMsg, LogLevel::WARN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtMessageRouter::LevelOf(c.type, QString::fromStdString(c.message)), c.level) << c.message;
}

// Routed, such chatter is written at debug level and never reaches stderr.
TEST_F(LoggerTest, QtMessages_EngineChatterIsDebugAndOffStderr)
{
    Logger::SetLevel(LogLevel::VERBOSE);
    Logger::Info("started");   // routes Qt's messages
    testing::internal::CaptureStderr();
    qWarning().nospace() << "QWebEngineCertificateError is neither a QObject, nor default- and copy-constructible.\n"
                         << "You should not use it as a QML type.";
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors, "");
    const auto lines = Lines(FileText());
    const int line = LineWith(lines, "QWebEngineCertificateError is neither");
    ASSERT_GE(line, 0) << FileText();
    EXPECT_TRUE(Match(LinePattern("DEBUG", "#Qt -- QWebEngineCertificateError is neither.*"), lines[line]).hasMatch()) << lines[line];
}

TEST_F(LoggerTest, EmailReport_LongLogKeepsItsEnd)
{
    Logger::SetLevel(LogLevel::ERROR);
    for (int i = 0; i < 2000; ++i)
        Logger::Error("line {0}", i);
    std::string body;
    Launcher::SetOpener([&body](const QUrl& url) {
        body = QUrlQuery(url.query(QUrl::FullyEncoded)).queryItemValue("body", QUrl::FullyDecoded).toStdString();
        return true;
    });

    LoggerDispatcher::EmailReport("it crashed");

    EXPECT_LT(body.size(), LoggerDispatcher::MaxMailLogBytes + 1000);
    EXPECT_TRUE(body.starts_with("User Comments:\nit crashed\n=Auto Generated Technical Detail=\n"));
    EXPECT_NE(body.find("Stack Trace:\n[...]\n"), std::string::npos);
    EXPECT_TRUE(body.ends_with("-- line 1999\n"));
}

TEST_F(LoggerTest, SaveAndOpenCrashLog_WritesANewReportEachTimeAndOpensIt)
{
    Logger::SetLevel(LogLevel::ERROR);
    Logger::Error("boom");
    std::vector<QUrl> opened;
    Launcher::SetOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });

    // Not awaited: the reports are written on the pool and opened on the UI thread
    Logger::OpenCrashLog();
    Logger::OpenCrashLog();
    RuntimeTests::PumpUntil([&] { return opened.size() == 2; });

    const fs::path local = m_dataFolder / "LocalState";
    ASSERT_EQ(opened.size(), 2u);
    const std::set<std::string> files = {opened[0].toLocalFile().toStdString(), opened[1].toLocalFile().toStdString()};
    EXPECT_EQ(files, (std::set<std::string> {(local / "CrashReport.txt").string(), (local / "CrashReport (2).txt").string()}));
    std::ifstream in(local / "CrashReport.txt");
    const std::string report(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(report.starts_with("=Auto Generated Technical Detail=\n"));
    EXPECT_NE(report.find("-- boom"), std::string::npos);
}

TEST(LauncherTest, OnlyTheAppsSchemesAreOpened)
{
    std::vector<std::string> opened;
    Launcher::SetOpener([&opened](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        return true;
    });
    const std::vector<std::pair<std::string, bool>> cases = {
        {"mailto:a@example.com?subject=x", true},
        {"https://example.com/a", true},
        {"http://example.com/a", true},
        {"vx-0f8fad5b-d9cb-469f-a165-70867728950e://", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"not a url at all %zz", false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(Launcher::LaunchUri(address), allowed) << address;
    EXPECT_EQ(opened.size(), 4u);
    Launcher::SetOpener(nullptr);
}
