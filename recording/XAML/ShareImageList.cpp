/*
 * Builds the share menu's content, theme and texts, then drives each button through a member
 * coroutine whose failures are logged under one tag. The sharing provider yields the picture's
 * path, which the preview, the gallery save, the share sheet and the close step each ask for in
 * turn. All outside work goes through the copied Services, so the installed fakes or the defaults
 * decide what each step really does. One flag admits a single button action at a time. Every
 * coroutine holds a QPointer to itself and checks it after each await, because the control can be
 * destroyed while a step is suspended.
 */
#include "recording/XAML/ShareImageList.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "Parlora/Veltrix/XAML/RateDialogControl.h"
#include "network/Gleamnets/Grid/GridManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Sharing/RunLogged.h"
#include "recording/Sharing/SharingHelper.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <QImage>
#include <QPointer>

namespace Veltrix::XAML {

using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;
using WinUtils::Log::FailureLog;
using WinUtils::Log::Logger;

namespace {

// Log tag shared by every warning and failure this menu writes.
constexpr const char* ShareImageListTag = "ShareImageList";

// Function-local static holding the services installed by SetServices; when it is empty, each new
// menu builds Services::Default() instead.
std::optional<ShareImageList::Services>& InstalledImageServices()
{
    static std::optional<ShareImageList::Services> services; // UI thread only
    return services;
}

} // namespace

ShareImageList::Services ShareImageList::Services::Default()
{
    Services services;
    // The hide delay is passed through unchanged; SaveToPictures passes 0.
    services.showPopup = [](std::shared_ptr<QQuickItem> popup, int hideDelayMs) {
        return Utils::FrameworkElementExtensions::ShowAsPopupAsync(std::move(popup), hideDelayMs, true);
    };
    services.isOnline = [] { return Utils::CommonUtils::IsInternetConnectionAvailable(); };
    services.notify = [](std::string text) { return PopupNotification::ShowUntilClosed(std::move(text), -1); };
    services.acquireUserAge = [] { return AgeGateControl::AcquireUserAgeAsync(false); };
    services.currentAgeGateResult = [] { return AgeGateControl::CurrentAgeGateResult(); };
    services.offerRating = []() -> QCoro::Task<> { co_await RateDialogControl::ShowRateAsync(); };
    // This lookup may throw; ReadShareTexts catches std::exception and falls back.
    services.shareText = [](std::string name, std::optional<std::string> id) {
        return Gleamnets::Grid::GridManager::Instance().GetShareText(name, id);
    };
    services.shareFile = [](std::filesystem::path file, std::string title, std::string message) {
        return Sharing::SharingHelper::ShareFile(std::move(file), std::move(title), std::move(message));
    };
    services.saveToPictures = [](std::filesystem::path file, std::string path) {
        return Sharing::SharingHelper::SavePictureToPhotos(std::move(file), std::move(path));
    };
    return services;
}

// The services are copied into the menu here, so a later SetServices changes only menus built
// after it.
ShareImageList::ShareImageList(QQuickItem* parent)
    : UserControl(parent), m_services(InstalledImageServices() ? *InstalledImageServices() : Services::Default())
{
    Runtime::AssertUiThread();
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/ShareImageList.xaml");
    ApplyThemes();
    LocalizeComponent();
    m_saveCompleteText = LocalizationManager::SharingListPostcardSaveSuccess();
    ReadShareTexts();
    UpdateSharingOptions();
    // With no provider yet, the preview counts as shown at once, so PreviewShown does not wait
    // before a provider is set.
    m_previewShown.TrySetResult();

    // Connects a NinePatchButton to a member coroutine: the press is marked handled and the task
    // is handed to RunLogged with the tag and a failure message.
    const auto on = [this](const char* name, QCoro::Task<> (ShareImageList::*action)()) {
        GetElement<UI::NinePatchButton>(name)->Pressed.connect([this, action](auto*, UI::PressedEventArgs& e) {
            e.SetHandled(true);
            Sharing::RunLogged((this->*action)(), ShareImageListTag, "A picture sharing action failed");
        });
    };
    on("GalleryButton", &ShareImageList::GalleryButtonPressed);
    on("ShareButton", &ShareImageList::ShareButtonPressed);
    // The close button is an ImageButton, so it gets its own connection rather than the helper
    // above.
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        Sharing::RunLogged(CloseButtonPressed(), ShareImageListTag, "A picture sharing action failed");
    });
    connect(this, &QQuickItem::widthChanged, this, &ShareImageList::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &ShareImageList::OnSizeChanged);
    // Applies the visual state for the current size before any resize signal arrives.
    OnSizeChanged();
}

