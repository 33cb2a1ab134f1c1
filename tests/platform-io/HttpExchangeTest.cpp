#include "platform/WinUtils/Web/HttpExchange.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "runtime/Exceptions.h"
#include "tests/support/FakeBackEnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::WinUtils::Web::HttpExchange;
using Veltrix::WinUtils::Web::HttpRequestException;

namespace {

// Tests HttpExchange::Send against a FakeBackEnd: what reaches the server and which response
// headers come back. It also covers the ways a send stops early: a progress handler, a body past
// MaxResponseBytes, and a header value that would break its line. Send returns the status, body
// and headers, and it throws HttpRequestException or OperationCanceledException when it stops.
TEST(HttpExchangeTest, SendsTheMethodBodyAndHeadersAndReturnsEveryResponseHeader)
{
    FakeBackEnd server;
    server.On("PUT", "/session")
        .Reply(FakeReply(308).WithHeader("Range", "bytes=0-9").WithHeader("Location", server.Url("/elsewhere")));
    HttpExchange::Request request;
    request.Method = "PUT";
    request.Uri = server.Url("/session");
    request.Headers = {{"Content-Range", "bytes 0-9/20"}, {"Content-Type", "video/*"}};
    request.Body = "0123456789";

    const auto response = HttpExchange::Send(request);
    EXPECT_EQ(response.StatusCode, 308) << "a redirect status is the caller's to read";
    // Looked up in lower case: header names match regardless of case.
    EXPECT_EQ(response.Header("range"), "bytes=0-9");
    EXPECT_EQ(response.Header("Location"), server.Url("/elsewhere"));
    EXPECT_FALSE(response.Header("X-Missing"));
    // One request only: a 308 goes back to the caller and is not followed to its Location.
    ASSERT_EQ(server.RequestCount(), 1u) << "the redirect was not followed";
    const auto sent = server.Requests()[0];
    EXPECT_EQ(sent.Body, "0123456789");
    EXPECT_EQ(sent.Header("Content-Range"), "bytes 0-9/20");
    EXPECT_EQ(sent.Header("Content-Type"), "video/*");
    // No Expect header is sent, so the body goes out without first waiting for a 100-continue
    // answer.
    EXPECT_FALSE(sent.Header("Expect"));
}

// The fields read are single-value ones: repeated alike they count once; lines that
// disagree give none (the session's Range could be either, so neither is taken).
TEST(HttpExchangeTest, RepeatedHeaderLinesGiveOneValueOnlyWhenTheyAgree)
{
    FakeBackEnd server;
    server.On("PUT", "/session")
        .Reply(FakeReply(308)
                   .WithHeader("Range", "bytes=0-9")
                   .WithHeader("range", "bytes=0-19")
                   .WithHeader("Location", server.Url("/next"))
                   .WithHeader("LOCATION", server.Url("/next")));
    HttpExchange::Request request;
    request.Method = "PUT";
    request.Uri = server.Url("/session");
    const auto response = HttpExchange::Send(request);
    EXPECT_FALSE(response.Header("Range"));
    // The two Location lines differ only in the case of the name and carry the same value, so they
    // count as one.
    EXPECT_EQ(response.Header("Location"), server.Url("/next"));
}

TEST(HttpExchangeTest, AnEmptyBodyIsSentWithoutAContentType)
{
    FakeBackEnd server;
    server.On("POST", "/token").Reply(FakeReply(200, "{}"));
    server.On("PUT", "/session").Reply(FakeReply(200));
    const auto post = HttpExchange::Send({"POST", server.Url("/token"), {}, "", 5s});
    EXPECT_EQ(post.StatusCode, 200);
    EXPECT_EQ(post.Body, "{}");
    HttpExchange::Send({"PUT", server.Url("/session"), {{"Content-Range", "bytes */20"}}, "", 5s});
    for (const auto& sent : server.Requests()) {
        SCOPED_TRACE(sent.Method);
        EXPECT_FALSE(sent.Header("Content-Type")) << "curl's form type was held back";
        // Both empty bodies are declared with an explicit length of zero.
        EXPECT_EQ(sent.Header("Content-Length"), "0");
    }
}

TEST(HttpExchangeTest, AProgressHandlerStopsTheTransfer)
{
    FakeBackEnd server;
    server.On("PUT", "/slow").Reply(FakeReply(200).Delayed(30s));
    // The 30 s delay keeps the transfer open long enough for the handler to be called. The handler
    // receives an int64_t, and returning false stops the transfer.
    const HttpExchange::Request request{"PUT", server.Url("/slow"), {}, std::string(1000, 'x'), 60s};
    EXPECT_THROW(HttpExchange::Send(request, [](std::int64_t) { return false; }), Runtime::OperationCanceledException);
    // A handler that throws stops it too: nothing unwinds through curl.
    EXPECT_THROW(HttpExchange::Send(request, [](std::int64_t) -> bool { throw std::runtime_error("stop"); }),
                 Runtime::OperationCanceledException);
}

TEST(HttpExchangeTest, AResponseBodyPastItsLimitEndsTheTransfer)
{
    FakeBackEnd server;
    server.On("POST", "/big").Reply(FakeReply(200, std::string(5000, 'x')));
    HttpExchange::Request request{"POST", server.Url("/big"), {}, "", 5s};
    request.MaxResponseBytes = 5000;
    // The limit is inclusive: a 5000-byte body passes a limit of 5000, and a limit one byte lower
    // fails with ResponseTooLarge.
    EXPECT_EQ(HttpExchange::Send(request).Body.size(), 5000u) << "a body of exactly the limit arrives";
    request.MaxResponseBytes = 4999;
    try {
        HttpExchange::Send(request);
        ADD_FAILURE() << "no exception";
    } catch (const HttpRequestException& e) {
        EXPECT_EQ(e.GetReason(), HttpRequestException::Reason::ResponseTooLarge);
    }
}

TEST(HttpExchangeTest, AHeaderThatWouldEndTheLineFailsBeforeAnythingIsSent)
{
    FakeBackEnd server;
    // CR LF inside the value would end the Authorization line and start an X-Injected header. Send
    // refuses it with InvalidRequest, and the request count of 0 shows this happens before
    // anything is sent.
    const HttpExchange::Request request{"GET", server.Url("/x"), {{"Authorization", "Bearer a\r\nX-Injected: 1"}}, "", 5s};
    try {
        HttpExchange::Send(request);
        ADD_FAILURE() << "no exception";
    } catch (const HttpRequestException& e) {
        EXPECT_EQ(e.GetReason(), HttpRequestException::Reason::InvalidRequest);
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

} // namespace
