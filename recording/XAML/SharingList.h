#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "platform/WinUtils/Storage/IFile.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <QQuickItem>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Veltrix::XAML {

// What the user may do with a finished recording, shown as a popup over the game when
// the record button stops: play the clip, save it to the Videos folder, upload it, or
// hand it to the share sheet. The clip is encoded once, on the first action that needs
// the file (behind a progress view that cancels the encoding when closed); later
// actions reuse the file while the list is open. Sharing hands out the user's copy in
// the Videos folder (saved first, as "save to Videos" does), never the working file.
// One action runs at a time; closing the list cancels a running encoding and forgets
// the clip.
// Markup parts: "Root", "LayoutRoot", "row1", "BackgroundImageElement", "TextBlockShareTo",
// "PlayButton", "GalleryButton", "YoutubeButton", "ShareButton", "CloseButton" and the
// states "phone" and "desktop". UI thread only.
class SharingList : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;
    static constexpr const char* PhotosIconUri = "ms-appx:///Parlora/Images/recorder_menu_button_icon_photos.png";
    static constexpr const char* YoutubeIconUri = "ms-appx:///Parlora/Images/recorder_menu_button_icon_youtube_large.png";
    static constexpr const char* ShareIconUri = "ms-appx:///Parlora/Images/recorder_menu_button_icon_share_large.png";
    // The pictures unless the theme has its own.
    static constexpr const char* ButtonBackgroundUri = "ms-appx:///Assets/UI/button_background.9.png";
    static constexpr const char* CloseButtonUri = "ms-appx:///Assets/UI/close_button.png";

    // Hands the clip to the upload and completes with its success.
    using YoutubeUpload = std::function<QCoro::Task<bool>(std::filesystem::path file, std::string title,
                                                          std::string description, std::string linkTitle,
                                                          std::string linkDescription)>;

    // What the list reaches outside itself; tests replace parts with fakes.
    struct Services {
        std::function<QCoro::Task<bool>(std::shared_ptr<QQuickItem> popup, int hideDelayMs)> showPopup;
        std::function<bool()> isOnline;
        std::function<QCoro::Task<>(std::string text)> notify;
        std::function<QCoro::Task<std::int32_t>()> acquireUserAge;
        std::function<std::int32_t()> currentAgeGateResult;
        std::function<QCoro::Task<>()> offerRating;
        std::function<std::optional<std::string>(std::string name, std::string id)> shareText;
        std::function<void()> trackShare;
        std::function<QCoro::Task<bool>(std::filesystem::path file, std::string title, std::string message)> shareFile;
        std::function<QCoro::Task<std::shared_ptr<WinUtils::Storage::IFile>>(std::filesystem::path file,
                                                                             std::string pathAndFilename)>
            saveToVideos;
        // None: there is no upload to offer and the YouTube button stays collapsed.
        YoutubeUpload youtubeUpload;

        // The app's own.
        static Services Default();
    };
    using Presenter = std::function<QCoro::Task<>()>;

    explicit SharingList(QQuickItem* parent = nullptr);
    ~SharingList() override;

    // Shows a new list as a popup and completes when it has closed.
    static QCoro::Task<> ShowAsPopupAsync();
    // Replaces what ShowAsPopupAsync does; an empty presenter restores the default.
    static void SetPresenter(Presenter presenter);
    // Replaces the services of lists made from now on; an empty one restores the app's.
    static void SetServices(std::optional<Services> services);
    // The upload the list offers once it exists; empty: none.
    static void SetYoutubeUpload(YoutubeUpload upload);

    const std::string& ShareYouTubeTitle() const { return m_shareYouTubeTitle; }
    void SetShareYouTubeTitle(const std::optional<std::string>& value) { m_shareYouTubeTitle = Title(value); }
    const std::string& ShareYoutubeMessage() const { return m_shareYoutubeMessage; }
    void SetShareYoutubeMessage(const std::optional<std::string>& value) { m_shareYoutubeMessage = value.value_or(""); }
    const std::string& ShareVideoFileTitle() const { return m_shareVideoFileTitle; }
    void SetShareVideoFileTitle(const std::optional<std::string>& value) { m_shareVideoFileTitle = Title(value); }
    const std::string& ShareDialogMessage() const { return m_shareDialogMessage; }
    void SetShareDialogMessage(const std::optional<std::string>& value) { m_shareDialogMessage = value.value_or(""); }
    const std::string& ShareLinkTitle() const { return m_shareLinkTitle; }
    void SetShareLinkTitle(const std::optional<std::string>& value) { m_shareLinkTitle = Title(value); }
    const std::string& ShareLinkMessage() const { return m_shareLinkMessage; }
    void SetShareLinkMessage(const std::optional<std::string>& value) { m_shareLinkMessage = value.value_or(""); }

    // The encoded clip once known.
    const std::optional<std::filesystem::path>& VideoFile() const { return m_videoFile; }
    bool ActionRunning() const { return m_buttonPressed; }

    // Builds the clip data, then fades in.
    QCoro::Task<bool> ShowAsync() override;
    // Fades out, cancels a running encoding and forgets the clip.
    QCoro::Task<bool> HideAsync() override;

    void CloseButtonPressed();
    QCoro::Task<> PlayButtonPressed();
    QCoro::Task<> VideosButtonPressed();
    QCoro::Task<> YoutubeButtonPressed();
    QCoro::Task<> ShareButtonPressed();
    // Makes sure the clip file exists, encoding it behind a progress view with the icon;
    // false when the encoding failed or the view was closed.
    QCoro::Task<bool> ProcessContent(std::string iconUri);
    // YouTube and share are collapsed after a failed age gate (and without an upload, YouTube).
    void UpdateSharingOptions();
    // "phone" on a phone or below 450 wide or 700 high, else "desktop".
    static const char* DeviceTypeFor(bool isPhone, double width, double height);

