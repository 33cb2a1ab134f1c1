#include "platform/WinUtils/Web/BackgroundDownloader.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/VirtualClock.h"
#include "tests/support/FakeBackEnd.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::WinUtils::Web::BackgroundDownloader;
using Veltrix::WinUtils::Web::DownloadOperation;
using Veltrix::WinUtils::Web::HttpRequestException;
using namespace std::chrono_literals;

namespace {

std::string RandomBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Makes a file immutable while it lives: nobody, root included, may replace it, as on a
// disk that went read-only. Set() is false where the file system or the process cannot.
class ImmutableFile {
public:
    explicit ImmutableFile(fs::path file) : m_file(std::move(file)) {}
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    ~ImmutableFile()
    {
        if (m_set)
            Change(false);
    }

    bool Set() { return m_set = Change(true); }

private:
    bool Change(bool immutable) const
    {
        const int fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool changed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        changed = changed && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return changed;
    }

    fs::path m_file;
    bool m_set = false;
};

class BackgroundDownloaderTest : public ::testing::Test {
protected:
    fs::path Folder() const { return m_dir.path().toStdString(); }
    fs::path Result() const { return Folder() / "archives" / "hat.960.a.1.zip"; }

    // The download being waited for ends within `within` as a time-out, its partial file and
    // journal entry kept for a later attempt. One that does not end is stopped with its
    // downloader, so the wait ends before the test fails.
    void ExpectATimeOutKeptForLater(std::future<void>& waiting, std::unique_ptr<BackgroundDownloader>& downloader,
                                    const DownloadOperation& operation, std::chrono::seconds within)
    {
        const auto ended = waiting.wait_for(within);
        if (ended != std::future_status::ready)
            downloader.reset();
        ASSERT_EQ(ended, std::future_status::ready) << "the download did not end";
        try {
            waiting.get();
            ADD_FAILURE() << "the download completed";
        } catch (const HttpRequestException& e) {
            EXPECT_EQ(e.GetReason(), HttpRequestException::Reason::Timeout) << e.what();
        }
        EXPECT_FALSE(fs::exists(Result()));
        EXPECT_GT(fs::file_size(operation.PartialFile()), 0u);
        EXPECT_EQ(downloader->GetCurrentDownloads().size(), 1u);
    }

    QTemporaryDir m_dir;
    FakeBackEnd m_server;
};

TEST_F(BackgroundDownloaderTest, InterruptedDownload_IsResumedByTheNextRunByteForByte)
{
    // Given a server that drops the first transfer half-way and answers ranges after
    const std::string body = RandomBytes(300000);
    m_server.On("GET", "/a/hat.960.a.1.zip").Respond([&](const TestSupport::RecordedRequest& request) {
        if (!request.Header("Range"))
            return FakeReply(200, body, "application/zip").DroppingMidBody();
        return FakeReply(206, body, "application/zip"); // the server cuts out the range asked for
    });
    const std::string url = m_server.Url("/a/hat.960.a.1.zip");

    // When the first run's transfer is cut off
    {
        BackgroundDownloader downloader(Folder());
        auto operation = downloader.CreateDownload(url, Result());
        EXPECT_THROW(operation->StartAndWait(nullptr, {}), HttpRequestException);
        EXPECT_FALSE(fs::exists(Result()));
        ASSERT_TRUE(fs::exists(operation->PartialFile()));
        EXPECT_GT(fs::file_size(operation->PartialFile()), 0u);
    }

    // Then the next run finds it and finishes it from where it stopped
    BackgroundDownloader downloader(Folder());
    auto current = downloader.GetCurrentDownloads();
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]->RequestedUri(), url);
    std::vector<DownloadOperation::Progress> reports;
    current[0]->AttachAndWait([&](const DownloadOperation&, const DownloadOperation::Progress& p) { reports.push_back(p); }, {});
    EXPECT_EQ(ReadFile(Result()), body);
    EXPECT_FALSE(fs::exists(current[0]->PartialFile()));
    EXPECT_TRUE(downloader.GetCurrentDownloads().empty());
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=" + std::to_string(body.size() / 2) + "-");
    EXPECT_EQ(current[0]->GetResponseInformation().StatusCode, 206);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().Status, DownloadOperation::Status::Completed);
    EXPECT_EQ(reports.back().BytesReceived, body.size());
}

