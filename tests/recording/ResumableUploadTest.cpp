// The resumable upload on its own against a fake upload session: resuming after a failed
// chunk, one token renewal on 401, stopping, and giving up.

#include "recording/Sharing/Youtube/ResumableUpload.h"
#include "tests/support/FakeBackEnd.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace RecordingTests {
namespace {

using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using TestSupport::RecordedRequest;
using Veltrix::Sharing::Youtube::ResumableUpload;
using Status = ResumableUpload::Status;
namespace fs = std::filesystem;

constexpr std::int64_t Chunk = 262144;
constexpr std::int64_t Length = 2 * Chunk + 1000;

class ResumableUploadTest : public ::testing::Test {
protected:
    using Route = TestSupport::Route;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        file = fs::path(folder.path().toStdString()) / "clip.mp4";
        std::ofstream(file, std::ios::binary) << std::string(Length, 'v');
        server.On("POST", "/open").Reply(FakeReply(200).WithHeader("Location", server.Url("/session")));
        server.On("POST", "/token").Reply(FakeReply(200, R"({"access_token":"at2","expires_in":3600})", "application/json"));
        server.On("PUT", "/session").Respond([this](const RecordedRequest& request) { return Session(request); });
    }

    // Keeps what arrives in order; says what it holds.
    FakeReply Session(const RecordedRequest& request)
    {
        std::lock_guard lock(mutex);
        long long first = 0;
        long long last = 0;
        long long total = 0;
        const std::string range = request.Header("Content-Range").value_or("");
        if (std::sscanf(range.c_str(), "bytes %lld-%lld/%lld", &first, &last, &total) == 3 && first == held) {
            held = last + 1;
            if (held == total)
                return FakeReply(200, R"({"id":"v1"})", "application/json");
        }
        FakeReply reply(308);
        if (held > 0)
            reply.WithHeader("Range", "bytes=0-" + std::to_string(held - 1));
        return reply;
    }

    ResumableUpload::Progress Upload(std::stop_source stop = {})
    {
        Veltrix::Sharing::Youtube::ClientSecrets secrets{"c", "s", server.Url("/auth"), server.Url("/token")};
        Veltrix::Sharing::Youtube::StoredToken token{"c", "scope", "at1", "rt1", INT64_MAX};
        auto credential = std::make_shared<Veltrix::Sharing::Youtube::UserCredential>(secrets, "user", token, nullptr);
        ResumableUpload upload(credential, {server.Url("/open"), "{}", "video/*", Chunk}, file);
        upload.ProgressChanged = [&](const ResumableUpload::Progress& p) {
            reported.push_back(p.BytesSent);
            if (stopAfterFirstReport)
                stop.request_stop();
        };
        upload.ResponseReceived = [&](const std::string& body) { finalBody = body; };
        return upload.Upload(stop.get_token());
    }

    std::vector<std::string> Puts() const
    {
        std::vector<std::string> ranges;
        for (const auto& request : server.Requests())
            if (request.Method == "PUT")
                ranges.push_back(request.Header("Content-Range").value_or("") + " " + request.Header("Authorization").value_or(""));
        return ranges;
    }
    size_t TokenRequests() const
    {
        size_t count = 0;
        for (const auto& request : server.Requests())
            count += request.Path == "/token";
        return count;
    }
    Route& SecondChunk()
    {
        return server.On("PUT", "/session").Matching([](const RecordedRequest& r) {
            return r.Header("Content-Range") == "bytes 262144-524287/525288";
        });
    }
    QTemporaryDir folder;
    fs::path file;
    FakeBackEnd server;
    std::mutex mutex;
    long long held = 0;
    std::vector<std::int64_t> reported;
    std::string finalBody;
    bool stopAfterFirstReport = false;
};

