/*
 * Implements the serial analytics event queue. Callers on any thread put events into an in-memory
 * list, and each storage or upload step is posted to the task executor and runs there in order. A
 * storage step drains the list into one database transaction and trims the oldest rows beyond
 * MaxStoredEvents(). An upload step loads every stored row, posts them as one signed JSON array,
 * and deletes them only after a 200. Each database step cancels the pending closer when it starts
 * and schedules a new one when it ends, so the database closes DbCloseTime after the last step.
 */
#include "network/Analytics/BigQuery/BigQueryWorker.h"

#include "network/Analytics/BigQuery/Database/BigQueryEventDatabase.h"
#include "network/Data/AppData.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/Events/EventParamsKeys.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/IDeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Tasks/TaskExecutor.h"
#include "platform/WinUtils/Utils/CryptoUtils.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Veltrix::Gleamnet::Analytics::BigQuery {

using Database::BigQueryEvent;
using WinUtils::Log::Logger;
using WinUtils::Web::RestCall;
using WinUtils::Web::RestResponse;
using WinUtils::Web::Url;

BigQueryWorker::BigQueryWorker() = default;

BigQueryWorker::~BigQueryWorker()
{
    // Queued steps hold the worker, so none is left to run; a pending closer or count
    // holds it only weakly and is dropped here.
    std::lock_guard lock(m_cancelMutex);
    if (DbCloserCancellation)
        DbCloserCancellation->request_stop();
}

void BigQueryWorker::Init()
{
    Logger::DebugT(Tag, "Init");
    // These identity fields are written only here, before any step is posted; SendToBe later reads
    // them on the queue thread without a lock.
    Uid = WinUtils::DeviceManager::Current()->UID();
    // Without AppData, the platform, app id, version and user agent stay empty strings.
    if (m_appData) {
        Platform = m_appData->Platform();
        AppId = m_appData->ApplicationId();
        AppVersion = m_appData->ApplicationVersion();
        UserAgentName = m_appData->UserAgent();
    }
    // Until this line runs, PostAddEvent and PostSendEvents throw InvalidOperationException.
    Executor = std::make_unique<WinUtils::Tasks::TaskExecutor>();
    Database = std::make_unique<Database::BigQueryEventDatabase>();

    // The delayed count holds only a weak pointer, so it does not keep the worker alive; if the
    // worker is gone after PendingCountDelay, the count is skipped.
    std::weak_ptr<BigQueryWorker> weak = weak_from_this();
    Executor->PostDelayed(
        [weak] {
            if (const auto self = weak.lock())
                self->CountPendingEvents();
        },
        PendingCountDelay);
    Logger::DebugT(Tag, "Done");
}

void BigQueryWorker::PostAddEvent(std::shared_ptr<BigQueryEvent> bqe)
{
    if (!bqe)
        throw Runtime::ArgumentNullException("bqe");
    if (!Executor)
        throw Runtime::InvalidOperationException("The event queue is used before Init.");
    // A storage step queued earlier and not yet started takes this event too. The step is
    // posted under the lock, so once an event is listed its step is in the queue: an upload
    // posted after this call, from any thread, runs after the event is stored. The step
    // holds the worker, so an event posted is stored even when the worker is released
    // meanwhile.
    std::lock_guard lock(m_unstoredMutex);
    m_unstored.push_back(std::move(bqe));
    PostStoreStep();
}

void BigQueryWorker::PostStoreStep()
{
    // std::exchange sets the flag and returns its old value, so at most one storage step is queued
    // at a time. AddEvents clears the flag under this mutex when it takes the list, so any later
    // event queues a new step.
    if (!m_unstored.empty() && !std::exchange(m_storePosted, true))
        Executor->Post([self = shared_from_this()] { self->AddEvents(); });
}

void BigQueryWorker::PostSendEvents(const std::string& reportingId)
{
    if (!Executor)
        throw Runtime::InvalidOperationException("The event queue is used before Init.");
    {
        // Events whose storage failed are stored before the upload.
        std::lock_guard lock(m_unstoredMutex);
        // If failed events are waiting, a storage step posted here lands ahead of the upload on
        // the serial queue, so the upload includes them.
        PostStoreStep();
    }
    const std::string serverBaseUrl = m_gridManager ? m_gridManager->ServerBaseUrl() : std::string();
    if (serverBaseUrl.empty() || Core::ServiceSettings::Get(Core::ServiceSettings::EventSignatureKey).empty()) {
        // A plain install has no back end: the events stay queued on disk.
        Logger::DebugT(Tag, "Not sending events; no back end is configured");
        return;
    }
    // Stopping the old source before emplacing a new one is what cancels an earlier queued upload.
    // The token is copied out under the lock because another thread may replace SenderCancellation
    // right afterwards.
    std::stop_token token;
    {
        std::lock_guard lock(m_cancelMutex);
        if (SenderCancellation)
            SenderCancellation->request_stop();
        SenderCancellation.emplace();
        token = SenderCancellation->get_token();
    }
    const auto clock = Runtime::Clock::Current();
    // Expiry uses the steady clock captured at post time. For example, a step posted at t and
    // dequeued at t+31 s is past t+30 s and is skipped.
    const auto expiry = clock->SteadyTime() + SendTimeout;
    Executor->Post(
        [self = shared_from_this(), reportingId, serverBaseUrl, clock, expiry] {
            if (clock->SteadyTime() > expiry) {
                Logger::DebugT(Tag, "Not sending events; the request expired");
                return;
            }
            self->SendEvents(reportingId, serverBaseUrl);
        },
        token);
}

