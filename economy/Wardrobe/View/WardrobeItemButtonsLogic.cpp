/*
 * Decides what the item button row shows for an add-on's state and turns presses into wardrobe
 * actions fired through the state manager with the current add-on item. UpdateView maps the state
 * to a mode, SetButtonMode resets all elements and shows those of that mode, and each change ends
 * in Notify, which raises Changed. While a dialog is open, PreventBackAction on the state manager
 * is set and its close callback clears it. Dialog callbacks and the hold timer hold a weak_ptr to
 * m_alive, so they do nothing once the logic is destroyed. Selling needs a press held for
 * RECYCLE_BUTTON_HOLD_TIME and a confirmation; an earlier release shows how long to hold instead.
 */
#include "economy/Wardrobe/View/WardrobeItemButtonsLogic.h"

#include "Parlora/Veltrix/UI/State/WardrobeAction.h"
#include "economy/Wardrobe/View/WardrobeAddOnItem.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/NumberFormatter.h"
#include "runtime/Format.h"

namespace Veltrix::Parlora::Wardrobe::View {

using Addons::AddOnState;
using Localization::LocalizationManager;
using UI::State::WardrobeAction;

WardrobeItemButtonsLogic::Texts WardrobeItemButtonsLogic::Texts::Localized()
{
    Texts texts;
    texts.BuyFor = LocalizationManager::GetString("WardrobeButtonsLineBuyFor");
    texts.Pending = LocalizationManager::GetString("Pending");
    texts.Downloading = LocalizationManager::GetString("Downloading");
    texts.Extracting = LocalizationManager::GetString("Extracting");
    texts.Download = LocalizationManager::GetString("Download");
    texts.Update = LocalizationManager::GetString("Update");
    texts.HoldRecycleButton = LocalizationManager::GetString("WardrobeButtonsLineHoldRecycleButton");
    texts.HoldRecycleButtonSell = LocalizationManager::GetString("WardrobeButtonsLineHoldRecycleButtonSell");
    texts.Ok = LocalizationManager::GetString("Ok");
    texts.Cancel = LocalizationManager::GetString("Cancel");
    return texts;
}

WardrobeItemButtonsLogic::WardrobeItemButtonsLogic(IWardrobeDialogs& dialogs, Texts texts)
    : m_dialogs(dialogs), m_texts(std::move(texts)), m_clock(Runtime::Clock::Current())
{
    // Setting Download first fills MultiText with the Download text; Buy then leaves Buy as the
    // starting mode. Changed is not yet set, so neither call notifies anyone.
    SetButtonMode(ButtonModeType::Download);
    SetButtonMode(ButtonModeType::Buy);
}

WardrobeItemButtonsLogic::~WardrobeItemButtonsLogic() { StopTimer(); }

void WardrobeItemButtonsLogic::UpdateView(std::shared_ptr<IWardrobeItem> item)
{
    m_item = std::move(item);
    // Items that are not add-ons, such as categories, or a null item, hide the whole row.
    const auto* addOnItem = dynamic_cast<const WardrobeAddOnItem*>(m_item.get());
    if (!addOnItem) {
        m_look.RowVisible = false;
        Notify();
        return;
    }
    const auto& addOn = *addOnItem->AddOn();
    m_formattedPrice = Utils::NumberFormatter::Format(addOn.Price());
    // The recycle button may show only for a non-consumable add-on with a positive return
    // discount.
    m_showRecycleButton = !addOn.IsConsumable() && addOn.ReturnDiscount() > 0;

    m_look.RowVisible = true;
    // All pressable buttons start disabled and each state re-enables its own; the status text and
    // progress bar have no enabled flag that matters here.
    for (auto* button : {&m_look.Buy, &m_look.Multi, &m_look.SelectOn, &m_look.SelectOff, &m_look.Recycle, &m_look.Share})
        button->Enabled = false;
    // LayoutMode must be set before SetButtonMode, which reads it to decide whether Recycle and
    // Share are visible.
    m_look.LayoutMode = m_showOnOffButtonOnly ? 0 : 1;

    switch (addOn.State()) {
    case AddOnState::NOT_BOUGHT:
    case AddOnState::PURCHASE_ERROR:
        SetButtonMode(ButtonModeType::Buy);
        // With the default texts this gives "Buy For" followed by a space and the formatted price.
        m_look.BuyText = Runtime::FormatList("{0} {1}", {m_texts.BuyFor, m_formattedPrice});
        m_look.Buy.Enabled = true;
        break;
    case AddOnState::PENDING_PURCHASE:
    case AddOnState::PENDING_INSTALL:
        SetButtonMode(ButtonModeType::Pending);
        break;
    case AddOnState::BOUGHT_NOT_INSTALLED:
    case AddOnState::INSTALL_ERROR:
    case AddOnState::TO_UPDATE:
        SetButtonMode(addOn.State() == AddOnState::TO_UPDATE ? ButtonModeType::Update : ButtonModeType::Download);
        m_look.Multi.Enabled = m_look.Share.Enabled = m_look.Recycle.Enabled = true;
        break;
    case AddOnState::DOWNLOADING:
    case AddOnState::EXTRACTING:
        // While downloading or extracting no button is enabled; the bar shows the progress and the
        // status shows the matching text.
        SetProgressBarProgress(addOn.InstallProgress(), addOn.State() == AddOnState::EXTRACTING);
        break;
    case AddOnState::READY:
    case AddOnState::ENABLED:
        // ENABLED shows the opaque "on" button and READY the "off" one.
        SetButtonMode(addOn.State() == AddOnState::ENABLED ? ButtonModeType::SelectOn : ButtonModeType::SelectOff);
        m_look.SelectOn.Enabled = m_look.SelectOff.Enabled = m_look.Share.Enabled = m_look.Recycle.Enabled = true;
        break;
    }
    Notify();
}

void WardrobeItemButtonsLogic::SetButtonMode(ButtonModeType mode)
{
    m_buttonMode = mode;
    // Every mode starts from everything hidden; Recycle and Share stay visible only in the full
    // row but are transparent and not hit-testable, so Shown() is false for them until a mode
    // reveals Recycle.
    for (auto* element : {&m_look.Buy, &m_look.Multi, &m_look.Status, &m_look.Progress, &m_look.SelectOn, &m_look.SelectOff})
        element->Visible = false;
    for (auto* element : {&m_look.Recycle, &m_look.Share}) {
        element->Visible = m_look.LayoutMode == 1;
        element->HitTestable = false;
        element->Opacity = 0.0;
    }
    switch (mode) {
    case ButtonModeType::Buy:
        m_look.Buy.Visible = true;
        break;
    case ButtonModeType::Download:
    case ButtonModeType::Update:
        ShowRecycleButtonIfAllowed();
        m_look.Multi.Visible = true;
        m_look.MultiText = mode == ButtonModeType::Download ? m_texts.Download : m_texts.Update;
        break;
    case ButtonModeType::Pending:
        m_look.Status.Visible = true;
        m_look.StatusText = m_texts.Pending;
        break;
    case ButtonModeType::Downloading:
    case ButtonModeType::Extracting:
        m_look.Status.Visible = m_look.Progress.Visible = true;
        m_look.StatusText = mode == ButtonModeType::Downloading ? m_texts.Downloading : m_texts.Extracting;
        break;
    case ButtonModeType::SelectOn:
    case ButtonModeType::SelectOff: {
        ShowRecycleButtonIfAllowed();
        // Both select buttons are visible, but only the one matching the mode is opaque and
        // hit-testable.
        m_look.SelectOn.Visible = m_look.SelectOff.Visible = true;
        const bool on = mode == ButtonModeType::SelectOn;
        m_look.SelectOn.HitTestable = on;
        m_look.SelectOn.Opacity = on ? 1.0 : 0.0;
        m_look.SelectOff.HitTestable = !on;
        m_look.SelectOff.Opacity = on ? 0.0 : 1.0;
        break;
    }
    // Any other mode leaves every element hidden.
    default:
        break;
    }
    Notify();
}

void WardrobeItemButtonsLogic::ShowRecycleButtonIfAllowed()
{
    // In child mode, or when UpdateView found the add-on not sellable, Recycle stays transparent
    // and not hit-testable.
    if (!m_showRecycleButton || m_dialogs.IsChildMode())
        return;
    m_look.Recycle.Visible = m_look.LayoutMode == 1;
    m_look.Recycle.HitTestable = true;
    m_look.Recycle.Opacity = 1.0;
}

void WardrobeItemButtonsLogic::SetProgressBarProgress(int percent, bool extracting)
{
    SetButtonMode(extracting ? ButtonModeType::Extracting : ButtonModeType::Downloading);
    // An integer percent of 45 gives 0.45 for the bar.
    m_look.ProgressValue = percent / 100.0;
    Notify();
}

void WardrobeItemButtonsLogic::OnBuyButtonPressed()
{
    if (!m_rowEnabled || !m_look.Buy.Enabled)
        return;
    // Buy is disabled only while the action fires and is enabled again before Notify, so the view
    // never shows it disabled.
    m_look.Buy.Enabled = false;
    Fire(WardrobeAction::BUY_ADDON);
    m_look.Buy.Enabled = true;
    Notify();
}

void WardrobeItemButtonsLogic::OnSelectOffButtonPressed()
{
    if (!m_rowEnabled || !m_look.SelectOff.Enabled)
        return;
    // Both select buttons stay disabled until the next UpdateView re-enables them; Notify comes
    // first so the view shows this before the action runs.
    m_look.SelectOn.Enabled = m_look.SelectOff.Enabled = false;
    Notify();
    Fire(WardrobeAction::EQUIP_ADDON);
}

void WardrobeItemButtonsLogic::OnSelectOnButtonPressed()
{
    if (!m_rowEnabled || !m_look.SelectOn.Enabled)
        return;
    m_look.SelectOn.Enabled = m_look.SelectOff.Enabled = false;
    Notify();
    // Pressing the button that shows "on" takes the add-on off.
    Fire(WardrobeAction::UNEQUIP_ADDON);
}

void WardrobeItemButtonsLogic::OnMultiButtonPressed()
{
    if (!m_rowEnabled || !m_look.Multi.Enabled)
        return;
    // Multi stays disabled after a download with internet until the next UpdateView; without
    // internet it is re-enabled when the dialog closes, and an update re-enables it right away.
    m_look.Multi.Enabled = false;
    Notify();
    if (m_buttonMode == ButtonModeType::Download)
        OnDownloadButtonPressed();
    else if (m_buttonMode == ButtonModeType::Update)
        OnUpdateButtonPressed();
}

void WardrobeItemButtonsLogic::OnDownloadButtonPressed()
{
    if (m_dialogs.IsInternetAvailable()) {
        Fire(WardrobeAction::INSTALL_ADDON);
        return;
    }
    // Back is blocked while the no-internet dialog is open; the close callback unblocks it.
    SetPreventBack(true);
    m_dialogs.ShowNoInternetDialog([alive = std::weak_ptr<void>(m_alive), this] {
        if (alive.expired())
            return;
        SetPreventBack(false);
        m_look.Multi.Enabled = true;
        Notify();
    });
}

void WardrobeItemButtonsLogic::OnUpdateButtonPressed()
{
    Fire(WardrobeAction::UPDATE_ADDON);
    m_look.Multi.Enabled = true;
    Notify();
}

void WardrobeItemButtonsLogic::OnRecycleButtonPressed()
{
    // A second press while a hold runs is ignored, so only one timer runs per hold.
    if (!m_rowEnabled || !m_look.Recycle.Enabled || m_recycleButtonHold)
        return;
    m_recycleButtonHold = true;
    StopTimer();
    // The clock calls back on its own thread; the tick runs on the UI thread.
    m_holdTimer = m_clock->ScheduleAfter(RECYCLE_BUTTON_HOLD_TIME, [alive = std::weak_ptr<void>(m_alive), this, &dialogs = m_dialogs] {
        dialogs.RunOnUiThread([alive, this] {
            if (!alive.expired())
                RecycleButtonHoldTimer_Tick();
        });
    });
}

void WardrobeItemButtonsLogic::OnRecycleButtonPointerCanceledLostExited()
{
    // Abandoning a hold clears it with no dialog; a tick that still arrives finds no hold and
    // returns.
    StopTimer();
    m_recycleButtonHold = false;
}

// Released before the hold time: explain how long to hold.
void WardrobeItemButtonsLogic::OnRecycleButtonReleased()
{
    StopTimer();
    // A release after the tick, or with no hold started, shows no hint.
    if (!m_recycleButtonHold)
        return;
    m_recycleButtonHold = false;
    // 3000 ms gives 3 seconds, formatted into the hint's "{0}".
    const auto seconds = static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::seconds>(RECYCLE_BUTTON_HOLD_TIME).count());
    SetPreventBack(true);
    m_dialogs.ShowSystemDialog(Runtime::FormatList(m_texts.HoldRecycleButton, {Utils::NumberFormatter::Format(seconds)}),
                               {m_texts.Ok}, [alive = std::weak_ptr<void>(m_alive), this](std::int32_t) {
                                   if (!alive.expired())
                                       SetPreventBack(false);
                               });
}

