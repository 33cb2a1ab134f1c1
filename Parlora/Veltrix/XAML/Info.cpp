/*
 * Runs the information menu: the child-mode switch, settings, store, website and how-to-play
 * buttons, above a localized footer of links. The constructor builds everything in a fixed order.
 * Each button starts a coroutine that takes the single m_buttonPressed guard, so only one action
 * runs at a time, and releases it when done. Actions that open another popup show it, hide this
 * menu 100 ms later and finish the menu once that popup closes. After each await, the coroutines
 * check a weak copy of m_alive, which expires with the menu, before touching members.
 */
#include "Parlora/Veltrix/XAML/Info.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/SwitchButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "Parlora/Veltrix/XAML/HowToPlayControl.h"
#include "Parlora/Veltrix/XAML/MakerSite.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "Parlora/Veltrix/XAML/SettingsMenu.h"
#include "Parlora/Veltrix/XAML/WebPage.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Hyperlink.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/TextBlock.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace Veltrix::XAML {

using namespace std::chrono_literals;
using Parlora::ParloraApplicationSettings;
using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;
using WinUtils::Log::FailureLog;
using WinUtils::Log::Logger;

// Screen groups for tracking store and website visits; while unset, those visits are not tracked.
std::optional<std::string> Info::StoreScreenGroupId;
std::optional<std::string> Info::WebsiteScreenGroupId;

namespace {

constexpr const char* Tag = "Info";
// Configuration keys: the shop and website used when the server names none. Empty by
// default.
constexpr std::string_view ShopFallbackKey = "InfoShopFallbackUrl";
constexpr std::string_view WebsiteFallbackKey = "InfoWebsiteFallbackUrl";

// The footer's links and where each leads (none: not configured).
struct FooterLink {
    const char* element;
    // Called on each tap and in ShowFooterLinks; nullopt means the link is shown as plain text.
    std::optional<std::string> (*address)();
};

std::optional<std::string> PrivacyPolicyAddress()
{
    // The app's own address when it has one, else the maker's policy page.
    const std::string address = Core::AppConfiguration::PrivacyPolicyUri();
    return address.empty() ? MakerSite::Page(MakerSite::PrivacyPolicyPath) : std::optional(address);
}

// The element names must match the markup's text blocks; ShowFooterLinks and WireEvents both walk
// this one table.
constexpr FooterLink FooterLinks[] = {
    {"PrivacyPolicyButtonElement", &PrivacyPolicyAddress},
    {"EULAButtonElement", [] { return MakerSite::Page("/eula/"); }},
    {"ContactButtonElement", [] { return MakerSite::Page("/contact/windows/"); }},
    {"VeltrixLimitedButtonElement", [] { return MakerSite::Page("/"); }},
    {"OthersButtonElement", [] { return MakerSite::Page("/third-party-technology/"); }},
};

// The text block's link, when it holds one.
Runtime::Xaml::Hyperlink* LinkOf(Runtime::Xaml::TextBlock* element)
{
    const auto pieces = element->Inlines();
    // Only the first inline is checked; qobject_cast gives null when it is not a Hyperlink.
    return pieces.empty() ? nullptr : qobject_cast<Runtime::Xaml::Hyperlink*>(pieces.front());
}

ScreenPresenter<QCoro::Task<>()>& InfoPresenter()
{
    // One presenter shared by every menu; ShowAsPopupAsync consults it before making a menu.
    static ScreenPresenter<QCoro::Task<>()> presenter;
    return presenter;
}

struct LinksSource {
    // Guards the source function; SetGridLinksSource and CurrentGridLinks both lock it.
    std::mutex mutex;
    std::function<Info::GridLinks()> source;
};

LinksSource& TheLinksSource()
{
    static LinksSource source;
    return source;
}

Info::GridLinks CurrentGridLinks()
{
    auto& slot = TheLinksSource();
    std::function<Info::GridLinks()> source;
    {
        std::lock_guard lock(slot.mutex);
        // Copied under the lock and called after the lock is released, so a source that sets a new
        // source does not try to take the same non-recursive mutex again.
        source = slot.source;
    }
    // With no source both addresses are unset, and HideWebItemsIfNoGrid collapses both web
    // buttons.
    return source ? source() : Info::GridLinks{};
}

struct ItemsSlot {
    // made marks the list as built; ResetAvailableItems clears it so the next read rebuilds it.
    bool made = false;
    std::vector<InfoEntry> items;
};

ItemsSlot& TheItems()
{
    static ItemsSlot slot;
    return slot;
}

void Track(const std::string& group, const char* event)
{
    // Without a tracker instance the event is dropped.
    if (const auto tracker = Parlora::Events::EventTracker::Instance())
        tracker->AddEvent(group, event);
}

std::vector<std::string> SplitDropEmpty(const QString& text, const QString& separator)
{
    std::vector<std::string> pieces;
    // Qt::SkipEmptyParts drops empty pieces, so adjacent separators do not shift the indexes used
    // below.
    for (const auto& piece : text.split(separator, Qt::SkipEmptyParts))
        pieces.push_back(piece.toStdString());
    return pieces;
}

std::string Trimmed(const std::vector<std::string>& pieces, std::size_t index)
{
    // An index past the end gives an empty string, so a translation with fewer pieces leaves that
    // text blank.
    return index < pieces.size() ? QString::fromStdString(pieces[index]).trimmed().toStdString() : std::string();
}

} // namespace