TEST_F(BackgroundDownloaderTest, ErrorReplies_LeaveNoFile)
{
    m_server.On("GET", "/missing.zip").Reply(FakeReply(404, "not here"));
    m_server.On("GET", "/moved.zip").Reply(FakeReply(302).WithHeader("Location", "ftp://127.0.0.1/x.zip"));
    BackgroundDownloader downloader(Folder());
    // The server's error status is a reason of its own, which the log tells from ours.
    const std::pair<const char*, HttpRequestException::Reason> cases[] = {
        {"/missing.zip", HttpRequestException::Reason::HttpStatus},
        {"/moved.zip", HttpRequestException::Reason::RefusedScheme},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        auto operation = downloader.CreateDownload(m_server.Url(path), Result());
        try {
            operation->StartAndWait(nullptr, {});
            ADD_FAILURE() << "no failure";
        } catch (const HttpRequestException& e) {
            EXPECT_EQ(e.GetReason(), reason) << e.what();
        }
        EXPECT_FALSE(fs::exists(Result()));
        EXPECT_FALSE(fs::exists(operation->PartialFile()));
    }
    EXPECT_TRUE(downloader.GetCurrentDownloads().empty());
    EXPECT_THROW(downloader.CreateDownload("file:///etc/passwd", Result()), HttpRequestException);
}

TEST_F(BackgroundDownloaderTest, PartialFileThatIsAlreadyWhole_CompletesOnRangeNotSatisfiable)
{
    const std::string body = RandomBytes(1000);
    m_server.On("GET", "/a.zip").Reply(FakeReply(416).WithHeader("Content-Range", "bytes */1000"));
    BackgroundDownloader downloader(Folder());
    auto operation = downloader.CreateDownload(m_server.Url("/a.zip"), Result());
    fs::create_directories(Result().parent_path());
    std::ofstream(operation->PartialFile(), std::ios::binary) << body;
    operation->StartAndWait(nullptr, {});
    EXPECT_EQ(ReadFile(Result()), body);
}

TEST_F(BackgroundDownloaderTest, RangeThatStopsShort_IsKeptAndResumedNotTakenAsWhole)
{
    // Given a server whose first answer is a range covering only the first 100 of 1000 bytes
    const std::string body = RandomBytes(1000);
    m_server.On("GET", "/a.zip").Respond([&](const TestSupport::RecordedRequest& request) {
        if (!request.Header("Range"))
            return FakeReply(206, body.substr(0, 100), "application/zip").WithHeader("Content-Range", "bytes 0-99/1000");
        return FakeReply(206, body, "application/zip"); // the server cuts out the range asked for
    });
    BackgroundDownloader downloader(Folder());
    auto first = downloader.CreateDownload(m_server.Url("/a.zip"), Result());

    // When it arrives, the download is incomplete: nothing is taken as the result
    EXPECT_THROW(first->StartAndWait(nullptr, {}), HttpRequestException);
    EXPECT_FALSE(fs::exists(Result()));
    EXPECT_EQ(fs::file_size(first->PartialFile()), 100u);
    first.reset();

    // Then the next attempt asks for the rest and completes the file
    auto current = downloader.GetCurrentDownloads();
    ASSERT_EQ(current.size(), 1u);
    current[0]->AttachAndWait(nullptr, {});
    EXPECT_EQ(ReadFile(Result()), body);
    EXPECT_EQ(m_server.Requests().back().Header("Range"), "bytes=100-");
}

TEST_F(BackgroundDownloaderTest, RangeWithoutAReadableTotal_IsNeverTakenAsTheWholeFile)
{
    // A range whose total is unknown or unreadable cannot show that the file is complete.
    int served = 0;
    for (const std::string range : {"bytes 0-99/*", "bytes 0-99/1000x", "bytes 0-99/"}) {
        SCOPED_TRACE(range);
        const std::string path = "/a" + std::to_string(++served) + ".zip";
        m_server.On("GET", path).Reply(FakeReply(206, RandomBytes(100), "application/zip").WithHeader("Content-Range", range));
        BackgroundDownloader downloader(Folder());
        auto download = downloader.CreateDownload(m_server.Url(path), Result());
        EXPECT_THROW(download->StartAndWait(nullptr, {}), HttpRequestException);
        EXPECT_FALSE(fs::exists(Result()));
        EXPECT_TRUE(downloader.GetCurrentDownloads().empty());
    }
}

TEST_F(BackgroundDownloaderTest, SecondTransferIntoAFileBeingDownloaded_IsRefused)
{
    m_server.On("GET", "/slow.zip").Reply(FakeReply(200, "late").Delayed(std::chrono::seconds(20)));
    BackgroundDownloader downloader(Folder());
    auto first = downloader.CreateDownload(m_server.Url("/slow.zip"), Result());
    std::stop_source stop;
    auto waiting = std::async(std::launch::async, [&] { first->StartAndWait(nullptr, stop.get_token()); });
    ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(5)));

    auto second = downloader.CreateDownload(m_server.Url("/slow.zip"), Result());
    EXPECT_THROW(second->StartAndWait(nullptr, {}), HttpRequestException);
    EXPECT_EQ(m_server.Requests().size(), 1u);
    // The refused one is forgotten (a later run would download the file a second time
    // over the finished one); the first keeps its entry.
    const auto current = downloader.GetCurrentDownloads();
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]->Guid(), first->Guid());

    stop.request_stop();
    EXPECT_THROW(waiting.get(), Runtime::OperationCanceledException);
}

