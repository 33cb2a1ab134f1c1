/*
 * Adapts the network push manager to the app's lifecycle and settings. Lifecycle calls and the
 * return from the settings screen apply the user's push setting, and registration outcomes are
 * written back into that setting. Payloads from incoming notifications or from launch arguments
 * are checked for a reward, which sets a persisted flag. The signal slots and the settings
 * listener all hold this adapter only weakly, so none of them keeps it alive.
 */
#include "network/Parlora/Events/WinRTPushNotificationManager.h"

#include "appframework/AppContext.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Parlora::Events {

using Gleamnet::Notifications::PushNotificationManager;
using WinUtils::Log::Logger;

// Applies the user's choice when the app comes back from the settings screen. Held by
// the event bus; it holds its manager weakly.
class WinRTPushNotificationManager::SettingsListener final : public IEventListener {
public:
    explicit SettingsListener(std::weak_ptr<WinRTPushNotificationManager> owner) : m_owner(std::move(owner)) {}

    void OnEvent(std::int32_t eventId, const EventData&) override
    {
        // Every other event id the bus delivers is ignored.
        if (eventId != CommonEvents::ReturnedFromSettings)
            return;
        // Passing true means that returning from settings with push switched off unsubscribes. If
        // the adapter is already gone, nothing happens.
        if (auto owner = m_owner.lock())
            owner->ApplyPushSetting(true);
    }

private:
    std::weak_ptr<WinRTPushNotificationManager> m_owner;
};

std::shared_ptr<WinRTPushNotificationManager> WinRTPushNotificationManager::Create()
{
    // Plain new is used because the constructor is private and out of make_shared's reach.
    return std::shared_ptr<WinRTPushNotificationManager>(new WinRTPushNotificationManager());
}

WinRTPushNotificationManager::WinRTPushNotificationManager() : m_manager(std::make_shared<PushNotificationManager>()) {}

WinRTPushNotificationManager::~WinRTPushNotificationManager()
{
    // The listener exists only once Wire has run, so an adapter that was never wired removes
    // nothing.
    if (m_settingsListener)
        EventBus::Instance().RemoveListener(CommonEvents::ReturnedFromSettings, m_settingsListener);
}

bool WinRTPushNotificationManager::IsRewardPushPending() { return m_pendingRewardPush.Value(); }

// The flag is a stored property, so a pending reward survives a restart until it is fulfilled
// here.
void WinRTPushNotificationManager::RewardPushFulfilled() { m_pendingRewardPush.SetValue(false); }

void WinRTPushNotificationManager::Init(Core::AppContext& appContext) { Wire(appContext.GridManager(), appContext.AppData()); }

void WinRTPushNotificationManager::Wire(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> gridManager,
                                        std::shared_ptr<Gleamnet::Data::AppData> appData)
{
    m_manager->SetGridManager(std::move(gridManager));
    m_manager->SetAppData(std::move(appData));
    // Without a shared owner this weak pointer is empty, and every slot below then does nothing.
    const std::weak_ptr<WinRTPushNotificationManager> weak = weak_from_this();
    // Assigning a new scoped connection disconnects the one from an earlier Wire, so calling Wire
    // twice does not double the events.
    m_subscribedConnection = m_manager->OnSubscribedToPushNotifications.connect([weak](bool registered) {
        if (auto self = weak.lock())
            self->OnSubscribedToPushNotifications(registered);
    });
    m_receivedConnection = m_manager->OnPushNotificationReceived.connect([weak](const std::optional<Payload>& payload) {
        if (auto self = weak.lock())
            self->HandlePayload(payload, false);
    });
    // The listener is added only on the first Wire.
    if (!m_settingsListener) {
        m_settingsListener = std::make_shared<SettingsListener>(weak);
        EventBus::Instance().AddListener(CommonEvents::ReturnedFromSettings, m_settingsListener);
    }
    // The manager's Init runs after the slots are connected, so any outcome it raises reaches
    // them.
    m_manager->Init();
}

void WinRTPushNotificationManager::OnAppStart() { ApplyPushSetting(false); }

void WinRTPushNotificationManager::OnNetworkAvailable() { ApplyPushSetting(false); }

void WinRTPushNotificationManager::OnAppResume() { m_manager->CheckAndReloadPushChannel(); }

void WinRTPushNotificationManager::ApplyPushSetting(bool unsubscribeWhenOff)
{
    // At start or when the network returns, a switched-off setting only checks the channel;
    // unsubscribing happens only after the settings screen.
    if (ParloraApplicationSettings::PushNotifications())
        m_manager->SubscribeToPushNotifications();
    else if (unsubscribeWhenOff)
        m_manager->UnSubscribeFromPushNotifications();
    else
        m_manager->CheckAndReloadPushChannel();
}

void WinRTPushNotificationManager::ParseLaunchArguments(const std::string& arguments)
{
    if (arguments.empty())
        return;
    const std::optional<Payload> payload = PushNotificationManager::ParsePayload(arguments);
    if (!payload) {
        // Other toasts of the app (the daily reminder's) launch it with arguments of
        // their own: they are no push payload and must not stop the start.
        Logger::InfoT(Tag, "Launch arguments are not a push payload; ignored");
        return;
    }
    HandlePayload(payload, true);
}

void WinRTPushNotificationManager::OnSubscribedToPushNotifications(bool registered)
{
    // The setting follows the outcome, so a failed registration switches push off in the settings.
    ParloraApplicationSettings::SetPushNotifications(registered);
    SubscriptionChanged(registered);
}

void WinRTPushNotificationManager::HandlePayload(const std::optional<Payload>& payload, bool fromLaunch)
{
    // For example, a payload with reward "TRUE" counts as a reward, while no payload or a missing
    // member does not.
    const bool reward = Gleamnet::Promo::Grid::GridManager::IsRewardedPush(payload ? &*payload : nullptr);
    // The flag is only ever set here; it stays set until RewardPushFulfilled clears it.
    if (reward)
        m_pendingRewardPush.SetValue(true);
    // A launch that carries no reward raises nothing and leaves the flag as it was. An incoming
    // notification always raises the event.
    if (fromLaunch && !reward)
        return;
    PushNotificationReceived(reward);
}

} // namespace Veltrix::Parlora::Events
