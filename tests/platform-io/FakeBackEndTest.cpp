/*
 * Tests FakeBackEnd, the scripted HTTP server the other network tests use: one-shot replies in
 * order, which route answers, separate instances, and how stopping ends a delayed reply. Every
 * request goes through RestCall::GetString, as the app's requests do.
 */
#include "platform/WinUtils/Web/RestCall.h"
#include "tests/support/FakeBackEnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::WinUtils::Web::RestCall;
using Veltrix::WinUtils::Web::Url;

namespace {

// Formats status and body as one string; a missing status shows as 0 and a missing body as empty.
std::string Fetch(const FakeBackEnd& server, const std::string& pathAndQuery)
{
    const auto response = RestCall::GetString(Url(server.Url(pathAndQuery)), "test");
    return std::to_string(response.StatusCode.value_or(0)) + " " + response.ResponseData.value_or("");
}

} // namespace

TEST(FakeBackEndTest, Routes_OnceRepliesInOrderThenTheLastingOne)
{
    FakeBackEnd server;
    // One-shot replies are used up in the order they were added; after them, Reply answers every
    // later request.
    server.On("GET", "/grid").ReplyOnce({500, "first"}).ReplyOnce({503, "second"}).Reply({200, "steady"});

    EXPECT_EQ(Fetch(server, "/grid"), "500 first");
    EXPECT_EQ(Fetch(server, "/grid"), "503 second");
    EXPECT_EQ(Fetch(server, "/grid"), "200 steady");
    EXPECT_EQ(Fetch(server, "/grid"), "200 steady");
}

TEST(FakeBackEndTest, Routes_LatestMatchingRouteAnswersAndConditionsSelect)
{
    FakeBackEnd server;
    server.On("GET", "/ads").Reply({200, "default"});
    server.On("GET", "/ads").WithQuery("zone", "top").Reply({200, "top"});
    server.On("GET", "/ads").Matching([](const auto& request) { return request.QueryValue("n") == "2"; }).Reply({200, "two"});

    EXPECT_EQ(Fetch(server, "/ads?zone=top"), "200 top");
    // This query fits both the zone route and the n route; the route added last, n=2, answers.
    EXPECT_EQ(Fetch(server, "/ads?n=2&zone=top"), "200 two");
    EXPECT_EQ(Fetch(server, "/ads?zone=side"), "200 default");
    // A path without a route gets 404 and "no route", and is counted as unmatched but still as a
    // request, which makes 4 in all.
    EXPECT_EQ(Fetch(server, "/other"), "404 no route");
    EXPECT_EQ(server.UnmatchedCount(), 1u);
    EXPECT_EQ(server.RequestCount(), 4u);
}

TEST(FakeBackEndTest, TwoServers_RunSideBySideWithTheirOwnScripts)
{
    FakeBackEnd primary;
    FakeBackEnd fallback;
    primary.On("GET", "/ping").Reply({503, "down"});
    fallback.On("GET", "/ping").Respond([](const auto& request) { return FakeReply(200, "pong " + request.Path); });

    EXPECT_NE(primary.Port(), fallback.Port());
    EXPECT_EQ(Fetch(primary, "/ping"), "503 down");
    EXPECT_EQ(Fetch(fallback, "/ping"), "200 pong /ping");
    EXPECT_EQ(primary.RequestCount(), 1u);
    EXPECT_EQ(fallback.RequestCount(), 1u);
}

TEST(FakeBackEndTest, Stop_CutsShortAPendingDelay)
{
    // Given a request held by a long delay on another thread
    auto server = std::make_unique<FakeBackEnd>();
    server->On("GET", "/slow").Reply(FakeReply(200, "late").Delayed(60s));
    std::thread client([address = server->Url("/slow")] { RestCall::GetString(Url(address), "test"); });
    ASSERT_TRUE(server->WaitForRequests(1, 10s));

    // When the server stops, then it does so without waiting out the delay
    const auto started = std::chrono::steady_clock::now();
    server.reset();
    client.join();
    // 30 s is half the 60 s delay: far longer than a prompt stop takes, far shorter than waiting
    // the delay out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}
