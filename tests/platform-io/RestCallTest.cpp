#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <stop_token>
#include <thread>
#include <utility>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::WinUtils::Web::HttpRequestException;
using Veltrix::WinUtils::Web::RestCall;
using Veltrix::WinUtils::Web::RestResponse;
using Veltrix::WinUtils::Web::Url;

namespace {

constexpr const char* Agent = "Mimblet/1.0 (test)";

HttpRequestException::Reason ReasonOf(const RestResponse& response)
{
    try {
        std::rethrow_exception(response.Exception);
    } catch (const HttpRequestException& e) {
        return e.GetReason();
    }
}

// Every failure looks the same to the caller: an exception, no status, no body.
void ExpectFailure(const RestResponse& response, HttpRequestException::Reason reason)
{
    ASSERT_TRUE(response.Exception);
    EXPECT_EQ(ReasonOf(response), reason) << response.ExceptionText();
    EXPECT_FALSE(response.StatusCode);
    EXPECT_FALSE(response.ResponseData);
    EXPECT_FALSE(response.ResponseStream);
}

std::string Gzip(const std::string& text)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16 /* gzip wrapper */, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

class RestCallTest : public ::testing::Test {
protected:
    void TearDown() override { RestCall::SetTimeout(RestCall::DefaultTimeout); }

    FakeBackEnd m_server;
};

} // namespace

TEST_F(RestCallTest, GetString_SendsParametersInOrderWithUserAgent)
{
    // Given a server that answers the grid path
    m_server.On("GET", "/rest/parlora/v3/app/").Reply({200, R"({"ok":true})", "application/json"});
    Url url("{0}/rest/parlora/v3/{1}/", m_server.BaseUrl(), "app");
    url.SetParameter("uid", "a b&c=d").SetParameter("w", 720.5).SetParameter("tzo", int64_t{-5}).SetParameter("debug", false);

    // When it is fetched as text
    const RestResponse response = RestCall::GetString(url, Agent);

    // Then the body, the status and exactly what was sent come back
    EXPECT_FALSE(response.Exception) << response.ExceptionText();
    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_EQ(response.ResponseData, R"({"ok":true})");
    EXPECT_EQ(response.Url.GetUri(), url.GetUri());
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].QueryNames(), (std::vector<std::string>{"uid", "w", "tzo", "debug"}));
    EXPECT_EQ(requests[0].RawQuery, "uid=a%20b%26c%3Dd&w=720.5&tzo=-5&debug=false");
    EXPECT_EQ(requests[0].QueryValue("uid"), "a b&c=d");
    EXPECT_EQ(requests[0].Header("User-Agent"), Agent);
}

TEST_F(RestCallTest, ErrorStatuses_ComeBackWithTheirBodyAndNoException)
{
    for (const int status : {204, 301, 404, 500, 503}) {
        SCOPED_TRACE(status);
        m_server.On("GET", "/status").Reply({status, status == 204 ? "" : "body " + std::to_string(status)});

        const RestResponse response = RestCall::GetString(Url(m_server.Url("/status")), Agent);

        EXPECT_FALSE(response.Exception) << response.ExceptionText();
        EXPECT_EQ(response.StatusCode, status);
        EXPECT_EQ(response.ResponseData, status == 204 ? "" : "body " + std::to_string(status));
    }
}

TEST_F(RestCallTest, Post_SendsJsonBodyAndEmptyPostSendsNoContent)
{
    m_server.On("POST", "/rest/data/1/events/").Reply({200, "stored"});
    const Url url(m_server.Url("/rest/data/1/events/"));
    const std::string body = R"([{"g":"gc","e":"käse","seqNum":1}])";

    const RestResponse withBody = RestCall::Post(url, Agent, body);
    const RestResponse empty = RestCall::Post(url, Agent, std::string_view()); // no text at all

    EXPECT_EQ(withBody.StatusCode, 200);
    EXPECT_EQ(withBody.ResponseData, "stored");
    EXPECT_EQ(empty.StatusCode, 200);
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Body, body);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[1].Method, "POST");
    EXPECT_EQ(requests[1].Body, "");
    EXPECT_EQ(requests[1].Header("Content-Length").value_or("0"), "0");
    EXPECT_FALSE(requests[1].Header("Content-Type"));
}

