/*
 * Wraps the network client's rewarded ad object. StartLoading gets the object for the live or test
 * app id and subscribes to its signals, and PlayVideoClip plays it when it is playable. The
 * handlers turn "playable" into a ready event carrying Amount() and turn each video-view report
 * into an end event. The subscriptions are scoped connections held in m_connections, so they end
 * on the next StartLoading or with the provider.
 */
#include "ads/VideoClips/VungleVideoClip.h"

#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"

#include <utility>

namespace Veltrix::Ads::VideoClips {

using WinUtils::Log::Logger;

VungleVideoClip::VungleVideoClip(AdFactory adFactory) : m_adFactory(std::move(adFactory)) {}

void VungleVideoClip::StartLoading()
{
    const std::string appId = IsTestMode ? std::string(TestAppId) : AppId;
    // Drops the old object's subscriptions before the object is replaced, so after a reload no
    // reports arrive from two objects.
    m_connections.clear();
    m_instance = m_adFactory(appId);
    // With no ad object nothing is subscribed, and PlayVideoClip then ends each play unwatched.
    if (!m_instance)
        return;
    m_connections.emplace_back(m_instance->AdPlayableChanged.connect([this](bool playable) { OnAdPlayableChanged(playable); }));
    m_connections.emplace_back(m_instance->OnAdStart.connect([](const std::string& id) { Logger::DebugT(Tag, "OnAdStart [Id:{0}]", id); }));
    m_connections.emplace_back(m_instance->OnAdEnd.connect([](const std::string& id, bool clicked) {
        Logger::DebugT(Tag, "OnAdEnd [Id:{0}, CallToActionClicked:{1}]", id, clicked);
    }));
    m_connections.emplace_back(m_instance->OnVideoView.connect([this](const auto& args) { OnVideoView(args); }));
    m_connections.emplace_back(m_instance->Diagnostic.connect([](const auto& args) { OnDiagnostic(args); }));
}

void VungleVideoClip::PlayVideoClip()
{
    if (!m_instance || !m_instance->IsAdPlayable()) {
        Logger::DebugT(Tag, "Video clip is not ready.");
        // The clip page waits for the end of the play: end it unwatched.
        SendVideoClipEndEvent(false);
        return;
    }
    // Without a current device the user id is empty, and the play still goes ahead.
    const auto device = WinUtils::DeviceManager::Current();
    m_instance->PlayAd({.Incentivized = true, .UserId = device ? device->UID() : std::string()});
}

void VungleVideoClip::OnAdPlayableChanged(bool playable)
{
    Logger::DebugT(Tag, "AdPlayableChanged event called. AdPlayable:{0}", playable);
    // Only the change to playable is reported; losing playability sends nothing.
    if (playable)
        SendVideoClipReadyEvent(std::to_string(Amount()));
}

void VungleVideoClip::OnVideoView(const RewardedVideoAd::VideoViewArgs& args)
{
    Logger::DebugT(Tag, "OnVideoView [Id:{0}, Time:{1}/{2}, Completed:{3}]", args.Id, args.WatchedSeconds,
                   args.LengthSeconds, args.Completed);
    // The end event comes from this view report alone; OnAdStart and OnAdEnd only log.
    SendVideoClipEndEvent(args.Completed);
}

void VungleVideoClip::OnDiagnostic(const RewardedVideoAd::DiagnosticArgs& args)
{
    if (args.Error)
        Logger::DebugT(Tag, "Err with message: {0})", *args.Error);
    else
        Logger::DebugT(Tag, "Type: {0}, Message: {1}", args.Type, args.Message);
}

} // namespace Veltrix::Ads::VideoClips
