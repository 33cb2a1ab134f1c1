/*
 * Forwards analytics reports to the back-end tracker, keeping them until Init has wired that
 * tracker and its event worker. Each report is a closure over copied arguments. Submit either
 * queues it (before Init, capped at MaxEarlyReports) or runs it on the caller's thread against the
 * tracker read under m_mutex. Init replays the queue under that same mutex, so the reports keep
 * their order. The lifecycle calls pass resume and pause to the app session and ask the tracker to
 * send its events.
 */
#include "network/Parlora/Events/WinRTEventTracker.h"

#include "appframework/AppContext.h"
#include "network/Analytics/BigQuery/BigQueryTracker.h"
#include "network/Analytics/BigQuery/BigQueryWorker.h"
#include "network/Data/EventingAppSession.h"
#include "platform/WinUtils/Log/Logger.h"

#include <utility>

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
    // The worker is made and initialised even when the context has no tracker.
    auto worker = std::make_shared<BigQueryWorker>();
    std::shared_ptr<BigQueryTracker> tracker = appContext.BigQueryTracker();
    worker->SetAppData(appContext.AppData());
    worker->SetGridManager(appContext.GridManager());
    if (tracker) {
        tracker->SetGridManager(appContext.GridManager());
        tracker->SetBigQueryWorker(worker);
        // This is the session set so far; a later SetAppSession changes only this class's copy and
        // does not reach the tracker.
        tracker->SetAppSession(AppSession());
    }
    worker->Init();
    if (tracker)
        tracker->Init();
    std::lock_guard lock(m_mutex);
    // This is set even without a tracker, so later reports are dropped with a warning instead of
    // being queued.
    m_initialized = true;
    m_eventTracker = std::move(tracker);
    // Stored under the lock, so that a report made meanwhile comes after them. A tracker
    // only posts its storage: nothing here waits for the database.
    std::vector<Report> early = std::exchange(m_earlyReports, {});
    // With no tracker, the queued early reports are discarded without a log line.
    if (m_eventTracker) {
        for (const Report& report : early)
            report(*m_eventTracker);
    }
}

std::shared_ptr<BigQueryTracker> WinRTEventTracker::EventTrackerOrLog() const
{
    std::lock_guard lock(m_mutex);
    // This warns on every call that finds no tracker, not just the first.
    if (!m_eventTracker)
        Logger::WarnT(Tag, "No analytics tracker: Init has not run or had none");
    return m_eventTracker;
}

void WinRTEventTracker::Submit(Report report)
{
    std::shared_ptr<BigQueryTracker> tracker;
    {
        std::lock_guard lock(m_mutex);
        if (!m_initialized) {
            // For example, with 200 reports waiting, the 201st and each later one is dropped, each
            // with its own warning.
            if (m_earlyReports.size() < MaxEarlyReports)
                m_earlyReports.push_back(std::move(report));
            else
                Logger::WarnT(Tag, "Dropping a report made before Init: {0} are waiting already", MaxEarlyReports);
            return;
        }
        // The tracker is copied under the lock and the report runs outside it, so other callers do
        // not wait on the report's work.
        tracker = m_eventTracker;
    }
    if (tracker)
        report(*tracker);
    else
        Logger::WarnT(Tag, "Dropping a report: no analytics tracker");
}

void WinRTEventTracker::OnAppStart()
{
    if (const auto tracker = EventTrackerOrLog())
        tracker->SendEventsToBackend(true, false);
}

void WinRTEventTracker::OnAppResume()
{
    // The session hears of the resume before the tracker is asked to send.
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
    // The closure captures by value because a queued report outlives the caller's strings.
    Submit([=](BigQueryTracker& tracker) { tracker.AddCurrencyEvent(eventId, itemId, currencyId, amount, balance); });
}

void WinRTEventTracker::AddEvent(const std::string& groupId, const std::string& eventId, const std::string& param1,
                                 const std::string& param2, std::optional<std::int64_t> param3,
                                 std::optional<std::int64_t> param4, const std::string& param5,
                                 const std::string& customData, bool forceActive)
{
    Submit([=](BigQueryTracker& tracker) {
        tracker.AddEvent(groupId, eventId, param1, param2, param3, param4, param5, customData, forceActive);
    });
}

void WinRTEventTracker::AddEvent(const std::string& groupId, const std::string& eventId,
                                 std::chrono::milliseconds elapsedTime, const std::string& param1,
                                 const std::string& param2, std::optional<std::int64_t> param3,
                                 std::optional<std::int64_t> param4, const std::string& param5,
                                 const std::string& customData, bool forceActive)
{
    // The session the report was made in, also when it is stored later.
    const auto session = AppSession();
    // With no session the events carry id 0. The id is taken now, even if the report is queued and
    // stored after a later session change.
    const auto sessionId = session ? session->SessionId() : 0;
    Submit([=](BigQueryTracker& tracker) {
        // The elapsed time is converted only when the report runs, while the session id was fixed
        // when it was made.
        tracker.AddEvent(groupId, eventId, sessionId, BigQueryTracker::ElapsedMs(elapsedTime), param1, param2, param3, param4,
                         param5, customData, forceActive);
    });
}

} // namespace Veltrix::Parlora::Events