ShareImageList::~ShareImageList() = default;

void ShareImageList::SetServices(std::optional<Services> services) { InstalledImageServices() = std::move(services); }

void ShareImageList::ApplyThemes()
{
    const auto& theme = UITheme::Values();
    UITheme::AssignImageSource(GetElement<QQuickItem>("BackgroundImage"), theme.DefaultFullScreenDialogBackgroundUri);
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    close->SetSource("ms-appx:///Assets/UI/close_button.png");
    UITheme::AssignSource(close, theme.DefaultCloseButtonUri);
    for (const char* name : {"GalleryButton", "ShareButton"}) {
        auto* button = GetElement<UI::NinePatchButton>(name);
        button->SetSource("ms-appx:///Assets/UI/button_background.9.png");
        UITheme::AssignSource(button, theme.DefaultButtonBackgroundUri);
        UITheme::AssignFont(button, theme.PopupButtonFont);
        UITheme::AssignForegroundColor(button, theme.DefaultButtonTextColor);
    }
    auto* shareTo = GetElement<Runtime::Xaml::TextBlock>("TextBlockShareTo");
    UITheme::AssignFont(shareTo, theme.PopupTitleFont);
    // The title colour, as the sharing list's and the other dialogs' titles.
    UITheme::AssignForegroundColor(shareTo, theme.DefaultTitleTextColor);
}

void ShareImageList::LocalizeComponent()
{
    auto* shareTo = GetElement<Runtime::Xaml::TextBlock>("TextBlockShareTo");
    Element::SetFlowDirection(shareTo, LocalizationManager::FlowDirection());
    shareTo->SetText(QString::fromStdString(LocalizationManager::RecorderMenuShareTo()));
    GetElement<UI::NinePatchButton>("GalleryButton")->SetText(LocalizationManager::RecorderMenuButtonGalleryPhotos());
    GetElement<UI::NinePatchButton>("ShareButton")->SetText(LocalizationManager::Share());
}

void ShareImageList::ReadShareTexts()
{
    // Each lookup is guarded on its own: a throwing lookup logs a warning with the id (empty for
    // none) and yields none, so the title falls back to the application's name and the message to
    // an empty string.
    const auto text = [this](std::optional<std::string> id) -> std::optional<std::string> {
        try {
            return m_services.shareText("image", id);
        } catch (const std::exception& e) {
            Logger::WarnT(ShareImageListTag, e, "No share text image/{0}", id.value_or(""));
            return std::nullopt;
        }
    };
    // The title comes from the name alone and the message from the "MAIL" id.
    SetShareTitle(text(std::nullopt));
    SetShareMessage(text("MAIL"));
}

void ShareImageList::SetShareTitle(const std::optional<std::string>& value)
{
    // For example, none or "" gives ApplicationName(), while "Photo" is kept as it is.
    m_shareTitle = value && !value->empty() ? *value : Core::AppConfiguration::ApplicationName();
}

void ShareImageList::OnSizeChanged()
{
    // Picks the phone or desktop state from the device kind and the current width and height.
    GoToState(ProgressView::DeviceTypeFor(Utils::CommonUtils::IsPhone(), width(), height()), false);
}

void ShareImageList::UpdateSharingOptions()
{
    // Only a Failed result hides the button; every other value, Passed included, leaves it
    // visible.
    const bool failed = m_services.currentAgeGateResult() == static_cast<std::int32_t>(AgeGateResult::Failed);
    Element::SetVisibility(GetElement<QQuickItem>("ShareButton"), failed ? Visibility::Collapsed : Visibility::Visible);
}

