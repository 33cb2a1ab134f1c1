#include "runtime/threading/UiThread.h"

#include "runtime/Exceptions.h"
#include "runtime/threading/UnhandledException.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace Runtime {

namespace {

// The queue of posted actions. Each post also posts one Qt event that runs the oldest
// queued action, so posted actions interleave with other events as Qt's own queued calls
// would. The actions themselves travel through this queue under our own mutex rather than
// inside Qt's events, so every hand-over between threads is visible to race checkers.
class UiDispatcher {
public:
    static UiDispatcher& Instance()
    {
        static UiDispatcher dispatcher;
        return dispatcher;
    }

    bool Post(std::function<void()> action)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return false;
        bool hook = false;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(action));
            hook = std::exchange(m_hookedApp, app) != app;
        }
        if (hook)
            QObject::connect(app, &QObject::destroyed, [this] { Abandon(); });
        // The queued call carries nothing of ours; it only says "run the oldest action".
        QMetaObject::invokeMethod(app, [] { Instance().RunOne(); }, Qt::QueuedConnection);
        return true;
    }

    // UI thread.
    bool RunOne()
    {
        std::optional<std::function<void()>> action;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                return false;
            action.emplace(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        InvokeReportingFailure(*action);
        return true;
    }

private:
    // The application object is being destroyed: queued actions will never run. Dropping
    // them releases what they hold and wakes callers blocked in RunOnUiThread.
    void Abandon()
    {
        std::deque<std::function<void()>> dropped;
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
        m_hookedApp = nullptr;
    }

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    QCoreApplication* m_hookedApp = nullptr;
};

// What a caller blocked in RunOnUiThread waits for. The posted action holds it through a
// shared pointer; when the last copy of the action is destroyed, run or not, the waiter
// is released.
struct BlockingCall {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool ran = false;
    std::exception_ptr error;
};

struct ReleaseOnDestroy {
    explicit ReleaseOnDestroy(std::shared_ptr<BlockingCall> blocked) : call(std::move(blocked)) {}
    ReleaseOnDestroy(const ReleaseOnDestroy&) = delete;
    ReleaseOnDestroy& operator=(const ReleaseOnDestroy&) = delete;
    std::shared_ptr<BlockingCall> call;
    ~ReleaseOnDestroy()
    {
        {
            std::lock_guard lock(call->mutex);
            call->done = true;
        }
        call->finished.notify_all();
    }
};

} // namespace

bool IsUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

void EnsureUiThread()
{
    if (!IsUiThread())
        throw InvalidOperationException("Not running on UI thread");
}

void EnsureNotUiThread()
{
    if (IsUiThread())
        throw InvalidOperationException("Running on UI thread");
}

void AssertUiThread([[maybe_unused]] std::source_location where)
{
#ifndef NDEBUG
    if (!IsUiThread())
        qFatal("%s:%u: %s must run on the UI thread", where.file_name(), static_cast<unsigned>(where.line()),
               where.function_name());
#endif
}

bool PostToUiThread(std::function<void()> action)
{
    return UiDispatcher::Instance().Post(std::move(action));
}

void CallOnUiThread(std::function<void()> action)
{
    if (IsUiThread())
        InvokeReportingFailure(action);
    else
        PostToUiThread(std::move(action));
}

void RunOnUiThread(const std::function<void()>& action)
{
    if (IsUiThread()) {
        action();
        return;
    }
    auto call = std::make_shared<BlockingCall>();
    auto release = std::make_shared<ReleaseOnDestroy>(call);
    const bool posted = PostToUiThread([&action, call, release] {
        std::exception_ptr error;
        try {
            action();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(call->mutex);
        call->ran = true;
        call->error = error;
    });
    release.reset();
    if (!posted)
        throw InvalidOperationException("There is no UI thread to run on");

    std::unique_lock lock(call->mutex);
    call->finished.wait(lock, [&] { return call->done; });
    if (!call->ran)
        throw InvalidOperationException("The UI thread stopped before running the action");
    if (call->error)
        std::rethrow_exception(call->error);
}

bool RunPendingUiActions()
{
    EnsureUiThread();
    auto& dispatcher = UiDispatcher::Instance();
    bool ran = false;
    while (dispatcher.RunOne())
        ran = true;
    return ran;
}

void RunPostedWorkToTheEnd()
{
    EnsureUiThread();
    // Sees every event the application delivers to an object of this thread.
    class Deliveries : public QObject {
    public:
        int count = 0;
        bool eventFilter(QObject*, QEvent*) override
        {
            ++count;
            return false;
        }
    };
    constexpr int MaxRounds = 32;
    Deliveries deliveries;
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(&deliveries);
    bool settled = false;
    for (int round = 0; round < MaxRounds && !settled; ++round) {
        deliveries.count = 0;
        // What a round's events post waits for the next round: Qt delivers only what was
        // queued when the call began. Each action posted to the UI thread has an event of
        // its own, which runs one: actions go round by round too.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settled = deliveries.count == 0;
    }
    app->removeEventFilter(&deliveries);
    if (!settled)
        qWarning("Work was still being posted at the program's end; what is left is dropped");
    QCoreApplication::removePostedEvents(nullptr);
}

} // namespace Runtime

