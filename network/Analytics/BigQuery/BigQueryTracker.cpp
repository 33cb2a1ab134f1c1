/*
 * Collects analytics events and passes them to a BigQueryWorker. Only groups listed in the latest
 * grid are accepted, unless an event is forced. Setters, Init and grid loads change shared state
 * under a single mutex. Calls to the grid manager and the worker are made outside the mutex, after
 * copying the needed pointers under it. Init must run before events are accepted. A send requested
 * before any grid exists is remembered and carried out by the next OnGridLoad.
 */
#include "network/Analytics/BigQuery/BigQueryTracker.h"

#include "network/Analytics/BigQuery/BigQueryWorker.h"
#include "network/Analytics/BigQuery/CommonBigQueryEventParams.h"
#include "network/Data/AppSession.h"
#include "network/Promo/Grid/GridManager.h"
#include "network/Utils/JsonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Format.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Veltrix::Gleamnet::Analytics::BigQuery {

using Database::BigQueryEvent;
using WinUtils::Log::Logger;
using Params = CommonBigQueryEventParams;

BigQueryTracker::~BigQueryTracker() = default;

std::int32_t BigQueryTracker::ElapsedMs(std::chrono::milliseconds duration)
{
    constexpr std::int64_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int32_t>::min();
    // Durations outside the int32 range are clamped. For example, 3000000000 ms becomes
    // 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(duration.count(), min, max));
}

void BigQueryTracker::SetGridManager(std::shared_ptr<Promo::Grid::GridManager> gridManager)
{
    std::lock_guard lock(m_mutex);
    m_gridManager = std::move(gridManager);
}

void BigQueryTracker::SetBigQueryWorker(std::shared_ptr<BigQueryWorker> worker)
{
    std::lock_guard lock(m_mutex);
    m_worker = std::move(worker);
}

void BigQueryTracker::SetAppSession(std::shared_ptr<Data::AppSession> appSession)
{
    std::lock_guard lock(m_mutex);
    m_appSession = std::move(appSession);
}

void BigQueryTracker::Init()
{
    Logger::DebugT(Tag, "Init");
    std::shared_ptr<Promo::Grid::GridManager> gridManager;
    {
        std::lock_guard lock(m_mutex);
        // Groups from any earlier grid are dropped until a grid is applied again.
        m_activeGroupIds.clear();
        m_initialized = true;
        gridManager = m_gridManager;
    }
    if (!gridManager)
        return;
    // A grid already loaded is applied at once, since the signals report only later loads.
    if (const auto grid = gridManager->GridJson())
        OnGridLoad(*grid);
    // Follows the latest grid: the cached one loaded at start and every fresh download. A
    // handler may still run on a pool thread while the tracker goes, so it holds it weakly.
    const auto follow = [weak = weak_from_this()](const nlohmann::json& grid, auto) {
        if (const auto self = weak.lock())
            self->OnGridLoad(grid);
    };
    m_gridLoadConnection = gridManager->OnGridDataLoad.connect(follow);
    m_freshGridConnection = gridManager->OnFreshGridDataDownload.connect(follow);
}

// The thread that applied the grid.
void BigQueryTracker::OnGridLoad(const nlohmann::json& gridData)
{
    // Parsing happens outside the lock. A non-object grid, or members of the wrong type, leave
    // these defaults: no reporting id, not pushed and no active groups.
    std::optional<std::string> reportingId;
    bool pushedGrid = false;
    std::set<std::string> activeGroupIds;
    if (gridData.is_object()) {
        if (const auto it = gridData.find("reportingId"); it != gridData.end() && it->is_string())
            reportingId = it->get<std::string>();
        if (const auto it = gridData.find("rewardedPushRequest"); it != gridData.end() && it->is_boolean())
            pushedGrid = it->get<bool>();
        if (const auto groups = Utils::JsonUtils::GetArray(gridData, "activeEventGroups")) {
            for (const auto& group : *groups) {
                if (group.is_string())
                    activeGroupIds.insert(group.get<std::string>());
                else
                    Logger::WarnT(Tag, "Ignoring an active event group that is not a text");
            }
        }
    }
    Logger::DebugT(Tag, "Got reportingId={0}, pushedGrid={1}, activeGroupIds={2}", reportingId.value_or("null"), pushedGrid,
                   Runtime::Join(activeGroupIds, ","));
    std::optional<bool> waiting;
    {
        std::lock_guard lock(m_mutex);
        m_reportingId = std::move(reportingId);
        m_pushedGrid = pushedGrid;
        m_activeGroupIds = std::move(activeGroupIds);
        // The waiting send is taken and cleared under the lock, so only one grid load carries it
        // out.
        waiting = std::exchange(m_sendAwaitingGrid, std::nullopt);
    }
    if (waiting)
        SendEventsToBackend(*waiting, false);
}

bool BigQueryTracker::IsGroupActive(const std::string& groupId) const
{
    std::lock_guard lock(m_mutex);
    return m_activeGroupIds.contains(groupId);
}

std::optional<std::string> BigQueryTracker::ReportingId() const
{
    std::lock_guard lock(m_mutex);
    return m_reportingId;
}

