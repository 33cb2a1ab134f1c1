#include "appframework/QuitSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstddef>

using Veltrix::Core::QuitSignals;

namespace AppFrameworkTests {
namespace {

constexpr std::array EndSignals {SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t ownHandlerCalls = 0;

void OwnHandler(int) { ownHandlerCalls = ownHandlerCalls + 1; }

void SetAction(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void (*HandlerOf(int signal))(int)
{
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// Each test starts with the signals' default actions and leaves the program's own.
class QuitSignalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < EndSignals.size(); ++i) {
            ::sigaction(EndSignals[i], nullptr, &m_saved[i]);
            SetAction(EndSignals[i], SIG_DFL);
        }
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < EndSignals.size(); ++i)
            ::sigaction(EndSignals[i], &m_saved[i], nullptr);
    }

private:
    std::array<struct sigaction, EndSignals.size()> m_saved {};
};

TEST_F(QuitSignalsTest, EachSignal_ClosesTheAppOnTheUiThread)
{
    for (const int signal : EndSignals) {
        int quits = 0;
        QuitSignals quitSignals;
        quitSignals.Listen([&quits] { ++quits; });
        ::raise(signal);
        while (quits == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_EQ(quits, 1) << signal;
    }
}

// A request that comes before the app listens (the application object is made later in
// the start) is handed over once it does: one close, no more.
TEST_F(QuitSignalsTest, ARequestBeforeListening_ClosesTheAppOnceItListens)
{
    QuitSignals quitSignals;
    ::raise(SIGTERM);
    int quits = 0;
    quitSignals.Listen([&quits] { ++quits; });
    while (quits == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
}

// nohup, or a shell's background job: the app was started to outlive its terminal. A
// handler of the program's own is back when the quit signals go.
TEST_F(QuitSignalsTest, IgnoredSignalsStayIgnored_AndTheReplacedActionsComeBack)
{
    SetAction(SIGHUP, SIG_IGN);
    SetAction(SIGINT, OwnHandler);
    {
        const QuitSignals quitSignals;
        EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
        EXPECT_NE(HandlerOf(SIGINT), OwnHandler);
    }
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    ASSERT_EQ(HandlerOf(SIGINT), OwnHandler);
    ownHandlerCalls = 0;
    ::raise(SIGINT);
    EXPECT_EQ(ownHandlerCalls, 1);
}

} // namespace
} // namespace AppFrameworkTests