TEST_F(RestCallTest, GzipResponse_IsDecoded)
{
    // Given a body the server sends gzip-compressed
    const std::string text(4000, 'x');
    // (an octet-stream type, so that the server does not compress it once more)
    m_server.On("GET", "/packed").Reply(
        FakeReply(200, Gzip(text), "application/octet-stream").WithHeader("Content-Encoding", "gzip"));

    const RestResponse response = RestCall::GetString(Url(m_server.Url("/packed")), Agent);

    EXPECT_EQ(response.ResponseData, text);
    const auto request = m_server.Requests().at(0);
    EXPECT_NE(request.Header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
}

TEST_F(RestCallTest, GetStream_HoldsTheBodyBytesAtPositionZero)
{
    const std::string bytes("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
    m_server.On("GET", "/banner.png").Reply({200, bytes, "image/png"});

    const RestResponse response = RestCall::GetStream(Url(m_server.Url("/banner.png")), Agent);

    EXPECT_FALSE(response.ResponseData);
    ASSERT_TRUE(response.ResponseStream);
    EXPECT_EQ(response.ResponseStream->Position(), 0u);
    std::string read(response.ResponseStream->Size(), '\0');
    EXPECT_EQ(response.ResponseStream->Read(read.data(), read.size()), bytes.size());
    EXPECT_EQ(read, bytes);
}

TEST_F(RestCallTest, GetStreamWithALimit_KeepsNoMoreThanTheLimit_CountedAfterDecoding)
{
    constexpr std::uint64_t limit = 4096;
    const std::string packedBomb = Gzip(std::string(1024 * 1024, '\0'));
    ASSERT_LT(packedBomb.size(), limit);
    m_server.On("GET", "/fits").Reply({200, std::string(limit, 'a'), "image/png"});
    m_server.On("GET", "/over").Reply({200, std::string(limit + 1, 'a'), "image/png"});
    m_server.On("GET", "/bomb").Reply(FakeReply(200, packedBomb, "image/png").WithHeader("Content-Encoding", "gzip"));
    // Cut off after more than the limit: the limit ends the transfer first.
    m_server.On("GET", "/cut").Reply(FakeReply(200, std::string(4 * limit, 'a'), "image/png").DroppingMidBody());

    const RestResponse fits = RestCall::GetStream(Url(m_server.Url("/fits")), Agent, limit);
    ASSERT_TRUE(fits.ResponseStream) << fits.ExceptionText();
    EXPECT_EQ(fits.ResponseStream->Size(), limit);

    for (const char* path : {"/over", "/bomb", "/cut"})
        ExpectFailure(RestCall::GetStream(Url(m_server.Url(path)), Agent, limit), HttpRequestException::Reason::ResponseTooLarge);
}

TEST_F(RestCallTest, TextInAnotherCharset_IsConvertedToUtf8)
{
    m_server.On("GET", "/latin1").Reply({200, "K\xE4se", "text/plain; charset=ISO-8859-1"});

    const RestResponse response = RestCall::GetString(Url(m_server.Url("/latin1")), Agent);

    EXPECT_EQ(response.ResponseData, "K\xC3\xA4se");
}

TEST_F(RestCallTest, SlowServer_TimesOut)
{
    // Given a reply held back far longer than the time allowed
    RestCall::SetTimeout(300ms);
    m_server.On("GET", "/slow").Reply(FakeReply(200, "late").Delayed(30s));

    const RestResponse response = RestCall::GetString(Url(m_server.Url("/slow")), Agent);

    ExpectFailure(response, HttpRequestException::Reason::Timeout);
}

TEST_F(RestCallTest, ConnectionDroppedMidBody_IsAFailure)
{
    m_server.On("GET", "/cut").Reply(FakeReply(200, std::string(10000, 'a')).DroppingMidBody());

    const RestResponse response = RestCall::GetString(Url(m_server.Url("/cut")), Agent);

    ExpectFailure(response, HttpRequestException::Reason::ResponseIncomplete);
}

// A body limit stops the transfer once the body passes it, whether the size is announced
// or only shows while a compressed body is unpacked; a body of exactly the limit arrives.
TEST_F(RestCallTest, BodyLimit_StopsALargerBody)
{
    constexpr size_t limit = 1000;
    const std::string exact(limit, 'a');
    const std::string larger(limit + 1, 'b');
    m_server.On("GET", "/exact").Reply({200, exact});
    m_server.On("GET", "/larger").Reply({200, larger});
    m_server.On("GET", "/announced").Reply(FakeReply(200, std::string(100000, 'c')).DroppingMidBody());
    m_server.On("GET", "/packed").Reply(FakeReply(200, Gzip(std::string(1000000, 'd'))).WithHeader("Content-Encoding", "gzip"));

    EXPECT_EQ(RestCall::GetString(Url(m_server.Url("/exact")), Agent, limit).ResponseData, exact);
    for (const char* path : {"/larger", "/announced", "/packed"}) {
        SCOPED_TRACE(path);
        ExpectFailure(RestCall::GetString(Url(m_server.Url(path)), Agent, limit), HttpRequestException::Reason::ResponseTooLarge);
        ExpectFailure(RestCall::GetStream(Url(m_server.Url(path)), Agent, limit), HttpRequestException::Reason::ResponseTooLarge);
    }
}

// A caller that names no limit still gets one, enforced while the body arrives: a chunked
// body (no length to refuse up front) ends the transfer once it passes the default limit,
// for every form of call; one of exactly the limit arrives.
TEST_F(RestCallTest, NoLimitNamed_TheDefaultLimitEndsALargerBodyWhileItArrives)
{
    constexpr std::uint64_t limit = RestCall::DefaultMaxBodyBytes;
    m_server.On("GET", "/exact").Reply(FakeReply(200).Generated(limit, false, 1024 * 1024));
    for (const char* method : {"GET", "POST"})
        m_server.On(method, "/huge").Reply(FakeReply(200).Generated(8 * limit, false, 1024 * 1024));

    EXPECT_EQ(RestCall::GetStream(Url(m_server.Url("/exact")), Agent).ResponseStream->Size(), limit);
    const Url huge(m_server.Url("/huge"));
    ExpectFailure(RestCall::GetString(huge, Agent), HttpRequestException::Reason::ResponseTooLarge);
    ExpectFailure(RestCall::GetString(huge, Agent, RestCall::HeaderList{{"Authorization", "Bearer t"}}),
                  HttpRequestException::Reason::ResponseTooLarge);
    ExpectFailure(RestCall::GetStream(huge, Agent), HttpRequestException::Reason::ResponseTooLarge);
    ExpectFailure(RestCall::Post(huge, Agent, "{}"), HttpRequestException::Reason::ResponseTooLarge);
}

// A stop request ends a call whose server sends nothing.
TEST_F(RestCallTest, StopRequested_EndsACallToAStalledServer)
{
    m_server.On("GET", "/stalled").Reply(FakeReply(200, "late").Delayed(60s));
    std::stop_source stop;
    std::thread stopper([&] {
        m_server.WaitForRequests(1, 10s);
        stop.request_stop();
    });

    const RestResponse response = RestCall::GetStream(Url(m_server.Url("/stalled")), Agent, 1000, stop.get_token());
    stopper.join();

    ASSERT_TRUE(response.Exception);
    EXPECT_THROW(std::rethrow_exception(response.Exception), Runtime::OperationCanceledException);
    EXPECT_FALSE(response.StatusCode);
}

TEST_F(RestCallTest, ClosedPort_IsAConnectFailure)
{
    // Given a port nobody listens on any more
    std::string address;
    {
        FakeBackEnd gone;
        address = gone.Url("/ping");
    }

    const RestResponse response = RestCall::GetString(Url(address), Agent);

    ExpectFailure(response, HttpRequestException::Reason::ConnectFailed);
}

TEST_F(RestCallTest, Redirects_FollowHttpAndRefuseOtherSchemes)
{
    // Given redirects to the same server, to a local file and to ftp
    m_server.On("GET", "/moved").Reply(FakeReply(302).WithHeader("Location", "/target"));
    m_server.On("GET", "/target").Reply({200, "arrived"});
    m_server.On("GET", "/to-file").Reply(FakeReply(302).WithHeader("Location", "file:///etc/passwd"));
    m_server.On("GET", "/to-ftp").Reply(FakeReply(301).WithHeader("Location", "ftp://127.0.0.1/x"));

    const RestResponse followed = RestCall::GetString(Url(m_server.Url("/moved")), Agent);
    const RestResponse toFile = RestCall::GetString(Url(m_server.Url("/to-file")), Agent);
    const RestResponse toFtp = RestCall::GetStream(Url(m_server.Url("/to-ftp")), Agent);

    EXPECT_EQ(followed.StatusCode, 200);
    EXPECT_EQ(followed.ResponseData, "arrived");
    ExpectFailure(toFile, HttpRequestException::Reason::RefusedScheme);
    ExpectFailure(toFtp, HttpRequestException::Reason::RefusedScheme);
}

TEST_F(RestCallTest, NonHttpAddress_IsRefusedWithoutReadingIt)
{
    const RestResponse response = RestCall::GetString(Url("file:///etc/hostname"), Agent);

    ExpectFailure(response, HttpRequestException::Reason::RefusedScheme);
}

TEST_F(RestCallTest, UserAgentWithLineBreak_FailsBeforeAnythingIsSent)
{
    m_server.On("GET", "/ping").Reply({200, "pong"});

    const RestResponse response = RestCall::GetString(Url(m_server.Url("/ping")), "Mimblet/1.0\r\nX-Injected: 1");

    ExpectFailure(response, HttpRequestException::Reason::InvalidRequest);
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST_F(RestCallTest, ExtraHeaders_AreSent_AndOnesThatWouldEndTheHeaderFailBeforeSending)
{
    m_server.On("GET", "/me").Reply({200, "{}"});

    const RestResponse sent = RestCall::GetString(Url(m_server.Url("/me")), Agent, {{"Authorization", "Bearer t0k"}});
    EXPECT_EQ(sent.StatusCode, 200);
    ASSERT_EQ(m_server.RequestCount(), 1u);
    EXPECT_EQ(m_server.Requests()[0].Header("Authorization"), "Bearer t0k");

    for (const RestCall::HeaderList& bad : {RestCall::HeaderList{{"Authorization", "Bearer t\r\nX-Injected: 1"}},
                                            RestCall::HeaderList{{"X-A: b", "c"}}, RestCall::HeaderList{{"", "c"}}})
        ExpectFailure(RestCall::GetString(Url(m_server.Url("/me")), Agent, bad), HttpRequestException::Reason::InvalidRequest);
    EXPECT_EQ(m_server.RequestCount(), 1u);
}

TEST_F(RestCallTest, AddressThatIsNotAbsolute_IsAFailureNotAThrow)
{
    const RestResponse response = RestCall::GetString(Url("/relative/path"), Agent);

    ASSERT_TRUE(response.Exception);
    EXPECT_THROW(std::rethrow_exception(response.Exception), Runtime::FormatException);
    EXPECT_FALSE(response.StatusCode);
}

TEST_F(RestCallTest, AsyncCalls_RunOffTheUiThreadAndCompleteOnIt)
{
    // Given a server that records which thread of ours was waiting
    m_server.On("GET", "/ping").Reply({200, "pong"});
    m_server.On("POST", "/push").Reply({201, "made"});
    const auto uiThread = std::this_thread::get_id();
    std::thread::id resumedOn;

    auto calls = [&]() -> QCoro::Task<std::pair<RestResponse, RestResponse>> {
        RestResponse get = co_await RestCall::GetStringAsync(Url(m_server.Url("/ping")), Agent);
        RestResponse post = co_await RestCall::PostAsync(Url(m_server.Url("/push")), Agent, R"({"id":1})");
        resumedOn = std::this_thread::get_id();
        co_return std::make_pair(std::move(get), std::move(post));
    };

    const auto [get, post] = RuntimeTests::Await(calls());

    EXPECT_EQ(get.ResponseData, "pong");
    EXPECT_EQ(post.StatusCode, 201);
    EXPECT_EQ(resumedOn, uiThread);
    EXPECT_EQ(m_server.Requests().at(1).Body, R"({"id":1})");
}

TEST(RestCallConnectionTest, LaterCalls_ReuseTheOpenConnection)
{
    FakeBackEnd server(FakeBackEnd::Connections::KeptOpen);
    server.On("GET", "/grid").Reply({200, "{}"});
    server.On("POST", "/events").Reply({200, "ok"});
    const auto get = [&] { return RestCall::GetString(Url(server.Url("/grid")), Agent); };
    const auto post = [&] { return RestCall::Post(Url(server.Url("/events")), Agent, "[1]"); };

    // One after another, from this thread and from another: one connection.
    EXPECT_EQ(get().StatusCode, 200);
    EXPECT_EQ(post().StatusCode, 200);
    std::thread([&] { EXPECT_EQ(get().StatusCode, 200); }).join();
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].RemotePort, requests[0].RemotePort);
    EXPECT_EQ(requests[2].RemotePort, requests[0].RemotePort);

    // Four threads at once, three calls each: never more connections than calls at once.
    server.ClearRequests();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int call = 0; call < 3; ++call)
                EXPECT_EQ((call % 2 ? post() : get()).StatusCode, 200);
        });
    for (auto& thread : threads)
        thread.join();
    requests = server.Requests();
    ASSERT_EQ(requests.size(), 12u);
    std::set<int> ports;
    for (const auto& request : requests)
        ports.insert(request.RemotePort);
    EXPECT_LE(ports.size(), 4u);
}