// Stops and drops any pending close. With scheduleNew, it arms a new stop source and a weakly held
// CloseDatabase DbCloseTime later. Each step calls it with false on entry and true on exit, which
// pushes the close back after every step.
void BigQueryWorker::CancelDbCloser(bool scheduleNew)
{
    std::lock_guard lock(m_cancelMutex);
    if (DbCloserCancellation)
        DbCloserCancellation->request_stop();
    DbCloserCancellation.reset();
    if (!scheduleNew)
        return;
    DbCloserCancellation.emplace();
    std::weak_ptr<BigQueryWorker> weak = weak_from_this();
    Executor->PostDelayed(
        [weak] {
            if (const auto self = weak.lock())
                self->CloseDatabase();
        },
        DbCloseTime, DbCloserCancellation->get_token());
}

// Serial queue.
void BigQueryWorker::CloseDatabase()
{
    Database->Close();
    Logger::VerboseT(Tag, "Database closed");
}

// Serial queue.
void BigQueryWorker::CountPendingEvents()
{
    CancelDbCloser(false);
    try {
        const auto count = Database->ExecuteInTransaction([&](auto& db) { return Database->Dao().CountAll(db); });
        // This is a store, not an add, because the database count already includes the events
        // committed by earlier storage steps. If counting fails, the value stays the sum those
        // steps added.
        m_pendingEventCount.store(count);
        Logger::DebugT(Tag, "Got {0} pending events on start", count);
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Failed counting pending events");
    }
    CancelDbCloser(true);
}

// Serial queue.
void BigQueryWorker::AddEvents()
{
    std::vector<std::shared_ptr<BigQueryEvent>> events;
    {
        std::lock_guard lock(m_unstoredMutex);
        // Swapping and clearing m_storePosted under one lock takes every listed event at once. An
        // event posted after this point therefore queues a fresh step instead of being stranded.
        events.swap(m_unstored);
        m_storePosted = false;
    }
    if (events.empty())
        return;
    CancelDbCloser(false);
    try {
        const int dropped = Database->ExecuteInTransaction([&](auto& db) {
            for (const auto& event : events)
                Database->Dao().Save(db, *event);
            // Sequence numbers rise by one per insert and only the oldest are ever deleted,
            // so the stored events are the ones numbered above this.
            return Database->Dao().DeleteUpTo(db, *events.back()->SequenceNumber - MaxStoredEvents());
        });
        // Only committed changes are counted. For example, 3 events saved with 2 old rows dropped
        // adds 1.
        m_pendingEventCount.fetch_add(static_cast<std::int32_t>(events.size()) - dropped);
        if (dropped > 0)
            Logger::WarnT(Tag, "Dropped the {0} oldest events: the queue keeps at most {1}", dropped, MaxStoredEvents());
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Failed storing {0} events; they wait for the next storage step", events.size());
        // The transaction rolled back, so none of these events is stored and the count stays
        // unchanged.
        Requeue(std::move(events));
    }
    CancelDbCloser(true);
}

// Serial queue.
void BigQueryWorker::Requeue(std::vector<std::shared_ptr<BigQueryEvent>> events)
{
    for (const auto& event : events)
        event->SequenceNumber.reset();   // numbered by the insert that was rolled back
    std::ptrdiff_t excess = 0;
    {
        std::lock_guard lock(m_unstoredMutex);
        // Failed events go before any posted since, which keeps the list oldest first.
        events.insert(events.end(), std::make_move_iterator(m_unstored.begin()), std::make_move_iterator(m_unstored.end()));
        m_unstored = std::move(events);
        // For example, 4990 failed events plus 20 new ones make 5010; the excess is 10, so the 10
        // oldest are erased.
        excess = std::max<std::ptrdiff_t>(0, std::ssize(m_unstored) - MaxStoredEvents());
        m_unstored.erase(m_unstored.begin(), m_unstored.begin() + excess);
    }
    if (excess > 0)
        Logger::WarnT(Tag, "Dropped the {0} oldest unstored events: the queue keeps at most {1}", excess, MaxStoredEvents());
}

