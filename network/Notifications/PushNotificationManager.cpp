/*
 * Keeps at most one push channel open and its address registered with the back end, following the
 * user's opt-in, which persists in isolated storage. CheckAndReloadPushChannel requires network,
 * opt-in, loaded grid data and an expired renewal interval or no channel before it marks a
 * registration under way and posts OpenAndRegister. OnChannelOpened installs and starts the new
 * channel and sends its address to the back end only when it differs from the stored one. Each
 * registration or removal ends in HandlePushSubscriptionEvent, which clears the in-progress mark
 * and stores the subscribed state, or removes the token again when the user opted out meanwhile.
 * Registration state is guarded by a process-wide recursive lock; the app-data and grid pointers
 * are guarded by m_servicesMutex.
 */
#include "network/Notifications/PushNotificationManager.h"

#include "network/Data/AppData.h"
#include "network/GleamnetBuildConfig.h"
#include "network/Notifications/ToastXml.h"
#include "platform/Core/ServiceSettings.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/Utils/Base64.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/IDeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/clock/Clock.h"
#include "runtime/threading/ThreadPool.h"

#include <QDateTime>
#include <QTimeZone>
#include <nlohmann/json.hpp>

#include <chrono>

namespace Veltrix::Gleamnet::Notifications {

using WinUtils::Log::Logger;
using WinUtils::Web::RestCall;
using WinUtils::Web::RestResponse;
using WinUtils::Web::Url;

namespace {

// 48 h is 172,800,000 ms; the devel platform renews every 60,000 ms, one minute.
constexpr std::int64_t RenewalIntervalMs = std::chrono::milliseconds(std::chrono::hours(48)).count();
constexpr std::int64_t DevelRenewalIntervalMs = std::chrono::milliseconds(std::chrono::minutes(1)).count();
// Prefixed to the channel address in the "pt" parameter sent to the back end.
constexpr std::string_view TokenPrefix = "WNS|";
// The wait after the relay forgets a channel, before a new one is opened.
constexpr std::chrono::seconds ChannelLostRetryDelay{60};

// Wall-clock milliseconds since the Unix epoch, as stored in m_lastRequestTime.
std::int64_t NowMs() { return Runtime::Clock::Current()->WallTimeMs(); }

std::string IsoDate(std::int64_t ms)
{
    // Formats in UTC with milliseconds; for example, 0 gives 1970-01-01T00:00:00.000Z.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

std::string_view TypeName(PushNotificationType type)
{
    switch (type) {
    case PushNotificationType::Toast: return "Toast";
    case PushNotificationType::Tile: return "Tile";
    case PushNotificationType::Badge: return "Badge";
    case PushNotificationType::Raw: return "Raw";
    }
    // Reached only for a value outside the four enumerators.
    return "Unknown";
}

// Success means no transport exception and a status of exactly 200.
bool Succeeded(const RestResponse& response) { return !response.Exception && response.StatusCode == 200; }

} // namespace

std::recursive_mutex& PushNotificationManager::Lock()
{
    // A function-local static is created once, on first use. It is recursive because locked
    // methods call IsSubscribed, ClearPushData and ForgetPushData, which lock it again.
    static std::recursive_mutex lock;
    return lock;
}

PushNotificationManager::PushNotificationManager() = default;

PushNotificationManager::~PushNotificationManager()
{
    // Closing the current channel tells the relay; the close request runs on a pool job.
    std::lock_guard lock(Lock());
    if (m_pushChannel)
        m_pushChannel->Close();
}

std::shared_ptr<Data::AppData> PushNotificationManager::AppData() const
{
    // A separate mutex, so these pointers can be read on pool threads without the registration
    // lock.
    std::lock_guard lock(m_servicesMutex);
    return m_appData;
}

void PushNotificationManager::SetAppData(std::shared_ptr<Data::AppData> value)
{
    std::lock_guard lock(m_servicesMutex);
    m_appData = std::move(value);
}

std::shared_ptr<Promo::Grid::GridManager> PushNotificationManager::GridManager() const
{
    std::lock_guard lock(m_servicesMutex);
    return m_gridManager;
}

void PushNotificationManager::SetGridManager(std::shared_ptr<Promo::Grid::GridManager> value)
{
    std::lock_guard lock(m_servicesMutex);
    m_gridManager = std::move(value);
}

bool PushNotificationManager::IsSubscribed()
{
    std::lock_guard lock(Lock());
    // The stored flag, false until HandlePushSubscriptionEvent first records a result.
    return WinUtils::Storage::IsolatedStorageProperty<bool>(std::string(SubscribedKey), false).Value();
}

void PushNotificationManager::Init()
{
    Logger::InfoT(Tag, "Init()");
    std::lock_guard lock(Lock());
    WinUtils::Storage::IsolatedStorageProperty<std::optional<bool>> legacy(std::string(LegacySubscribeKey), std::nullopt);
    // Migrates only when the new flag has never been set and the legacy key exists; a legacy key
    // with no value migrates as false.
    if (m_shouldSubscribe.Exists() || !legacy.Exists())
        return;
    const bool value = legacy.Value().value_or(false);
    Logger::InfoT(Tag, "Migrating SL push subscription flag: PushNotificationsSettingsKey={0}", value);
    m_shouldSubscribe.SetValue(value);
    // Clearing the legacy key makes the migration run at most once.
    legacy.Clear();
}

void PushNotificationManager::SubscribeToPushNotifications()
{
    Logger::InfoT(Tag, "SubscribeToPushNotifications()");
    {
        std::lock_guard lock(Lock());
        // With a channel present, no check runs here, so a renewal is not triggered from this
        // call.
        if (m_pushChannel || m_registrationInProgress) {
            Logger::InfoT(Tag, "Already registered or registration in progress");
            // A registration under way after an opt-out should end registered again.
            m_shouldSubscribe.SetValue(true);
            return;
        }
        m_shouldSubscribe.SetValue(true);
    }
    CheckAndReloadPushChannel();
}

void PushNotificationManager::UnSubscribeFromPushNotifications()
{
    Logger::InfoT(Tag, "UnSubscribeFromPushNotifications()");
    {
        std::lock_guard lock(Lock());
        if (m_registrationInProgress) {
            // The registration under way sees this and removes the address when it ends.
            Logger::InfoT(Tag, "Push registration in progress or not subscribed");
            m_shouldSubscribe.SetValue(false);
            return;
        }
        // Nothing is registered, so there is nothing to remove, and the stored opt-in is left as
        // it is.
        if (!IsSubscribed()) {
            Logger::InfoT(Tag, "Push registration in progress or not subscribed");
            return;
        }
        m_shouldSubscribe.SetValue(false);
    }
    RemovePushToken();
}

void PushNotificationManager::RemovePushToken()
{
    Logger::InfoT(Tag, "RemovePushToken()");
    {
        std::lock_guard lock(Lock());
        // Marked under way so that checks and subscriptions wait;
        // HandlePushSubscriptionEvent(false) at the end clears the mark.
        m_registrationInProgress = true;
        ClearPushData();
    }
    const auto appData = AppData();
    const std::string base = ServerBaseUrl();
    // Without app data or a back-end address, only the local data is cleared; the server is not
    // told, but the result is still reported as unregistered.
    if (appData && !base.empty()) {
        const std::string uid = WinUtils::DeviceManager::Current()->UID();
        Url url("{0}/rest/parlora/v1/push-notification/delete/{1}/{2}/", base, appData->ApplicationId(), uid);
        // The device id names the user's device: only the host reaches the log.
        url.SetParameter("uid", uid).SetConfidential();
        // Fire and forget: the result is only logged, and the unregistered state is reported below
        // without waiting for it.
        Runtime::ThreadPool::Post([url = std::move(url), userAgent = appData->UserAgent()] {
            const RestResponse response = RestCall::GetString(url, userAgent);
            if (!Succeeded(response))
                WinUtils::Web::RequestFailure::Log(Tag, response, "Removing the push token from the server");
        });
    }
    HandlePushSubscriptionEvent(false);
}

void PushNotificationManager::ClearPushData()
{
    std::lock_guard lock(Lock());
    Logger::InfoT(Tag, "ClearPushData()");
    if (m_pushChannel) {
        // The lost-channel handler stays connected, but OnChannelLost ignores a channel that is no
        // longer m_pushChannel.
        m_channelConnection.disconnect();
        m_pushChannel->Close();
        m_pushChannel.reset();
    }
    ForgetPushData();
}

void PushNotificationManager::CheckAndReloadPushChannel()
{
    Logger::InfoT(Tag, "CheckAndReloadPushChannel()");
    {
        std::lock_guard lock(Lock());
        if (m_registrationInProgress) {
            Logger::InfoT(Tag, "Push registration already in progress");
            return;
        }
        // Checked in order: a registration under way, then network, opt-in, grid data, then the
        // renewal interval; each one stops the check with a log line.
        if (!WinUtils::DeviceManager::Current()->IsNetworkAvaliable()) {
            Logger::InfoT(Tag, "No internet connection");
            return;
        }
        if (!m_shouldSubscribe.Value()) {
            Logger::InfoT(Tag, "Subscription to push is not requested");
            return;
        }
        const auto grid = GridManager();
        if (!grid || !grid->GridJson() || grid->IsGridReloading()) {
            Logger::InfoT(Tag, "Token request is not allowed before grid data. Grid is not downloaded or downloading is in progress.");
            // Connects to the grid's load events only once; both events retry through
            // OnGridDataLoaded, holding only a weak pointer to the manager.
            if (grid && !m_subscribedToGridEvents) {
                m_subscribedToGridEvents = true;
                const std::weak_ptr<PushNotificationManager> weak = weak_from_this();
                auto handler = [weak](const nlohmann::json&, Promo::Grid::GridManager::TimePoint) {
                    if (auto self = weak.lock())
                        self->OnGridDataLoaded();
                };
                m_gridLoadConnection = grid->OnGridDataLoad.connect(handler);
                m_freshGridConnection = grid->OnFreshGridDataDownload.connect(handler);
            }
            return;
        }
        const auto appData = AppData();
        const std::int64_t interval = appData && appData->UsingDevelPlatform() ? DevelRenewalIntervalMs : RenewalIntervalMs;
        const std::int64_t lastRequest = m_lastRequestTime.Value();
        // The channel is kept only while the interval has not passed: with the last request at T
        // and 48 h, a check at T+47 h returns here, while a check at T+49 h, or any check with no
        // channel, opens a new one.
        if (NowMs() <= lastRequest + interval && m_pushChannel) {
            Logger::InfoT(Tag, "No need to reset push token created on {0}", lastRequest);
            return;
        }
        // Marked here, under the same lock as the checks, so that two checks never both
        // open a channel.
        m_registrationInProgress = true;
    }
    // The posted job holds a shared pointer, so the manager stays alive until the open and
    // registration have run.
    Runtime::ThreadPool::Post([self = shared_from_this()] { self->OpenAndRegister(); });
}

void PushNotificationManager::OnGridDataLoaded()
{
    {
        std::lock_guard lock(Lock());
        // After an opt-out, the grid connections stay in place, so a later load retries once the
        // user opts in again.
        if (!m_shouldSubscribe.Value())
            return;
        m_gridLoadConnection.disconnect();
        m_freshGridConnection.disconnect();
        // Reset so that a later check blocked on grid data connects again.
        m_subscribedToGridEvents = false;
    }
    Logger::InfoT(Tag, "Retrying push notification subscription as it may have been previously blocked with invalid grid data state (missing or loading).");
    CheckAndReloadPushChannel();
}

// Pool thread.
void PushNotificationManager::OpenAndRegister()
{
    OnChannelOpened(OpenPushChannel());
}

// Pool thread.
std::shared_ptr<PushNotificationChannel> PushNotificationManager::OpenPushChannel()
{
    Logger::InfoT(Tag, "OpenPushChannelAsync");
    const auto appData = AppData();
    try {
        // This throw lands in the catch-all below and is logged through RequestFailure::Log.
        if (!appData)
            throw Runtime::InvalidOperationException("No app data");
        // A missing relay is not a failure: no channel is opened, and the null result ends the
        // registration quietly.
        if (Core::ServiceSettings::Get(PushNotificationChannel::RelayUrlKey).empty()) {
            Logger::InfoT(Tag, "No push relay is configured: no push notifications");
            return nullptr;
        }
        return PushNotificationChannel::Open(appData->ApplicationId(), appData->UserAgent());
    } catch (const Runtime::FormatException& e) {
        Logger::WarnT(Tag, "The push relay gave no usable channel: {0}; push notifications wait for the next try", e.what());
    } catch (...) {
        // The relay unreachable or refusing is the network's or the server's doing (a
        // warning); only a fault of ours is an error.
        WinUtils::Web::RequestFailure::Log(Tag, std::current_exception(), "The push channel request");
    }
    return nullptr;
}

// Pool thread.
void PushNotificationManager::OnChannelOpened(const std::shared_ptr<PushNotificationChannel>& channel)
{
    // Three cases. Not subscribed: the registration ends as unregistered. Subscribed but opted
    // out: the token is removed. Subscribed and still wanted: only the in-progress mark is
    // cleared, and the stored state and any current channel stay.
    if (!channel) {
        Logger::InfoT(Tag, "Push channel not opened");
        bool report = false;
        bool remove = false;
        {
            std::lock_guard lock(Lock());
            report = !IsSubscribed();
            // A renewal that failed after the user opted out still removes the address
            // registered before.
            remove = !report && !m_shouldSubscribe.Value();
            // Never left marked as under way: the next check tries again.
            if (!report && !remove)
                m_registrationInProgress = false;
        }
        if (remove)
            RemovePushToken();
        else if (report)
            HandlePushSubscriptionEvent(false);
        return;
    }
    // Only the host of the channel address reaches the log.
    Logger::InfoT(Tag, "Push channel info: [TokenUrl: {0}, ExpirationTime: {1}]", Url::HostOnly(channel->Uri()),
                  IsoDate(channel->ExpirationTimeMs()));
    bool send = false;
    {
        std::lock_guard lock(Lock());
        // Declining here still ends in HandlePushSubscriptionEvent(true), which sees the opt-out
        // and calls RemovePushToken.
        if (!m_shouldSubscribe.Value()) {
            // The user opted out while the channel was being opened.
            channel->Close();
        } else {
            m_lastRequestTime.SetValue(NowMs());
            // An old channel with the same address is abandoned, so its close does not end the
            // address the new channel now uses; one with a different address is closed.
            if (m_pushChannel && m_pushChannel->Uri() == channel->Uri())
                m_pushChannel->Abandon();
            else if (m_pushChannel)
                m_pushChannel->Close();
            m_pushChannel = channel;
            const std::weak_ptr<PushNotificationManager> weak = weak_from_this();
            // Weak pointers to the manager keep the channel's signals from holding it alive.
            m_channelConnection = channel->PushNotificationReceived.connect([weak](PushNotificationReceivedEventArgs& args) {
                if (auto self = weak.lock())
                    self->OnChannelNotification(args);
            });
            m_channelLostConnection = channel->ChannelLost.connect(
                [weak, lost = std::weak_ptr<PushNotificationChannel>(channel)] {
                    if (auto self = weak.lock())
                        self->OnChannelLost(lost.lock());
                });
            // Started only after both handlers are connected, so no notification arrives
            // unhandled.
            channel->Start();
            // The new address is stored before it is sent; if sending fails, OnPutResponse forgets
            // it so that the next check resends.
            send = IsNewTokenData(*channel);
            if (send)
                m_pushData.SetValue(nlohmann::json{{"tokenUrl", channel->Uri()}, {"expirationTime", IsoDate(channel->ExpirationTimeMs())}}.dump());
        }
    }
    // Sent outside the lock, because the request blocks this pool thread.
    if (send)
        SendPushToken(*channel);
    else
        HandlePushSubscriptionEvent(true);
}

// Pool thread. The relay forgot the channel: nothing reaches this app until a new one is
// registered, so a new one is opened after a pause instead of at the next renewal.
void PushNotificationManager::OnChannelLost(const std::shared_ptr<PushNotificationChannel>& channel)
{
    {
        std::lock_guard lock(Lock());
        // A stale channel, already replaced or cleared, is ignored.
        if (!channel || m_pushChannel != channel)
            return;
        m_pushChannel.reset();
    }
    Logger::InfoT(Tag, "Push channel lost; a new one is opened in {0} s", ChannelLostRetryDelay.count());
    // Only a weak pointer waits on the clock; a manager gone by then opens nothing.
    Runtime::Clock::Current()->ScheduleAfter(ChannelLostRetryDelay, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->CheckAndReloadPushChannel();
    });
}

bool PushNotificationManager::IsNewTokenData(const PushNotificationChannel& channel) const
{
    const std::optional<std::string> stored = m_pushData.Value();
    // No stored data, or data that does not parse into a string "tokenUrl", counts as new, so the
    // address is sent.
    if (!stored)
        return true;
    const nlohmann::json data = nlohmann::json::parse(*stored, nullptr, false);
    if (!data.is_object() || !data.contains("tokenUrl") || !data["tokenUrl"].is_string())
        return true;
    // A channel renewed with a new address must reach the back end, whatever its expiry.
    return data["tokenUrl"].get<std::string>() != channel.Uri();
}

// Pool thread.
void PushNotificationManager::SendPushToken(const PushNotificationChannel& channel)
{
    Logger::InfoT(Tag, "Sending push token to server: {0}{1}", TokenPrefix, Url::HostOnly(channel.Uri()));
    const auto appData = AppData();
    const std::string base = ServerBaseUrl();
    // Without a back end, the stored data is forgotten so that the next check retries; the channel
    // stays and the result is reported as registered.
    if (!appData || base.empty()) {
        Logger::ErrorT(Tag, "Request for sending push token to BE failed. No back end is configured");
        ForgetPushData();
        HandlePushSubscriptionEvent(true);
        return;
    }
    const auto device = WinUtils::DeviceManager::Current();
    // Local time; offsetFromUtc is in seconds, so UTC+2 gives a "tzo" of 7200.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(NowMs());
    Url url("{0}/rest/parlora/v1/push-notification/put/{1}/", base, appData->Platform());
    url.SetParameter("appname", appData->ApplicationId())
        .SetParameter("v", appData->ApplicationVersion())
        .SetParameter("uid", device->UID())
        .SetParameter("model", device->DeviceManufacturer() + " " + device->DeviceModel())
        .SetParameter("os", device->OSVersion().ToString())
        .SetParameter("lc", device->TwoLetterLanguage())
        .SetParameter("lv", GleamnetVersion::Version)
        .SetParameter("tz", QTimeZone::systemTimeZone().isValid() ? QTimeZone::systemTimeZoneId().toStdString() : std::string())
        .SetParameter("tzo", static_cast<std::int64_t>(now.offsetFromUtc()))
        .SetParameter("pt", std::string(TokenPrefix) + channel.Uri())
        .SetConfidential();
    // A blocking request on this pool thread, whose response is handled directly.
    OnPutResponse(RestCall::GetString(url, appData->UserAgent()));
}

// Pool thread.
void PushNotificationManager::OnPutResponse(const RestResponse& response)
{
    if (!Succeeded(response)) {
        WinUtils::Web::RequestFailure::Log(Tag, response, "Sending the push token to the server");
        // Forgetting the stored address and time makes the next check reopen and resend; the
        // result is still reported as registered.
        ForgetPushData();
    }
    HandlePushSubscriptionEvent(true);
}

void PushNotificationManager::ForgetPushData()
{
    // The next check opens the channel again and resends its address.
    std::lock_guard lock(Lock());
    m_pushData.Clear();
    m_lastRequestTime.Clear();
}

void PushNotificationManager::HandlePushSubscriptionEvent(bool registered)
{
    bool optedOut = false;
    {
        // The opt-out check and the end of the registration under one lock: an opt-out
        // in between would otherwise find no registration under way and be lost.
        std::lock_guard lock(Lock());
        // Only a successful registration can be undone by an opt-out; a removal (false) always
        // completes.
        optedOut = registered && !m_shouldSubscribe.Value();
        if (!optedOut) {
            m_registrationInProgress = false;
            WinUtils::Storage::IsolatedStorageProperty<bool>(std::string(SubscribedKey), false).SetValue(registered);
        }
    }
    if (optedOut) {
        // The user opted out while this registration was under way: the address is
        // removed again instead of being reported registered.
        Logger::InfoT(Tag, "Push was turned off during the registration; removing the push token");
        RemovePushToken();
        return;
    }
    Logger::InfoT(Tag, "HandlePushSubscriptionEvent: registred={0}", registered);
    OnSubscribedToPushNotifications(registered);
}

// Pool thread (the channel's).
void PushNotificationManager::OnChannelNotification(PushNotificationReceivedEventArgs& args)
{
    // Setting Cancel keeps the channel from showing the toast itself.
    if (args.NotificationType == PushNotificationType::Toast)
        args.Cancel = true;
    // The full content is written to the log.
    Logger::InfoT(Tag, "Received push notification type: {0} \n {1}", TypeName(args.NotificationType), args.Content);
    // The type and content are copied into a separate pool job, so the channel's next poll is not
    // held up; a manager gone by then does nothing.
    Runtime::ThreadPool::Post([weak = weak_from_this(), type = args.NotificationType, content = args.Content] {
        auto self = weak.lock();
        if (!self)
            return;
        std::optional<Payload> payload;
        if (type == PushNotificationType::Toast) {
            // Only a toast's launch attribute is read as a payload; other types report no payload.
            if (const auto launch = ToastXml::LaunchAttribute(content))
                payload = ParsePayload(*launch);
        }
        if (const auto grid = self->GridManager())
            grid->CheckForRewardedPush(payload ? &*payload : nullptr);
        self->OnPushNotificationReceived(payload);
    });
}

std::optional<PushNotificationManager::Payload> PushNotificationManager::ParsePayload(std::string_view base64)
{
    std::vector<std::uint8_t> bytes;
    try {
        // Input that fails to decode gives no payload instead of an exception.
        bytes = Utils::Base64::Decode(base64);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The decoded bytes are parsed without exceptions; malformed JSON is not an object and gives
    // none.
    const nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    Payload payload;
    // Strings are copied as they are, and numbers and booleans as their JSON text:
    // {"a":"x","n":3,"b":true} gives a=x, n=3, b=true. A null, array or object value refuses the
    // whole payload.
    for (const auto& [key, value] : json.items()) {
        if (value.is_string())
            payload[key] = value.get<std::string>();
        else if (value.is_primitive() && !value.is_null())
            payload[key] = value.dump();
        else
            return std::nullopt;
    }
    return payload;
}

std::string PushNotificationManager::ServerBaseUrl() const
{
    const auto grid = GridManager();
    // With no grid manager the result is empty, which callers treat as no back end configured.
    return grid ? grid->ServerBaseUrl() : std::string();
}

} // namespace Veltrix::Gleamnet::Notifications