void ShareImageList::SetSharingProvider(std::shared_ptr<Sharing::ISharingProvider> provider)
{
    m_provider = std::move(provider);
    // A fresh one-shot means that PreviewShown callers from now on wait for this provider's
    // picture; an earlier ShowPreview completes its own copy instead.
    m_previewShown = {};
    auto* preview = GetElement<QQuickItem>("ImagePreviewPlaceholder");
    // No provider clears the picture and completes the wait at once.
    if (!m_provider) {
        Runtime::Xaml::ImageSource::SetPicture(preview, nullptr);
        m_previewShown.TrySetResult();
        return;
    }
    Sharing::RunLogged(ShowPreview(m_provider, m_previewShown), ShareImageListTag, "A picture sharing action failed");
}

QCoro::Task<> ShareImageList::ShowPreview(std::shared_ptr<Sharing::ISharingProvider> provider, Runtime::OneShot<> shown)
{
    // Lets the code after the await notice that the menu was destroyed while the picture was being
    // made.
    QPointer<ShareImageList> self(this);
    std::optional<std::filesystem::path> path;
    try {
        path = co_await provider->ProvideContent();
    } catch (const std::exception& e) {
        // The preview stays empty; the buttons try again.
        FailureLog::Write(Logger::LogLevel::ERROR, ShareImageListTag, e, "The picture to share was not made");
    }
    // A later provider has its own preview.
    if (self && m_provider == provider) {
        // No path clears the preview. An unreadable file still produces a null QImage, which is
        // set after the warning.
        auto picture = path ? std::make_shared<QImage>(QString::fromStdString(path->string())) : nullptr;
        if (picture && picture->isNull())
            Logger::WarnT(ShareImageListTag, "The picture to share cannot be read: {0}", path->string());
        Runtime::Xaml::ImageSource::SetPicture(GetElement<QQuickItem>("ImagePreviewPlaceholder"), std::move(picture));
    }
    // Completed in every case, even for a replaced provider or a destroyed menu, so no waiter is
    // left hanging; the local copy keeps it valid.
    shown.TrySetResult();
}

QCoro::Task<> ShareImageList::PreviewShown()
{
    // The copy ties the wait to the one-shot current at the time of the call, even if a new
    // provider replaces m_previewShown meanwhile.
    const auto shown = m_previewShown;
    co_await shown;
}

