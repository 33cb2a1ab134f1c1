/*
 * Runs one YouTube upload request at a time on the UI thread. UploadVideo stores the request in a
 * single static RequestState and starts RunRequest, which shows a wait view during the sign-in.
 * UploadLastVideo then shows the title form, UploadVideo streams the file on a pool thread behind
 * a progress view, and a link dialog follows. Finish clears the stored request and calls its
 * handler with the outcome. Each request copies the installed or default Services when it starts,
 * and the upload's own threads reach back only through an UploadShared block and posts to the main
 * thread.
 */
#include "recording/Sharing/YoutubeHelper.h"

#include "Parlora/Veltrix/XAML/InfiniteProgressControl.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/Url.h"
#include "recording/Sharing/SharingHelper.h"
#include "recording/Sharing/Youtube/AuthorizationBroker.h"
#include "recording/Sharing/Youtube/ClientSecrets.h"
#include "recording/Sharing/Youtube/ResumableUpload.h"
#include "recording/XAML/ShareLinkDialog.h"
#include "recording/XAML/SharingList.h"
#include "recording/XAML/YouTubeShare.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/threading/UnhandledException.h"

#include <QPointer>

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <stop_token>

namespace Veltrix::Sharing {

using Parlora::Localization::LocalizationManager;
using WinUtils::Log::FailureLog;
using WinUtils::Log::Logger;
using XAML::ProgressView;

namespace {

constexpr std::string_view YoutubeHelperTag = "YoutubeHelper";

// The request in progress; UI thread only.
struct RequestState {
    // Set from the moment UploadVideo accepts a request until Finish; while it is set, further
    // UploadVideo calls end at once with AlreadyUploading.
    bool uploadingVideo = false;
    std::optional<std::string> lastVideoTitle;
    std::optional<std::string> lastVideoDescription;
    std::optional<std::string> lastLinkShareTitle;
    std::optional<std::string> lastLinkShareMessage;
    // Read by UploadLastVideo and cleared there after the upload; Finish leaves it, and the next
    // UploadVideo overwrites it.
    std::optional<std::filesystem::path> lastVideoFile;
    YoutubeHelper::CompletionHandler completion;
    // A copy taken when the request starts, so a SetServices call during the request does not
    // reach it.
    YoutubeHelper::Services services;
    // Stays true when an exception skips the normal hide of the sign-in wait view, so the end of
    // RunRequest can still hide it, with no delay.
    bool busyShown = false;
};

RequestState& Requests()
{
    static RequestState state; // UI thread only
    return state;
}

std::optional<YoutubeHelper::Services>& InstalledServices()
{
    // Empty until SetServices installs a set; while it is empty, requests use Services::Default.
    static std::optional<YoutubeHelper::Services> services; // UI thread only
    return services;
}

void SetIcon(ProgressView& view)
{
    // The icon is set only when the view has a child named "IconElement"; otherwise the view is
    // left as it is.
    if (auto* icon = view.findChild<QQuickItem*>("IconElement"))
        UI::Themes::UITheme::AssignImageSource(icon, YoutubeHelper::IconUri);
}

std::string InitiateUri()
{
    // Trailing slashes are stripped so the path joins with exactly one: a base ending in "/" or
    // "//" gives the same address as the bare base, and an empty setting gives just the path.
    std::string base = Core::ServiceSettings::Get(YoutubeHelper::UploadUrlKey);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status";
}

// The id of the created video in the final reply, or none.
std::optional<std::string> VideoId(const std::string& body)
{
    // Parsed with exceptions off, so malformed text gives a discarded value that is not an object,
    // and a non-JSON reply yields none instead of throwing on the upload's thread.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    // An id that is missing, not a string or empty counts as no video.
    if (!json.is_object() || !json.contains("id") || !json["id"].is_string() || json["id"].get<std::string>().empty())
        return std::nullopt;
    return json["id"].get<std::string>();
}

// What the upload's threads leave for the UI thread.
struct UploadShared {
    // Set on the UI side once the outcome is settled or the upload failed; after that, the next
    // progress report throws on the upload's thread.
    std::atomic<bool> cancel = false;
    // Guards link, which ResponseReceived writes on the upload's thread and the UI thread reads
    // after the upload returns.
    std::mutex mutex;
    std::optional<std::string> link;
};

} // namespace

YoutubeHelper::Services YoutubeHelper::CurrentServices()
{
    const auto& state = Requests();
    // While a request runs, its snapshot wins, so its later steps use the same services as its
    // start; a snapshot with no showPopup is passed over.
    if (state.uploadingVideo && state.services.showPopup)
        return state.services;
    return InstalledServices() ? *InstalledServices() : Services::Default();
}

YoutubeHelper::Services YoutubeHelper::Services::Default()
{
    Services services;
    services.showPopup = [](std::shared_ptr<QQuickItem> popup, int hideDelayMs) {
        return Utils::FrameworkElementExtensions::ShowAsPopupAsync(std::move(popup), hideDelayMs, true);
    };
    // Shared by the showBusy and hideBusy lambdas so that hideBusy reaches the control the last
    // showBusy created; it is reset after hiding, so a second hideBusy does nothing.
    auto busy = std::make_shared<std::shared_ptr<XAML::InfiniteProgressControl>>();
    services.showBusy = [busy](std::function<void()> closed) {
        *busy = std::make_shared<XAML::InfiniteProgressControl>();
        (*busy)->ClosedByBackKey.connect(std::move(closed));
        (*busy)->Show();
    };
    services.hideBusy = [busy](int delayMs) {
        if (*busy)
            (*busy)->Hide(delayMs);
        busy->reset();
    };
    services.notify = [](std::string text) { return XAML::PopupNotification::ShowUntilClosed(std::move(text), -1); };
    services.isOnline = [] { return Utils::CommonUtils::IsInternetConnectionAvailable(); };
    return services;
}

void YoutubeHelper::SetServices(std::optional<Services> services) { InstalledServices() = std::move(services); }

bool YoutubeHelper::IsConfigured()
{
    // Both settings must be non-empty and the client-secrets file must load; if any one is
    // missing, uploads stay out of the sharing list.
    if (Core::ServiceSettings::Get(UploadUrlKey).empty() || Core::ServiceSettings::Get(WatchHostKey).empty())
        return false;
    return Youtube::ClientSecrets::Load(Core::AppConfiguration::YouTubeClientSecretJSONUri()).has_value();
}

void YoutubeHelper::InstallIntoSharingList()
{
    if (!IsConfigured()) {
        Logger::InfoT(YoutubeHelperTag, "Uploads are not offered: the client secrets, {0} or {1} are not configured", UploadUrlKey,
                      WatchHostKey);
        // A null entry removes any upload offered earlier, so the list matches the current
        // configuration.
        XAML::SharingList::SetYoutubeUpload(nullptr);
        return;
    }
    XAML::SharingList::SetYoutubeUpload([](std::filesystem::path file, std::string title, std::string description,
                                           std::string linkTitle, std::string linkDescription) {
        return SharingHelper::ShareYoutubeVideo(std::move(file), std::move(title), std::move(description),
                                                std::move(linkTitle), std::move(linkDescription));
    });
}

bool YoutubeHelper::IsUploading() { return Requests().uploadingVideo; }

void YoutubeHelper::UploadVideo(std::filesystem::path videoFile, std::optional<std::string> title,
                                std::optional<std::string> description, std::optional<std::string> linkShareTitle,
                                std::optional<std::string> linkShareMessage, CompletionHandler completionHandler)
{
    Runtime::AssertUiThread();
    // Checked before the busy test, so a call with no tags throws even while another request runs.
    if (Core::AppConfiguration::YoutubeTags().empty())
        throw Runtime::InvalidOperationException(MissingTagsMessage);
    auto& state = Requests();
    if (state.uploadingVideo) {
        // The running request keeps its own handler; this one hears at once.
        if (completionHandler)
            completionHandler(nullptr, YoutubeUploadEventArgs{VideoUploadResult::AlreadyUploading});
        return;
    }
    // The arguments are stored rather than passed on because RunRequest and UploadLastVideo read
    // them from Requests().
    state.uploadingVideo = true;
    state.lastVideoTitle = std::move(title);
    state.lastVideoDescription = std::move(description);
    state.lastLinkShareTitle = std::move(linkShareTitle);
    state.lastLinkShareMessage = std::move(linkShareMessage);
    state.completion = std::move(completionHandler);
    state.lastVideoFile = std::move(videoFile);
    state.services = InstalledServices() ? *InstalledServices() : Services::Default();
    // Nobody awaits the task; RunRequest catches its own failures and always ends in Finish, which
    // is how the handler hears the outcome.
    Runtime::Forget(RunRequest());
}

QCoro::Task<> YoutubeHelper::RunRequest()
{
    auto& state = Requests();
    VideoUploadResult result = VideoUploadResult::Unknown;
    bool signInFailed = false;
    try {
        // The user may close the wait: the sign-in is given up, the clip stays for another try.
        std::stop_source giveUp;
        state.busyShown = true;
        // Copies of a stop_source share one stop state, so the copy in the closed callback stops
        // the same token the sign-in receives.
        state.services.showBusy([giveUp]() mutable { giveUp.request_stop(); });
        const auto credential = co_await AuthenticateGoogleAccount(giveUp.get_token());
        state.busyShown = false;
        // The normal path hides the wait view after a 500 delay; the exception path below hides it
        // with 0.
        state.services.hideBusy(500);
        // There are three outcomes: a credential goes on to the form and upload; no credential
        // after the user closed the wait ends as Failed with only a log line; no credential
        // otherwise leaves result Unknown and shows the failure notification below.
        if (credential) {
            result = co_await UploadLastVideo(credential);
        } else if (giveUp.stop_requested()) {
            Logger::InfoT(YoutubeHelperTag, "The sign-in was given up");
            result = VideoUploadResult::Failed;
        } else {
            signInFailed = true;
        }
    } catch (const std::exception& e) {
        FailureLog::Write(Logger::LogLevel::ERROR, YoutubeHelperTag, e, "The upload request failed");
        result = VideoUploadResult::Failed;
    }
    if (state.busyShown) {
        state.busyShown = false;
        state.services.hideBusy(0);
    }
    if (signInFailed) {
        // A failure of the notification itself is only logged, so Finish still runs and the
        // handler still hears the end.
        try {
            co_await state.services.notify(LocalizationManager::UploadFailed());
        } catch (const std::exception& e) {
            FailureLog::Write(Logger::LogLevel::ERROR, YoutubeHelperTag, e, "The sign-in failure could not be shown");
        }
    }
    Finish(result);
}

void YoutubeHelper::Finish(VideoUploadResult result)
{
    auto& state = Requests();
    state.uploadingVideo = false;
    // The handler is moved out and the stored texts cleared before it runs, so a handler that
    // starts a new request finds uploadingVideo false and an empty slot.
    const auto completion = std::move(state.completion);
    state.completion = nullptr;
    state.lastVideoTitle.reset();
    state.lastVideoDescription.reset();
    state.lastLinkShareTitle.reset();
    state.lastLinkShareMessage.reset();
    if (!completion)
        return;
    // A throwing handler is logged, not passed on, since the forgotten RunRequest task has no
    // awaiter.
    try {
        completion(nullptr, YoutubeUploadEventArgs{result});
    } catch (const std::exception& e) {
        Logger::ErrorT(YoutubeHelperTag, e, "The upload's completion handler failed");
    }
}

QCoro::Task<std::shared_ptr<Youtube::UserCredential>> YoutubeHelper::AuthenticateGoogleAccount(std::stop_token cancel)
{
    const std::string address = Core::AppConfiguration::YouTubeClientSecretJSONUri();
    auto secrets = Youtube::ClientSecrets::Load(address);
    // Missing or unloadable secrets give a null credential, which RunRequest treats as a sign-in
    // that did not complete: a notification, then Unknown.
    if (!secrets) {
        Logger::ErrorT(YoutubeHelperTag, "No usable client secrets at {0}: the upload cannot sign in", address);
        co_return std::shared_ptr<Youtube::UserCredential>();
    }
    co_return co_await Youtube::AuthorizationBroker::AuthorizeAsync(
        std::move(*secrets), UploadScope, UserKey, std::make_shared<Youtube::TokenStore>(Youtube::TokenStore::DefaultFile()),
        std::move(cancel));
}

QCoro::Task<VideoUploadResult> YoutubeHelper::UploadLastVideo(std::shared_ptr<Youtube::UserCredential> credential)
{
    auto& state = Requests();
    const Services services = CurrentServices();
    auto form = std::make_shared<XAML::YouTubeShare>();
    // The stored title and description only prefill the form; the form's values, possibly edited
    // by the user, are what get uploaded.
    form->SetTitle(state.lastVideoTitle.value_or("Title"));
    form->SetDescription(state.lastVideoDescription.value_or("Description"));
    co_await services.showPopup(form, 300);
    // Any way of leaving the form other than the upload button ends the request as Failed with
    // nothing uploaded.
    if (form->ShareResult() != XAML::YouTubeShareResult::UploadPressed)
        co_return VideoUploadResult::Failed;

    const auto videoUri = co_await UploadVideo(credential, state.lastVideoFile.value_or(std::filesystem::path()), form->Title(),
                                               form->Description(), Core::AppConfiguration::YoutubeTags());
    if (videoUri) {
        // The dialog gets this request's isOnline and notify, so substituted services reach it
        // too; its other services stay the defaults.
        XAML::ShareLinkDialog::Services dialogServices = XAML::ShareLinkDialog::Services::Default();
        dialogServices.isOnline = services.isOnline;
        dialogServices.notify = services.notify;
        auto dialog = std::make_shared<XAML::ShareLinkDialog>(dialogServices);
        dialog->SetIconSource(IconUri);
        dialog->SetNotificationText(LocalizationManager::YtUploadedMessage());
        dialog->SetShareTitle(state.lastLinkShareTitle);
        dialog->SetShareMessage(LinkMessage(state.lastLinkShareMessage, *videoUri));
        co_await services.showPopup(dialog, 0);
    }
    // Cleared after every upload attempt; the early return on a dismissed form skips this and
    // leaves the path in place.
    state.lastVideoFile.reset();
    co_return videoUri ? VideoUploadResult::Success : VideoUploadResult::Failed;
}

QCoro::Task<std::optional<std::string>> YoutubeHelper::UploadVideo(std::shared_ptr<Youtube::UserCredential> credential,
                                                                  std::filesystem::path videoFile, std::string title,
                                                                  std::string description, std::vector<std::string> tags)
{
    const Services services = CurrentServices();
    auto view = std::make_shared<ProgressView>();
    view->SetHideOnComplete(true);
    view->SetProgressText(LocalizationManager::UploadingVideo());
    view->SetCompleteText(LocalizationManager::YtUploadedMessage());
    SetIcon(*view);
    // The QPointer lets posts to the main thread check that the view still exists before reporting
    // to it.
    const QPointer<ProgressView> target(view.get());
    const auto shared = std::make_shared<UploadShared>();
    // Stays empty until the popup is shown; the catch path awaits it only when set, because an
    // exception can come before the view is shown.
    std::optional<QCoro::Task<bool>> shown;
    // The scoped_connection disconnects the Finished handler when this coroutine ends, so the
    // handler cannot run after the upload is over.
    boost::signals2::scoped_connection closing;
    try {
        Youtube::ResumableUpload::Options options;
        options.InitiateUri = InitiateUri();
        options.Metadata = VideoResource(title, description, tags);
        auto upload = std::make_shared<Youtube::ResumableUpload>(std::move(credential), options, std::move(videoFile));
        shown.emplace(services.showPopup(view, 200));
        upload->ProgressChanged = [shared, target](const Youtube::ResumableUpload::Progress& progress) {
            // On the upload's thread.
            if (shared->cancel)
                throw Runtime::OperationCanceledException("Youtube upload was canceled");
            // Only reports of an active upload with a known positive size count, which also keeps
            // a zero TotalBytes from dividing.
            if (progress.UploadStatus != Youtube::ResumableUpload::Status::Uploading || progress.TotalBytes <= 0)
                return;
            // For example, 250 of 1000 bytes gives 0.25, which is posted to the view; 1000 of 1000
            // gives 1.0, which is skipped.
            const float fraction = static_cast<float>(progress.BytesSent) / static_cast<float>(progress.TotalBytes);
            // Below 1 only: the end is reported with the upload's outcome.
            if (fraction >= 1.0F)
                return;
            Utils::CommonUtils::RunOnMainThreadAsync([target, fraction] {
                // A view that is already complete or destroyed ignores reports that were queued
                // before the final Report(1.0).
                if (target && !target->IsComplete())
                    target->Report(fraction);
            });
        };
        // The watch host is read once on the UI thread and captured by value for the upload's
        // thread.
        upload->ResponseReceived = [shared, host = Core::ServiceSettings::Get(WatchHostKey)](const std::string& body) {
            // On the upload's thread.
            if (const auto id = VideoId(body)) {
                std::lock_guard lock(shared->mutex);
                shared->link = WatchLink(host, *id);
            }
        };
        std::stop_source stop;
        // Finished fires when the view ends; only a close by the user requests a stop, which
        // reaches Upload through the token below.
        closing = view->Finished.connect([target, stop]() mutable {
            if (target && target->WasClosed())
                stop.request_stop();
        });
        auto job = [upload, token = stop.get_token()] { return upload->Upload(token); };
        // Upload blocks, so it runs on the pool; the coroutine resumes with the final progress
        // record.
        const auto progress = co_await Runtime::RunOnPool(std::move(job));
        std::optional<std::string> link;
        {
            std::lock_guard lock(shared->mutex);
            link = shared->link;
        }
        // A Completed status with no video id in the reply also counts as a failure: the view then
        // stays open after completion and shows the failure text instead of hiding.
        if (progress.UploadStatus != Youtube::ResumableUpload::Status::Completed || !link) {
            if (progress.Exception)
                Logger::ErrorT(YoutubeHelperTag, "The upload failed: {0}", Runtime::DescribeException(progress.Exception));
            view->SetHideOnComplete(false);
            view->SetCompleteText(LocalizationManager::UploadFailed());
        }
        // Completes the view in both cases; progress posted earlier always stays below 1.
        view->Report(1.0);
        // Waits until the popup closes, either by its own hide on success or when the user
        // dismisses the failure text.
        co_await *shown;
        // Success needs all three: the view reached completion, the user did not close it, and a
        // link was captured.
        if (view->IsComplete() && !view->WasClosed() && link)
            co_return link;
        shared->cancel = true;
        co_return std::nullopt;
    } catch (const std::exception& e) {
        FailureLog::Write(Logger::LogLevel::ERROR, YoutubeHelperTag, e, "The upload failed");
    }
    // Reached only through the catch above.
    shared->cancel = true;
    // Mirrors the failure display above: the view is kept, shows the failure text and is
    // completed, then awaited; a failing await is only logged, so the function still returns none.
    if (shown) {
        view->SetHideOnComplete(false);
        view->SetCompleteText(LocalizationManager::UploadFailed());
        view->Report(1.0);
        try {
            co_await *shown;
        } catch (const std::exception& e) {
            FailureLog::Write(Logger::LogLevel::ERROR, YoutubeHelperTag, e, "The progress view failed");
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> YoutubeHelper::ClearYoutubeLoginData() { co_return; }

std::string YoutubeHelper::VideoResource(const std::string& title, const std::string& description,
                                         const std::vector<std::string>& tags)
{
    // The tags vector becomes a JSON array (an empty one gives []), and the object is dumped as a
    // single JSON text for Options::Metadata.
    const nlohmann::json resource = {
        {"snippet", {{"title", title}, {"description", description}, {"tags", tags}, {"categoryId", "24"}}},
        {"status", {{"privacyStatus", "public"}, {"embeddable", true}}}};
    return resource.dump();
}

std::string YoutubeHelper::LinkMessage(const std::optional<std::string>& messageTemplate, const std::string& link)
{
    if (!messageTemplate)
        return link;
    std::string message = *messageTemplate;
    // With no placeholder the link is appended: the template "Watch it" with link L gives "Watch
    // it \nL".
    if (message.find("%s") == std::string::npos)
        return message + " \n" + link;
    // The search resumes after the inserted link, so a "%s" inside the link itself is not replaced
    // again: "A %s B %s" with L gives "A L B L".
    for (auto at = message.find("%s"); at != std::string::npos; at = message.find("%s", at + link.size()))
        message.replace(at, 2, link);
    return message;
}

std::string YoutubeHelper::WatchLink(const std::string& host, const std::string& videoId)
{
    // Only the id is URL-escaped; the host is used as it stands, and the scheme is always http.
    return "http://" + host + "/watch?v=" + WinUtils::Web::Url::Escape(videoId);
}

} // namespace Veltrix::Sharing
