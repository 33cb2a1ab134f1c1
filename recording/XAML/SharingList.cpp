/*
 * Runs the video sharing menu after a recording: play the clip, save it to the Videos folder,
 * upload it through an installed hook, or pass it to the system share sheet. Each button starts a
 * coroutine that takes m_buttonPressed through TryStartAction, and an ActionScope gives the flag
 * back when the action ends; close keeps it for good. Save, upload and share fade the menu out and
 * call ProcessContent. That call encodes the recorder's clip once behind a progress view and keeps
 * the result in m_videoFile. Share also makes or reuses a copy in the Videos folder. Presenter,
 * services and upload hook live in one static that tests fill before building a list.
 */
#include "recording/XAML/SharingList.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "Parlora/Veltrix/XAML/RateDialogControl.h"
#include "network/Gleamnets/Grid/GridManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/DisplayPath.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/UserFolders.h"
#include "recording/Recorder.h"
#include "recording/Sharing/RunLogged.h"
#include "recording/Sharing/SharingHelper.h"
#include "recording/XAML/RecorderVideoPreview.h"
#include "runtime/Format.h"
#include "runtime/storage/SystemError.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <QPointer>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace Veltrix::XAML {

using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;
using WinUtils::Log::Logger;

namespace {

constexpr const char* SharingListTag = "SharingList";

// What the static setters install: a presenter that replaces the default popup, services that
// replace the defaults, and the upload hook.
struct InstalledHooks {
    SharingList::Presenter presenter;
    std::optional<SharingList::Services> services;
    SharingList::YoutubeUpload youtubeUpload;
};

// Built on first use and shared by every list.
InstalledHooks& Hooks()
{
    static InstalledHooks installed; // UI thread only
    return installed;
}

// Used by ShowAsPopupAsync when no presenter is installed. It builds a new list and awaits its
// popup.
QCoro::Task<> ShowDefault()
{
    auto list = std::make_shared<SharingList>();
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(list, 0, true);
}

// Looks for a child named IconElement; a view without one keeps its own icon.
void SetIcon(ProgressView& view, const std::string& iconUri)
{
    if (auto* icon = view.findChild<QQuickItem*>("IconElement"))
        UITheme::AssignImageSource(icon, iconUri);
}

// What the progress view says when the clip could not be encoded.
std::string EncodingFailureText(const Core::Recorder::EncodingOutcome& outcome)
{
    // A folder without room names that folder in the text. Any other failure gets the generic
    // conversion-failed text.
    if (outcome.FolderWithoutRoom)
        return Sharing::SharingHelper::NoRoomText(*outcome.FolderWithoutRoom);
    return LocalizationManager::RecorderMenuConvertingVideoFailedText();
}

// The folder below the Videos folder that `pathAndFilename` names; none when the Videos
// folder itself cannot be found or made.
std::optional<std::filesystem::path> VideosFolderOf(const std::string& pathAndFilename)
{
    // Videos() may throw when the folder cannot be found or made; that case becomes none.
    try {
        return std::filesystem::path(WinUtils::Storage::UserFolders::Videos()->Path()) / std::filesystem::path(pathAndFilename).parent_path();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// Encoding progress into the progress view while it exists.
class SharingList::EncodingProgress final : public Core::Recording::IProgress {
public:
    explicit EncodingProgress(ProgressView* view) : m_view(view) {}
    // For example, 0.5 is passed on, but 1.0 is held back, because ProcessContent sets the text
    // for the outcome before it reports 1.0 itself.
    void Report(double value) override
    {
        // Below 1: the list itself reports the end, with the file's outcome.
        if (m_view && value < 1.0)
            m_view->Report(value);
    }

private:
    // The QPointer turns null once the view is destroyed, and Report relies on that check.
    QPointer<ProgressView> m_view;
};

// One action at a time: taken when an action starts, given back when it ends (said in the
// log: a press before that line does nothing).
class SharingList::ActionScope {
public:
    // Holds a QPointer, so a list destroyed while the action awaited is not touched on release.
    explicit ActionScope(SharingList* list) : m_list(list) {}
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;
    ~ActionScope()
    {
        if (!m_list)
            return;
        m_list->m_buttonPressed = false;
        Logger::InfoT(SharingListTag, "The sharing action has ended: the list takes presses again");
    }

private:
    QPointer<SharingList> m_list;
};

// The app's own calls for popups, connectivity, the age gate, rating, share texts, tracking,
// sharing and saving.
SharingList::Services SharingList::Services::Default()
{
    Services services;
    services.showPopup = [](std::shared_ptr<QQuickItem> popup, int hideDelayMs) {
        return Utils::FrameworkElementExtensions::ShowAsPopupAsync(std::move(popup), hideDelayMs, true);
    };
    services.isOnline = [] { return Utils::CommonUtils::IsInternetConnectionAvailable(); };
    services.notify = [](std::string text) { return PopupNotification::ShowUntilClosed(std::move(text), -1); };
    services.acquireUserAge = [] { return AgeGateControl::AcquireUserAgeAsync(false); };
    services.currentAgeGateResult = [] { return AgeGateControl::CurrentAgeGateResult(); };
    services.offerRating = []() -> QCoro::Task<> { co_await RateDialogControl::ShowRateAsync(); };
    services.shareText = [](std::string name, std::string id) {
        return Gleamnets::Grid::GridManager::Instance().GetShareText(name, id);
    };
    services.trackShare = [] {
        if (const auto tracker = Parlora::Events::EventTracker::Instance())
            tracker->AddEvent("video-share", "share", "", "unknown");
    };
    services.shareFile = [](std::filesystem::path file, std::string title, std::string message) {
        return Sharing::SharingHelper::ShareFile(std::move(file), std::move(title), std::move(message));
    };
    services.saveToVideos = [](std::filesystem::path file, std::string path) {
        return Sharing::SharingHelper::SaveFileToVideos(std::move(file), std::move(path));
    };
    // The upload hook is read when Default runs, so a hook installed later reaches only lists
    // built after that. Installed services bring their own hook instead.
    services.youtubeUpload = Hooks().youtubeUpload;
    return services;
}

// Takes the installed services if there are any, otherwise the defaults, and copies them into this
// list.
SharingList::SharingList(QQuickItem* parent)
    : UserControl(parent), m_services(Hooks().services ? *Hooks().services : Services::Default())
{
    Runtime::AssertUiThread();
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/SharingList.xaml");
    rootGrid = GetElement<QQuickItem>("Root");
    ApplyThemes();
    LocalizeComponent();
    ReadShareTexts();
    connect(this, &QQuickItem::widthChanged, this, &SharingList::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &SharingList::OnSizeChanged);
    // The connections fire only on later size changes, so the first layout runs here by hand.
    OnSizeChanged();
    UpdateSharingOptions();

    // Wires a NinePatchButton by name to a member coroutine. Each press starts a new task, and
    // RunLogged logs its failure.
    const auto on = [this](const char* name, QCoro::Task<> (SharingList::*action)()) {
        GetElement<UI::NinePatchButton>(name)->Pressed.connect([this, action](auto*, UI::PressedEventArgs& e) {
            e.SetHandled(true);
            Sharing::RunLogged((this->*action)(), SharingListTag, "A sharing action failed");
        });
    };
    on("PlayButton", &SharingList::PlayButtonPressed);
    on("GalleryButton", &SharingList::VideosButtonPressed);
    on("YoutubeButton", &SharingList::YoutubeButtonPressed);
    on("ShareButton", &SharingList::ShareButtonPressed);
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        CloseButtonPressed();
    });
}

SharingList::~SharingList() = default;

QCoro::Task<> SharingList::ShowAsPopupAsync()
{
    Runtime::AssertUiThread();
    // A copy: the presenter may install another while it runs.
    const Presenter presenter = Hooks().presenter;
    // An installed presenter replaces the default popup entirely.
    if (presenter)
        co_await presenter();
    else
        co_await ShowDefault();
}

void SharingList::SetPresenter(Presenter presenter) { Hooks().presenter = std::move(presenter); }

void SharingList::SetServices(std::optional<Services> services) { Hooks().services = std::move(services); }

void SharingList::SetYoutubeUpload(YoutubeUpload upload) { Hooks().youtubeUpload = std::move(upload); }

// A missing or empty value becomes the application name.
std::string SharingList::Title(const std::optional<std::string>& value)
{
    return value && !value->empty() ? *value : Core::AppConfiguration::ApplicationName();
}

void SharingList::ApplyThemes()
{
    const auto& theme = UITheme::Values();
    UITheme::AssignImageSource(GetElement<QQuickItem>("BackgroundImageElement"), theme.DefaultFullScreenDialogBackgroundUri);
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    close->SetSource(CloseButtonUri);
    UITheme::AssignSource(close, theme.DefaultCloseButtonUri);
    // All four buttons get the common theme first; Play's background and colour and the YouTube
    // icon are assigned after the loop.
    for (const char* name : {"PlayButton", "GalleryButton", "YoutubeButton", "ShareButton"}) {
        auto* button = GetElement<UI::NinePatchButton>(name);
        button->SetSource(ButtonBackgroundUri);
        UITheme::AssignSource(button, theme.DefaultButtonBackgroundUri);
        UITheme::AssignFont(button, theme.PopupButtonFont);
        UITheme::AssignForegroundColor(button, theme.DefaultButtonTextColor);
    }
    auto* play = GetElement<UI::NinePatchButton>("PlayButton");
    UITheme::AssignSource(play, theme.SharingListPlayButtonUri);
    UITheme::AssignForegroundColor(play, theme.SharingListPlayButtonColor);
    UITheme::AssignIconSource(GetElement<UI::NinePatchButton>("YoutubeButton"), theme.YoutubeShareIconUri);
    auto* shareTo = GetElement<Runtime::Xaml::TextBlock>("TextBlockShareTo");
    UITheme::AssignFont(shareTo, theme.PopupTitleFont);
    // The title colour, as the other dialogs' titles.
    UITheme::AssignForegroundColor(shareTo, theme.DefaultTitleTextColor);
}

void SharingList::LocalizeComponent()
{
    auto* shareTo = GetElement<Runtime::Xaml::TextBlock>("TextBlockShareTo");
    Element::SetFlowDirection(shareTo, LocalizationManager::FlowDirection());
    shareTo->SetText(QString::fromStdString(LocalizationManager::RecorderMenuShareTo()));
    GetElement<UI::NinePatchButton>("PlayButton")->SetText(LocalizationManager::RecorderMenuButtonPlay());
    GetElement<UI::NinePatchButton>("GalleryButton")->SetText(LocalizationManager::RecorderMenuButtonGalleryVideo());
    GetElement<UI::NinePatchButton>("YoutubeButton")->SetText(LocalizationManager::RecorderMenuButtonYoutube());
    GetElement<UI::NinePatchButton>("ShareButton")->SetText(LocalizationManager::Share());
}

// Reads six share texts, two groups of keys for the video and for its link. A text that throws is
// logged and passed on as none.
void SharingList::ReadShareTexts()
{
    const auto text = [this](const char* name, const char* id) -> std::optional<std::string> {
        try {
            return m_services.shareText(name, id);
        } catch (const std::exception& e) {
            Logger::WarnT(SharingListTag, e, "No share text {0}/{1}", name, id);
            return std::nullopt;
        }
    };
    SetShareVideoFileTitle(text("video", "MAILSUBJECT"));
    SetShareYouTubeTitle(text("video", "VIDEOTITLE"));
    SetShareYoutubeMessage(text("video", "YT"));
    SetShareDialogMessage(text("video", "MAIL"));
    SetShareLinkTitle(text("videoLink", "MAILSUBJECT"));
    SetShareLinkMessage(text("videoLink", "MAIL"));
}

const char* SharingList::DeviceTypeFor(bool isPhone, double width, double height)
{
    // The same rule as the platform's dialogs.
    return ProgressView::DeviceTypeFor(isPhone, width, height);
}

// Play's top margin scales at 45 per 600 of height, truncated to a whole number. For example, a
// height of 1000 gives 1000/600×45 = 75, and 800 gives 60. Then the visual state for the device
// type is chosen.
void SharingList::OnSizeChanged()
{
    const double screenHeight = height();
    Element::SetMargin(GetElement<QQuickItem>("PlayButton"),
                       Runtime::Xaml::Thickness{0, static_cast<double>(static_cast<int>(screenHeight / 600.0 * 45.0)), 0, 0});
    GoToState(DeviceTypeFor(Utils::CommonUtils::IsPhone(), width(), height()), true);
}

// A failed age gate hides Share and YouTube. YouTube also needs an upload hook. MayLeaveApp calls
// this again after a check that did not pass.
void SharingList::UpdateSharingOptions()
{
    const bool failed = m_services.currentAgeGateResult() == static_cast<std::int32_t>(AgeGateResult::Failed);
    Element::SetVisibility(GetElement<QQuickItem>("ShareButton"), failed ? Visibility::Collapsed : Visibility::Visible);
    const bool upload = !failed && m_services.youtubeUpload;
    Element::SetVisibility(GetElement<QQuickItem>("YoutubeButton"), upload ? Visibility::Visible : Visibility::Collapsed);
}

// Runs GetPreviewVideoData on the thread pool and waits for it before fading in. If the list is
// gone by then, the task returns true without fading.
QCoro::Task<bool> SharingList::ShowAsync()
{
    QPointer<SharingList> self(this);
    // The clip is fixed from the moment the list opens (the track is mixed on the pool).
    auto build = [recorder = Core::Recorder::Instance()] { recorder->GetPreviewVideoData(); };
    co_await Runtime::RunOnPool(std::move(build));
    if (!self)
        co_return true;
    co_await PopupFade::Run(rootGrid, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
    co_return true;
}

// After the fade-out, cancels any processing and clears the recorder's data.
QCoro::Task<bool> SharingList::HideAsync()
{
    co_await PopupFade::Run(rootGrid, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
    const auto recorder = Core::Recorder::Instance();
    recorder->CancelProcessing();
    recorder->ClearData();
    co_return true;
}

bool SharingList::TryStartAction()
{
    Runtime::AssertUiThread();
    if (m_buttonPressed)
        return false;
    m_buttonPressed = true;
    return true;
}

// Takes the flag and never gives it back, so no action runs after close.
void SharingList::CloseButtonPressed()
{
    if (!TryStartAction())
        return;
    Finished();
}

QCoro::Task<> SharingList::FadeMenu(bool in)
{
    if (in)
        co_await PopupFade::Run(rootGrid, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
    else
        co_await PopupFade::Run(rootGrid, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

// Returns true at once when a file is already known, so a second action reuses it. Otherwise it
// starts background encoding and gives false if the recorder returns no file result. While
// encoding runs, the progress view gets reports through EncodingProgress.
QCoro::Task<bool> SharingList::ProcessContent(std::string iconUri)
{
    if (m_videoFile)
        co_return true;
    QPointer<SharingList> self(this);
    const auto recorder = Core::Recorder::Instance();
    recorder->ProcessVideoInBackground();
    const auto result = recorder->VideoFile();
    if (!result)
        co_return false;

    auto view = std::make_shared<ProgressView>();
    const std::string converting = LocalizationManager::ConvertingVideo();
    view->SetProgressText(converting);
    view->SetCompleteText(converting);
    SetIcon(*view, iconUri);
    const auto progress = std::make_shared<EncodingProgress>(view.get());
    recorder->SetProgressUpdater(progress);

    // Whichever comes first: the file's outcome (true) or the view closed (false).
    Runtime::OneShot<bool> ended;
    // Forget runs the two watchers detached. TrySetResult lets whichever finishes first decide the
    // result.
    Runtime::Forget([](Runtime::OneShot<bool> ended, Core::Recorder::FileResult file) -> QCoro::Task<> {
        co_await file;
        ended.TrySetResult(true);
    }(ended, *result));
    // A popup that throws is logged and still counts as the view having closed.
    Runtime::Forget([](Runtime::OneShot<bool> ended, QCoro::Task<bool> shown) -> QCoro::Task<> {
        try {
            co_await std::move(shown);
        } catch (const std::exception& e) {
            Sharing::LogFailure(e, SharingListTag, "The progress view failed");
        }
        ended.TrySetResult(false);
    }(ended, m_services.showPopup(view, 100)));

    const bool encoded = co_await ended;
    // The updater is removed whichever came first, so the view gets no more reports.
    recorder->SetProgressUpdater(nullptr);
    // The view closed before the file was ready, so encoding is cancelled.
    if (!encoded) {
        recorder->CancelProcessing();
        co_return false;
    }
    const Core::Recorder::EncodingOutcome outcome = co_await *result;
    // On failure, the view stays open showing why, instead of hiding on completion.
    if (!outcome.File) {
        view->SetHideOnComplete(false);
        view->SetCompleteText(EncodingFailureText(outcome));
        view->Report(1.0);
        co_return false;
    }
    // The file is stored only on a list that still exists.
    if (self)
        self->m_videoFile = outcome.File;
    view->Report(1.0);
    co_return true;
}

QCoro::Task<bool> SharingList::FadeOutForClip(std::string iconUri)
{
    QPointer<SharingList> self(this);
    co_await FadeMenu(false);
    if (!self)
        co_return false;
    co_return co_await ProcessContent(std::move(iconUri));
}

// Shows the preview data in a popup after cancelling any processing, with no fade or encoding, and
// stops the preview once the popup closes.
QCoro::Task<> SharingList::PlayButtonPressed()
{
    if (!TryStartAction())
        co_return;
    const ActionScope scope(this);
    const auto recorder = Core::Recorder::Instance();
    auto data = recorder->GetPreviewVideoData();
    recorder->CancelProcessing();
    auto preview = std::make_shared<RecorderVideoPreview>(std::move(data));
    co_await m_services.showPopup(preview, 0);
    preview->Stop();
}

// Fades out, encodes, saves if encoding succeeded, and fades back in. A rating is offered only
// after a successful save.
QCoro::Task<> SharingList::VideosButtonPressed()
{
    if (!TryStartAction())
        co_return;
    QPointer<SharingList> self(this);
    const ActionScope scope(this);
    const bool ready = co_await FadeOutForClip(PhotosIconUri);
    if (!self)
        co_return;
    bool saved = false;
    if (ready)
        saved = co_await SaveToVideos(*m_videoFile);
    if (!self)
        co_return;
    co_await FadeMenu(true);
    if (saved && self)
        co_await m_services.offerRating();
}

// The copy and the view start together. The view stays open after Report(1.0), because
// HideOnComplete is false, and the final await waits for the user to close it. A copy with no
// result keeps the default saved text and still counts as saved.
QCoro::Task<bool> SharingList::SaveToVideos(std::filesystem::path file)
{
    auto view = std::make_shared<ProgressView>();
    view->SetProgressText("");
    view->SetCompleteText(LocalizationManager::RecorderMenuVideoSavedToGallery());
    view->SetHideOnComplete(false);
    SetIcon(*view, PhotosIconUri);
    QPointer<SharingList> self(this);
    auto copy = m_services.saveToVideos(std::move(file), VideosPath());
    auto shown = m_services.showPopup(view, 0);
    bool saved = true;
    try {
        const auto copied = co_await std::move(copy);
        if (copied) {
            Logger::InfoT(SharingListTag, "The clip was saved as {0}", copied->Path());
            const std::filesystem::path path = copied->Path();
            view->SetCompleteText(Runtime::Format(LocalizationManager::RecorderMenuVideoSavedInFolder(),
                                                  Utils::DisplayPath::Of(path.parent_path())));
            if (self)
                self->m_userCopy = path;
        }
    } catch (const std::exception& e) {
        // The user learns it in the view; the helper has taken away any partial copy.
        view->SetCompleteText(SaveFailureText(e));
        saved = false;
    }
    view->Report(1.0);
    co_await std::move(shown);
    co_return saved;
}

// Offline, it shows the notification and gives false. Otherwise it asks for the age, and any
// result but Passed refreshes the buttons and gives false.
QCoro::Task<bool> SharingList::MayLeaveApp()
{
    QPointer<SharingList> self(this);
    if (!m_services.isOnline()) {
        co_await m_services.notify(LocalizationManager::NoInternetConnection());
        co_return false;
    }
    const std::int32_t age = co_await m_services.acquireUserAge();
    if (!self)
        co_return false;
    if (age != static_cast<std::int32_t>(AgeGateResult::Passed)) {
        UpdateSharingOptions();
        co_return false;
    }
    co_return true;
}

QCoro::Task<> SharingList::YoutubeButtonPressed()
{
    if (!TryStartAction())
        co_return;
    QPointer<SharingList> self(this);
    const ActionScope scope(this);
    // Without an upload hook, the action ends at once.
    if (!m_services.youtubeUpload)
        co_return;
    const bool mayLeave = co_await MayLeaveApp();
    if (!mayLeave || !self)
        co_return;
    const bool ready = co_await FadeOutForClip(YoutubeIconUri);
    if (ready && self) {
        // The clip and the four texts read at construction go to the hook. A rating is offered
        // only when it reports an upload.
        const bool uploaded = co_await m_services.youtubeUpload(*m_videoFile, m_shareYouTubeTitle, m_shareYoutubeMessage,
                                                                m_shareLinkTitle, m_shareLinkMessage);
        if (uploaded && self)
            co_await m_services.offerRating();
    }
    // The menu fades back in whether or not the upload ran.
    if (self)
        co_await FadeMenu(true);
}

QCoro::Task<> SharingList::ShareButtonPressed()
{
    if (!TryStartAction())
        co_return;
    QPointer<SharingList> self(this);
    const ActionScope scope(this);
    const bool mayLeave = co_await MayLeaveApp();
    if (!mayLeave || !self)
        co_return;
    const bool ready = co_await FadeOutForClip(ShareIconUri);
    if (!self)
        co_return;
    // Unlike the save path, the menu fades back in before the copy and the share sheet.
    co_await FadeMenu(true);
    if (!ready || !self)
        co_return;
    // The sheet hands out the user's own copy, never the working file the next recording
    // overwrites.
    const VideosCopy copy = co_await UserCopy();
    if (!self)
        co_return;
    // A copy that failed is reported with its failure text, and nothing is shared.
    if (!copy.File) {
        co_await m_services.notify(copy.FailureText);
        co_return;
    }
    m_services.trackShare();
    co_await m_services.shareFile(*copy.File, m_shareVideoFileTitle, m_shareDialogMessage);
    if (self)
        co_await m_services.offerRating();
}

QCoro::Task<SharingList::VideosCopy> SharingList::UserCopy()
{
    std::error_code error;
    // Reuses the earlier copy only while it is still a regular file. The error_code stops a failed
    // check from throwing and counts as no file.
    if (m_userCopy && std::filesystem::is_regular_file(*m_userCopy, error))
        co_return VideosCopy{m_userCopy, {}};
    QPointer<SharingList> self(this);
    std::string failure;
    try {
        const auto copied = co_await m_services.saveToVideos(*m_videoFile, VideosPath());
        Logger::InfoT(SharingListTag, "The clip was saved as {0}", copied->Path());
        const std::filesystem::path path = copied->Path();
        if (self)
            self->m_userCopy = path;
        co_return VideosCopy{path, {}};
    } catch (const std::exception& e) {
        failure = SaveFailureText(e);
    }
    co_return VideosCopy{std::nullopt, std::move(failure)};
}

// A full disk is no fault of the program: one warning, and the text names the folder to
// make room in. Nor is the app's close, which stops a save: one info line. Any other
// failure is an error with its stack, and the text says no more.
std::string SharingList::SaveFailureText(const std::exception& failure)
{
    if (!Runtime::IsNoRoomFailure(failure)) {
        Sharing::LogFailure(failure, SharingListTag, "The clip was not saved to the Videos folder");
        return LocalizationManager::Error();
    }
    // The folder is resolved only for the messages. When it can't be resolved, the log says "the
    // Videos folder" and the text is the generic error.
    const auto folder = VideosFolderOf(VideosPath());
    Logger::WarnT(SharingListTag, "The clip was not saved in {0}: no room left on the disk ({1})",
                  folder ? folder->string() : std::string("the Videos folder"), failure.what());
    return folder ? Sharing::SharingHelper::NoRoomText(*folder) : LocalizationManager::Error();
}

std::string SharingList::VideosPath()
{
    // The path is relative to the Videos folder: folder name, slash, file name and ".mp4". For
    // example, names A and B give "A/B.mp4".
    return Core::AppConfiguration::VideosFolderName() + "/" + Core::AppConfiguration::SharedVideoFilename() + ".mp4";
}

} // namespace Veltrix::XAML