TEST_F(BackgroundDownloaderTest, Cancel_EndsTheTransferAndForgetsIt)
{
    m_server.On("GET", "/slow.zip").Reply(FakeReply(200, "late").Delayed(std::chrono::seconds(20)));
    BackgroundDownloader downloader(Folder());
    downloader.CreateDownload(m_server.Url("/slow.zip"), Result());
    auto operation = downloader.CreateDownload(m_server.Url("/slow.zip"), Result());
    EXPECT_EQ(downloader.GetCurrentDownloads().size(), 1u); // the second replaced the first
    std::stop_source stop;
    std::thread canceller([&] {
        m_server.WaitForRequests(1, std::chrono::seconds(5));
        stop.request_stop();
    });
    EXPECT_THROW(operation->StartAndWait(nullptr, stop.get_token()), Runtime::OperationCanceledException);
    canceller.join();
    EXPECT_FALSE(fs::exists(Result()));
    EXPECT_TRUE(downloader.GetCurrentDownloads().empty());
}

TEST_F(BackgroundDownloaderTest, DownloaderGoingAway_EndsTheWaitAndKeepsTheDownloadForTheNextRun)
{
    // Given a transfer under way whose waiter holds only the operation
    m_server.On("GET", "/slow.zip").Reply(FakeReply(200, "late").Delayed(std::chrono::seconds(20)));
    auto downloader = std::make_unique<BackgroundDownloader>(Folder());
    auto operation = downloader->CreateDownload(m_server.Url("/slow.zip"), Result());
    auto waiting = std::async(std::launch::async, [&] { operation->StartAndWait(nullptr, {}); });
    ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(5)));

    // When the downloader goes (the app stops)
    downloader.reset();

    // Then the waiter returns at once and the next run still finds the download
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_THROW(waiting.get(), HttpRequestException);
    EXPECT_FALSE(fs::exists(Result()));
    EXPECT_EQ(BackgroundDownloader(Folder()).GetCurrentDownloads().size(), 1u);
}

// A file past the size limit is refused, whether its size is announced, shows only while
// it arrives, or is the total of a resumed range; it leaves no file and no journal entry.
TEST_F(BackgroundDownloaderTest, FileLargerThanTheLimit_IsRefusedAndLeavesNothing)
{
    constexpr std::uint64_t limit = 100000;
    m_server.On("GET", "/announced.zip").Reply(FakeReply(200, "", "application/zip").Generated(10 * limit, true));
    m_server.On("GET", "/chunked.zip").Reply(FakeReply(200, "", "application/zip").Generated(10 * limit, false));
    m_server.On("GET", "/exact.zip").Reply(FakeReply(200, "", "application/zip").Generated(limit, false));
    m_server.On("GET", "/resumed.zip")
        .Reply(FakeReply(206, RandomBytes(200), "application/zip").WithHeader("Content-Range", "bytes 100-199/1000000"));
    BackgroundDownloader downloader(Folder(), {limit, 1h});

    for (const char* path : {"/announced.zip", "/chunked.zip", "/resumed.zip"}) {
        SCOPED_TRACE(path);
        auto operation = downloader.CreateDownload(m_server.Url(path), Result());
        if (std::string_view(path) == "/resumed.zip") {
            fs::create_directories(Result().parent_path());
            std::ofstream(operation->PartialFile(), std::ios::binary) << RandomBytes(100);
        }
        EXPECT_THROW(operation->StartAndWait(nullptr, {}), HttpRequestException);
        EXPECT_FALSE(fs::exists(Result()));
        EXPECT_FALSE(fs::exists(operation->PartialFile()));
        EXPECT_TRUE(downloader.GetCurrentDownloads().empty());
    }
    downloader.CreateDownload(m_server.Url("/exact.zip"), Result())->StartAndWait(nullptr, {});
    EXPECT_EQ(fs::file_size(Result()), limit);
}