Info::Info(QQuickItem* parent)
    : UserControl(parent)
{
    // The markup uses these four types, so they are registered before InitializeComponent.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::SwitchButton>("SwitchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/Info.xaml");
    // Fetched early because the state set and WireEvents below use it.
    m_childModeSwitch = GetElement<UI::SwitchButton>("childModeSwitch");
    ApplyStyles();
    LocalizeComponent();
    // The switch starts at the stored child-mode setting.
    m_childModeSwitch->SetState(ParloraApplicationSettings::IsChildMode());
    // Must follow LocalizeComponent, because it copies each link's localized words into plain
    // text.
    ShowFooterLinks();
    // LayoutRoot stays transparent until ShowAsync fades it in.
    GetElement<QQuickItem>("LayoutRoot")->setOpacity(0);
    // The menu itself fades in once; ShowAsync fades its layout in as well.
    setOpacity(0);
    UI::Animations::AnimationHelper::CreateOpacityAnimation(this, 0.0F, 1.0F, ConstructorFadeMilliseconds);
    RefreshItems();
    // Runs after RefreshItems, which may have shown the store and website buttons; this collapses
    // any of them without an address.
    HideWebItemsIfNoGrid();
    WireEvents();
    connect(this, &QQuickItem::widthChanged, this, &Info::OnSizeChanged);
    OnSizeChanged();
}

// Weak copies held by running coroutines expire once the member is destroyed, so they stop before
// touching the menu.
Info::~Info() { *m_alive = false; }

QCoro::Task<> Info::ShowAsPopupAsync()
{
    // An installed presenter replaces the default popup entirely.
    if (const Presenter presenter = InfoPresenter().Get()) {
        co_await presenter();
        co_return;
    }
    // A new menu each time; its constructor starts the fade.
    auto menu = std::make_shared<Info>();
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(menu, 0, true);
}

void Info::SetPresenter(Presenter presenter) { InfoPresenter().Set(std::move(presenter)); }

void Info::SetGridLinksSource(std::function<GridLinks()> source)
{
    auto& slot = TheLinksSource();
    std::lock_guard lock(slot.mutex);
    slot.source = std::move(source);
}

