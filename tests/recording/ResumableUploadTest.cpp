// The resumable upload on its own against a fake upload session: resuming after a failed
// chunk, one token renewal on 401, stopping, and giving up.

#include "recording/Sharing/Youtube/ResumableUpload.h"
#include "tests/support/FakeBackEnd.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
} // namespace RecordingTests
