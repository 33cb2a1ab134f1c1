#include "runtime/Exceptions.h"
#include "runtime/display/DisplayRequest.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeDBusService.h"
#include "tests/support/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The desktop's screen saver: records each call and answers Inhibit only when told to,
// so a test sees what happens while an answer is outstanding.
class FakeScreenSaver : public TestSupport::FakeDBusService {
public:
    explicit FakeScreenSaver(QDBusConnection bus)
        : FakeDBusService(std::move(bus), "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver") {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& /*connection*/) override
    {
        if (message.member() == "Ping") {
            Bus().send(message.createReply());
        } else if (message.member() == "Inhibit") {
            calls.push_back("Inhibit " + message.arguments().value(0).toString().toStdString() + " "
                            + message.arguments().value(1).toString().toStdString());
            message.setDelayedReply(true);
            m_waiting.push_back(message);
        } else {
            calls.push_back("UnInhibit " + std::to_string(message.arguments().value(0).toUInt()));
            Bus().send(message.createReply());
        }
        return true;
    }

    // Answers the oldest Inhibit still waiting with `cookie`.
    void Answer(uint32_t cookie)
    {
        ASSERT_FALSE(m_waiting.empty());
        Bus().send(m_waiting.front().createReply(QVariant::fromValue(cookie)));
        m_waiting.erase(m_waiting.begin());
    }

    size_t Waiting() const { return m_waiting.size(); }

    std::vector<std::string> calls;

private:
    std::vector<QDBusMessage> m_waiting;
};

class DisplayRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_bus.Running())
            GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
        m_screenSaver.emplace(m_bus.Connect());
        m_client = m_bus.Connect();
    }
    void TearDown() override
    {
        m_screenSaver.reset();
        m_client.reset();
        m_bus.DisconnectAll();
    }

    // Waits until the screen saver has seen every call the client sent so far: the bus
    // keeps the order of one connection's calls to one destination.
    void Settle()
    {
        // Its answer is handed to the UI thread after the answers that came before it.
        QDBusPendingCallWatcher ping(m_client->asyncCall(QDBusMessage::createMethodCall(
            "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "Ping")));
        bool answered = false;
        QObject::connect(&ping, &QDBusPendingCallWatcher::finished, [&answered] { answered = true; });
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return answered; }, std::chrono::seconds(5)));
    }

    bool CallsBecome(const std::vector<std::string>& expected)
    {
        RuntimeTests::PumpUntil([&] { return m_screenSaver->calls == expected; }, std::chrono::seconds(5));
        return m_screenSaver->calls == expected;
    }

    TestSupport::SessionBus m_bus;
    std::optional<FakeScreenSaver> m_screenSaver;
    std::optional<QDBusConnection> m_client;
};

} // namespace

TEST_F(DisplayRequestTest, RequestReturnsBeforeTheAnswer_AReleaseBeforeItLetsGoOnceItArrives)
{
    const std::string inhibit = "Inhibit " + QCoreApplication::applicationName().toStdString() + " Playing";
    Runtime::DisplayRequest request(*m_client);

    // When the screen is kept on, the call is made without waiting for the desktop
    request.RequestActive();
    EXPECT_TRUE(request.IsActive());
    ASSERT_TRUE(CallsBecome({inhibit}));
    EXPECT_EQ(m_screenSaver->Waiting(), 1u);

    // When it is let go before the desktop answered, nothing can be released yet
    request.RequestRelease();
    EXPECT_FALSE(request.IsActive());
    Settle();
    EXPECT_EQ(m_screenSaver->calls, std::vector<std::string>{inhibit});

    // Then the answer's cookie is released as soon as it arrives
    m_screenSaver->Answer(41);
    EXPECT_TRUE(CallsBecome({inhibit, "UnInhibit 41"}));
}

TEST_F(DisplayRequestTest, NestedRequests_ReleaseTheNewestFirst_AndTheOwnerReleasesTheRest)
{
    const std::string inhibit = "Inhibit " + QCoreApplication::applicationName().toStdString() + " Playing";
    {
        Runtime::DisplayRequest request(*m_client);
        request.RequestActive();
        request.RequestActive();
        ASSERT_TRUE(CallsBecome({inhibit, inhibit}));
        m_screenSaver->Answer(1);
        m_screenSaver->Answer(2);
        // The answers reach the request before the client's own ping comes back
        Settle();

        request.RequestRelease();
        ASSERT_TRUE(CallsBecome({inhibit, inhibit, "UnInhibit 2"}));
        EXPECT_TRUE(request.IsActive());
    }
    // The request still held when its owner went is let go
    EXPECT_TRUE(CallsBecome({inhibit, inhibit, "UnInhibit 2", "UnInhibit 1"}));
}

TEST_F(DisplayRequestTest, NoScreenSaverOnTheBus_FailedIsRaisedAndTheRequestIsNotActive)
{
    m_screenSaver.reset();
    Runtime::DisplayRequest request(*m_client);
    std::vector<std::string> failures;
    request.Failed.connect([&](const Runtime::PlatformException& e) { failures.push_back(e.what()); });

    request.RequestActive();
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !failures.empty(); }, std::chrono::seconds(10)));

    EXPECT_TRUE(failures[0].starts_with("Inhibit: ")) << failures[0];
    EXPECT_FALSE(request.IsActive());
    EXPECT_THROW(request.RequestRelease(), Runtime::InvalidOperationException);
}

TEST(DisplayRequestNoBusTest, WithoutABus_TheRequestFailsAtOnce)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/mimblet-bus"),
                                                                   QStringLiteral("display-request-nowhere"));
    {
        Runtime::DisplayRequest request(nowhere);
        EXPECT_THROW(request.RequestActive(), Runtime::PlatformException);
        EXPECT_FALSE(request.IsActive());
        EXPECT_THROW(request.RequestRelease(), Runtime::InvalidOperationException);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("display-request-nowhere"));
}
