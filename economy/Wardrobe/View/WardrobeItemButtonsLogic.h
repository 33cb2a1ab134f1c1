#pragma once

#include "Parlora/Veltrix/UI/State/UiStateManager.h"
#include "economy/Wardrobe/View/ButtonModeType.h"
#include "economy/Wardrobe/View/IWardrobeDialogs.h"
#include "economy/Wardrobe/View/IWardrobeItem.h"
#include "economy/Wardrobe/View/WardrobeItemButtonsLook.h"
#include "runtime/clock/Clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Veltrix::Parlora::Wardrobe::View {

// What the row of buttons under a wardrobe item shows for the add-on's state, and what
// its presses do: buy, download, update, put on, take off, and sell by holding the
// recycle button for RECYCLE_BUTTON_HOLD_TIME and confirming. The control renders
// Look() and calls the press handlers. UI thread.
class WardrobeItemButtonsLogic {
public:
    static constexpr std::chrono::milliseconds RECYCLE_BUTTON_HOLD_TIME{3000};

    struct Texts {
        std::string BuyFor = "Buy For";
        std::string Pending, Downloading, Extracting, Download, Update;
        std::string HoldRecycleButton;       // "{0}": seconds
        std::string HoldRecycleButtonSell;   // "{0}": add-on, "{1}": return price
        std::string Ok, Cancel;
        // The texts of the current language.
        static Texts Localized();
    };

    WardrobeItemButtonsLogic(IWardrobeDialogs& dialogs, Texts texts);
    ~WardrobeItemButtonsLogic();
    WardrobeItemButtonsLogic(const WardrobeItemButtonsLogic&) = delete;
    WardrobeItemButtonsLogic& operator=(const WardrobeItemButtonsLogic&) = delete;

    void SetStateManager(UI::State::UiStateManager* stateManager) { m_stateManager = stateManager; }
    void SetShowOnOffButtonOnly(bool value) { m_showOnOffButtonOnly = value; }
    void SetDarkTheme(bool value) { m_look.StatusTextBlack = value; }
    // Enables the whole row.
    void Activate() { m_rowEnabled = true; }
    void Deactivate() { m_rowEnabled = false; }
    bool IsRowEnabled() const { return m_rowEnabled; }

    void UpdateView(std::shared_ptr<IWardrobeItem> item);
    ButtonModeType ButtonMode() const { return m_buttonMode; }
    void SetButtonMode(ButtonModeType mode);
    void SetProgressBarProgress(int percent, bool extracting);
    const WardrobeItemButtonsLook& Look() const { return m_look; }
    // Raised after every change of Look().
    std::function<void()> Changed;

    void OnBuyButtonPressed();
    void OnMultiButtonPressed();
    void OnSelectOnButtonPressed();
    void OnSelectOffButtonPressed();
    void OnRecycleButtonPressed();
    void OnRecycleButtonReleased();
    void OnRecycleButtonPointerCanceledLostExited();

private:
    void OnDownloadButtonPressed();
    void OnUpdateButtonPressed();
    void RecycleButtonHoldTimer_Tick();
    void StopTimer();
    void ShowRecycleButtonIfAllowed();
    void Fire(const UI::State::UiAction& action);
    void SetPreventBack(bool value);
    void Notify();

    IWardrobeDialogs& m_dialogs;
    Texts m_texts;
    UI::State::UiStateManager* m_stateManager = nullptr;
    std::shared_ptr<IWardrobeItem> m_item;
    ButtonModeType m_buttonMode = ButtonModeType::Buy;
    bool m_showOnOffButtonOnly = false;
    bool m_showRecycleButton = false;
    bool m_rowEnabled = true;
    std::string m_formattedPrice = "0";
    WardrobeItemButtonsLook m_look;
    // The hold: set by a press, cleared by the release, a cancel or the timer's tick.
    bool m_recycleButtonHold = false;
    std::shared_ptr<Runtime::Clock> m_clock;
    Runtime::Clock::TimerId m_holdTimer = 0;
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

} // namespace Veltrix::Parlora::Wardrobe::View