private:
    class ActionScope;
    class EncodingProgress;

    static std::string Title(const std::optional<std::string>& value);
    void ApplyThemes();
    void LocalizeComponent();
    void ReadShareTexts();
    void OnSizeChanged();
    bool TryStartAction();
    QCoro::Task<> FadeMenu(bool in);
    // Fades the menu out, then makes sure the clip file exists (ProcessContent); false when
    // the list went away meanwhile or the clip is not ready.
    QCoro::Task<bool> FadeOutForClip(std::string iconUri);
    // Age and connection checks before an action that leaves the app; false ends it.
    QCoro::Task<bool> MayLeaveApp();
    // Copies the clip behind a view that stays until the user closes it; false when the
    // copy failed (the view says so).
    QCoro::Task<bool> SaveToVideos(std::filesystem::path file);
    // A copy of the clip in the Videos folder, or what the user is told when none could be
    // saved.
    struct VideosCopy {
        std::optional<std::filesystem::path> File;
        std::string FailureText;
    };
    // The user's copy of the clip in the Videos folder: the one this list saved while it
    // is still there, else a new one (under a name of its own); no file when none can be
    // saved.
    QCoro::Task<VideosCopy> UserCopy();
    // What the user is told when a copy into the Videos folder failed, logged as the
    // failure deserves.
    static std::string SaveFailureText(const std::exception& failure);
    // Where clips go below the Videos folder.
    static std::string VideosPath();

    Services m_services;
    QQuickItem* rootGrid = nullptr;
    std::string m_shareYouTubeTitle;
    std::string m_shareYoutubeMessage;
    std::string m_shareVideoFileTitle;
    std::string m_shareDialogMessage;
    std::string m_shareLinkTitle;
    std::string m_shareLinkMessage;
    bool m_buttonPressed = false;
    std::optional<std::filesystem::path> m_videoFile;
    std::optional<std::filesystem::path> m_userCopy;
};

} // namespace Veltrix::XAML