std::vector<InfoEntry>& Info::AvailableItems()
{
    auto& slot = TheItems();
    if (!slot.made) {
        slot.made = true;
        // Texts are read once, in the language current at first use; ResetAvailableItems forces a
        // fresh read.
        const auto text = [](const char* key) { return LocalizationManager::GetString(key); };
        slot.items = {
            InfoEntry(InfoEntryType::ChildModeSwitch, text("ChildmodeTitle")),
            InfoEntry(InfoEntryType::SettingsButton, text("Settings")),
            InfoEntry(InfoEntryType::StoreButton, text("InfoWebButtonStore")),
            InfoEntry(InfoEntryType::WebsiteButton, text("InfoWebButtonWebsite")),
            InfoEntry(InfoEntryType::HowToPlayButton, text("InfoWebButtonHowToPlay")),
        };
    }
    // The non-const reference lets callers change the shared list; each menu built afterwards
    // reads it in RefreshItems.
    return slot.items;
}

// The next AvailableItems call rebuilds the list; menus already made keep their elements.
void Info::ResetAvailableItems() { TheItems() = {}; }

Info::AboutPage Info::HowToPlayAddress(std::string_view languageCode)
{
    // Example: a listed code such as "de" gives the suffix "-de" and IsDefault false; an unlisted
    // code gives the plain page name and IsDefault true.
    const bool supported = std::find(SupportedAboutCountryCodes.begin(), SupportedAboutCountryCodes.end(), languageCode)
        != SupportedAboutCountryCodes.end();
    const std::string suffix = supported ? "-" + std::string(languageCode) : std::string();
    return {"ms-appx:///" + std::string(AboutPath) + "/" + std::string(AboutHtmlPageName) + suffix + ".html", suffix.empty()};
}

void Info::WireEvents()
{
    // Turns a task-making lambda into a press handler that starts the task without waiting for it;
    // each task takes the guard itself.
    const auto forget = [this](auto makeTask) {
        return [this, makeTask](auto*, auto&) { Runtime::Forget(makeTask(this)); };
    };
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](auto*, auto&) { CloseButtonPressed(); });
    GetElement<UI::NinePatchButton>("buttonStore")->Pressed.connect(forget([](Info* self) { return self->StoreButtonPressed(); }));
    GetElement<UI::NinePatchButton>("buttonWebsite")
        ->Pressed.connect(forget([](Info* self) { return self->WebsiteButtonPressed(); }));
    GetElement<UI::NinePatchButton>("buttonHowToPlay")
        ->Pressed.connect(forget([](Info* self) { return self->HowToPlayButtonPressed(); }));
    GetElement<UI::NinePatchButton>("buttonSettings")
        ->Pressed.connect(forget([](Info* self) { return self->SettingsButtonPressed(); }));
    // The arrow beside settings opens settings too; marking the tap handled stops it from being
    // handled further.
    Element::Events(GetElement<QQuickItem>("SettingsArrow")).Tapped.connect([this](QQuickItem*, auto& e) {
        e.SetHandled(true);
        Runtime::Forget(SettingsButtonPressed());
    });
    // This button passes false, so the handler flips the switch itself; the switch's own change
    // passes true.
    GetElement<UI::NinePatchButton>("buttonChildMode")
        ->Pressed.connect(forget([](Info* self) { return self->SwitchButtonChangedState(false); }));
    m_childModeSwitch->StateChanged.connect([this](UI::SwitchButton*) { Runtime::Forget(SwitchButtonChangedState(true)); });
    // A link without an address is plain text: a tap on it does nothing.
    for (const auto& link : FooterLinks) {
        // The address function is called on every tap, so the link follows the configuration
        // current at that time.
        Element::Events(GetElement<QQuickItem>(link.element)).Tapped.connect([this, address = link.address](QQuickItem*, auto&) {
            if (auto target = address())
                Runtime::Forget(OpenWebBrowser(std::move(target)));
        });
    }
}

