/*
 * Connects the app to a clip manager. Init records test mode and builds the manager with one
 * Vungle clip, whose ad factory is the installed one or a default over the clip player. It relays
 * the manager's ready and end reports to the UI thread through a weak pointer and passes the
 * configured provider list. StartLoadingVideoClip loads, and in test mode also schedules a
 * simulated clip after DebugClipDelay. StartShowingVideoClip clears both availability flags and
 * hands the manager to the page handler, together with this provider when a simulated clip is
 * shown. The debug panel answers through TestModeCallback.
 */
#include "ads/VideoClipProvider.h"

#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/WinUtilsBuildConfig.h"
#include "runtime/clock/Clock.h"

#include <utility>

namespace Veltrix::Core {

using Ads::VideoClips::VideoClip;
using Ads::VideoClips::VungleVideoClip;
using WinUtils::Log::Logger;

VideoClipProvider::VideoClipProvider(bool simulatedClipsAllowed) : m_simulatedClipsAllowed(simulatedClipsAllowed) {}

VideoClipProvider::~VideoClipProvider() = default;

std::shared_ptr<VideoClipProvider> VideoClipProvider::Instance()
{
    // A function-local static is initialized once, even with concurrent first calls, so every call
    // returns the same shared_ptr.
    static const auto instance = std::make_shared<VideoClipProvider>();
    return instance;
}

bool VideoClipProvider::DefaultSimulatedClipsAllowed()
{
    return WinUtils::WinUtilsBuildConfig::IsProdOrDevel();
}

std::shared_ptr<Gleamnet::Promo::Grid::GridManager> VideoClipProvider::GridManager() const
{
    std::lock_guard lock(m_mutex);
    return m_gridManager;
}

void VideoClipProvider::SetGridManager(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> value)
{
    std::lock_guard lock(m_mutex);
    m_gridManager = std::move(value);
}

void VideoClipProvider::SetAdFactory(VungleVideoClip::AdFactory factory)
{
    m_adFactory = std::move(factory);
}

void VideoClipProvider::SetClipPlayer(Ads::VideoClips::VideoClipClient::Player player)
{
    m_clipPlayer = std::move(player);
}

VungleVideoClip::AdFactory VideoClipProvider::DefaultAdFactory(Ads::VideoClips::VideoClipClient::Player player)
{
    // The player is captured by value; with a null player every app id yields no ad object, so no
    // clip is ever offered.
    return [player](const std::string& appId) -> std::shared_ptr<Ads::VideoClips::RewardedVideoAd> {
        // Without a player no clip could be shown: none is offered.
        if (!player)
            return nullptr;
        return Ads::VideoClips::VideoClipClient::Create(appId, player);
    };
}

void VideoClipProvider::SetShowPageHandler(ShowPageHandler handler)
{
    m_showPage = std::move(handler);
}

bool VideoClipProvider::InTestMode() const
{
    std::lock_guard lock(m_mutex);
    return inTestMode;
}

void VideoClipProvider::Init(bool debug)
{
    {
        std::lock_guard lock(m_mutex);
        inTestMode = debug;
    }
    // A factory from SetAdFactory wins; otherwise the default is built over whatever player
    // SetClipPlayer left, so both setters must run before Init.
    auto adFactory = m_adFactory ? m_adFactory : DefaultAdFactory(m_clipPlayer);
    m_manager = std::make_shared<Ads::VideoClips::VideoClipManager>([adFactory] {
        return std::map<std::string, std::shared_ptr<VideoClip>>{
            {std::string(VungleVideoClip::Id), std::make_shared<VungleVideoClip>(adFactory)}};
    });
    // Read once under the mutex: a grid manager set after Init does not reach this manager.
    m_manager->SetGridManager(GridManager());
    // A client may report on its own threads: the flags and listeners live on the UI
    // thread, and posted reports keep their order (a credit before the page goes back).
    m_availableConnection = m_manager->OnVideoClipAvailable.connect([weak = weak_from_this()](const std::string& amount) {
        OnUiThread(weak, [amount](VideoClipProvider& self) { self.OnVideoClipAvailable(amount); });
    });
    m_completionConnection = m_manager->OnVideoClipCompletion.connect(
        [weak = weak_from_this()](const std::string& sender, std::int32_t amount) {
            OnUiThread(weak, [sender, amount](VideoClipProvider& self) { self.OnVideoClipCompletion(sender, amount); });
        });
    m_manager->Init();
    std::vector<Ads::AdInfo> providers;
    // The Vungle entry is added only when an id is configured; otherwise the manager gets an empty
    // list.
    if (auto id = AppConfiguration::VungleClipsId(); !id.empty())
        providers.push_back({.ProviderId = std::string(VUNGLE_CLIPS), .PrimaryKey = std::move(id), .SecondaryKey = {}, .Disabled = false});
    m_manager->SetProvidersData(providers);
}

void VideoClipProvider::StartLoadingVideoClip()
{
    // Before Init there is no manager, so nothing loads.
    if (!m_manager)
        return;
    const bool testMode = InTestMode();
    // The current test-mode flag is passed on each load, not only at Init.
    m_manager->SetTestMode(testMode);
    m_manager->StartLoadingVideoClip();
    if (testMode)
        StartLoadingDebugVideoClip();
}

bool VideoClipProvider::IsVideoClipAvailable() const
{
    // The simulated clip counts only in test mode: with the real flag false, the debug flag true
    // and test mode off, the result is false.
    return isVideoClipAvailable || (InTestMode() && isDebugVideoClipAvailable);
}

void VideoClipProvider::StartShowingVideoClip()
{
    if (!IsVideoClipAvailable())
        return;
    if (!m_showPage) {
        // The clip stays offered rather than being used up unseen.
        Logger::WarnT(Tag, "No clip page to show the clip on");
        return;
    }
    // Chosen before the flags are cleared. When a simulated clip is ready in test mode, it wins
    // even if a real one is too, and the page shows its debug panel.
    const auto debugProvider = InTestMode() && isDebugVideoClipAvailable ? shared_from_this() : nullptr;
    // Cleared before the handler runs, so a second press while the page opens finds nothing to
    // show.
    isVideoClipAvailable = false;
    isDebugVideoClipAvailable = false;
    m_showPage(m_manager, debugProvider);
}

void VideoClipProvider::TestModeCallback(bool watched)
{
    if (!InTestMode())
        return;
    // A skip credits nothing; either way the next simulated clip is scheduled.
    if (watched)
        VideoClipCompletion(std::string(VUNGLE_CLIPS), DebugClipAmount);
    StartLoadingDebugVideoClip();
}

void VideoClipProvider::OnVideoClipAvailable(const std::string& amount)
{
    isVideoClipAvailable = true;
    // A real clip replaces any simulated offer.
    isDebugVideoClipAvailable = false;
    VideoClipAvailable(amount);
}

void VideoClipProvider::OnVideoClipCompletion(const std::string& sender, std::int32_t amount)
{
    VideoClipCompletion(sender, amount);
}

void VideoClipProvider::StartLoadingDebugVideoClip()
{
    if (!m_simulatedClipsAllowed)
        return;
    // With steady time t, the simulated clip becomes available at t plus 3000 ms.
    const auto clock = Runtime::Clock::Current();
    // The callback runs on the clock's thread.
    clock->ScheduleAt(clock->SteadyTime() + DebugClipDelay, [weak = weak_from_this()] {
        OnUiThread(weak, [](VideoClipProvider& self) { self.OnDebugVideoClipAvailable(); });
    });
}

// Any thread.
void VideoClipProvider::OnUiThread(const std::weak_ptr<VideoClipProvider>& weak, std::function<void(VideoClipProvider&)> action)
{
    WinUtils::DeviceManager::Current()->CallOnUI([weak, action = std::move(action)] {
        if (const auto self = weak.lock())
            action(*self);
    });
}

void VideoClipProvider::OnDebugVideoClipAvailable()
{
    // A second timer firing while a simulated clip is already offered raises no second event.
    if (isDebugVideoClipAvailable)
        return;
    isDebugVideoClipAvailable = true;
    // The amount goes out as text, here "3".
    VideoClipAvailable(std::to_string(DebugClipAmount));
}

} // namespace Veltrix::Core
