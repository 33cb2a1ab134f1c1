// The sign-in listener on 127.0.0.1 against local clients that do not behave as a
// browser: what they send is answered without being judged, and connections that never
// finish a request, or too many at once, cannot hold the listener or the app's files.

#include "recording/Sharing/Youtube/LoopbackReceiver.h"
#include "runtime/clock/VirtualClock.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Sharing::Youtube::LoopbackReceiver;

// Each test gets a receiver listening on a port of its own, running on a virtual clock. The judge
// callback records every target it is handed and accepts it, so `judged` shows exactly which
// requests got past the listener's own checks.
class LoopbackReceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock in place before the test is kept so TearDown can put it back; the receiver's
        // timeouts then move only when a test calls Advance on m_clock.
        m_previousClock = Runtime::Clock::Current();
        Runtime::Clock::SetCurrent(m_clock);
        ASSERT_TRUE(receiver.Listen());
        port = static_cast<quint16>(std::stoi(receiver.RedirectUri().substr(std::string("http://127.0.0.1:").size())));
    }
    void TearDown() override
    {
        receiver.Close();
        Runtime::Clock::SetCurrent(m_previousClock);
    }

    std::unique_ptr<QTcpSocket> Connect()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        // The pump ends once the attempt settles either way, so a connection the listener refuses
        // or drops still returns a socket, one that Closed then reports.
        RuntimeTests::PumpUntil([&] { return socket->state() != QAbstractSocket::ConnectingState; });
        return socket;
    }
    // Sends `bytes` and waits for the listener to close the connection; what it answered.
    std::string Exchange(const std::string& bytes)
    {
        auto socket = Connect();
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        std::string answer;
        // Reading inside the pump keeps each part of the answer as it arrives, because the bytes
        // are collected before the socket is seen as unconnected.
        RuntimeTests::PumpUntil([&] {
            answer += socket->readAll().toStdString();
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
        return answer;
    }
    static bool Closed(QTcpSocket& socket)
    {
        // PumpUntil's result says whether the socket closed within two seconds.
        return RuntimeTests::PumpUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 2s);
    }

    std::shared_ptr<Runtime::VirtualClock> m_clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Runtime::Clock> m_previousClock;
    std::vector<std::string> judged;
    LoopbackReceiver receiver{[this](const std::string& target) {
        judged.push_back(target);
        return true;
    }};
    quint16 port = 0;
};

TEST_F(LoopbackReceiverTest, OnlyOneGetOfItsOwnPathIsJudged)
{
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    };
    // None of these requests reaches the judge. The too-large one is "GET /?" followed by
    // MaxRequestBytes letters and no line end, so the answer comes from the size limit alone.
    const Case cases[] = {
        {"other method", "POST /?code=c&state=s HTTP/1.1\r\n\r\n", "HTTP/1.1 405 "},
        {"other path", "GET /favicon.ico HTTP/1.1\r\n\r\n", "HTTP/1.1 404 "},
        {"no version", "GET /?code=c&state=s\r\n\r\n", "HTTP/1.1 405 "},
        {"too large", "GET /?" + std::string(LoopbackReceiver::MaxRequestBytes, 'a'), "HTTP/1.1 431 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Exchange(c.request).starts_with(c.status));
    }
    EXPECT_TRUE(judged.empty());

    // Once one request has been judged, Done completes, the next connection is closed at once and
    // the judge is not called again.
    EXPECT_TRUE(Exchange("GET /?code=c&state=s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").starts_with("HTTP/1.1 200 "));
    EXPECT_EQ(judged, std::vector<std::string>{"/?code=c&state=s"});
    auto done = receiver.Done();
    EXPECT_TRUE(done.IsCompleted());
    auto late = Connect();
    EXPECT_TRUE(Closed(*late)) << "the listener took no further connection";
    EXPECT_EQ(judged.size(), 1u);
}

TEST_F(LoopbackReceiverTest, ConnectionsThatNeverFinishARequestAreDropped)
{
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // Every allowed connection slot is taken by a request that stops midway.
    for (int i = 0; i < LoopbackReceiver::MaxOpenConnections; ++i) {
        idle.push_back(Connect());
        idle.back()->write("GET /?code=c&sta");
    }
    // The pump runs for 50 ms of real time with a condition that never holds, so the partial
    // writes are handled. The virtual clock has not moved, so no request can have timed out yet.
    RuntimeTests::PumpUntil([] { return false; }, 50ms);
    for (const auto& socket : idle)
        EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState) << "a slow request has its time";
    auto surplus = Connect();
    EXPECT_TRUE(Closed(*surplus)) << "no more than MaxOpenConnections wait at once";

    // Advancing by exactly RequestTimeout is enough to drop every unfinished request.
    m_clock->Advance(std::chrono::duration_cast<std::chrono::milliseconds>(LoopbackReceiver::RequestTimeout));
    for (const auto& socket : idle)
        EXPECT_TRUE(Closed(*socket)) << "a request not finished in time is dropped";
    EXPECT_TRUE(judged.empty());

    // Dropping the idle connections frees their slots, so a complete request is answered and
    // judged again.
    EXPECT_TRUE(Exchange("GET /?code=c&state=s HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 200 "));
    EXPECT_EQ(judged.size(), 1u);
}

} // namespace
} // namespace RecordingTests
