#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "platform/WinUtils/Storage/IFile.h"
#include "recording/Sharing/ISharingProvider.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <QQuickItem>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Veltrix::XAML {

// The share menu of a picture made in the app: a preview of the picture, a button that
// saves it into the Pictures folder and one that hands it to the share sheet. The
// picture comes from a sharing provider as a file, made once and reused by every button;
// closing the menu deletes that file. One button action runs at a time.
// Markup parts: "Root", "Background", "BackgroundImage", "LayoutRoot",
// "ImagePreviewPlaceholder", "TextBlockShareTo", "GalleryButton", "ShareButton",
// "CloseButton" and the states "phone" and "desktop". UI thread only.
class ShareImageList : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;
    static constexpr const char* PhotosIconUri = "ms-appx:///Parlora/Images/recorder_menu_button_icon_photos.png";

    // What the menu reaches outside itself; tests replace parts with fakes.
    struct Services {
        std::function<QCoro::Task<bool>(std::shared_ptr<QQuickItem> popup, int hideDelayMs)> showPopup;
        std::function<bool()> isOnline;
        std::function<QCoro::Task<>(std::string text)> notify;
        std::function<QCoro::Task<std::int32_t>()> acquireUserAge;
        std::function<std::int32_t()> currentAgeGateResult;
        std::function<QCoro::Task<>()> offerRating;
        // The grid's share text of a name and an id (none: the name's own).
        std::function<std::optional<std::string>(std::string name, std::optional<std::string> id)> shareText;
        std::function<QCoro::Task<bool>(std::filesystem::path file, std::string title, std::string message)> shareFile;
        std::function<QCoro::Task<std::shared_ptr<WinUtils::Storage::IFile>>(std::filesystem::path file,
                                                                             std::string photosPath)>
            saveToPictures;

        // The app's own.
        static Services Default();
    };

    explicit ShareImageList(QQuickItem* parent = nullptr);
    ~ShareImageList() override;

    // Replaces the services of menus made from now on; none restores the app's.
    static void SetServices(std::optional<Services> services);

    const std::string& ShareTitle() const { return m_shareTitle; }
    // Empty or none: the application's name.
    void SetShareTitle(const std::optional<std::string>& value);
    const std::string& ShareMessage() const { return m_shareMessage; }
    void SetShareMessage(const std::optional<std::string>& value) { m_shareMessage = value.value_or(""); }
    const std::shared_ptr<Sharing::ISharingProvider>& SharingProvider() const { return m_provider; }
    // Shows the provider's picture in the preview (none clears it).
    void SetSharingProvider(std::shared_ptr<Sharing::ISharingProvider> provider);
    const std::string& SaveToGalleryProgressText() const { return m_saveProgressText; }
    void SetSaveToGalleryProgressText(std::string text) { m_saveProgressText = std::move(text); }
    const std::string& SaveToGalleryCompleteText() const { return m_saveCompleteText; }
    void SetSaveToGalleryCompleteText(std::string text) { m_saveCompleteText = std::move(text); }
    bool HideAfterSavingToGallery() const { return m_hideAfterSaving; }
    void SetHideAfterSavingToGallery(bool hide) { m_hideAfterSaving = hide; }
    bool ActionRunning() const { return m_buttonPressed; }

    // The share button is collapsed after a failed age gate.
    void UpdateSharingOptions();

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

    QCoro::Task<> GalleryButtonPressed();
    QCoro::Task<> ShareButtonPressed();
    QCoro::Task<> CloseButtonPressed();
    // Deletes the provider's file; true when a file was deleted.
    QCoro::Task<bool> CleanUp();
    // Completes when the preview shows the current provider's picture.
    QCoro::Task<> PreviewShown();

private:
    void ApplyThemes();
    void LocalizeComponent();
    void ReadShareTexts();
    void OnSizeChanged();
    bool TryStartAction();
    void EndAction() { m_buttonPressed = false; }
    QCoro::Task<> ShowPreview(std::shared_ptr<Sharing::ISharingProvider> provider, Runtime::OneShot<> shown);
    // The gallery button's work; true when the menu is to close.
    QCoro::Task<bool> SaveToGallery();
    // The share button's work.
    QCoro::Task<> Share();
    // Saves behind a progress view that stays until the user closes it; false on failure.
    QCoro::Task<bool> SaveToPictures(std::filesystem::path file);

    Services m_services;
    std::string m_shareTitle;
    std::string m_shareMessage;
    std::shared_ptr<Sharing::ISharingProvider> m_provider;
    std::string m_saveProgressText;
    std::string m_saveCompleteText;
    bool m_hideAfterSaving = true;
    bool m_buttonPressed = false;
    // Set once the preview shows the current provider's picture.
    Runtime::OneShot<> m_previewShown;
};

} // namespace Veltrix::XAML