void Info::ShowFooterLinks()
{
    for (const auto& link : FooterLinks) {
        auto* text = GetElement<Runtime::Xaml::TextBlock>(link.element);
        auto* hyperlink = LinkOf(text);
        // Links with an address, and text blocks holding no link, are left as they are.
        if (!hyperlink || link.address())
            continue;
        // Not configured: the same words, drawn as the footer's plain text.
        const QString words = hyperlink->Text();
        text->ClearInlines();
        text->SetText(words);
        text->SetForeground(GetElement<Runtime::Xaml::TextBlock>("CopyrightElement")->Foreground());
    }
}

bool Info::IsLink(std::string_view element) const
{
    // True when the named text block's first inline is a Hyperlink.
    return LinkOf(GetElement<Runtime::Xaml::TextBlock>(element)) != nullptr;
}

void Info::RefreshItems()
{
    static constexpr std::pair<InfoEntryType, const char*> Elements[] = {
        {InfoEntryType::ChildModeSwitch, "childModeElement"}, {InfoEntryType::SettingsButton, "settingsElement"},
        {InfoEntryType::StoreButton, "buttonStore"},          {InfoEntryType::WebsiteButton, "buttonWebsite"},
        {InfoEntryType::HowToPlayButton, "buttonHowToPlay"},
    };
    // Every known element starts collapsed; only the entries in AvailableItems show theirs again.
    for (const auto& [type, name] : Elements)
        Element::SetVisibility(GetElement<QQuickItem>(name), Visibility::Collapsed);
    for (const auto& entry : AvailableItems()) {
        if (entry.Ignore)
            continue;
        const auto found = std::find_if(std::begin(Elements), std::end(Elements),
                                        [&entry](const auto& pair) { return pair.first == entry.EntryType; });
        if (found == std::end(Elements))
            continue;   // a custom entry has no element of its own
        auto* element = GetElement<QQuickItem>(found->second);
        Element::SetVisibility(element, Visibility::Visible);
        // Elements that are not nine-patch buttons are only made visible; text, image and handler
        // are set on buttons alone.
        auto* button = dynamic_cast<UI::NinePatchButton*>(element);
        if (!button)
            continue;
        button->SetText(entry.Text);
        if (entry.ImageUri)
            button->SetSource(*entry.ImageUri);
        // The entry's handler is connected in addition to the press handler that WireEvents later
        // sets on the same button.
        if (entry.Handler)
            button->Pressed.connect([handler = entry.Handler](auto*, auto&) { handler(); });
    }
}

void Info::HideWebItemsIfNoGrid()
{
    // An empty address opens nothing either.
    const GridLinks links = CurrentGridLinks();
    // An unset or empty shop address collapses the store button, whatever RefreshItems showed.
    if (!links.ShopUrl || links.ShopUrl->empty())
        Element::SetVisibility(GetElement<QQuickItem>("buttonStore"), Visibility::Collapsed);
    if (!links.WebsiteUrl || links.WebsiteUrl->empty())
        Element::SetVisibility(GetElement<QQuickItem>("buttonWebsite"), Visibility::Collapsed);
}

void Info::SetElementText(Runtime::Xaml::TextBlock* element, const std::string& text)
{
    // A text block holding a link keeps the link and gets new words; a plain block gets plain
    // text.
    if (auto* link = LinkOf(element))
        link->SetText(QString::fromStdString(text));
    else
        element->SetText(QString::fromStdString(text));
}

