// The app's quit ends every HTTP transfer at once: a request to a server that stalls after
// its headers would otherwise hold its thread (and the quit) until its time-out.

#include "platform/WinUtils/Web/CurlSockets.h"
#include "platform/WinUtils/Web/HttpExchange.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "tests/support/FakeBackEnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

using namespace std::chrono_literals;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::WinUtils::Web::CurlSockets;
using Veltrix::WinUtils::Web::HttpExchange;
using Veltrix::WinUtils::Web::HttpRequestException;
using Veltrix::WinUtils::Web::RestCall;
using Veltrix::WinUtils::Web::Url;

namespace {

constexpr const char* ClientAgent = "Mimblet/1.0 (test)";

// A request of one client: "" when it got its whole response, else what stopped it.
using Client = std::function<std::string(const std::string& uri)>;

std::string ByRestCall(const std::string& uri)
{
    const auto response = RestCall::GetString(Url(uri), ClientAgent);
    return response.Exception ? response.ExceptionText() : std::string();
}

std::string ByHttpExchange(const std::string& uri)
{
    try {
        HttpExchange::Request request;
        request.Uri = uri;
        HttpExchange::Send(request);
        return {};
    } catch (const std::exception& e) {   // HttpRequestException, or a stop
        return e.what();
    }
}

class CurlSocketsTest : public ::testing::Test {
protected:
    void TearDown() override { CurlSockets::Reopen(); }

    FakeBackEnd m_server;
};

} // namespace

TEST_F(CurlSocketsTest, EndAll_EndsStalledTransfersAtOnce_RefusesNewOnes_UntilReopened)
{
    // The headers and the first bytes, then nothing for a minute.
    m_server.On("GET", "/stalled").Reply(FakeReply(200).Generated(1000, true, 10, 60s));
    m_server.On("GET", "/ok").Reply(FakeReply(200, "fine"));
    const std::string stalled = m_server.Url("/stalled");
    const std::string ok = m_server.Url("/ok");

    for (const auto& [name, send] : {std::pair<const char*, Client>{"RestCall", ByRestCall}, {"HttpExchange", ByHttpExchange}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(send(ok), "") << "a request before the quit";
        const std::size_t before = m_server.Requests().size();
        auto call = std::async(std::launch::async, [&send, &stalled] { return send(stalled); });
        ASSERT_TRUE(m_server.WaitForRequests(before + 1, 10s));
        // The stalled response is under way: its headers have arrived.
        ASSERT_EQ(call.wait_for(300ms), std::future_status::timeout) << call.get();

        CurlSockets::EndAll();

        // Ended now rather than after the minute the server waits (the bound is a hang
        // check, not a measure: it takes milliseconds), as a stop of the app's, not a
        // failure of the server's.
        ASSERT_EQ(call.wait_for(5s), std::future_status::ready) << "the stalled transfer did not end";
        const std::string quit = "The app's quit ended the request";
        EXPECT_NE(call.get().find(quit), std::string::npos);
        EXPECT_TRUE(CurlSockets::Ended());
        // A later request fails without reaching the server.
        const std::size_t requests = m_server.Requests().size();
        EXPECT_NE(send(ok).find(quit), std::string::npos);
        EXPECT_EQ(m_server.Requests().size(), requests);

        CurlSockets::Reopen();
        EXPECT_EQ(send(ok), "") << "a request after reopening";
    }
}
