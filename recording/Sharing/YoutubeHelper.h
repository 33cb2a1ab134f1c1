#pragma once

#include "recording/Sharing/VideoUploadResult.h"
#include "recording/Sharing/YoutubeUploadEventArgs.h"

#include <QCoro/QCoroTask>
#include <QQuickItem>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Sharing {

namespace Youtube {
class UserCredential;
} // namespace Youtube

// Uploads a clip to the video service: the user's sign-in (in the browser), a form for
// the title and description, the resumable upload behind a progress view, then a dialog
// that offers the video's link. One request runs at a time; every request reports once
// to its completion handler, also when it fails on the way (a sign-in that did not
// complete reports Unknown after a notification; a failure after it, Failed).
//
// The sign-in and token addresses come from the client-secrets file
// (AppConfiguration::YouTubeClientSecretJSONUri); the upload address and the watch-page
// host from the service settings (UploadUrlKey, WatchHostKey). Without all three the
// upload is not offered (IsConfigured). UI thread only.
class YoutubeHelper {
public:
    YoutubeHelper() = delete;

    using CompletionHandler = std::function<void(void* sender, const YoutubeUploadEventArgs& e)>;

    static constexpr std::string_view UploadUrlKey = "YoutubeUploadUrl";
    static constexpr std::string_view WatchHostKey = "YoutubeWatchHost";
    static constexpr const char* UploadScope = "https://www.googleapis.com/auth/youtube.upload";
    static constexpr const char* UserKey = "user";
    static constexpr const char* IconUri = "ms-appx:///Parlora/Images/recorder_menu_button_icon_youtube_large.png";
    static constexpr const char* MissingTagsMessage =
        "Missing YouTube tags in Veltrix.Code.AppConfiguration.YoutubeTags. Set tags prior to calling method "
        "UploadVideo() (preferably on app startup.)";

    // What a request reaches outside itself; tests replace parts with fakes.
    struct Services {
        std::function<QCoro::Task<bool>(std::shared_ptr<QQuickItem> popup, int hideDelayMs)> showPopup;
        // Shows the wait for the sign-in; `closed` runs when the user closes it (the back
        // key), which gives the sign-in up.
        std::function<void(std::function<void()> closed)> showBusy;
        std::function<void(int delayMs)> hideBusy;
        std::function<QCoro::Task<>(std::string text)> notify;
        std::function<bool()> isOnline;

        // The app's own.
        static Services Default();
    };
    // Replaces the services of requests started from now on; none restores the app's.
    static void SetServices(std::optional<Services> services);

    // The client secrets, the upload address and the watch-page host are all set.
    static bool IsConfigured();
    // Offers the upload in the sharing list when IsConfigured.
    static void InstallIntoSharingList();

    // Starts a whole request and returns; the handler hears its end once. A request while
    // another runs ends at once with AlreadyUploading. InvalidOperationException
    // (MissingTagsMessage) when no tags are configured, before anything else happens.
    static void UploadVideo(std::filesystem::path videoFile, std::optional<std::string> title,
                            std::optional<std::string> description, std::optional<std::string> linkShareTitle,
                            std::optional<std::string> linkShareMessage, CompletionHandler completionHandler);
    // The user's credential, or null when the sign-in did not complete.
    static QCoro::Task<std::shared_ptr<Youtube::UserCredential>> AuthenticateGoogleAccount(std::stop_token cancel);
    // The form, the upload and the link dialog for the stored request.
    static QCoro::Task<VideoUploadResult> UploadLastVideo(std::shared_ptr<Youtube::UserCredential> credential);
    // The upload behind its progress view; the watch-page address, or none when it failed
    // or the user closed the view.
    static QCoro::Task<std::optional<std::string>> UploadVideo(std::shared_ptr<Youtube::UserCredential> credential,
                                                               std::filesystem::path videoFile, std::string title,
                                                               std::string description, std::vector<std::string> tags);
    // Stored sign-ins are kept; completes at once.
    static QCoro::Task<> ClearYoutubeLoginData();

    // The metadata that opens an upload session.
    static std::string VideoResource(const std::string& title, const std::string& description,
                                     const std::vector<std::string>& tags);
    // The message shared with the link: the link alone without a template; the template
    // with each "%s" replaced by the link; else the template, " \n" and the link.
    static std::string LinkMessage(const std::optional<std::string>& messageTemplate, const std::string& link);
    // "http://<host>/watch?v=<id>".
    static std::string WatchLink(const std::string& host, const std::string& videoId);

    static bool IsUploading();

private:
    // The running request's services, else the installed or the app's.
    static Services CurrentServices();
    static QCoro::Task<> RunRequest();
    static void Finish(VideoUploadResult result);
};

} // namespace Veltrix::Sharing
