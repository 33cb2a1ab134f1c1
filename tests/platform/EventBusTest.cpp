#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "runtime/threading/UnhandledException.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Veltrix::Parlora::Events::CommonEvents;
using Veltrix::Parlora::Events::EventBus;
using Veltrix::Parlora::Events::EventData;
using Veltrix::Parlora::Events::IEventListener;

namespace {

constexpr std::int32_t Id = CommonEvents::VCA_BALANCE_CHANGED;
constexpr std::int32_t OtherId = CommonEvents::ADDONS_CHANGED;

// Writes its name to a shared log on each event, then runs an optional reaction.
class LoggingListener : public IEventListener {
public:
    LoggingListener(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    void OnEvent(std::int32_t, const EventData&) override
    {
        m_log.push_back(m_name);
        if (OnReceived)
            OnReceived();
    }

    std::function<void()> OnReceived;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Counts the events it receives and where they ran; usable from any thread.
class CountingListener : public IEventListener {
public:
    void OnEvent(std::int32_t eventId, const EventData& data) override
    {
        lastId = eventId;
        if (const int* value = data.As<int>())
            lastValue = *value;
        onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        ++count;
    }

    std::atomic<int> count = 0;
    std::atomic<int> lastId = 0;
    std::atomic<int> lastValue = 0;
    std::atomic<bool> onUiThread = false;
};

void RunPostedWork()
{
    QCoreApplication::sendPostedEvents();
}

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { Bus().RemoveAllListeners(); }
    void TearDown() override
    {
        RunPostedWork();
        Bus().RemoveAllListeners();
    }

    static EventBus& Bus() { return EventBus::Instance(); }

    std::shared_ptr<LoggingListener> Logging(std::string name)
    {
        return std::make_shared<LoggingListener>(std::move(name), m_log);
    }

    std::vector<std::string> m_log;
};

TEST_F(EventBusTest, Instance_IsOneBusPerProcess)
{
    EXPECT_EQ(&EventBus::Instance(), &EventBus::Instance());
}

TEST_F(EventBusTest, FireEvent_DeliversInRegistrationOrderToThatIdOnly)
{
    // Given two listeners of one id and one of another
    Bus().AddListener(Id, Logging("a"));
    Bus().AddListener(Id, Logging("b"));
    Bus().AddListener(OtherId, Logging("other"));

    // When the id fires
    Bus().FireEvent(Id);

    // Then its listeners ran in the order they were added
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventBusTest, FireEvent_WithoutListenersDoesNothing)
{
    Bus().FireEvent(-12345);
    Bus().RemoveListener(-12345, Logging("never added"));
    Bus().AddListener(Id, nullptr);
    Bus().FireEvent(Id);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(EventBusTest, FireEvent_HandsThePayloadToEveryListener)
{
    auto first = std::make_shared<CountingListener>();
    auto second = std::make_shared<CountingListener>();
    Bus().AddListener(Id, first);
    Bus().AddListener(Id, second);

    Bus().FireEvent(Id, 42);

    EXPECT_EQ(first->lastValue, 42);
    EXPECT_EQ(second->lastValue, 42);
    EXPECT_EQ(first->lastId, Id);
}

TEST_F(EventBusTest, Duplicates_AreEachDeliveredAndRemovedOneAtATime)
{
    // Given one listener added twice
    auto listener = std::make_shared<CountingListener>();
    Bus().AddListener(Id, listener);
    Bus().AddListener(Id, listener);

    Bus().FireEvent(Id);
    EXPECT_EQ(listener->count, 2);

    // When it is removed once, it still receives each event once
    Bus().RemoveListener(Id, listener);
    Bus().FireEvent(Id);
    EXPECT_EQ(listener->count, 3);

    Bus().RemoveListener(Id, listener);
    Bus().FireEvent(Id);
    EXPECT_EQ(listener->count, 3);
}

TEST_F(EventBusTest, RemoveListener_RemovesTheFirstEqualEntryOnly)
{
    // Given a, b, a
    auto a = Logging("a");
    Bus().AddListener(Id, a);
    Bus().AddListener(Id, Logging("b"));
    Bus().AddListener(Id, a);

    // When a is removed, from the id it was added for only
    Bus().RemoveListener(OtherId, a);
    Bus().RemoveListener(Id, a);
    Bus().FireEvent(Id);

    // Then the later a stays, behind b
    EXPECT_EQ(m_log, (std::vector<std::string>{"b", "a"}));
}

TEST_F(EventBusTest, RemoveListener_ComparesByIdentityNotByContent)
{
    Bus().AddListener(Id, Logging("a"));
    Bus().RemoveListener(Id, Logging("a"));
    Bus().FireEvent(Id);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a"}));
}

TEST_F(EventBusTest, ListenerRemovingItselfDuringDelivery_FinishesTheDeliveryAndGetsNoMore)
{
    // Given a, self-removing s, b
    auto self = Logging("s");
    self->OnReceived = [&] { Bus().RemoveListener(Id, self); };
    Bus().AddListener(Id, Logging("a"));
    Bus().AddListener(Id, self);
    Bus().AddListener(Id, Logging("b"));

    // When two events fire
    Bus().FireEvent(Id);
    Bus().FireEvent(Id);

    // Then the first reached all three, the second all but s
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "s", "b", "a", "b"}));
}