void Info::LocalizeComponent()
{
    // The policy links and the footer follow the language's direction.
    const auto flow = LocalizationManager::FlowDirection();
    Element::SetFlowDirection(GetElement<QQuickItem>("PolicyLinks"), flow);
    Element::SetFlowDirection(GetElement<QQuickItem>("FooterElement"), flow);
    GetElement<UI::NinePatchButton>("buttonChildMode")->SetText(LocalizationManager::GetString("ChildmodeTitle"));
    GetElement<UI::NinePatchButton>("buttonSettings")->SetText(LocalizationManager::GetString("Settings"));

    const std::string year = Core::AppConfiguration::InfoFooterYear();
    QString company = QString::fromStdString(LocalizationManager::GetString("InfoVxlink"));
    // The placeholder in the translation becomes the configured year.
    company.replace(QStringLiteral("ChangeYearInAppStringRes"), QString::fromStdString(year));
    // A year range ("2010-2016") or, as the configured year may be, a single year.
    static const QRegularExpression yearRange(QStringLiteral("[0-9]+(\\s?-\\s?[0-9]+)?"));
    const auto match = yearRange.match(company);
    // Example, writing S for the separator text: with year 2020, "A 2020 B S C" becomes "A S B S
    // C" and splits into "A ", " B ", " C"; pieces 1 and 2 trim to "B" and "C". Only the first
    // match is replaced.
    if (match.hasMatch())
        company.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("\\u0026"));
    // The year range and the escaped ampersand both separate the pieces.
    const auto pieces = SplitDropEmpty(company, QStringLiteral("\\u0026"));
    SetElementText(GetElement<Runtime::Xaml::TextBlock>("CopyrightElement"),
                   "\u00A9 " + QString::fromStdString(year).trimmed().toStdString());
    SetElementText(GetElement<Runtime::Xaml::TextBlock>("VeltrixLimitedButtonElement"), Trimmed(pieces, 1));
    SetElementText(GetElement<Runtime::Xaml::TextBlock>("OthersButtonElement"), Trimmed(pieces, 2));

    // Split on the literal separator text; pieces 0 to 2 fill the privacy policy, EULA and contact
    // links.
    const auto policy = SplitDropEmpty(QString::fromStdString(LocalizationManager::GetString("InfoPrivacyPolicyEULA")),
                                       QStringLiteral("\\u00B7"));
    SetElementText(GetElement<Runtime::Xaml::TextBlock>("PrivacyPolicyButtonElement"), Trimmed(policy, 0));
    SetElementText(GetElement<Runtime::Xaml::TextBlock>("EULAButtonElement"), Trimmed(policy, 1));
    SetElementText(GetElement<Runtime::Xaml::TextBlock>("ContactButtonElement"), Trimmed(policy, 2));
}

void Info::ApplyStyles()
{
    const auto& theme = UITheme::Values();
    UITheme::AssignImageSource(GetElement<QQuickItem>("FooterBackground"), theme.InfoFooterBackgroundUri);
    UITheme::AssignImageSource(GetElement<QQuickItem>("SettingsArrow"), theme.SettingsArrowUri);
    // The two small buttons share one background, text colour and font.
    for (const char* name : {"buttonChildMode", "buttonSettings"}) {
        auto* button = GetElement<UI::NinePatchButton>(name);
        UITheme::AssignSource(button, theme.SmallButtonBackgroundUri);
        UITheme::AssignForegroundColor(button, theme.InfoSmallButtonTextColor);
        UITheme::AssignFont(button, theme.ExtraBold);
    }
    const std::pair<const char*, const std::string*> bigButtons[] = {{"buttonStore", &theme.InfoButtonStoreUri},
                                                                     {"buttonWebsite", &theme.InfoButtonWebsiteUri},
                                                                     {"buttonHowToPlay", &theme.InfoButtonHowToPlayUri}};
    for (const auto& [name, source] : bigButtons) {
        auto* button = GetElement<UI::NinePatchButton>(name);
        UITheme::AssignSource(button, *source);
        UITheme::AssignForegroundColor(button, theme.InfoBigButtonTextColor);
        UITheme::AssignFont(button, theme.ExtraBold);
    }
    // Plain footer text and separators use the footer text colour; the links below use the links
    // colour.
    for (const char* name : {"CopyrightElement", "AmpElement", "Dot1Element", "Dot2Element"}) {
        auto* text = GetElement<Runtime::Xaml::TextBlock>(name);
        UITheme::AssignForegroundColor(text, theme.InfoFooterTextColor);
        UITheme::AssignFont(text, theme.SemiBold);
    }
    for (const char* name : {"PrivacyPolicyButtonElement", "EULAButtonElement", "ContactButtonElement",
                             "VeltrixLimitedButtonElement", "OthersButtonElement"}) {
        auto* text = GetElement<Runtime::Xaml::TextBlock>(name);
        UITheme::AssignForegroundColor(text, theme.InfoFooterLinksColor);
        UITheme::AssignFont(text, theme.SemiBold);
    }
}

