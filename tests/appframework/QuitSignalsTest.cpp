#include "appframework/QuitSignals.h"

#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// A pool thread held in a job until this goes: a thread that is surely not the UI thread,
// alive while a test sends it a signal. Its handle and kernel id are taken on it.
class HeldPoolThread {
public:
    HeldPoolThread()
    {
        Runtime::ThreadPool::Post([held = m_held] { held->HoldThisThread(); });
        std::unique_lock lock(m_held->mutex);
        m_held->changed.wait(lock, [this] { return m_held->id != 0; });
    }
    ~HeldPoolThread()
    {
        {
            const std::lock_guard lock(m_held->mutex);
            m_held->released = true;
        }
        m_held->changed.notify_all();
    }
    HeldPoolThread(const HeldPoolThread&) = delete;
    HeldPoolThread& operator=(const HeldPoolThread&) = delete;

    pthread_t Handle() const { return m_held->handle; }
    pid_t Id() const { return m_held->id; }

private:
    // Shared with the job, which may outlive this by the moment it takes to leave.
    struct Held {
        // On the pool thread.
        void HoldThisThread()
        {
            std::unique_lock lock(mutex);
            handle = ::pthread_self();
            id = ::gettid();
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }

        std::mutex mutex;
        std::condition_variable changed;
        pthread_t handle {};
        pid_t id = 0;
        bool released = false;
    };
    std::shared_ptr<Held> m_held = std::make_shared<Held>();
};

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

// A signal sent to the process (a kill, a logout) goes to any one thread that does not block
// it, most often not the UI thread. Sent to a pool thread itself, each signal still closes
// the app on the UI thread, and once.
class QuitSignalsOnAPoolThreadTest : public QuitSignalsTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuitSignalsOnAPoolThreadTest, ClosesTheAppOnceOnTheUiThread)
{
    // Given a listening app and a pool thread that is not the UI thread
    const pid_t uiThread = ::gettid();
    std::vector<pid_t> closingThreads;
    QuitSignals quitSignals;
    quitSignals.Listen([&closingThreads] {
        EXPECT_TRUE(Runtime::IsUiThread());
        closingThreads.push_back(::gettid());
    });
    const HeldPoolThread poolThread;
    ASSERT_NE(poolThread.Id(), uiThread);
    // When the signal goes to that thread alone
    ASSERT_EQ(::pthread_kill(poolThread.Handle(), GetParam()), 0);
    // Then the UI thread closes the app, and nothing asks it again
    ASSERT_TRUE(RuntimeTests::PumpUntil([&closingThreads] { return !closingThreads.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_THAT(closingThreads, ::testing::ElementsAre(uiThread));
}

INSTANTIATE_TEST_SUITE_P(EndSignals, QuitSignalsOnAPoolThreadTest, ::testing::ValuesIn(EndSignals),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(::sigabbrev_np(info.param)); });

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