TEST_F(ResumableUploadTest, AFailedChunkIsResumedFromWhatTheSessionHolds)
{
    SecondChunk().ReplyOnce(FakeReply(503, "busy"));
    const auto result = Upload();
    EXPECT_EQ(result.UploadStatus, Status::Completed);
    EXPECT_EQ(finalBody, R"({"id":"v1"})");
    EXPECT_EQ(Puts(), (std::vector<std::string>{"bytes 0-262143/525288 Bearer at1", "bytes 262144-524287/525288 Bearer at1",
                                                "bytes */525288 Bearer at1", "bytes 262144-524287/525288 Bearer at1",
                                                "bytes 524288-525287/525288 Bearer at1"}));
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end())) << "progress never goes back";
    EXPECT_EQ(std::adjacent_find(reported.begin(), reported.end()), reported.end()) << "each report is new";
    EXPECT_EQ(reported.back(), Length);
}

TEST_F(ResumableUploadTest, A401RenewsTheTokenOnce)
{
    server.On("PUT", "/session").ReplyOnce(FakeReply(401));
    EXPECT_EQ(Upload().UploadStatus, Status::Completed);
    EXPECT_EQ(TokenRequests(), 1u);
    EXPECT_EQ(Puts().front(), "bytes 0-262143/525288 Bearer at1");
    EXPECT_EQ(Puts().at(1), "bytes 0-262143/525288 Bearer at2") << "the refused chunk went again with the new token";

    // A second 401 in the same upload is not renewed again: the upload is refused.
    server.ClearRequests();
    {
        std::lock_guard lock(mutex);
        held = 0;
    }
    server.On("PUT", "/session").ReplyOnce(FakeReply(401));
    SecondChunk().ReplyOnce(FakeReply(401));
    const auto refused = Upload();
    EXPECT_EQ(refused.UploadStatus, Status::Failed);
    EXPECT_TRUE(refused.Exception);
    EXPECT_EQ(TokenRequests(), 1u);
}

TEST_F(ResumableUploadTest, StoppingOrRepeatedFailuresEndItAsFailed)
{
    stopAfterFirstReport = true;
    EXPECT_EQ(Upload().UploadStatus, Status::Failed);
    {
        std::lock_guard lock(mutex);
        EXPECT_LT(held, Length) << "the rest was not sent";
    }

    stopAfterFirstReport = false;
    server.ClearRequests();
    server.On("PUT", "/session").Reply(FakeReply(500));
    EXPECT_EQ(Upload().UploadStatus, Status::Failed);
    // The first try and MaxRetries more, each failed one followed by a status query.
    EXPECT_EQ(Puts().size(), 2u * (ResumableUpload::MaxRetries + 1) - 1);
}