void Info::OnSizeChanged()
{
    // The menu always uses the "phone" state, whatever its size; only the footer's direction
    // follows the width.
    GoToState("phone", false);
    const auto& theme = UITheme::Values();
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("BackgroundImage"), theme.DefaultFullScreenDialogBackgroundUri);
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    UITheme::AssignSource(close, theme.DefaultCloseButtonUri);
    Element::SetMargin(close, {0, 0, 0, 0});
    auto* footer = GetElement<Runtime::Xaml::StackPanel>("FooterElement");
    // Example: at 600 wide the footer is a row, at 599 a column. Only width changes call this.
    footer->SetOrientation(width() >= 600 ? Runtime::Xaml::StackPanel::Horizontal : Runtime::Xaml::StackPanel::Vertical);
}

QCoro::Task<bool> Info::ShowAsync()
{
    // Already shown: nothing to do.
    if (!m_hidden)
        co_return true;
    // While shown, the switch follows child-mode changes made elsewhere; HideAsync disconnects
    // this.
    m_settingsChanged = ParloraApplicationSettings::SettingsChanged().connect(
        [this](Parlora::SettingsProperty property) { OnSettingsChanged(static_cast<int>(property)); });
    const std::weak_ptr<bool> alive = m_alive;
    co_await PopupFade::Run(GetElement<QQuickItem>("LayoutRoot"), 0.0F, 1.0F, FadeMilliseconds,
                            UI::Animations::EasingFunction::SineEaseInOut);
    // m_hidden changes only after this extra wait, so a HideAsync called meanwhile still finds the
    // menu hidden and returns at once.
    co_await Runtime::Delay(std::chrono::milliseconds(FadeMilliseconds));
    if (alive.lock())
        m_hidden = false;
    co_return true;
}

QCoro::Task<bool> Info::HideAsync()
{
    if (m_hidden)
        co_return true;
    // Disconnected before the fade, so no setting change reaches a closing menu.
    m_settingsChanged.disconnect();
    const std::weak_ptr<bool> alive = m_alive;
    co_await PopupFade::Run(GetElement<QQuickItem>("LayoutRoot"), 1.0F, 0.0F, FadeMilliseconds,
                            UI::Animations::EasingFunction::SineEaseInOut);
    co_await Runtime::Delay(std::chrono::milliseconds(FadeMilliseconds));
    // In the same way, a ShowAsync during the fade-out sees m_hidden false and returns at once.
    if (alive.lock())
        m_hidden = true;
    co_return true;
}

// Child mode may change elsewhere while the menu is up (the settings menu): the switch
// follows. Any thread may set a setting; the switch is touched on the UI thread.
void Info::OnSettingsChanged(int property)
{
    if (property != static_cast<int>(Parlora::SettingsProperty::ChildMode))
        return;
    QPointer<Info> self(this);
    // The QPointer travels into the queued call and becomes null if the menu is destroyed first.
    Utils::CommonUtils::RunOnUIThread([self] {
        if (self)
            self->m_childModeSwitch->SetState(ParloraApplicationSettings::IsChildMode());
    });
}

bool Info::TakeGuard()
{
    if (m_buttonPressed)
        return false;
    m_buttonPressed = true;   // UI thread only: one action at a time
    return true;
}

void Info::ReleaseGuard() { m_buttonPressed = false; }

