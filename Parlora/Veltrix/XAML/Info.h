#pragma once

#include "Parlora/Veltrix/XAML/InfoEntry.h"
#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime::Xaml {
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class NinePatchButton;
class SwitchButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

// The info menu behind the game screen's info button: the child-mode switch, the settings
// row, the store, website and how-to-play buttons, and a footer with the maker's links.
// A button or link whose address is not configured is not drawn as one.
// One action at a time: a press while another runs is ignored. UI thread only.
class Info : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    using Presenter = std::function<QCoro::Task<>()>;

    static constexpr std::string_view AboutPath = "Assets/info";
    static constexpr std::string_view AboutHtmlPageName = "about";
    static constexpr std::array<std::string_view, 11> SupportedAboutCountryCodes{"ar", "de", "es", "fr", "it", "ja",
                                                                                  "ko", "pt", "ru", "tr", "zh"};
    static constexpr int FadeMilliseconds = 100;
    // The menu's own fade-in when it is made.
    static constexpr int ConstructorFadeMilliseconds = 300;

    // The shop and website addresses of the server configuration; none hides a button.
    struct GridLinks {
        std::optional<std::string> ShopUrl;
        std::optional<std::string> WebsiteUrl;
    };

    explicit Info(QQuickItem* parent = nullptr);
    ~Info() override;

    // Shows a menu as a popup with the back key closing it; completes when it closed.
    static QCoro::Task<> ShowAsPopupAsync();
    // Tests put the menu on screen their own way (null: the real menu).
    static void SetPresenter(Presenter presenter);
    // The app installs where the server configuration's addresses come from.
    static void SetGridLinksSource(std::function<GridLinks()> source);

    // The entries every menu is built from; the app may change them before a menu is built.
    static std::vector<InfoEntry>& AvailableItems();
    static void ResetAvailableItems();
    static std::optional<std::string> StoreScreenGroupId;
    static std::optional<std::string> WebsiteScreenGroupId;

    // The how-to-play page for a language code ("pt" -> about-pt.html), and whether it is
    // the default page because the language has none of its own.
    struct AboutPage {
        std::string Address;
        bool IsDefault;
    };
    static AboutPage HowToPlayAddress(std::string_view languageCode);

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;
    bool Hidden() const { return m_hidden; }

    void RefreshItems();
    void HideWebItemsIfNoGrid();
    // The footer text is drawn as a link (it has an address to open).
    bool IsLink(std::string_view element) const;
    // A text block's text, or the text of its link when it holds one.
    static void SetElementText(Runtime::Xaml::TextBlock* element, const std::string& text);

    // The press handlers, public for the app's own entries and for tests.
    void CloseButtonPressed();
    QCoro::Task<> SettingsButtonPressed();
    QCoro::Task<> HowToPlayButtonPressed();
    QCoro::Task<> StoreButtonPressed();
    QCoro::Task<> WebsiteButtonPressed();
    QCoro::Task<> SwitchButtonChangedState(bool fromSwitch);
    QCoro::Task<> OpenWebBrowser(std::optional<std::string> address);

private:
    bool TakeGuard();
    void ReleaseGuard();
    void LocalizeComponent();
    void ApplyStyles();
    void OnSizeChanged();
    void WireEvents();
    void OnSettingsChanged(int property);
    QCoro::Task<bool> DelayedHideAndAwaitAsync(QCoro::Task<bool> popup);
    QCoro::Task<> OpenWebPopupAndCheckInternetConnection(std::string title, std::string address);
    static QCoro::Task<bool> OpenWebPopup(std::string title, std::string address);
    // Footer links without an address become plain text.
    void ShowFooterLinks();

    bool m_buttonPressed = false;
    bool m_hidden = true;
    UI::SwitchButton* m_childModeSwitch;
    boost::signals2::scoped_connection m_settingsChanged;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Veltrix::XAML
