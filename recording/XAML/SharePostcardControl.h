#pragma once

#include "Parlora/Veltrix/UI/ISlidePanelItemProvider.h"
#include "platform/Utils/ISimplePopup.h"
#include "recording/XAML/Postcard.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QMetaObject>
#include <boost/signals2/signal.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Runtime::Xaml {
class Storyboard;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class SlidePanel;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

class PostcardControl;
class ShareImageList;

// A full-screen popup that pages through postcards, lets the user edit the greeting of
// the one shown and shares it as a picture through the picture share menu. It opens with
// a camera flash; three seconds after it the shown greeting takes the focus unless the
// user moved, tapped or pressed a button meanwhile. The on-screen keyboard lifts the
// postcard while it is up. One button action runs at a time.
// Markup parts: "RootElement", "SlidePanelElement", "ButtonsGrid", "FlashElement",
// "LeftButton", "RightButton", "ShareButton", "CloseButton". UI thread only.
class SharePostcardControl : public Runtime::Xaml::UserControl,
                             public Utils::ISimplePopup,
                             public UI::ISlidePanelItemProvider {
    Q_OBJECT

public:
    static constexpr const char* FlashSFXAudioFilePath = ".\\Parlora\\Assets\\camera_flash.wav";
    static constexpr int FlashMilliseconds = 300;
    static constexpr std::chrono::milliseconds AutoFocusDelay{3000};
    static constexpr int KeyboardMilliseconds = 300;

    // What the control reaches outside itself; tests replace parts with fakes.
    struct Services {
        std::function<QCoro::Task<bool>(std::shared_ptr<QQuickItem> popup, int hideDelayMs)> showPopup;
        std::function<void(std::string path, float volume)> playSound;
        std::function<std::optional<std::string>(std::string name, std::optional<std::string> id)> shareText;
        std::function<int()> screenHeight;

        // The app's own.
        static Services Default();
    };

    explicit SharePostcardControl(QQuickItem* parent = nullptr);
    ~SharePostcardControl() override;

    // Replaces the services of controls made from now on; none restores the app's.
    static void SetServices(std::optional<Services> services);

    const std::vector<Postcard>& Postcards() const { return m_postcards; }
    // Builds one page per postcard.
    void SetPostcards(std::vector<Postcard> postcards);
    const std::string& ShareTitle() const { return m_shareTitle; }
    void SetShareTitle(const std::optional<std::string>& value);
    const std::string& ShareMessage() const { return m_shareMessage; }
    void SetShareMessage(const std::optional<std::string>& value) { m_shareMessage = value.value_or(""); }

    // The page at `index`, wrapping round the set; none without pages, and a single
    // page has no neighbours. The slide panel asks when the user moves (or the panel
    // changes), so a request cancels the automatic focus.
    std::shared_ptr<QQuickItem> ItemAtIndex(int index) override;
    // The page shown; none without pages.
    std::shared_ptr<PostcardControl> CurrentPage() const;
    UI::SlidePanel* Panel() const { return m_slidePanel; }
    bool IsTextboxFocused() const { return m_isTextboxFocused; }

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

    // The page shown as a picture; none without pages or before the page has a size.
    QCoro::Task<std::shared_ptr<QImage>> CreatePostcard();

    void LeftButtonPressed();
    void RightButtonPressed();
    QCoro::Task<> ShareButtonPressed();
    void CloseButtonPressed();
    // The on-screen keyboard covering `occludedHeight` at the bottom came up, or went.
    void OnKeyboardShowing(double occludedHeight);
    void OnKeyboardHiding();

    // The share button's width for its text in a UI language.
    static double ShareButtonWidth(const std::string& text, const std::string& languageCode);

    boost::signals2::signal<void(SharePostcardControl* sender)> SharingListShown;

private:
    std::shared_ptr<PostcardControl> PageAt(int index) const;
    void Localize();
    bool TryStartAction();
    void OnImageTapped(bool& handled);
    QCoro::Task<> FlashCompleted();
    void MovePanel(double to);
    // The button row over the whole page, or its upper part while the keyboard is up.
    void LayoutButtons();
    void WatchKeyboard(bool watch);

    Services m_services;
    QQuickItem* m_root = nullptr;
    UI::SlidePanel* m_slidePanel = nullptr;
    QQuickItem* m_buttonsGrid = nullptr;
    QQuickItem* m_flash = nullptr;
    std::vector<Postcard> m_postcards;
    std::vector<std::shared_ptr<PostcardControl>> m_postcardElements;
    std::string m_shareTitle;
    std::string m_shareMessage;
    bool m_buttonPressed = false;
    bool m_preventFocus = false;
    bool m_isTextboxFocused = false;
    bool m_keyboardUp = false;
    std::unique_ptr<Runtime::Xaml::Storyboard> m_flashAnimation;
    std::unique_ptr<Runtime::Xaml::Storyboard> m_panelAnimation;
    std::vector<QMetaObject::Connection> m_keyboard;
};

} // namespace Veltrix::XAML
