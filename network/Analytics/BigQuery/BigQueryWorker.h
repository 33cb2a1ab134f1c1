#pragma once

#include "network/Analytics/BigQuery/Database/BigQueryEvent.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::WinUtils::Tasks {
class TaskExecutor;
}
namespace Veltrix::WinUtils::Web {
struct RestResponse;
}
namespace Veltrix::Gleamnet::Data {
class AppData;
}
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}
namespace Veltrix::Gleamnet::Analytics::BigQuery::Database {
class BigQueryEventDatabase;
}

namespace Veltrix::Gleamnet::Analytics::BigQuery {

// The analytics event queue: stores each event in "bqevents.db" as soon as it is posted
// and uploads all stored events in one signed request when asked; a 200 reply deletes
// them, any other outcome keeps them for the next upload.
//
// The queue keeps at most MaxStoredEvents() events: each insert beyond it drops the
// oldest (logged with their number), so a long time offline, or a batch the back end keeps
// refusing, can neither grow the file without bound nor block uploads for ever.
//
// Every storage and upload step runs on one serial task queue on pool threads; the
// database is closed one minute after the last step. Posted events wait in memory until
// the queue's next storage step, which stores all of them in one transaction: a burst of
// events costs one commit (one sync to disk), not one each. PendingEventCount counts an
// event only once its transaction has committed. The Post... operations and
// PendingEventCount may be called from any thread and never wait for the database.
// Set AppData and the grid manager, then Init once, before posting.
class BigQueryWorker : public std::enable_shared_from_this<BigQueryWorker> {
public:
    static constexpr std::string_view Tag = "BigQueryWorker";
    static constexpr std::string_view RestPath = "/rest/data/1/events/";
    static constexpr std::chrono::milliseconds DbCloseTime = std::chrono::minutes(1);
    static constexpr std::chrono::milliseconds SendTimeout = std::chrono::seconds(30);
    static constexpr std::chrono::milliseconds PendingCountDelay = std::chrono::seconds(5);
    static constexpr std::int32_t DefaultMaxStoredEvents = 5000;

    BigQueryWorker();
    ~BigQueryWorker();
    BigQueryWorker(const BigQueryWorker&) = delete;
    BigQueryWorker& operator=(const BigQueryWorker&) = delete;

    void SetAppData(std::shared_ptr<Data::AppData> appData) { m_appData = std::move(appData); }
    void SetGridManager(std::shared_ptr<Promo::Grid::GridManager> gridManager) { m_gridManager = std::move(gridManager); }

    // Captures the identity sent with uploads and, 5 seconds later, counts the stored
    // events.
    void Init();

    // Queues the storage of `bqe`. Throws ArgumentNullException ("bqe") for null.
    void PostAddEvent(std::shared_ptr<Database::BigQueryEvent> bqe);
    // Queues an upload of every stored event. A queued upload that has not started when a
    // newer one is posted, or SendTimeout after it was posted, does not run.
    void PostSendEvents(const std::string& reportingId);

    // The number of stored events (after the count 5 seconds from Init; before it, the
    // events added since start).
    std::int32_t PendingEventCount() const { return m_pendingEventCount.load(); }

    std::int32_t MaxStoredEvents() const { return m_maxStoredEvents.load(); }
    void SetMaxStoredEvents(std::int32_t value) { m_maxStoredEvents.store(value); }

private:
    // These run on the serial queue.
    void CountPendingEvents();
    // Stores every event posted since the previous storage step, in one transaction. When
    // that fails they wait, oldest first, for the next step: the next posted event or
    // upload queues it.
    void AddEvents();
    void Requeue(std::vector<std::shared_ptr<Database::BigQueryEvent>> events);
    void SendEvents(const std::string& reportingId, const std::string& serverBaseUrl);
    WinUtils::Web::RestResponse SendToBe(const std::string& reportingId, const std::string& serverBaseUrl,
                                         const std::vector<Database::BigQueryEvent>& events) const;
    void CloseDatabase();

    // Any thread.
    void CancelDbCloser(bool scheduleNew);
    // Any thread, under m_unstoredMutex: queues a storage step for the listed events
    // unless one is queued.
    void PostStoreStep();

    std::unique_ptr<WinUtils::Tasks::TaskExecutor> Executor;
    std::unique_ptr<Database::BigQueryEventDatabase> Database;

    // Guards the two cancellation sources.
    std::mutex m_cancelMutex;
    std::optional<std::stop_source> DbCloserCancellation;
    std::optional<std::stop_source> SenderCancellation;

    // Captured at Init; read on the queue afterwards.
    std::string Uid;
    std::string Platform;
    std::string AppId;
    std::string AppVersion;
    std::string UserAgentName;

    // Events posted and not yet taken by a storage step, oldest first, and whether a
    // storage step is queued to take them.
    std::mutex m_unstoredMutex;
    std::vector<std::shared_ptr<Database::BigQueryEvent>> m_unstored;
    bool m_storePosted = false;

    std::atomic<std::int32_t> m_pendingEventCount = 0;
    std::atomic<std::int32_t> m_maxStoredEvents = DefaultMaxStoredEvents;
    std::shared_ptr<Data::AppData> m_appData;
    std::shared_ptr<Promo::Grid::GridManager> m_gridManager;
};

} // namespace Veltrix::Gleamnet::Analytics::BigQuery