// Serial queue.
void BigQueryWorker::SendEvents(const std::string& reportingId, const std::string& serverBaseUrl)
{
    CancelDbCloser(false);
    try {
        // No storage step can run between LoadAll and DeleteAll because both happen inside this
        // step on the serial queue. DeleteAll therefore removes exactly the rows that were sent.
        const bool sent = Database->ExecuteInTransaction([&](auto& db) {
            const auto& dao = Database->Dao();
            const std::vector<BigQueryEvent> events = dao.LoadAll(db);
            Logger::DebugT(Tag, "Sending events to backend...");
            if (Logger::DebugEnabled()) {
                Logger::DebugT(Tag, "* Got reporting ID: {0}", reportingId);
                Logger::DebugT(Tag, "* Got {0} new events", events.size());
                for (const BigQueryEvent& event : events)
                    Logger::DebugT(Tag, "* {0}", event.ToString());
            }
            if (events.empty()) {
                Logger::DebugT(Tag, "Not sending events; no new events");
                // Returning false leaves every stored row in place for the next upload; the same
                // holds for the two failure returns below.
                return false;
            }
            const RestResponse response = SendToBe(reportingId, serverBaseUrl, events);
            if (response.Exception) {
                WinUtils::Web::RequestFailure::Log(Tag, response.Exception, "Sending analytics events");
                return false;
            }
            if (response.StatusCode != 200) {
                // What the server said with the status (an HTML error page, say) as a short excerpt.
                std::string text = WinUtils::Web::RequestFailure::Describe("Sending analytics events", response).Text;
                if (const std::string said = WinUtils::Web::RequestFailure::Excerpt(response.ResponseData.value_or(std::string())); !said.empty())
                    text += " (" + said + ")";
                Logger::WarnT(Tag, text);
                return false;
            }
            // This also deletes rows that SendToBe skipped because their data was not a JSON
            // object.
            dao.DeleteAll(db);
            Logger::DebugT(Tag, "* New events deleted");
            return true;
        });
        if (sent) {
            // Zero is exact here because no storage step can run on the serial queue between
            // DeleteAll and this store.
            m_pendingEventCount.store(0);
            Logger::DebugT(Tag, "Events sent successfully");
        }
    } catch (const std::exception& e) {
        // The transaction did not commit, so the stored events and the count stay as they were.
        Logger::ErrorT(Tag, e, "Failed sending events");
    }
    CancelDbCloser(true);
}

// Serial queue (blocks for the HTTP response).
RestResponse BigQueryWorker::SendToBe(const std::string& reportingId, const std::string& serverBaseUrl,
                                      const std::vector<BigQueryEvent>& events) const
{
    // The wall-clock time in milliseconds, as a decimal string, is sent both as "ts" and inside
    // the signature input.
    const std::string ts = std::to_string(Runtime::Clock::Current()->WallTimeMs());
    nlohmann::ordered_json body = nlohmann::ordered_json::array();
    for (const BigQueryEvent& event : events) {
        // With exceptions disabled, bad input parses to a discarded value, which the is_object
        // check rejects.
        nlohmann::ordered_json record = nlohmann::ordered_json::parse(event.Data, nullptr, false);
        if (!record.is_object()) {
            // Left out of the upload; the batch's 200 deletes it with the others.
            Logger::ErrorT(Tag, "Skipping stored event {0}: its data is not a JSON object", event.SequenceNumber.value_or(0));
            continue;
        }
        // Each record carries its row's sequence number, or 0 if the event has none.
        record[Parlora::Events::EventParamsKeys::SEQ_NUM] = event.SequenceNumber.value_or(0);
        body.push_back(std::move(record));
    }
    const std::string signatureMagic = Core::ServiceSettings::Get(Core::ServiceSettings::EventSignatureKey);
    Url url("{0}{1}", serverBaseUrl, RestPath);
    // "s" is the SHA-1 of the UID, the timestamp and the signature key concatenated in that order.
    url.SetParameter("ts", ts).SetParameter("s", WinUtils::Utils::CryptoUtils::Sha1(Uid + ts + signatureMagic));
    if (!reportingId.empty())
        url.SetParameter("reportingId", reportingId);
    url.SetParameter("uid", Uid).SetParameter("platform", Platform).SetParameter("appId", AppId).SetParameter("appVersion", AppVersion);
    // The settings are read again on the queue. This failure takes SendEvents' exception path, so
    // it is logged and the events are kept.
    if (serverBaseUrl.empty() || signatureMagic.empty()) {
        // A plain install has no back end to send to.
        RestResponse response(std::move(url));
        response.Exception = std::make_exception_ptr(Runtime::InvalidOperationException("No back-end address or event signature is configured."));
        return response;
    }
    // Blocks this queue thread until the reply arrives; the body is the dumped JSON array of
    // records.
    return RestCall::Post(url, UserAgentName, body.dump());
}

} // namespace Veltrix::Gleamnet::Analytics::BigQuery