bool BigQueryTracker::PushedGrid() const
{
    std::lock_guard lock(m_mutex);
    return m_pushedGrid;
}

std::int32_t BigQueryTracker::CurrentSessionId() const
{
    std::shared_ptr<Data::AppSession> session;
    {
        std::lock_guard lock(m_mutex);
        // Only a weak hold on the session is kept. The result is 0 when no session is set or it
        // has gone.
        session = m_appSession.lock();
    }
    return session ? session->SessionId() : 0;
}

void BigQueryTracker::AddEvent(const std::string& groupId, const std::string& eventId, std::int32_t sessionId,
                               std::optional<std::int32_t> elapsedTime, const std::string& param1,
                               const std::string& param2, std::optional<std::int64_t> param3,
                               std::optional<std::int64_t> param4, const std::string& param5,
                               const std::string& customData, bool forceActive)
{
    // Events of a group that the latest grid does not list are dropped unless forced. Before any
    // grid, every unforced event is dropped.
    if (!forceActive && !IsGroupActive(groupId))
        return;
    AddEvent(std::make_shared<BigQueryEvent>(
        CreateEvent(groupId, eventId, sessionId, elapsedTime, param1, param2, param3, param4, param5, customData)));
}

void BigQueryTracker::AddEvent(const std::string& groupId, const std::string& eventId, const std::string& param1,
                               const std::string& param2, std::optional<std::int64_t> param3,
                               std::optional<std::int64_t> param4, const std::string& param5,
                               const std::string& customData, bool forceActive)
{
    // Uses the current session and no elapsed time.
    AddEvent(groupId, eventId, CurrentSessionId(), std::nullopt, param1, param2, param3, param4, param5, customData,
             forceActive);
}

BigQueryEvent BigQueryTracker::CreateEvent(const std::string& groupId, const std::string& eventId, std::int32_t sessionId,
                                           std::optional<std::int32_t> elapsedTime, const std::string& param1,
                                           const std::string& param2, std::optional<std::int64_t> param3,
                                           std::optional<std::int64_t> param4, const std::string& param5,
                                           const std::string& customData) const
{
    // Rooted is always reported as false. The pushed-grid flag comes from the latest grid.
    return m_factory.CreateEvent(false, PushedGrid(), sessionId, elapsedTime, groupId, eventId, param1, param2, param3,
                                 param4, param5, customData);
}

void BigQueryTracker::AddEvent(std::shared_ptr<BigQueryEvent> bqe)
{
    std::shared_ptr<BigQueryWorker> worker;
    {
        std::lock_guard lock(m_mutex);
        // A worker set before Init is not used until Init has run.
        if (m_initialized)
            worker = m_worker;
    }
    if (!worker) {
        Logger::WarnT(Tag, "Dropping an event reported before the tracker was initialised");
        return;
    }
    // The event is moved into the worker, so its text is copied first, and only when debug logging
    // will print it.
    const std::string data = Logger::DebugEnabled() && bqe ? bqe->Data : std::string();
    worker->PostAddEvent(std::move(bqe));
    Logger::DebugT(Tag, "Added event {0}", data);
}

void BigQueryTracker::AddCurrencyEvent(const std::string& eventId, const std::string& itemId,
                                       const std::string& currencyId, std::int32_t amount, std::int32_t balance)
{
    // Internal offers of the debug item are never reported.
    if (eventId == Params::EventId::OfferInternal && itemId == Params::InternalOfferItemId::Debug)
        return;
    // Currency id and item id become p1 and p2, and amount and balance become p3 and p4. Forced,
    // so currency events are recorded whatever the grid's groups say.
    AddEvent(Params::GroupId::Currency, eventId, CurrentSessionId(), std::nullopt, currencyId, itemId, amount, balance, {}, {}, true);
}

bool BigQueryTracker::SendEventsToBackend(bool forceNotEnough, bool forceNoGrid)
{
    std::shared_ptr<BigQueryWorker> worker;
    {
        std::lock_guard lock(m_mutex);
        worker = m_initialized ? m_worker : nullptr;
        if (!worker)
            return false;
        // Read under the lock that OnGridLoad takes after the grid is set: a grid that comes
        // meanwhile finds this send waiting.
        if (!forceNoGrid && !(m_gridManager && m_gridManager->GridJson())) {
            // Requests made while waiting are merged, and a forced one stays forced. Requests of
            // false, then true, then false leave true.
            m_sendAwaitingGrid = m_sendAwaitingGrid.value_or(false) || forceNotEnough;
            Logger::DebugT(Tag, "The events wait for the grid before they are sent");
            return false;
        }
    }
    const std::int32_t pending = worker->PendingEventCount();
    // Without force, a send needs at least MinPendingEventsToSend events queued in the worker.
    if (!forceNotEnough && pending < MinPendingEventsToSend) {
        Logger::DebugT(Tag, "Won't send events to backend. Not enough events: {0}/{1}", pending, MinPendingEventsToSend);
        return false;
    }
    // Without a reporting id, an empty text is sent.
    worker->PostSendEvents(ReportingId().value_or(std::string()));
    return true;
}

} // namespace Veltrix::Gleamnet::Analytics::BigQuery
