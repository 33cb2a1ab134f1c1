#include "network/Parlora/Events/WinRTEventTracker.h"

#include "appframework/AppContext.h"
#include "network/Analytics/BigQuery/BigQueryTracker.h"
#include "network/Analytics/BigQuery/BigQueryWorker.h"
#include "network/Data/EventingAppSession.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Parlora::Events {

using Gleamnet::Analytics::BigQuery::BigQueryTracker;
using Gleamnet::Analytics::BigQuery::BigQueryWorker;
using WinUtils::Log::Logger;

std::shared_ptr<Gleamnet::Data::EventingAppSession> WinRTEventTracker::AppSession() const
{
    std::lock_guard lock(m_mutex);
    return m_appSession;
}

void WinRTEventTracker::SetAppSession(std::shared_ptr<Gleamnet::Data::EventingAppSession> session)
{
    std::lock_guard lock(m_mutex);
    m_appSession = std::move(session);
}

void WinRTEventTracker::Init(Core::AppContext& appContext)
{
    auto worker = std::make_shared<BigQueryWorker>();
    std::shared_ptr<BigQueryTracker> tracker = appContext.BigQueryTracker();
    worker->SetAppData(appContext.AppData());
    worker->SetGridManager(appContext.GridManager());
    if (tracker) {
        tracker->SetGridManager(appContext.GridManager());
        tracker->SetBigQueryWorker(worker);
        tracker->SetAppSession(AppSession());
    }
    worker->Init();
    if (tracker)
        tracker->Init();
    std::lock_guard lock(m_mutex);
    m_eventTracker = std::move(tracker);
}

std::shared_ptr<BigQueryTracker> WinRTEventTracker::EventTrackerOrLog() const
{
    std::lock_guard lock(m_mutex);
    if (!m_eventTracker)
        Logger::WarnT(Tag, "Dropping a report made before Init");
    return m_eventTracker;
}

void WinRTEventTracker::OnAppStart()
{
    if (const auto tracker = EventTrackerOrLog())
        tracker->SendEventsToBackend(true, false);
}

void WinRTEventTracker::OnAppResume()
{
    if (const auto session = AppSession())
        session->OnAppResume();
    if (const auto tracker = EventTrackerOrLog())
        tracker->SendEventsToBackend(false, false);
}

void WinRTEventTracker::OnAppSuspend()
{
    if (const auto session = AppSession())
        session->OnAppPause();
}

void WinRTEventTracker::AddCurrencyEvent(const std::string& eventId, const std::string& itemId,
                                         const std::string& currencyId, std::int32_t amount, std::int32_t balance)
{
    if (const auto tracker = EventTrackerOrLog())
        tracker->AddCurrencyEvent(eventId, itemId, currencyId, amount, balance);
}

void WinRTEventTracker::AddEvent(const std::string& groupId, const std::string& eventId, const std::string& param1,
                                 const std::string& param2, std::optional<std::int64_t> param3,
                                 std::optional<std::int64_t> param4, const std::string& param5,
                                 const std::string& customData, bool forceActive)
{
    if (const auto tracker = EventTrackerOrLog())
        tracker->AddEvent(groupId, eventId, param1, param2, param3, param4, param5, customData, forceActive);
}

void WinRTEventTracker::AddEvent(const std::string& groupId, const std::string& eventId,
                                 std::chrono::milliseconds elapsedTime, const std::string& param1,
                                 const std::string& param2, std::optional<std::int64_t> param3,
                                 std::optional<std::int64_t> param4, const std::string& param5,
                                 const std::string& customData, bool forceActive)
{
    const auto tracker = EventTrackerOrLog();
    if (!tracker)
        return;
    const auto session = AppSession();
    tracker->AddEvent(groupId, eventId, session ? session->SessionId() : 0, BigQueryTracker::ElapsedMs(elapsedTime),
                      param1, param2, param3, param4, param5, customData, forceActive);
}

} // namespace Veltrix::Parlora::Events