// A server that trickles a few bytes at a time never trips the stall rule; the attempt's
// deadline on the process clock ends it as a time-out, keeping what arrived for later.
TEST_F(BackgroundDownloaderTest, TransferPastItsDeadline_EndsAsATimeOutAndIsKeptForLater)
{
    auto clock = std::make_shared<Runtime::VirtualClock>();
    const auto previous = Runtime::Clock::SetCurrent(clock);
    m_server.On("GET", "/trickle.zip").Reply(FakeReply(200, "", "application/zip").Generated(100000, true, 2, 20ms));
    auto downloader = std::make_unique<BackgroundDownloader>(Folder(), BackgroundDownloader::Limits{1000000, 60s});
    auto operation = downloader->CreateDownload(m_server.Url("/trickle.zip"), Result());
    std::atomic<std::uint64_t> received = 0;
    auto waiting = std::async(std::launch::async, [&] {
        operation->StartAndWait([&](const DownloadOperation&, const DownloadOperation::Progress& p) { received = p.BytesReceived; }, {});
    });
    for (int i = 0; i < 500 && received < 4; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(received.load(), 4u);

    clock->Advance(59s);
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    clock->Advance(1s);

    ExpectATimeOutKeptForLater(waiting, downloader, *operation, 5s);
    Runtime::Clock::SetCurrent(previous);
}

// A server that trickles (2 bytes a second, below the floor) ends the transfer as a time-out
// after the low-speed time (shortened here from a minute), long before the deadline; what
// arrived is kept for a later attempt.
TEST_F(BackgroundDownloaderTest, TransferBelowTheSpeedFloor_EndsAsATimeOutLongBeforeTheDeadline)
{
    m_server.On("GET", "/trickle.zip").Reply(FakeReply(200, "", "application/zip").Generated(100000, true, 2, 1000ms));
    BackgroundDownloader::Limits limits;
    limits.LowSpeedTime = 2s;
    auto downloader = std::make_unique<BackgroundDownloader>(Folder(), limits);
    auto operation = downloader->CreateDownload(m_server.Url("/trickle.zip"), Result());
    auto waiting = std::async(std::launch::async, [&] { operation->StartAndWait({}, {}); });

    ExpectATimeOutKeptForLater(waiting, downloader, *operation, 30s);
}

// A resumed download names the version its partial file holds; a server whose file changed
// since sends the new one whole, which replaces the partial file instead of being spliced
// onto it.
TEST_F(BackgroundDownloaderTest, ResumeAfterTheFileChanged_StartsOverWithTheNewFile)
{
    const std::string before = RandomBytes(300000);
    const std::string after = std::string(300000, 'g'); // what FakeReply::Generated sends
    m_server.On("GET", "/hat.zip").Respond([&](const TestSupport::RecordedRequest& request) {
        if (!request.Header("Range"))
            return FakeReply(200, before, "application/zip").WithHeader("ETag", "\"v1\"").DroppingMidBody();
        // Now the server holds another file: it honours a range only for the version named.
        // (A generated body, which the server sends whole despite the Range.)
        if (request.Header("If-Range") && request.Header("If-Range") != "\"v2\"")
            return FakeReply(200, "", "application/zip").Generated(after.size(), false).WithHeader("ETag", "\"v2\"");
        return FakeReply(206, after, "application/zip").WithHeader("ETag", "\"v2\"");
    });
    {
        BackgroundDownloader downloader(Folder());
        EXPECT_THROW(downloader.CreateDownload(m_server.Url("/hat.zip"), Result())->StartAndWait(nullptr, {}),
                     HttpRequestException);
    }

    BackgroundDownloader downloader(Folder());
    auto current = downloader.GetCurrentDownloads();
    ASSERT_EQ(current.size(), 1u);
    current[0]->AttachAndWait(nullptr, {});

    EXPECT_EQ(m_server.Requests().back().Header("If-Range"), "\"v1\"");
    EXPECT_EQ(current[0]->GetResponseInformation().StatusCode, 200);
    EXPECT_TRUE(ReadFile(Result()) == after) << "the new file was spliced onto the old one's start";
}

// The journal cannot be written while transfers end (the disk went read-only): each
// download still ends as its transfer did, and the worker goes on with the next.
TEST_F(BackgroundDownloaderTest, JournalThatCannotBeWritten_TransfersStillEnd)
{
    m_server.On("GET", "/a.zip").Reply(FakeReply(200, "whole", "application/zip"));
    m_server.On("GET", "/missing.zip").Reply(FakeReply(404, "not here"));
    BackgroundDownloader downloader(Folder());
    auto whole = downloader.CreateDownload(m_server.Url("/a.zip"), Result());
    auto missing = downloader.CreateDownload(m_server.Url("/missing.zip"), Folder() / "archives" / "other.zip");
    ImmutableFile journal(Folder() / BackgroundDownloader::JournalFileName);
    if (!journal.Set())
        GTEST_SKIP() << "this file system or process cannot make a file immutable";

    whole->StartAndWait(nullptr, {});
    EXPECT_EQ(ReadFile(Result()), "whole");
    try {
        missing->StartAndWait(nullptr, {});
        ADD_FAILURE() << "a missing file completed";
    } catch (const HttpRequestException& e) {
        EXPECT_NE(std::string(e.what()).find("404"), std::string::npos) << e.what();
    }
    // The journal's failed replacements leave no temporary file behind.
    for (const auto& entry : fs::directory_iterator(Folder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".BackgroundTransfers.json")) << entry.path();
}

} // namespace
