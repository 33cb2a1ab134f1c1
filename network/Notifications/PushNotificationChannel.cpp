/*
 * Opens a channel at the push relay, then receives from it through a chain of long polls, each one
 * a pool job that posts or schedules the next, so only one poll runs at a time. StartPolling's job
 * holds a shared pointer, which keeps the channel alive while a poll is queued or running.
 * ScheduleRetry holds only a weak pointer, so a channel released during a wait is not polled
 * again. The atomic m_closed flag is set by Close, Abandon or a 404/410 answer, and it is checked
 * before and after each request, which ends the chain. Poll outcomes drive m_backoff through
 * RelayAnswered and RelayFailed, and received notifications go through Deliver to the handlers and
 * then, for uncancelled toasts, to the toast notifier.
 */
#include "network/Notifications/PushNotificationChannel.h"

#include "network/Notifications/ToastXml.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/notifications/ToastNotifier.h"
#include "runtime/threading/ThreadPool.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

namespace Veltrix::Gleamnet::Notifications {

using WinUtils::Log::Logger;
using WinUtils::Web::HttpRequestException;
using WinUtils::Web::RequestFailure;
using WinUtils::Web::RestCall;
using WinUtils::Web::RestResponse;
using WinUtils::Web::Url;

namespace {

// A "nothing came" answered sooner than this was not held open: polling again at once
// would keep the relay and this process busy.
constexpr std::chrono::seconds ShortestLongPoll{1};

// Any other text, including another case such as "Toast", gives none, and PollOnce then drops the
// notification as unreadable.
std::optional<PushNotificationType> TypeOf(const std::string& name)
{
    if (name == "toast")
        return PushNotificationType::Toast;
    if (name == "tile")
        return PushNotificationType::Tile;
    if (name == "badge")
        return PushNotificationType::Badge;
    if (name == "raw")
        return PushNotificationType::Raw;
    return std::nullopt;
}

// The relay's JSON reply, or none when it is not a JSON object.
std::optional<nlohmann::json> JsonObject(const RestResponse& response)
{
    if (!response.ResponseData)
        return std::nullopt;
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object, so a bad reply reads as none instead of throwing.
    nlohmann::json json = nlohmann::json::parse(*response.ResponseData, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    return json;
}

// What the log calls one poll ("Push relay poll failed: ...").
constexpr std::string_view PollName = "Push relay poll";

} // namespace

// Pool thread.
std::shared_ptr<PushNotificationChannel> PushNotificationChannel::Open(const std::string& applicationId,
                                                                       const std::string& userAgent)
{
    // An empty setting means no relay is configured, and the call is refused before any request is
    // made.
    const std::string relay = Core::ServiceSettings::Get(RelayUrlKey);
    if (relay.empty())
        throw Runtime::InvalidOperationException("No push relay is configured");
    const RestResponse response = RestCall::Post(Url("{0}/channels", relay).SetConfidential(), userAgent, nlohmann::json{{"app", applicationId}}.dump());
    // A transport failure carried in the response is rethrown unchanged, so the caller sees the
    // request's own exception rather than a status error.
    if (response.Exception)
        std::rethrow_exception(response.Exception);
    // Only 200 is accepted, so any other 2xx status is an error too; a response with no status is
    // reported as 0.
    if (response.StatusCode != 200)
        throw HttpRequestException(HttpRequestException::Reason::HttpStatus,
                                   "HTTP status " + std::to_string(response.StatusCode.value_or(0)));
    const auto reply = JsonObject(response);
    // Both fields must be present and of the right JSON kind; an expiry sent as a floating-point
    // number such as 1.7e12 fails is_number_integer and is refused.
    if (!reply || !reply->contains("uri") || !(*reply)["uri"].is_string() || !reply->contains("expirationTime")
        || !(*reply)["expirationTime"].is_number_integer())
        throw Runtime::FormatException("its reply is not readable");
    std::string uri = (*reply)["uri"].get<std::string>();
    // Only an absolute http(s) address is polled: a relay must not point us elsewhere.
    if (uri.rfind("http://", 0) != 0 && uri.rfind("https://", 0) != 0)
        throw Runtime::FormatException("the channel address it gave is not an http(s) address");
    // Built with new rather than make_shared because the constructor is private.
    std::shared_ptr<PushNotificationChannel> channel(
        new PushNotificationChannel(std::move(uri), (*reply)["expirationTime"].get<std::int64_t>(), userAgent));
    return channel;
}

PushNotificationChannel::PushNotificationChannel(std::string uri, std::int64_t expirationTimeMs, std::string userAgent)
    : m_uri(std::move(uri)), m_expirationTimeMs(expirationTimeMs), m_userAgent(std::move(userAgent))
{
}

// After Abandon or a lost channel, m_closed is already set, so destruction does not tell the relay
// to close.
PushNotificationChannel::~PushNotificationChannel() { Close(); }

void PushNotificationChannel::Close()
{
    // exchange returns the previous value, so only the first of any concurrent calls posts the
    // close request; Abandon and a 404/410 set the same flag and suppress it too.
    if (m_closed.exchange(true))
        return;
    // The job copies the address and the user agent, so it does not need the channel to outlive
    // it; a failed close is only a debug line.
    Runtime::ThreadPool::Post([address = m_uri, userAgent = m_userAgent] {
        const RestResponse response = RestCall::Post(Url("{0}/close", address).SetConfidential(), userAgent, {});
        if (response.Exception || response.StatusCode != 200)
            Logger::DebugT(Tag, "The push relay did not confirm closing the channel");
    });
}

void PushNotificationChannel::StartPolling()
{
    // The captured shared pointer keeps the channel alive until PollOnce returns, even when every
    // other owner has let it go.
    Runtime::ThreadPool::Post([self = shared_from_this()] { self->PollOnce(); });
}

// Pool thread.
void PushNotificationChannel::PollOnce()
{
    if (m_closed)
        return;
    const auto started = Runtime::Clock::Current()->SteadyTime();
    const RestResponse response = RestCall::GetString(Url("{0}/next", m_uri).SetConfidential(), m_userAgent);
    // A Close or Abandon that came during the long poll drops this answer: nothing is delivered
    // and no further poll is scheduled.
    if (m_closed)
        return;
    if (response.Exception) {
        const auto failure = RequestFailure::Describe(PollName, response);
        // An information-level failure is a poll ended here (the app's quit ends every
        // transfer): no failure of the relay, and the end of polling.
        if (failure.Level == Logger::LogLevel::INFO)
            Logger::DebugT(Tag, failure.Text);
        else
            RelayFailed(response, failure);
        return;
    }
    // The flag is set before the handlers run, so nothing polls this channel again, whatever they
    // do.
    if (response.StatusCode == 404 || response.StatusCode == 410) {
        Logger::WarnT(Tag, "The push relay no longer knows the channel");
        m_closed = true;
        try {
            ChannelLost();
        } catch (const std::exception& e) {
            Logger::ErrorT(Tag, e, "A handler of the lost channel failed");
        }
        return;
    }
    // A 204 counts as an answer and ends any failure run. Answered in, say, 0.3 s, under the 1 s
    // limit, the next poll waits RetryDelay (5 s); held open for 1 s or longer, it is posted at
    // once.
    if (response.StatusCode == 204) {
        RelayAnswered();
        if (Runtime::Clock::Current()->SteadyTime() - started < ShortestLongPoll)
            ScheduleRetry(RetryDelay);
        else
            StartPolling();
        return;
    }
    // Any other status, including other 2xx codes, counts as a relay failure and backs off.
    if (response.StatusCode != 200) {
        RelayFailed(response, RequestFailure::Describe(PollName, response));
        return;
    }
    const auto reply = JsonObject(response);
    if (!reply) {
        RelayFailed(response, {Logger::LogLevel::WARN, std::string(PollName) + " failed: the reply is not JSON"});
        return;
    }
    RelayAnswered();
    // The type must be a string naming one of the four known kinds; otherwise it stays none and
    // the notification is dropped below.
    const auto type = reply->contains("type") && (*reply)["type"].is_string() ? TypeOf((*reply)["type"].get<std::string>()) : std::nullopt;
    if (!type || !reply->contains("content") || !(*reply)["content"].is_string()) {
        Logger::WarnT(Tag, "Dropped a push notification that is not readable");
    } else {
        PushNotificationReceivedEventArgs args{*type, (*reply)["content"].get<std::string>(), false};
        Deliver(args);
    }
    // After any 200 answer, readable or not, the next poll is posted at once, with no wait.
    StartPolling();
}

// Pool thread.
void PushNotificationChannel::RelayAnswered()
{
    // The information line depends on Succeeded's result, which the class comment ties to the
    // answer that ends a run of failures.
    if (m_backoff.Succeeded())
        Logger::InfoT(Tag, "The push relay answers again");
}

// Pool thread. Only the first failure of a run is said above debug level.
void PushNotificationChannel::RelayFailed(const RestResponse& response, const RequestFailure::Description& failure)
{
    // Failed returns the next wait and counts the failure; for example, a 160 s wait doubling to
    // 320 s is capped at MaxRetryDelay, 300 s.
    const auto delay = m_backoff.Failed();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(delay).count();
    // The second and later failures of a run are debug lines; the first is logged at its own
    // level, and an error-level one gets the full response logged through RequestFailure::Log.
    if (m_backoff.Failures() > 1)
        Logger::DebugT(Tag, "{0}; the next poll in {1} s", failure.Text, seconds);
    else if (failure.Level == Logger::LogLevel::ERROR)
        RequestFailure::Log(Tag, response, PollName);
    else
        Logger::Log(failure.Level, Tag, failure.Text + "; polled less often until it answers");
    ScheduleRetry(delay);
}

void PushNotificationChannel::ScheduleRetry(std::chrono::milliseconds delay)
{
    // Only a weak pointer waits on the clock, so a channel released during the wait is not kept
    // alive and is simply not polled.
    Runtime::Clock::Current()->ScheduleAfter(delay, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->StartPolling();
    });
}

// Pool thread.
void PushNotificationChannel::Deliver(PushNotificationReceivedEventArgs& args)
{
    try {
        // A throwing handler is logged, and the toast is still shown unless a handler set Cancel.
        PushNotificationReceived(args);
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "A push notification handler failed");
    }
    // Only toasts are shown here; tile, badge and raw content reaches handlers only.
    if (args.NotificationType != PushNotificationType::Toast || args.Cancel)
        return;
    // Content that does not read as toast XML is logged and not shown.
    if (const auto toast = ToastXml::Read(args.Content))
        Runtime::ToastNotifier::Current()->Show(*toast);
    else
        Logger::WarnT(Tag, "A toast that is not toast XML was not shown");
}

} // namespace Veltrix::Gleamnet::Notifications
