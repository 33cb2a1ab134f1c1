/*
 * Extends the session clock with reporting. AfterInit reports the first start directly, or lets
 * OnAppResume reach the overridden CreateNewSession, which reports each later session. It then
 * applies any grid already held and subscribes to fresh grids. OnGridLoad records the grid's
 * first-install flag; when that flag is true, TryAddFirstInstallEvent reports first-run once,
 * guarded by a stored flag.
 */
#include "network/Data/EventingAppSession.h"

#include "network/Analytics/BigQuery/BigQueryTracker.h"
#include "network/Analytics/BigQuery/CommonBigQueryEventParams.h"
#include "network/Analytics/Google/GoogleAnalyticsTracker.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/Utils/JsonExtensions.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Gleamnet::Data {

using Analytics::BigQuery::BigQueryTracker;
using WinUtils::Log::Logger;
using Params = Analytics::BigQuery::CommonBigQueryEventParams;

namespace {

// The grid's "firstInstall"; a value that is no boolean counts as false.
bool ReadFirstInstall(const nlohmann::json& grid)
{
    // ParseProperty throws when the value is present with another type; that case is logged and
    // read as false.
    try {
        return ::Veltrix::Utils::JsonExtensions::ParseProperty<bool>(grid, "firstInstall", false);
    } catch (const std::exception& e) {
        Logger::ErrorT(AppSession::Tag, e, "\"firstInstall\" is not a boolean");
        return false;
    }
}

} // namespace

std::optional<bool> EventingAppSession::IsFirstInstall() const
{
    std::lock_guard lock(Lock);
    return m_isFirstInstall;
}

void EventingAppSession::AfterInit()
{
    // A first start reports a new session with zero previous duration instead of checking a pause,
    // since there was none.
    if (IsFirstStart())
        AddNewSessionEvent(Milliseconds(0));
    else
        OnAppResume();

    if (m_gridManager) {
        if (const auto grid = m_gridManager->GridJson())
            OnGridLoad(*grid);
        // weak_from_this is empty unless this object is owned by a shared_ptr, and then the
        // handler never runs. The weak capture stops the manager's signal from keeping the session
        // alive, and the scoped connection disconnects when this object is destroyed.
        std::weak_ptr<EventingAppSession> weak = weak_from_this();
        m_gridConnection = m_gridManager->OnFreshGridDataDownload.connect([weak](const nlohmann::json& grid, auto) {
            if (const auto self = weak.lock())
                self->OnGridLoad(grid);
        });
    }
    std::lock_guard lock(Lock);
    // m_isFirstInstall prints "null" here unless a grid was already applied above.
    Logger::DebugT(Tag, "Init StartTime={0}, PauseTime={1}, SessionId={2}, PreviousSessionDuration={3}, FirstStartTime={4}, FirstStart={5}, IsFirstInstall={6}",
                   m_startTime, m_pauseTime, m_sessionId, m_previousSessionDuration.count(), m_firstStartTime, m_isFirstStart,
                   m_isFirstInstall ? (*m_isFirstInstall ? "true" : "false") : "null");
}

void EventingAppSession::CreateNewSession(std::int64_t toTime)
{
    std::lock_guard lock(Lock);
    AppSession::CreateNewSession(toTime);
    AddNewSessionEvent(m_previousSessionDuration);
}

void EventingAppSession::AddNewSessionEvent(Milliseconds prevSessionDuration)
{
    if (m_bqTracker)
        m_bqTracker->AddEvent(Params::GroupId::Session, Params::EventId::NewSession, SessionId(),
                              BigQueryTracker::ElapsedMs(prevSessionDuration), {}, {}, std::nullopt, std::nullopt, {}, {},
                              true);
    if (m_gaTracker && m_gaTracker->IsTrackAll()) {
        Analytics::Google::GoogleAnalyticsTracker::HitParameters hit{{"t", "screenview"}};
        // IsFirstStart is false once CreateNewSession has run, so every session except the first
        // start carries "sc"="start".
        if (!IsFirstStart())
            hit["sc"] = "start";
        m_gaTracker->SendHit(hit);
    }
}

// The thread that applied the grid.
void EventingAppSession::OnGridLoad(const nlohmann::json& gridData)
{
    const bool firstInstall = ReadFirstInstall(gridData);
    {
        std::lock_guard lock(Lock);
        m_isFirstInstall = firstInstall;
    }
    if (firstInstall)
        TryAddFirstInstallEvent();
}

bool EventingAppSession::TryAddFirstInstallEvent()
{
    {
        // Checking and setting the stored flag under one lock lets only one of two concurrent grid
        // loads report.
        std::lock_guard lock(Lock);
        if (m_firstInstallReportedPref.Value())
            return false;
        m_firstInstallReportedPref.SetValue(true);
    }
    if (m_bqTracker) {
        m_bqTracker->AddEvent(Params::GroupId::Session, Params::EventId::FirstRun, SessionId(), std::nullopt, {}, {}, std::nullopt, std::nullopt, {}, {}, true);
        m_bqTracker->SendEventsToBackend(true, false);
    }
    return true;
}

} // namespace Veltrix::Gleamnet::Data