QCoro::Task<bool> ShareImageList::ShowAsync()
{
    // Fades the "Root" element's opacity from 0 to 1 over FadeMilliseconds.
    return PopupFade::Run(GetElement<QQuickItem>("Root"), 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

QCoro::Task<bool> ShareImageList::HideAsync()
{
    return PopupFade::Run(GetElement<QQuickItem>("Root"), 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

// The guard used by all three buttons: the first press takes it, and later presses return until
// EndAction. Closing never releases it, and neither does a gallery save that closes the menu.
bool ShareImageList::TryStartAction()
{
    Runtime::AssertUiThread();
    if (m_buttonPressed)
        return false;
    m_buttonPressed = true;
    return true;
}

QCoro::Task<> ShareImageList::GalleryButtonPressed()
{
    if (!TryStartAction())
        co_return;
    QPointer<ShareImageList> self(this);
    bool closing = false;
    try {
        // Catches failures from ProvideContent and the rating; a failed save itself is caught
        // inside SaveToPictures.
        closing = co_await SaveToGallery();
    } catch (const std::exception& e) {
        // The picture could not be made: the menu stays usable.
        FailureLog::Write(Logger::LogLevel::ERROR, ShareImageListTag, e, "The picture was not saved");
    }
    if (!self)
        co_return;
    if (closing) {
        // The menu closes: the buttons stay taken.
        Finished();
        co_return;
    }
    EndAction();
}

QCoro::Task<bool> ShareImageList::SaveToGallery()
{
    QPointer<ShareImageList> self(this);
    // Copied so a SetSharingProvider during the await cannot change which provider this save uses.
    const auto provider = m_provider;
    std::optional<std::filesystem::path> path;
    if (provider)
        path = co_await provider->ProvideContent();
    if (!self)
        co_return false;
    // No provider or no file: the save is skipped and the menu stays open.
    if (!path) {
        Logger::WarnT(ShareImageListTag, "There is no picture to save");
        co_return false;
    }
    const bool saved = co_await SaveToPictures(*path);
    // A rating is offered only after a successful save, and only if the menu still exists.
    if (saved && self)
        co_await m_services.offerRating();
    // Whether the menu closes depends only on HideAfterSavingToGallery and the menu still
    // existing, not on the save's outcome.
    co_return self && m_hideAfterSaving;
}

QCoro::Task<bool> ShareImageList::SaveToPictures(std::filesystem::path file)
{
    // The view stays up after completing and is shown with no hide delay; awaiting its popup task
    // at the end makes this method return only once the view has gone.
    auto view = std::make_shared<ProgressView>();
    view->SetProgressText(m_saveProgressText);
    view->SetCompleteText(m_saveCompleteText);
    view->SetHideOnComplete(false);
    if (auto* icon = view->findChild<QQuickItem*>("IconElement"))
        UITheme::AssignImageSource(icon, PhotosIconUri);
    auto shown = m_services.showPopup(view, 0);
    // A fixed partial value before the save and full progress after it; no real progress is
    // reported between them.
    view->Report(0.3);
    bool saved = true;
    try {
        // The copy is named after the app's shared photo file name with ".jpg" appended.
        co_await m_services.saveToPictures(std::move(file), Core::AppConfiguration::SharedPhotoFilename() + ".jpg");
    } catch (const std::exception& e) {
        // The user learns it in the view; the helper has taken away any partial copy. The
        // app's close stops a save, and a disk fills up: no fault of the program then.
        FailureLog::Write(Logger::LogLevel::ERROR, ShareImageListTag, e, "The picture was not saved to the Pictures folder");
        // The same view then reports the failure in place of the success text.
        view->SetCompleteText(LocalizationManager::SharingListPostcardSaveFail());
        saved = false;
    }
    view->Report(1.0);
    co_await std::move(shown);
    co_return saved;
}

QCoro::Task<> ShareImageList::ShareButtonPressed()
{
    if (!TryStartAction())
        co_return;
    QPointer<ShareImageList> self(this);
    try {
        co_await Share();
    } catch (const std::exception& e) {
        // The menu stays usable for another try.
        FailureLog::Write(Logger::LogLevel::ERROR, ShareImageListTag, e, "The picture was not shared");
    }
    // Releases the guard only if the menu still exists; a failed share leaves the menu ready for
    // another press.
    if (self)
        EndAction();
}

QCoro::Task<> ShareImageList::Share()
{
    QPointer<ShareImageList> self(this);
    // When offline, the user gets a notice and no age gate is asked.
    if (!m_services.isOnline()) {
        co_await m_services.notify(LocalizationManager::NoInternetConnection());
        co_return;
    }
    // The age gate is asked before every share. Any answer other than Passed refreshes the
    // button's visibility, which collapses it on Failed, and stops the share.
    const std::int32_t age = co_await m_services.acquireUserAge();
    if (!self)
        co_return;
    if (age != static_cast<std::int32_t>(AgeGateResult::Passed)) {
        UpdateSharingOptions();
        co_return;
    }
    const auto provider = m_provider;
    if (!provider)
        co_return;
    // No file, or a menu destroyed while it was made, ends the share silently.
    const auto path = co_await provider->ProvideContent();
    if (!path || !self)
        co_return;
    // The share sheet's boolean result is ignored, so the rating is offered whenever the call
    // returns and the menu still exists.
    co_await m_services.shareFile(*path, m_shareTitle, m_shareMessage);
    if (self)
        co_await m_services.offerRating();
}

QCoro::Task<> ShareImageList::CloseButtonPressed()
{
    // Takes the guard and never releases it, so no other action can start while the menu closes.
    if (!TryStartAction())
        co_return;
    QPointer<ShareImageList> self(this);
    try {
        // A failed delete is only logged; Finished is still raised.
        co_await CleanUp();
    } catch (const std::exception& e) {
        // The menu still closes; the file is replaced by the next picture shared.
        Logger::ErrorT(ShareImageListTag, e, "The shared picture was not deleted");
    }
    if (self)
        Finished();
}

QCoro::Task<bool> ShareImageList::CleanUp()
{
    const auto provider = m_provider;
    if (!provider)
        co_return false;
    const auto path = co_await provider->ProvideContent();
    if (!path)
        co_return false;
    std::error_code error;
    // A missing file gives false without an error; any other failure is thrown as a
    // filesystem_error with the path.
    const bool removed = std::filesystem::remove(*path, error);
    if (error)
        throw std::filesystem::filesystem_error("Cannot delete the shared picture", *path, error);
    co_return removed;
}

} // namespace Veltrix::XAML