void Info::CloseButtonPressed()
{
    if (!TakeGuard())
        return;
    // The guard stays taken: the menu is closing.
    Finished();
}

QCoro::Task<bool> Info::DelayedHideAndAwaitAsync(QCoro::Task<bool> popup)
{
    const std::weak_ptr<bool> alive = m_alive;
    // The hide is started but not waited for; the popup task below is what this method waits on.
    co_await Runtime::Delay(100ms);
    if (alive.lock())
        Runtime::Forget(HideAsync());
    const bool result = co_await std::move(popup);
    // When the popup's task completes, the menu finishes too, so closing the inner page also
    // leaves the info menu.
    if (alive.lock())
        Finished();
    co_return result;
}

QCoro::Task<> Info::SettingsButtonPressed()
{
    if (!TakeGuard())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    try {
        auto menu = std::make_shared<SettingsMenu>();
        Track("screen-settings", "screen-enter");
        auto shown = Utils::FrameworkElementExtensions::ShowAsPopupAsync(menu, 0, true);
        co_await DelayedHideAndAwaitAsync(std::move(shown));
        Track("screen-settings", "screen-exit");
        // Fired only when the settings popup completed without an exception.
        Parlora::Events::EventBus::Instance().FireEvent(Parlora::Events::CommonEvents::ReturnedFromSettings);
    } catch (const std::exception& e) {
        // A failure is logged, and the guard is still released below if the menu lives.
        FailureLog::Write(Logger::LogLevel::ERROR, Tag, e, "The settings menu failed");
    }
    if (alive.lock())
        ReleaseGuard();
}

QCoro::Task<> Info::HowToPlayButtonPressed()
{
    if (!TakeGuard())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    try {
        // An unsupported language gets the default page, and IsDefault then adds the privacy rows.
        const AboutPage about = HowToPlayAddress(LocalizationManager::LanguageCode());
        auto page = std::make_shared<HowToPlayControl>();
        // The rows fill in once the page is read; a page that cannot be read is logged and
        // the page stays empty.
        Runtime::Forget(page->LoadFromHTMLUri(about.Address, about.IsDefault));
        Track("screen-how-to", "screen-enter");
        auto shown = Utils::FrameworkElementExtensions::ShowAsPopupAsync(page, 0, true);
        co_await DelayedHideAndAwaitAsync(std::move(shown));
        Track("screen-how-to", "screen-exit");
    } catch (const std::exception& e) {
        FailureLog::Write(Logger::LogLevel::ERROR, Tag, e, "The how-to-play page failed");
    }
    if (alive.lock())
        ReleaseGuard();
}

QCoro::Task<> Info::StoreButtonPressed()
{
    // A grid shop address wins even when it is empty; only an unset one falls back to the
    // configured key, which is empty by default.
    const std::string address = CurrentGridLinks().ShopUrl.value_or(Core::ServiceSettings::Get(ShopFallbackKey));
    if (StoreScreenGroupId)
        Track(*StoreScreenGroupId, "screen-enter");
    const std::weak_ptr<bool> alive = m_alive;
    // The enter event above is tracked before the action takes the guard.
    co_await OpenWebPopupAndCheckInternetConnection(LocalizationManager::GetString("InfoWebButtonStore"), address);
    // The exit event is tracked only if the menu still exists.
    if (alive.lock() && StoreScreenGroupId)
        Track(*StoreScreenGroupId, "screen-exit");
}

QCoro::Task<> Info::WebsiteButtonPressed()
{
    // Same rules as the store, with the website address and key.
    const std::string address = CurrentGridLinks().WebsiteUrl.value_or(Core::ServiceSettings::Get(WebsiteFallbackKey));
    if (WebsiteScreenGroupId)
        Track(*WebsiteScreenGroupId, "screen-enter");
    const std::weak_ptr<bool> alive = m_alive;
    co_await OpenWebPopupAndCheckInternetConnection(LocalizationManager::GetString("InfoWebButtonWebsite"), address);
    if (alive.lock() && WebsiteScreenGroupId)
        Track(*WebsiteScreenGroupId, "screen-exit");
}