TEST_F(EventBusTest, ListenerRemovingALaterOneDuringDelivery_DoesNotChangeTheCurrentDelivery)
{
    // Given a that removes b, and b whose only owner is the bus
    auto a = Logging("a");
    Bus().AddListener(Id, a);
    std::weak_ptr<LoggingListener> weakB;
    {
        auto b = Logging("b");
        weakB = b;
        Bus().AddListener(Id, b);
    }
    a->OnReceived = [&] { Bus().RemoveListener(Id, weakB.lock()); };

    // When the event fires
    Bus().FireEvent(Id);

    // Then b, though removed, is still alive for this delivery and receives it; then it is released
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(weakB.expired());
    Bus().FireEvent(Id);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(EventBusTest, ListenerReleasedByTheBus_MayUseTheBusInItsDestructor)
{
    // Given a listener owned by the bus alone, whose destructor removes another listener
    // (RemoveListener never drops the last reference: its caller holds one)
    class UnregisteringListener : public IEventListener {
    public:
        explicit UnregisteringListener(std::shared_ptr<IEventListener> other) : m_other(std::move(other)) {}
        ~UnregisteringListener() override { EventBus::Instance().RemoveListener(OtherId, m_other); }
        void OnEvent(std::int32_t, const EventData&) override {}

    private:
        std::shared_ptr<IEventListener> m_other;
    };
    const std::function<void()> removals[] = {
        [] { EventBus::Instance().RemoveAllListeners(Id); },
        [] { EventBus::Instance().RemoveAllListeners(); },
    };
    for (const auto& remove : removals) {
        auto other = Logging("other");
        Bus().AddListener(OtherId, other);
        std::shared_ptr<IEventListener> owned = std::make_shared<UnregisteringListener>(other);
        Bus().AddListener(Id, owned);
        const std::weak_ptr<IEventListener> watch = owned;

        // When the bus drops it by clearing its lists
        owned.reset();
        remove();

        // Then its destructor ran, and used the bus, without deadlocking it
        EXPECT_TRUE(watch.expired());
        Bus().FireEvent(OtherId);
        EXPECT_TRUE(m_log.empty());
    }
}

TEST_F(EventBusTest, ListenerAddedDuringDelivery_ReceivesOnlyTheNextEvent)
{
    auto late = Logging("late");
    auto adder = Logging("adder");
    bool added = false;
    adder->OnReceived = [&] {
        if (!std::exchange(added, true))
            Bus().AddListener(Id, late);
    };
    Bus().AddListener(Id, adder);

    Bus().FireEvent(Id);
    Bus().FireEvent(Id);

    EXPECT_EQ(m_log, (std::vector<std::string>{"adder", "adder", "late"}));
}

TEST_F(EventBusTest, ThrowingListener_StopsTheDeliveryAndReachesTheCaller)
{
    auto thrower = Logging("thrower");
    thrower->OnReceived = [] { throw std::runtime_error("listener failed"); };
    Bus().AddListener(Id, thrower);
    Bus().AddListener(Id, Logging("after"));

    EXPECT_THROW(Bus().FireEvent(Id), std::runtime_error);
    EXPECT_EQ(m_log, (std::vector<std::string>{"thrower"}));
}

TEST_F(EventBusTest, RemoveAllListeners_ClearsOneIdOrAll)
{
    Bus().AddListener(Id, Logging("a"));
    Bus().AddListener(OtherId, Logging("other"));

    Bus().RemoveAllListeners(Id);
    Bus().FireEvent(Id);
    Bus().FireEvent(OtherId);
    EXPECT_EQ(m_log, (std::vector<std::string>{"other"}));

    Bus().RemoveAllListeners();
    Bus().FireEvent(OtherId);
    EXPECT_EQ(m_log, (std::vector<std::string>{"other"}));
}

TEST_F(EventBusTest, FireEvent_RunsOnTheCallersThread)
{
    auto listener = std::make_shared<CountingListener>();
    Bus().AddListener(Id, listener);

    std::thread([] { EventBus::Instance().FireEvent(Id); }).join();

    EXPECT_EQ(listener->count, 1);
    EXPECT_FALSE(listener->onUiThread);
}

TEST_F(EventBusTest, PostEventOnTheUiThread_IsDeliveredAfterTheCurrentWorkOnTheUiThread)
{
    auto listener = std::make_shared<CountingListener>();
    Bus().AddListener(Id, listener);

    // When posted from the UI thread, nothing is delivered inside the call
    Bus().PostEvent(Id, 7);
    EXPECT_EQ(listener->count, 0);

    // Then the UI thread delivers it when it runs its queued work
    RunPostedWork();
    EXPECT_EQ(listener->count, 1);
    EXPECT_EQ(listener->lastValue, 7);
    EXPECT_TRUE(listener->onUiThread);
}

TEST_F(EventBusTest, PostFromAPoolThread_RunsOnTheUiThreadInOrder)
{
    // Given a listener added, fired and removed through the posting calls of another thread
    auto listener = std::make_shared<CountingListener>();
    std::thread([&] {
        EventBus::Instance().PostAddListener(Id, listener);
        EventBus::Instance().PostEvent(Id, 1);
        EventBus::Instance().PostRemoveListener(Id, listener);
        EventBus::Instance().PostEvent(Id, 2);
    }).join();
    EXPECT_EQ(listener->count, 0);

    // When the UI thread runs its queue
    RunPostedWork();

    // Then the work ran in the order posted: one event between the add and the remove
    EXPECT_EQ(listener->count, 1);
    EXPECT_EQ(listener->lastValue, 1);
    EXPECT_TRUE(listener->onUiThread);
}

TEST_F(EventBusTest, PostedEventWhoseListenerThrows_IsReportedAsUnhandledOnTheUiThread)
{
    // Given a listener that throws, and the app's unhandled-exception handler replaced
    std::vector<std::string> reported;
    const auto previous = Runtime::SetUnhandledExceptionHandler(
        [&reported](std::exception_ptr error) { reported.push_back(Runtime::DescribeException(error)); });
    auto thrower = Logging("thrower");
    thrower->OnReceived = [] { throw std::runtime_error("listener failed"); };
    Bus().AddListener(Id, thrower);

    // When a posted event reaches it, and another is posted behind it
    Bus().PostEvent(Id);
    Bus().PostEvent(Id);
    RunPostedWork();
    Runtime::SetUnhandledExceptionHandler(previous);

    // Then each failure went to the handler and the UI thread went on to the next event
    EXPECT_EQ(m_log, (std::vector<std::string>{"thrower", "thrower"}));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[0].find("listener failed"), std::string::npos);
}