void WardrobeItemButtonsLogic::RecycleButtonHoldTimer_Tick()
{
    StopTimer();
    // A tick after the hold was released or abandoned does nothing.
    if (!m_recycleButtonHold)
        return;
    m_recycleButtonHold = false;
    // Uses the item current at the tick; the confirm callback keeps this same item even if
    // UpdateView replaces m_item while the dialog is open.
    const auto addOnItem = std::dynamic_pointer_cast<WardrobeAddOnItem>(m_item);
    if (!addOnItem)
        return;
    const auto& addOn = *addOnItem->AddOn();
    SetPreventBack(true);
    m_dialogs.ShowSystemDialog(
        Runtime::FormatList(m_texts.HoldRecycleButtonSell,
                            {addOn.Description(), Utils::NumberFormatter::Format(addOn.CalculateReturnPrice())}),
        {m_texts.Ok, m_texts.Cancel}, [alive = std::weak_ptr<void>(m_alive), this, addOnItem](std::int32_t button) {
            if (alive.expired())
                return;
            SetPreventBack(false);
            // Button 0 is Ok, the first in the list; Cancel or any other index only unblocks back.
            if (button == 0 && m_stateManager)
                m_stateManager->FireAction(WardrobeAction::RECYCLE_ADDON, std::shared_ptr<WardrobeAddOnItem>(addOnItem));
        });
}

void WardrobeItemButtonsLogic::StopTimer()
{
    // Id 0 means no timer is scheduled.
    if (m_holdTimer)
        m_clock->Cancel(m_holdTimer);
    m_holdTimer = 0;
}

void WardrobeItemButtonsLogic::Fire(const UI::State::UiAction& action)
{
    // Does nothing before SetStateManager or when the current item is not an add-on.
    auto addOnItem = std::dynamic_pointer_cast<WardrobeAddOnItem>(m_item);
    if (m_stateManager && addOnItem)
        m_stateManager->FireAction(action, addOnItem);
}

void WardrobeItemButtonsLogic::SetPreventBack(bool value)
{
    // Before SetStateManager, back blocking is skipped.
    if (m_stateManager)
        m_stateManager->PreventBackAction = value;
}

void WardrobeItemButtonsLogic::Notify()
{
    if (Changed)
        Changed();
}

} // namespace Veltrix::Parlora::Wardrobe::View