QCoro::Task<> Info::OpenWebPopupAndCheckInternetConnection(std::string title, std::string address)
{
    if (!TakeGuard())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    if (address.empty()) {
        // No address configured: the button does nothing.
        ReleaseGuard();
        co_return;
    }
    // Package pages ("ms-appx-web:") load without a network, so they skip the connection check.
    if (Utils::CommonUtils::IsInternetConnectionAvailable() || address.starts_with("ms-appx-web:")) {
        try {
            auto shown = OpenWebPopup(std::move(title), std::move(address));
            co_await DelayedHideAndAwaitAsync(std::move(shown));
        } catch (const std::exception& e) {
            FailureLog::Write(Logger::LogLevel::ERROR, Tag, e, "The web page failed");
        }
    } else {
        // Offline, a notice stays up until it is closed, and the guard is held until then.
        auto notice = PopupNotification::ShowUntilClosed(LocalizationManager::GetString("NoInternetConnection"), 0);
        co_await std::move(notice);
    }
    if (alive.lock())
        ReleaseGuard();
}

QCoro::Task<bool> Info::OpenWebPopup(std::string title, std::string address)
{
    auto page = std::make_shared<WebPage>();
    page->SetTitle(title);
    page->SetUri(std::move(address));
    co_return co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(page, 0, true);
}

QCoro::Task<> Info::SwitchButtonChangedState(bool fromSwitch)
{
    if (!TakeGuard()) {
        // Busy with another action: the tap changes nothing, so the switch shows the
        // setting again rather than a child mode that was never set.
        if (fromSwitch)
            m_childModeSwitch->SetState(ParloraApplicationSettings::IsChildMode());
        co_return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    if (!fromSwitch) {
        // Setting the state raises no StateChanged, so this handler runs once.
        m_childModeSwitch->SetState(!m_childModeSwitch->State());
        // The menu may be destroyed during this pause, hence the check after it.
        co_await Runtime::Delay(10ms);
        if (!alive.lock())
            co_return;
    }
    if (!ParloraApplicationSettings::IsChildMode()) {
        // Turning child mode on needs no lock.
        ParloraApplicationSettings::SetIsChildMode(m_childModeSwitch->State());
        ReleaseGuard();
        co_return;
    }
    // Unknown remains if the lock throws, which below counts as a failure and restores the switch.
    ChildLockResult result = ChildLockResult::Unknown;
    try {
        result = co_await ChildLockControl::AskAsync();
    } catch (const std::exception& e) {
        FailureLog::Write(Logger::LogLevel::ERROR, Tag, e, "The child lock failed");
    }
    if (!alive.lock())
        co_return;
    // Only a successful lock applies the switch; any other result puts the switch back to the
    // stored setting.
    if (result == ChildLockResult::Success)
        ParloraApplicationSettings::SetIsChildMode(m_childModeSwitch->State());
    else
        m_childModeSwitch->SetState(ParloraApplicationSettings::IsChildMode());
    ReleaseGuard();
}

QCoro::Task<> Info::OpenWebBrowser(std::optional<std::string> address)
{
    if (!TakeGuard())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    if (Utils::CommonUtils::IsInternetConnectionAvailable()) {
        // Footer taps reach here only with an address, so an unset one does nothing.
        if (address)
            WinUtils::Launcher::LaunchUri(*address);   // its answer is not needed
    } else {
        // Offline, the notice stays until it is closed, and the guard is held until then.
        auto notice = PopupNotification::ShowUntilClosed(LocalizationManager::GetString("NoInternetConnection"), 0);
        co_await std::move(notice);
    }
    if (alive.lock())
        ReleaseGuard();
}

} // namespace Veltrix::XAML
