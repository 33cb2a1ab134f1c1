/*
 * Runs one rotation of ad providers. SetProviderList matches the requested names against the
 * configured providers, ignoring case, and the subclass's GetNextAd walks the result through
 * NextIndex. The fallback timer's Tick calls ResetToNextProvider, which stops the timer and, while
 * rotating, asks for the next ad. A nested listener on the event bus turns application
 * deactivation and activation into OnAppSuspending and OnAppResuming on the UI thread; these stop
 * and restart the timer only while active. SetAllProvidersData must come before SetProviderList,
 * which otherwise leaves the priority list empty.
 */
#include "ads/Model/Manager.h"

#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Format.h"
#include "runtime/threading/UiThread.h"

#include <QString>

#include <chrono>

namespace Veltrix::Ads::Model {

using WinUtils::Log::Logger;

namespace {

// Compares through QString so that "AdNet" and "adnet" match; names differing only in case are
// treated as the same provider.
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

using Parlora::Events::CommonEvents;
using Parlora::Events::EventBus;

// Deactivation maps to suspending and activation to resuming in Deliver; any other id registered
// here would be treated as resuming.
constexpr std::int32_t LifecycleEvents[] = {CommonEvents::ApplicationActivated, CommonEvents::ApplicationDeactivated};

} // namespace

// Passes the app's window being hidden (suspend) and shown (resume) to its manager on the
// UI thread; the manager detaches it before it goes.
class Manager::LifecycleListener final : public Parlora::Events::IEventListener,
                                         public std::enable_shared_from_this<LifecycleListener> {
public:
    // Holds a raw pointer; the shared_ptr captured in posted lambdas can keep the listener alive
    // after the Manager is gone, so m_owner is the only link back.
    explicit LifecycleListener(Manager& owner) : m_owner(&owner) {}

    // UI thread.
    void Detach() { m_owner = nullptr; }

    // Any thread.
    void OnEvent(std::int32_t eventId, const Parlora::Events::EventData&) override
    {
        // Delivers at once on the UI thread, otherwise posts, keeping every Manager call on the UI
        // thread as the class requires.
        if (Runtime::IsUiThread())
            Deliver(eventId);
        else
            Runtime::PostToUiThread([self = shared_from_this(), eventId] { self->Deliver(eventId); });
    }

private:
    void Deliver(std::int32_t eventId)
    {
        // Null after Detach, so an event posted before the Manager was destroyed reaches no freed
        // object.
        if (!m_owner)
            return;
        if (eventId == CommonEvents::ApplicationDeactivated)
            m_owner->OnAppSuspending();
        else
            m_owner->OnAppResuming();
    }

    Manager* m_owner;   // UI thread
};

Manager::Manager(std::string logTag)
    : m_logTag(std::move(logTag)), m_fallbackTimer(std::make_unique<AdDispatcherTimer>()),
      m_lifecycle(std::make_shared<LifecycleListener>(*this))
{
    // Every member, including the timer and m_owner, is meant for UI-thread use only.
    Runtime::AssertUiThread();
    // Sets the interval before the first Start; default 10 seconds, or 5 in test mode.
    ApplyFallbackInterval();
    // The scoped connection is declared after the timer, so it is destroyed first and Tick can no
    // longer call into a half-destroyed Manager.
    m_fallbackConnection = m_fallbackTimer->Tick.connect([this] { FallbackTimerFired(); });
    for (const std::int32_t eventId : LifecycleEvents)
        EventBus::Instance().AddListener(eventId, m_lifecycle);
}

Manager::~Manager()
{
    // Detach comes before removal because an event may already be queued on the UI thread holding
    // the listener.
    m_lifecycle->Detach();
    for (const std::int32_t eventId : LifecycleEvents)
        EventBus::Instance().RemoveListener(eventId, m_lifecycle);
}

void Manager::SetProviderList(const std::vector<std::string>& providerNames)
{
    std::vector<std::string> accepted;
    // Cleared first, so a failed call leaves no stale providers behind.
    m_currentProvidersData.clear();
    // With no configured providers nothing can match; the accepted list becomes empty and rotation
    // is not restarted.
    if (m_allProvidersData.empty()) {
        Logger::ErrorT(m_logTag, "No provider object set yet. Forgot to initialize AdManager?");
        m_providerList = std::move(accepted);
        return;
    }
    for (const std::string& name : providerNames) {
        // The first case-insensitive match wins; a name requested twice adds that provider twice.
        const auto found = std::find_if(m_allProvidersData.begin(), m_allProvidersData.end(),
                                        [&](const auto& provider) { return EqualIgnoringCase(provider->Name(), name); });
        if (found == m_allProvidersData.end()) {
            Logger::DebugT(m_logTag, "Provider: {0} not found in all providers data", name);
            continue;
        }
        m_currentProvidersData.push_back(*found);
        accepted.push_back(name);
    }
    Logger::DebugT(m_logTag, "New {0} providers set: {1}", m_logTag, Runtime::Join(accepted, ", "));
    m_providerList = std::move(accepted);
    // A running rotation restarts from the sentinel so NextIndex begins at index 0 of the new
    // list; the same steps as RestartRotation.
    if (m_active) {
        Logger::DebugT(m_logTag, "Restarting ad rotation");
        StopTimers();
        m_currIndex = StartSentinel;
        GetNextAd();
    }
}

std::vector<std::string> Manager::GetAllProvidersList() const
{
    std::vector<std::string> names;
    for (const auto& provider : m_allProvidersData)
        names.push_back(provider->Name());
    return names;
}

void Manager::StartRotation(bool resumeTimers)
{
    // Already rotating: starting again restarts from the first provider instead of keeping the
    // current index.
    if (m_active) {
        RestartRotation();
        return;
    }
    // Resuming only restarts the time-out, so no ad is requested until the timer fires and
    // ResetToNextProvider moves on.
    if (resumeTimers)
        m_fallbackTimer->Start();
    else
        GetNextAd();
    // Set after GetNextAd, so during that first call Active is still false.
    m_active = true;
}

void Manager::StopRotation()
{
    StopTimers();
    m_active = false;
}

void Manager::RestartRotation()
{
    Logger::DebugT(m_logTag, "Restarting ad rotation");
    StopTimers();
    m_currIndex = StartSentinel;
    GetNextAd();
}

void Manager::SetDebugLabelVisible(bool visible)
{
    OnDebugLabelVisible(*this, visible);
}

void Manager::StartTimers()
{
    m_fallbackTimer->Start();
}

void Manager::StopTimers()
{
    m_fallbackTimer->Stop();
}

void Manager::ResetToNextProvider()
{
    // Stops first so a provider that answers late does not also receive a time-out tick.
    m_fallbackTimer->Stop();
    if (m_active)
        GetNextAd();
}

void Manager::FallbackTimerFired()
{
    Logger::DebugT(m_logTag, "Fallback timer fired");
    ResetToNextProvider();
}

void Manager::CallNewElementEvent(const AdNewElementArgs& args)
{
    Logger::DebugT(m_logTag, "Requesting new element: {0}", args.AdProviderName);
    OnNewElement(*this, args);
}

void Manager::CallAdRecievedEvent(const AdEventArgs& args)
{
    Logger::DebugT(m_logTag, "Ad recieved for: {0}", args.AdProviderName);
    OnAdReceived(*this, args);
}

void Manager::CallAdErrorEvent(const AdErrorEventArgs& args)
{
    Logger::DebugT(m_logTag, "Ad provider error: Provider= {0} Err= {1}", args.AdProviderName, args.ErrorMessage);
    OnAdError(*this, args);
}

void Manager::SetTestMode(bool testEnabled)
{
    // The timer stays stopped; the new interval applies from the next Start.
    m_fallbackTimer->Stop();
    m_testMode = testEnabled;
    ApplyFallbackInterval();
}

void Manager::ApplyFallbackInterval()
{
    // Example: test mode gives 5 s; otherwise the load time-out, 10 s unless SetLoadTimeout
    // changed it.
    m_fallbackTimer->SetInterval(std::chrono::seconds(m_testMode ? TEST_FALLBACK_INTERVAL : m_loadTimeoutInterval));
}

void Manager::OnAppSuspending()
{
    if (m_active)
        StopTimers();
}

void Manager::OnAppResuming()
{
    if (m_active)
        StartTimers();
}

std::optional<std::int32_t> Manager::NextIndex(bool& providerWasActive)
{
    const auto count = static_cast<std::int32_t>(m_currentProvidersData.size());
    std::int32_t index = 0;
    // Example with 3 providers: sentinel gives 0; then 0 gives 1 and 1 gives 2. At 2, a filled
    // pass clears the flag and starts over at 0, while an unfilled pass returns none and resets to
    // the sentinel.
    if (m_currIndex == StartSentinel) {
        providerWasActive = false;
    } else if (m_currIndex < count - 1) {
        index = m_currIndex + 1;
    } else if (providerWasActive) {
        providerWasActive = false;
    } else {
        m_currIndex = StartSentinel;
        return std::nullopt;
    }
    m_currIndex = index;
    return index;
}

} // namespace Veltrix::Ads::Model