// The request log shows the address of a call that is not confidential, but never the
// user information before its host.
TEST_F(RestCallTest, RequestLog_LeavesOutTheUserInformation)
{
    using Veltrix::WinUtils::Log::FileLogger;
    using Veltrix::WinUtils::Log::Logger;
    QTemporaryDir data;
    Runtime::StorageRoots::SetAppDataFolder(data.path().toStdString());
    const auto savedLevel = Logger::Level();
    const std::string savedPath = FileLogger::LogPath();
    FileLogger::SetLogPath((Runtime::StorageRoots::LocalFolder() / "VxNativeLog.txt").string());
    Logger::SetLevel(Logger::LogLevel::VERBOSE);
    FileLogger::Clear();
    m_server.On("GET", "/grid").Reply(FakeReply(200, "{}"));
    std::string address = m_server.Url("/grid");
    address.insert(address.find("://") + 3, "player:hunter2@");

    const RestResponse response = RestCall::GetString(Url(address), Agent);
    const std::string log = FileLogger::ReadLog();
    Logger::SetLevel(savedLevel);
    FileLogger::Stop();
    FileLogger::SetLogPath(savedPath);
    Runtime::StorageRoots::SetAppDataFolder({});

    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_NE(log.find("/grid"), std::string::npos) << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
}
