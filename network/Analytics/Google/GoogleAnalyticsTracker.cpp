/*
 * Tracks usage analytics through a replaceable measurement client, guarded by one recursive mutex
 * so that locking methods can call each other. Setters supply app data, the grid manager and the
 * hit parameters. Init requires hit parameters, pushes the app identity and device UID to the
 * client, and subscribes to both grid signals. Each grid delivery goes to InitGrid, which reads
 * the grid's "ga" object and sets whether tracking is on. It then sends a first-grid-load event
 * once per install, or an A/B test event when the experiment id changes; both are remembered in
 * isolated storage. Hits go out only after Init and a grid delivery.
 */
#include "network/Analytics/Google/GoogleAnalyticsTracker.h"

#include "network/Analytics/Google/HitBuilders.h"
#include "network/Analytics/Google/NullMeasurementClient.h"
#include "network/Data/AppData.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/IDeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"

namespace Veltrix::Gleamnet::Analytics::Google {

using WinUtils::Log::Logger;

namespace {

// The grid's "ga" object, or null when the key is missing or not an object; the helpers below
// accept null and return their defaults.
const nlohmann::json* GaObject(const nlohmann::json& grid)
{
    const auto it = grid.find("ga");
    return it != grid.end() && it->is_object() ? &*it : nullptr;
}

// True only for a JSON boolean true; a missing key, the string "true" or a number all read as
// false.
bool BoolOf(const nlohmann::json* ga, const char* name)
{
    if (!ga)
        return false;
    const auto it = ga->find(name);
    return it != ga->end() && it->is_boolean() && it->get<bool>();
}

// Empty when the key is missing or not a JSON string, so a numeric experiment id reads as absent.
std::optional<std::string> TextOf(const nlohmann::json* ga, const char* name)
{
    if (!ga)
        return std::nullopt;
    const auto it = ga->find(name);
    if (it == ga->end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

// Starts with the do-nothing client so m_client is never null and every method below can call it
// without checking.
GoogleAnalyticsTracker::GoogleAnalyticsTracker() : m_client(std::make_shared<NullMeasurementClient>()) {}

GoogleAnalyticsTracker::~GoogleAnalyticsTracker() = default;

std::shared_ptr<IMeasurementClient> GoogleAnalyticsTracker::Client() const
{
    std::lock_guard lock(m_mutex);
    return m_client;
}

void GoogleAnalyticsTracker::SetAppData(std::shared_ptr<Data::AppData> value)
{
    std::lock_guard lock(m_mutex);
    m_appData = std::move(value);
}

void GoogleAnalyticsTracker::SetUserData(std::shared_ptr<Data::UserData> value)
{
    std::lock_guard lock(m_mutex);
    m_userData = std::move(value);
}

void GoogleAnalyticsTracker::SetGridManager(std::shared_ptr<Promo::Grid::GridManager> value)
{
    std::lock_guard lock(m_mutex);
    m_gridManager = std::move(value);
}

void GoogleAnalyticsTracker::SetHitParams(std::shared_ptr<AbstractHitParams> value)
{
    std::lock_guard lock(m_mutex);
    m_hitParams = std::move(value);
}

void GoogleAnalyticsTracker::SetMeasurementClient(std::shared_ptr<IMeasurementClient> value)
{
    std::lock_guard lock(m_mutex);
    m_client = value ? std::move(value) : std::make_shared<NullMeasurementClient>();
}

bool GoogleAnalyticsTracker::IsTrackAll() const
{
    std::lock_guard lock(m_mutex);
    return m_inited && m_gridInited && m_trackAll;
}

void GoogleAnalyticsTracker::SendHit(const HitParameters& parameters)
{
    std::lock_guard lock(m_mutex);
    if (!m_inited || !m_gridInited)
        return;
    // The current screen name is pushed before each hit; in this file only Init sets it.
    m_client->SetScreenName(m_screenName);
    m_client->Send(parameters);
}

void GoogleAnalyticsTracker::Dispatch()
{
    std::lock_guard lock(m_mutex);
    if (m_inited)
        m_client->Dispatch();
}

void GoogleAnalyticsTracker::Init() { Init("_Init_"); }

void GoogleAnalyticsTracker::Init(const std::string& startScreenName)
{
    Logger::InfoT(Tag, "Init({0})...", startScreenName);
    std::lock_guard lock(m_mutex);
    // Checked before anything changes, so a failed Init leaves the tracker uninitialised and
    // unsubscribed.
    if (!m_hitParams)
        throw Runtime::ArgumentException("HitParams must not be null", "HitParams");
    if (m_appData) {
        m_client->SetAppId(m_appData->ApplicationId());
        m_client->SetAppName(m_appData->ApplicationName());
        m_client->SetAppVersion(m_appData->ApplicationVersion());
    }
    m_client->SetUserId(WinUtils::DeviceManager::Current()->UID());
    m_screenName = startScreenName;
    if (m_gridManager) {
        // The handler holds only a weak pointer, so a signal firing after the tracker is gone does
        // nothing; if the tracker is not owned by a shared_ptr, the lock always fails and grid
        // data is ignored.
        const std::weak_ptr<GoogleAnalyticsTracker> weak = weak_from_this();
        const auto handler = [weak](const nlohmann::json& grid, std::chrono::system_clock::time_point time) {
            if (auto self = weak.lock())
                self->InitGrid(grid, time);
        };
        // Scoped connections disconnect the handler when the tracker is destroyed.
        m_gridLoadConnection = m_gridManager->OnGridDataLoad.connect(handler);
        m_freshGridConnection = m_gridManager->OnFreshGridDataDownload.connect(handler);
    }
    m_inited = true;
    Logger::InfoT(Tag, "Done");
}

void GoogleAnalyticsTracker::InitGrid(const nlohmann::json& data, std::chrono::system_clock::time_point)
{
    std::lock_guard lock(m_mutex);
    // Marked even before Init, but until Init has run the grid's "ga" settings are not read.
    m_gridInited = true;
    if (!m_inited)
        return;
    const nlohmann::json* ga = GaObject(data);
    m_trackAll = BoolOf(ga, "trackAll");
    const std::optional<std::string> experimentId = TextOf(ga, "experimentId");
    Logger::InfoT(Tag, "Got new grid with ga:trackAll={0} & ga:experimentId={1}", m_trackAll, experimentId.value_or("null"));
    // First delivery for this install: the load event is sent when tracking is on, and the
    // experiment id is stored without an A/B event, so the starting experiment is never reported
    // as a change.
    if (!m_firstEventDone.Value()) {
        CreateFirstGridLoadEvent(data);
        m_firstEventDone.SetValue(true);
        m_lastExperimentId.SetValue(experimentId);
        return;
    }
    // Example: stored "exp1", grid brings "exp2": an A/B event for "exp2" is sent and "exp2" is
    // stored; the same id again, an empty id or no id sends nothing and leaves the stored id
    // alone.
    if (experimentId && !experimentId->empty() && experimentId != m_lastExperimentId.Value()) {
        if (IsTrackAll())
            CreateAbTestEvent(*experimentId);
        // Stored even when tracking is off, so switching tracking on later does not report an
        // older change.
        m_lastExperimentId.SetValue(experimentId);
    }
}

void GoogleAnalyticsTracker::CreateFirstGridLoadEvent(const nlohmann::json& gridData)
{
    std::lock_guard lock(m_mutex);
    // Returns without sending when tracking is off; the recursive mutex lets this lock again
    // inside InitGrid's lock.
    if (!IsTrackAll())
        return;
    const nlohmann::json* ga = GaObject(gridData);
    const bool sampled = BoolOf(ga, "sampled");
    const std::string splitIndex = TextOf(ga, "splitIndex").value_or("");
    const std::string experimentId = TextOf(ga, "experimentId").value_or("");
    HitBuilders::EventBuilder event(AbstractHitParams::EventCategory::Specials, AbstractHitParams::EventAction::Grid,
                                    AbstractHitParams::EventLabel::FirstLoad);
    // The devel-build dimension is always "0" and sampled becomes "1" or "0"; an empty split index
    // or experiment id is left out because builders reject empty values.
    event.SetCustomDimension(m_hitParams->DevelBuildDimension(), std::string_view("0"))
        .SetCustomDimension(m_hitParams->SampledDimension(), std::string_view(sampled ? "1" : "0"));
    if (!splitIndex.empty())
        event.SetCustomDimension(m_hitParams->SplitIndexDimension(), std::string_view(splitIndex));
    if (!experimentId.empty())
        event.SetCustomDimension(m_hitParams->ExperimentDimension(), std::string_view(experimentId));
    // SendHit repeats the Init and grid checks and sets the screen name before sending.
    SendHit(event.Params());
    Logger::InfoT(Tag, "Created first-grid-load GA event with devel={0}, sampled={1}, splitIndex={2}, experimentId={3}", 0, sampled,
                  splitIndex, experimentId);
}

void GoogleAnalyticsTracker::CreateAbTestEvent(const std::string& experimentId)
{
    std::lock_guard lock(m_mutex);
    if (!IsTrackAll())
        return;
    HitBuilders::EventBuilder event(AbstractHitParams::EventCategory::Specials, AbstractHitParams::EventAction::Grid,
                                    AbstractHitParams::EventLabel::AbTest);
    // Only the experiment dimension is set; from InitGrid the id is always non-empty, as the
    // builder requires.
    event.SetCustomDimension(m_hitParams->ExperimentDimension(), std::string_view(experimentId));
    SendHit(event.Params());
    Logger::InfoT(Tag, "Created AB test GA event with experimentId={0}", experimentId);
}

} // namespace Veltrix::Gleamnet::Analytics::Google
