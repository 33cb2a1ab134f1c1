/*
 * Runs the postcard share popup. A slide panel pages through one PostcardControl per postcard, the
 * greeting on the shown page can be edited, and the share button renders that page to a picture
 * and opens a ShareImageList for it. Showing starts a flash animation and a sound. When the flash
 * completes, a delayed focus is scheduled, and m_preventFocus cancels it whenever the user pages,
 * taps or presses a button. While shown, the keyboard's visibility is watched to slide the panel
 * up and shorten the button row. Share and close take m_buttonPressed, and only a share with
 * nothing to render gives it back.
 */
#include "recording/XAML/SharePostcardControl.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/SlidePanel.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "engine/Sound/SoundEffect.h"
#include "network/Gleamnets/Grid/GridManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Sharing/ImageSharingProvider.h"
#include "recording/Sharing/RunLogged.h"
#include "recording/XAML/PostcardControl.h"
#include "recording/XAML/ShareImageList.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/RenderTransform.h"
#include "runtime/xaml/Storyboard.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>

namespace Veltrix::XAML {

using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using WinUtils::Log::Logger;

namespace {

constexpr const char* SharePostcardControlTag = "SharePostcardControl";
// How far the postcard stays below the top while the keyboard is up, and how much
// shorter the button row gets.
constexpr double KeyboardLiftMargin = 80;
// With the keyboard up, the button row is the root height minus this value, floored at 0. For
// example, a root 700 high gives a row 400 high, and a root 250 high gives 0.
constexpr double KeyboardButtonsShrink = 300;

// A function-local static, so one override exists for all controls. SetServices writes it and each
// constructor reads it.
std::optional<SharePostcardControl::Services>& InstalledPostcardServices()
{
    static std::optional<SharePostcardControl::Services> services; // UI thread only
    return services;
}

} // namespace

// The app's own calls: popups through the popup helper, sounds through SoundEffect, share texts
// from the grid manager, and the screen height from the common utilities.
SharePostcardControl::Services SharePostcardControl::Services::Default()
{
    Services services;
    services.showPopup = [](std::shared_ptr<QQuickItem> popup, int hideDelayMs) {
        return Utils::FrameworkElementExtensions::ShowAsPopupAsync(std::move(popup), hideDelayMs, true);
    };
    services.playSound = [](std::string path, float volume) { Core::Sound::SoundEffect::Play(path, volume); };
    services.shareText = [](std::string name, std::optional<std::string> id) {
        return Gleamnets::Grid::GridManager::Instance().GetShareText(name, id);
    };
    services.screenHeight = [] { return Utils::CommonUtils::ScreenHeight(); };
    return services;
}

// Copies the installed services if there are any, so a later SetServices leaves this control
// unchanged.
SharePostcardControl::SharePostcardControl(QQuickItem* parent)
    : UserControl(parent), m_services(InstalledPostcardServices() ? *InstalledPostcardServices() : Services::Default())
{
    Runtime::AssertUiThread();
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::SlidePanel>("SlidePanel");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/SharePostcardControl.xaml");
    m_root = GetElement<QQuickItem>("RootElement");
    m_slidePanel = GetElement<UI::SlidePanel>("SlidePanelElement");
    m_buttonsGrid = GetElement<QQuickItem>("ButtonsGrid");
    m_flash = GetElement<QQuickItem>("FlashElement");
    // The provider is set before any postcards exist; PageAt answers none until SetPostcards fills
    // the pages.
    m_slidePanel->SetItemProvider(this);
    // A desktop window changes size while the pager is open: the button row follows.
    connect(m_root, &QQuickItem::heightChanged, this, &SharePostcardControl::LayoutButtons);
    GetElement<UI::ImageButton>("LeftButton")->SetSource("ms-appx:///Parlora/Images/postcard_arrow_left.png");
    GetElement<UI::ImageButton>("RightButton")->SetSource("ms-appx:///Parlora/Images/postcard_arrow_right.png");
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    close->SetSource("ms-appx:///Assets/UI/close_button.png");
    UI::Themes::UITheme::AssignSource(close, UI::Themes::UITheme::Values().DefaultCloseButtonUri);
    auto* share = GetElement<UI::NinePatchButton>("ShareButton");
    share->SetSource("ms-appx:///Assets/UI/button_background.9.png");
    UI::Themes::UITheme::AssignSource(share, UI::Themes::UITheme::Values().DefaultButtonBackgroundUri);
    UI::Themes::UITheme::AssignFont(share, UI::Themes::UITheme::Values().PopupButtonFont);
    // Runs after the share button is themed. It sets the localized text and widens the button to
    // fit it.
    Localize();

    // A share text that throws is logged and becomes none. SetShareTitle then falls back to the
    // application name, and SetShareMessage to an empty string.
    const auto text = [this](std::optional<std::string> id) -> std::optional<std::string> {
        try {
            return m_services.shareText("image", std::move(id));
        } catch (const std::exception& e) {
            Logger::WarnT(SharePostcardControlTag, e, "No share text for a postcard");
            return std::nullopt;
        }
    };
    SetShareTitle(text("MAILSUBJECT"));
    SetShareMessage(text("MAIL"));

    // Wires a press by element name, whether the markup made that element an ImageButton or a
    // NinePatchButton. It tries FindName for an ImageButton first, and GetElement for a
    // NinePatchButton is the fallback. The action receives the control pointer, so the four
    // lambdas below capture nothing.
    const auto pressed = [this](const char* name, auto action) {
        auto connect = [this, action](auto* button) {
            button->Pressed.connect([this, action](auto*, UI::PressedEventArgs& e) {
                e.SetHandled(true);
                action(this);
            });
        };
        if (auto* image = FindName<UI::ImageButton>(name))
            connect(image);
        else
            connect(GetElement<UI::NinePatchButton>(name));
    };
    pressed("LeftButton", [](SharePostcardControl* self) { self->LeftButtonPressed(); });
    pressed("RightButton", [](SharePostcardControl* self) { self->RightButtonPressed(); });
    // The share coroutine is handed to RunLogged, so a failure is logged under this tag instead of
    // reaching the press handler.
    pressed("ShareButton", [](SharePostcardControl* self) { Sharing::RunLogged(self->ShareButtonPressed(), SharePostcardControlTag, "A postcard action failed"); });
    pressed("CloseButton", [](SharePostcardControl* self) { self->CloseButtonPressed(); });
}

// Drops the keyboard connections and detaches from the slide panel, so the panel stops asking this
// control for pages.
SharePostcardControl::~SharePostcardControl()
{
    WatchKeyboard(false);
    m_slidePanel->SetItemProvider(nullptr);
}

void SharePostcardControl::SetServices(std::optional<Services> services) { InstalledPostcardServices() = std::move(services); }

void SharePostcardControl::Localize()
{
    auto* share = GetElement<UI::NinePatchButton>("ShareButton");
    const std::string text = LocalizationManager::Share();
    share->SetText(text);
    // Never narrower than the markup makes it.
    share->setWidth(std::max(share->implicitWidth(), ShareButtonWidth(text, LocalizationManager::LanguageCode())));
}

// Width is 80 plus a per-character width times the number of UTF-16 units in the text. For
// example, a 5-character English text gives 80 + 5×16 = 160, and 3 characters with language "ja"
// give 80 + 3×30 = 170.
double SharePostcardControl::ShareButtonWidth(const std::string& text, const std::string& languageCode)
{
    // Japanese characters are about twice as wide as Latin ones.
    const double perCharacter = languageCode == "ja" ? 30 : 16;
    return 80 + static_cast<double>(QString::fromStdString(text).size()) * perCharacter;
}

void SharePostcardControl::SetShareTitle(const std::optional<std::string>& value)
{
    // A missing or empty title becomes the application name.
    m_shareTitle = value && !value->empty() ? *value : Core::AppConfiguration::ApplicationName();
}

// Rebuilds every page from scratch and drops the old pages. Each new page reports focus changes
// into m_isTextboxFocused and taps into OnImageTapped. The provider is registered with the panel
// again after the rebuild.
void SharePostcardControl::SetPostcards(std::vector<Postcard> postcards)
{
    m_postcards = std::move(postcards);
    m_postcardElements.clear();
    for (const auto& postcard : m_postcards) {
        auto page = std::make_shared<PostcardControl>();
        page->GotFocus.connect([this](PostcardControl*) { m_isTextboxFocused = true; });
        page->LostFocus.connect([this](PostcardControl*) { m_isTextboxFocused = false; });
        page->ImageTapped.connect([this](PostcardControl*, bool& handled) { OnImageTapped(handled); });
        page->SetTextBoxRect(postcard.TextboxPosition);
        page->SetTextBoxText(QString::fromStdString(postcard.Text));
        page->SetPostcardUri(postcard.ImageUri);
        m_postcardElements.push_back(std::move(page));
    }
    m_slidePanel->SetItemProvider(this);
}

// Wraps any index into the set, negatives included. With 3 pages, index 4 gives 4 % 3 = 1, and -1
// gives -1 % 3 = -1, plus 3, which is 2. A single page answers only index 0, so the panel gets no
// neighbours.
std::shared_ptr<PostcardControl> SharePostcardControl::PageAt(int index) const
{
    const int count = static_cast<int>(m_postcardElements.size());
    if (count == 0 || (count == 1 && index != 0))
        return nullptr;
    int i = index % count;
    if (i < 0)
        i += count;
    return m_postcardElements[static_cast<size_t>(i)];
}

// Any page handed to the panel cancels the pending automatic focus. A request that gets no page
// leaves the focus alone.
std::shared_ptr<QQuickItem> SharePostcardControl::ItemAtIndex(int index)
{
    auto page = PageAt(index);
    if (page)
        m_preventFocus = true;
    return page;
}

std::shared_ptr<PostcardControl> SharePostcardControl::CurrentPage() const { return PageAt(m_slidePanel->SelectedIndex()); }

// Starts watching the keyboard, sizes the button row to the screen height, and fades the flash
// element from opaque to clear over FlashMilliseconds. The task returns true without waiting for
// the flash to finish.
QCoro::Task<bool> SharePostcardControl::ShowAsync()
{
    WatchKeyboard(true);
    m_buttonsGrid->setHeight(m_services.screenHeight());
    m_flashAnimation = std::make_unique<Runtime::Xaml::Storyboard>();
    m_flashAnimation->AddDoubleAnimation(m_flash, "opacity", 1.0, 0.0, std::chrono::milliseconds(FlashMilliseconds),
                                         QEasingCurve::OutQuad);
    // When the flash ends, FlashCompleted starts the delayed focus.
    m_flashAnimation->Completed.connect([this] { Sharing::RunLogged(FlashCompleted(), SharePostcardControlTag, "A postcard action failed"); });
    m_flashAnimation->Begin();
    try {
        m_services.playSound(FlashSFXAudioFilePath, 1.0F);
    } catch (const std::exception& e) {
        // The flash goes on silently.
        Logger::WarnT(SharePostcardControlTag, e, "The flash sound cannot play");
    }
    co_return true;
}

// Without pages, nothing gets focus. Otherwise m_preventFocus is cleared, AutoFocusDelay (3 s)
// passes, and the page captured before the wait is focused. That happens only if the control still
// exists and nothing set the flag during the wait.
QCoro::Task<> SharePostcardControl::FlashCompleted()
{
    const auto page = CurrentPage();
    if (!page)
        co_return;
    QPointer<SharePostcardControl> self(this);
    // From now on a page change or a tap counts as the user's.
    m_preventFocus = false;
    co_await Runtime::Delay(AutoFocusDelay);
    // The page was captured before the delay and is held by its shared_ptr, so it is still valid
    // here even if the pages were rebuilt.
    if (self && !m_preventFocus)
        page->Focus();
}

QCoro::Task<bool> SharePostcardControl::HideAsync()
{
    WatchKeyboard(false);
    co_return true;
}

// Always drops the earlier connection first, so repeated ShowAsync calls never leave two handlers.
// With watch false, it only disconnects. The handler reads visibility and the keyboard height at
// each change.
void SharePostcardControl::WatchKeyboard(bool watch)
{
    for (const auto& connection : m_keyboard)
        QObject::disconnect(connection);
    m_keyboard.clear();
    if (!watch)
        return;
    QInputMethod* keyboard = QGuiApplication::inputMethod();
    m_keyboard.push_back(connect(keyboard, &QInputMethod::visibleChanged, this, [this, keyboard] {
        if (keyboard->isVisible())
            OnKeyboardShowing(keyboard->keyboardRectangle().height());
        else
            OnKeyboardHiding();
    }));
}

// Stops any running slide and starts the next one from the panel's current vertical offset. A
// keyboard that hides in mid-slide therefore turns back from where the panel is, instead of
// jumping. A panel without a transform starts at 0.
void SharePostcardControl::MovePanel(double to)
{
    if (m_panelAnimation)
        m_panelAnimation->Stop();
    auto transform = Runtime::Xaml::RenderTransform::Translate(m_slidePanel);
    const double from = transform ? transform.Y() : 0.0;
    // The translate is set to (0, from) so the animated transform exists before the storyboard
    // targets its "y".
    transform = Runtime::Xaml::RenderTransform::SetTranslate(m_slidePanel, 0, from);
    m_panelAnimation = std::make_unique<Runtime::Xaml::Storyboard>();
    m_panelAnimation->AddDoubleAnimation(transform.Object(), "y", from, to, std::chrono::milliseconds(KeyboardMilliseconds));
    m_panelAnimation->Begin();
}

void SharePostcardControl::LayoutButtons()
{
    if (m_keyboardUp) {
        m_buttonsGrid->setHeight(std::max(0.0, m_root->height() - KeyboardButtonsShrink));
        Element::SetVerticalAlignment(m_buttonsGrid, Element::Start);
    } else {
        m_buttonsGrid->setHeight(m_root->height());
        Element::SetVerticalAlignment(m_buttonsGrid, Element::Center);
    }
}

void SharePostcardControl::OnKeyboardShowing(double occludedHeight)
{
    // The target is negative. For example, a keyboard 350 high moves the panel to 80 − 350 = −270,
    // which is 270 up.
    MovePanel(KeyboardLiftMargin - occludedHeight);
    m_keyboardUp = true;
    LayoutButtons();
    // A keyboard coming up counts as the text box being focused, so an image tap does not refocus
    // the page.
    m_isTextboxFocused = true;
}

void SharePostcardControl::OnKeyboardHiding()
{
    MovePanel(0);
    m_keyboardUp = false;
    LayoutButtons();
    m_isTextboxFocused = false;
}

// UI thread only, so a plain flag is enough. Share and close take it, and only share's
// nothing-to-share path gives it back.
bool SharePostcardControl::TryStartAction()
{
    Runtime::AssertUiThread();
    if (m_buttonPressed)
        return false;
    m_buttonPressed = true;
    return true;
}

void SharePostcardControl::LeftButtonPressed()
{
    m_preventFocus = true;
    m_slidePanel->MoveToPrevious(false);
}

void SharePostcardControl::RightButtonPressed()
{
    m_preventFocus = true;
    m_slidePanel->MoveToNext(false);
}

// Any tap cancels the automatic focus. When a page exists and its text box is not focused, the tap
// is consumed and focuses the page.
void SharePostcardControl::OnImageTapped(bool& handled)
{
    m_preventFocus = true;
    const auto page = CurrentPage();
    if (!page || m_isTextboxFocused)
        return;
    handled = true;
    page->Focus();
}

QCoro::Task<std::shared_ptr<QImage>> SharePostcardControl::CreatePostcard()
{
    const auto page = CurrentPage();
    if (!page)
        co_return std::shared_ptr<QImage>();
    // A page that has no size yet renders no picture.
    QImage picture = page->Render();
    if (picture.isNull())
        co_return std::shared_ptr<QImage>();
    co_return std::make_shared<QImage>(std::move(picture));
}

// If the control is destroyed while the render is awaited, nothing else runs. SharingListShown
// fires before the menu opens. After the menu closes the control finishes, so the flag stays
// taken.
QCoro::Task<> SharePostcardControl::ShareButtonPressed()
{
    if (!TryStartAction())
        co_return;
    m_preventFocus = true;
    QPointer<SharePostcardControl> self(this);
    auto bitmap = co_await CreatePostcard();
    if (!self)
        co_return;
    if (!bitmap) {
        // No postcard is shown: there is nothing to share, and the control stays usable.
        Logger::WarnT(SharePostcardControlTag, "There is no postcard to share");
        m_buttonPressed = false;
        co_return;
    }
    auto menu = std::make_shared<ShareImageList>();
    // The menu stays open after a gallery save and uses the postcard success text and the titles
    // read at construction.
    menu->SetHideAfterSavingToGallery(false);
    menu->SetSaveToGalleryCompleteText(LocalizationManager::SharingListPostcardSaveSuccess());
    menu->SetShareTitle(m_shareTitle);
    menu->SetShareMessage(m_shareMessage);
    menu->SetSharingProvider(std::make_shared<Sharing::ImageSharingProvider>(std::move(bitmap)));
    SharingListShown(this);
    co_await m_services.showPopup(menu, 0);
    if (self)
        Finished();
}

// Takes the flag for good and finishes the control.
void SharePostcardControl::CloseButtonPressed()
{
    if (!TryStartAction())
        return;
    m_preventFocus = true;
    Finished();
}

} // namespace Veltrix::XAML