TEST_F(EventBusTest, ConcurrentAddRemoveAndFire_DeliverEachThreadsOwnEventsExactly)
{
    // Given threads that each add a listener for a shared id and an id of their own, fire
    // both many times, and remove themselves, all at once
    constexpr int threadCount = 8;
    constexpr int rounds = 500;
    constexpr std::int32_t sharedId = -900;
    std::vector<std::shared_ptr<CountingListener>> listeners;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        listeners.push_back(std::make_shared<CountingListener>());
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &listeners] {
            EventBus& bus = EventBus::Instance();
            const std::int32_t ownId = -1000 - t;
            for (int round = 0; round < rounds; ++round) {
                bus.AddListener(ownId, listeners[t]);
                bus.AddListener(sharedId, listeners[t]);
                bus.FireEvent(ownId, round);
                bus.FireEvent(sharedId);
                bus.RemoveListener(sharedId, listeners[t]);
                bus.RemoveListener(ownId, listeners[t]);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // Then every thread's own fires reached its listener, which was registered for each,
    // and no listener is left once all are removed
    std::vector<int> counts;
    for (const auto& listener : listeners) {
        EXPECT_GE(listener->count, rounds * 2);
        counts.push_back(listener->count);
    }
    Bus().FireEvent(sharedId);
    for (int t = 0; t < threadCount; ++t)
        Bus().FireEvent(-1000 - t);
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(listeners[t]->count, counts[t]);
}

TEST(EventDataTest, As_YieldsTheValueOnlyForItsExactType)
{
    EXPECT_TRUE(EventData().IsNull());
    EXPECT_TRUE(EventData(nullptr).IsNull());

    const EventData flag = true;
    EXPECT_FALSE(flag.IsNull());
    ASSERT_NE(flag.As<bool>(), nullptr);
    EXPECT_TRUE(*flag.As<bool>());
    EXPECT_EQ(flag.As<int>(), nullptr);
    EXPECT_EQ(EventData().As<bool>(), nullptr);

    auto object = std::make_shared<std::string>("add-on");
    const EventData shared = object;
    ASSERT_NE(shared.As<std::shared_ptr<std::string>>(), nullptr);
    EXPECT_EQ(*shared.As<std::shared_ptr<std::string>>(), object);
}

} // namespace