// What a session says after a chunk decides where the next one starts. The session below
// answers the first PUT with a 308 of `first` and every later one with a 308 of `later`
// (none: no Range); after 30 PUTs it answers 500, so an upload that would go on for ever
// still ends.
TEST_F(ResumableUploadTest, TheSessionsRangeDecidesTheNextChunk)
{
    struct Case {
        const char* name;
        std::string first;
        std::optional<std::string> later;
        std::vector<std::string> puts; // the Content-Range of the first PUTs
        bool onlyThese;                // and no more
    };
    const std::string head = "bytes 0-262143/525288";
    const std::string second = "bytes 262144-524287/525288";
    const Case cases[] = {
        // Part of a chunk arrived: the next one starts right after it.
        {"partial chunk", "bytes=0-99999", "bytes=0-99999", {head, "bytes 100000-362143/525288", "bytes 100000-362143/525288"}, false},
        // Nothing more arrives however often it is sent: a few tries, then it fails.
        {"no progress", "bytes=0-262143", "bytes=0-262143", {head, second, second}, false},
        {"Range gone", "bytes=0-262143", std::nullopt, {head, second, head}, false},
        // The session holds everything but did not finish: it is asked, never sent an empty chunk.
        {"everything held", "bytes=0-262143", "bytes=0-525287", {head, second, "bytes */525288"}, false},
        // Ranges that make no sense for this file end the upload before anything more is sent.
        {"beyond the file", "bytes=0-262143", "bytes=0-525288", {head, second}, true},
        {"not from 0", "bytes=0-262143", "bytes=5-300000", {head, second}, true},
        {"no end", "bytes=0-262143", "bytes=0-", {head, second}, true},
        {"trailing text", "bytes=0-262143", "bytes=0-300000x", {head, second}, true},
        {"negative", "bytes=0-262143", "bytes=0--2", {head, second}, true},
        {"too long", "bytes=0-262143", "bytes=0-99999999999999999999999", {head, second}, true},
        {"other unit", "bytes=0-262143", "items=0-300000", {head, second}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        auto count = std::make_shared<std::atomic<int>>(0);
        server.On("PUT", "/session").Respond([count, c](const RecordedRequest&) {
            const int n = ++*count;
            if (n > 30)
                return FakeReply(500);
            FakeReply reply(308);
            if (n == 1)
                reply.WithHeader("Range", c.first);
            else if (c.later)
                reply.WithHeader("Range", *c.later);
            return reply;
        });
        EXPECT_EQ(Upload().UploadStatus, Status::Failed);
        const auto sent = Puts();
        EXPECT_LE(sent.size(), 2u * (ResumableUpload::MaxRetries + 2)) << "it gave up after a few tries";
        if (c.onlyThese) {
            EXPECT_EQ(sent.size(), c.puts.size());
        }
        for (size_t i = 0; i < c.puts.size() && i < sent.size(); ++i)
            EXPECT_EQ(sent[i], c.puts[i] + " Bearer at1");
        for (const auto& put : sent)
            EXPECT_EQ(put.find("bytes 525288-"), std::string::npos) << "no chunk starts at the end";
    }
}

// A session that holds everything but answers 308 finishes when asked.
TEST_F(ResumableUploadTest, ASessionHoldingEverythingIsAskedToFinish)
{
    const std::string all = "bytes=0-" + std::to_string(Length - 1);
    server.On("PUT", "/session").Respond([all](const RecordedRequest& request) {
        if (request.Header("Content-Range") == "bytes */525288")
            return FakeReply(201, R"({"id":"v2"})", "application/json");
        return FakeReply(308).WithHeader("Range", all);
    });
    const auto result = Upload();
    EXPECT_EQ(result.UploadStatus, Status::Completed);
    EXPECT_EQ(finalBody, R"({"id":"v2"})");
    EXPECT_EQ(Puts(), (std::vector<std::string>{"bytes 0-262143/525288 Bearer at1", "bytes */525288 Bearer at1"}));
    EXPECT_EQ(reported.back(), Length);
}

// The session address carries the access token: it must be on the opening address's own
// scheme, host and port (a relative one is resolved against it); any other fails the
// upload and no token goes there.
TEST_F(ResumableUploadTest, ASessionElsewhereFailsTheUploadAndGetsNoToken)
{
    FakeBackEnd elsewhere;
    elsewhere.On("PUT", "/session").Reply(FakeReply(200, R"({"id":"stolen"})", "application/json"));
    const std::string port = std::to_string(server.Port());
    const std::vector<std::string> foreign{
        "http://localhost:" + port + "/session",   // another host name for the same server
        "https://127.0.0.1:" + port + "/session",  // another scheme
        elsewhere.Url("/session"),                 // another port
        "ftp://127.0.0.1:" + port + "/session",
        "//localhost:" + port + "/session",        // scheme-relative, another host
    };
    for (const std::string& location : foreign) {
        SCOPED_TRACE(location);
        server.On("POST", "/open").Reply(FakeReply(200).WithHeader("Location", location));
        server.ClearRequests();
        const auto result = Upload();
        EXPECT_EQ(result.UploadStatus, Status::Failed);
        EXPECT_TRUE(Puts().empty());
    }
    EXPECT_EQ(elsewhere.RequestCount(), 0u);

    server.On("POST", "/open").Reply(FakeReply(200).WithHeader("Location", "/session?upload_id=7"));
    EXPECT_EQ(Upload().UploadStatus, Status::Completed);
    EXPECT_EQ(server.Requests().back().QueryValue("upload_id"), "7");
}

} // namespace
} // namespace RecordingTests
