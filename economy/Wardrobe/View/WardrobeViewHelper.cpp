/*
 * Drives the wardrobe's page logic: a state machine whose states are created for the layout, a
 * model of add-on and category items, and the screens and dialogs it calls through interfaces.
 * Show builds the views and the model, enters the main state, ignores input briefly and joins the
 * event bus. Hide cancels the timer, leaves the bus, closes the machine and drops the views. Bus
 * events are applied to the model and the add-ons view here, then handed to the states. Balance
 * changes use a listener of their own, kept until replaced or until the helper is destroyed.
 */
#include "economy/Wardrobe/View/WardrobeViewHelper.h"

#include "economy/Addons/AddOnChangeEvent.h"
#include "economy/VirtualCurrency/VcaBalanceChangeEvent.h"
#include "economy/Wardrobe/Controllers/WardrobeAddOnPreviewState.h"
#include "economy/Wardrobe/Controllers/WardrobeAddOnsState.h"
#include "economy/Wardrobe/Controllers/WardrobeBuyGCState.h"
#include "economy/Wardrobe/Controllers/WardrobeCategoriesState.h"
#include "economy/Wardrobe/Controllers/WardrobeXlargeMainState.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Events/IEventListener.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "runtime/clock/Clock.h"

namespace Veltrix::Parlora::Wardrobe::View {

using Addons::AddOnState;
using Events::CommonEvents;
using Events::EventBus;
using UI::State::WardrobeAction;
using WinUtils::Log::Logger;

// The ids the bus listener joins on Show and leaves on Hide. Subscribe walks the whole array both
// times, so an id added here is also removed.
const std::int32_t WardrobeViewHelper::SubscribedEvents[10] = {-302, -300, -400, -150, -153, -151, -10131, -1, -7, -600};

// Hands bus events to a callback while its owner lives.
class WardrobeViewHelper::Listener : public Events::IEventListener {
public:
    explicit Listener(std::function<void(std::int32_t, const Events::EventData&)> handler) : m_handler(std::move(handler)) {}
    void OnEvent(std::int32_t eventId, const Events::EventData& data) override { m_handler(eventId, data); }

private:
    std::function<void(std::int32_t, const Events::EventData&)> m_handler;
};

WardrobeViewHelper::WardrobeViewHelper(bool xlarge, IWardrobeShop& shop, IWardrobeDialogs& dialogs, IWardrobeScreens& screens,
                                       Catalogue catalogue)
    : m_xlarge(xlarge), PREVIEW(xlarge ? 1 : 2), BUY_GC(xlarge ? 3 : 4), m_shop(shop), m_dialogs(dialogs), m_screens(screens),
      m_catalogue(std::move(catalogue))
{
    m_stateManager.BackAction = &WardrobeAction::BACK;
    // Only the states of the chosen layout exist. The others stay null, which the state getters
    // and OnEvent rely on.
    if (m_xlarge) {
        m_xlargeMainState = std::make_unique<Controllers::WardrobeXlargeMainState>(*this);
    } else {
        m_categoriesState = std::make_unique<Controllers::WardrobeCategoriesState>(*this);
        m_addOnsState = std::make_unique<Controllers::WardrobeAddOnsState>(*this);
    }
    m_previewState = std::make_unique<Controllers::WardrobeAddOnPreviewState>(*this);
    m_buyState = std::make_unique<Controllers::WardrobeBuyGCState>(*this);
}

WardrobeViewHelper::~WardrobeViewHelper()
{
    // Hide runs first so the timer, bus listener and views go before the states do. The balance
    // listener is then removed so the bus keeps no handler that calls into this object.
    if (m_shown)
        Hide();
    UnsubscribeBalanceChanged();
}

bool WardrobeViewHelper::ShouldUseXLargeLayout() { return !Utils::CommonUtils::IsPhone(); }

WardrobeViewHelper::StatePtr WardrobeViewHelper::MainState()
{
    // The cast gives both branches of the conditional one type.
    return m_xlarge ? static_cast<StatePtr>(m_xlargeMainState.get()) : m_categoriesState.get();
}
WardrobeViewHelper::StatePtr WardrobeViewHelper::XLargeMainState() { return m_xlargeMainState.get(); }
WardrobeViewHelper::StatePtr WardrobeViewHelper::CategoriesState() { return m_categoriesState.get(); }
WardrobeViewHelper::StatePtr WardrobeViewHelper::AddOnsState() { return m_addOnsState.get(); }
WardrobeViewHelper::StatePtr WardrobeViewHelper::AddOnPreviewState() { return m_previewState.get(); }
WardrobeViewHelper::StatePtr WardrobeViewHelper::BuyGCState() { return m_buyState.get(); }

bool WardrobeViewHelper::Show()
{
    // When CanShow fails nothing is built; Close runs instead and the caller gets false.
    if (!CanShow()) {
        Close();
        return false;
    }
    m_shown = true;
    m_currentViewIndex = MAIN;
    // The views and the model exist before FORWARD enters the main state.
    m_screens.CreateViews(m_xlarge);
    m_items.Init(m_catalogue.AddOns ? m_catalogue.AddOns() : std::map<std::string, std::shared_ptr<Addons::AddOn>>{},
                 m_catalogue.Categories ? m_catalogue.Categories()
                                        : std::map<std::string, std::shared_ptr<Addons::AddOnCategory>>{},
                 m_catalogue.StoreInventory);
    m_stateManager.FireAction(MainState(), WardrobeAction::FORWARD);
    // Taps that were meant for the main page must not land on the wardrobe.
    m_stateManager.IgnoreUserInput = true;
    // The clock calls back on its own thread. The weak token is checked there and again on the UI
    // thread, since the helper may be gone in between.
    m_ignoreInputTimer = Runtime::Clock::Current()->ScheduleAfter(IgnoreInputAfterOpening, [alive = std::weak_ptr<void>(m_alive), this] {
        if (alive.expired())
            return;
        m_dialogs.RunOnUiThread([alive, this] {
            if (!alive.expired())
                m_stateManager.IgnoreUserInput = false;
        });
    });
    Subscribe(true);
    return true;
}

void WardrobeViewHelper::Hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    // The timer and the bus go first, so neither reaches views that are about to be dropped.
    Runtime::Clock::Current()->Cancel(m_ignoreInputTimer);
    Subscribe(false);
    m_stateManager.IgnoreUserInput = false;
    m_stateManager.FireAction(nullptr, WardrobeAction::CLOSE);
    m_selectedCategory.reset();
    // -1 makes ShowView ignore every request until the next Show.
    m_currentViewIndex = -1;
    m_screens.DropViews();
}

void WardrobeViewHelper::Subscribe(bool on)
{
    auto& bus = EventBus::Instance();
    // Subscribing while already subscribed, or unsubscribing while not, does nothing.
    if (on && !m_listener) {
        m_listener = std::make_shared<Listener>([this](std::int32_t id, const Events::EventData& data) { OnEvent(id, data); });
        for (auto id : SubscribedEvents)
            bus.AddListener(id, m_listener);
    } else if (!on && m_listener) {
        for (auto id : SubscribedEvents)
            bus.RemoveListener(id, m_listener);
        m_listener.reset();
    }
}

void WardrobeViewHelper::SubscribeBalanceChanged(std::function<void(std::int32_t)> listener)
{
    // There is at most one balance listener, so a new one replaces the last. Events that carry no
    // VcaBalanceChangeEvent are skipped.
    UnsubscribeBalanceChanged();
    m_balanceListener = std::make_shared<Listener>([listener = std::move(listener)](std::int32_t, const Events::EventData& data) {
        if (const auto* change = data.As<VirtualCurrency::VcaBalanceChangeEvent>())
            listener(change->Balance);
    });
    EventBus::Instance().AddListener(CommonEvents::VCA_BALANCE_CHANGED, m_balanceListener);
}

void WardrobeViewHelper::UnsubscribeBalanceChanged()
{
    if (!m_balanceListener)
        return;
    EventBus::Instance().RemoveListener(CommonEvents::VCA_BALANCE_CHANGED, m_balanceListener);
    m_balanceListener.reset();
}

void WardrobeViewHelper::ShowAddOnsView()
{
    WinUtils::Utils::Assert::State(!m_xlarge, "Can't show the AddOns view on the XLarge layout.");
    ShowView(ITEMS);
}

void WardrobeViewHelper::ShowView(int index)
{
    // Requests are ignored for buy-gold-coins or a later slot, for the current view, while the
    // current view is buy-gold-coins or later, and before Show or after Hide. Moving to a higher
    // index slides in from the right; going from 2 back to 1 comes in from the left.
    if (index >= BUY_GC || index == m_currentViewIndex || m_currentViewIndex >= BUY_GC || m_currentViewIndex < 0)
        return;
    m_screens.FlipTo(index, index > m_currentViewIndex);
    m_currentViewIndex = index;
}

bool WardrobeViewHelper::OnBackButtonPressed()
{
    auto* current = m_stateManager.GetCurrentState();
    // BACK is not fired while the buy-gold-coins state is current or while no state is. The key
    // counts as handled either way.
    if (current && current != m_buyState.get())
        m_stateManager.FireAction(WardrobeAction::BACK);
    return true;
}

// A failure here is logged and the event goes no further: nothing may escape to the
// thread that delivers it.
void WardrobeViewHelper::OnEvent(std::int32_t eventId, const Events::EventData& data)
{
    if (!m_shown)
        return;
    try {
        if (eventId == CommonEvents::ADDONS_ADDED) {
            if (!data.As<std::shared_ptr<Addons::AddOn>>())
                return;
            OnAddOnAdded(data);
        } else if (eventId == CommonEvents::ADDONS_CHANGED) {
            // A false result means an add-on was just enabled. Its next change event updates the
            // states, so this one goes no further.
            if (!data.As<std::vector<Addons::AddOnChangeEvent>>() || !OnAddOnsChanged(data))
                return;
        }
        // The preview state hears the event first. On each layout, the states that were not
        // created are null and skipped.
        for (auto* state : {AddOnPreviewState(), CategoriesState(), AddOnsState(), XLargeMainState()})
            if (state)
                state->OnEvent(eventId, data);
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Wardrobe event {0} failed", eventId);
    }
}

// Every new add-on joins the model, also while no category is selected, so that later
// change events for it find its item.
void WardrobeViewHelper::OnAddOnAdded(const Events::EventData& data)
{
    const auto& addOn = *data.As<std::shared_ptr<Addons::AddOn>>();
    if (!addOn)
        return;
    auto item = std::make_shared<WardrobeAddOnItem>(addOn, m_catalogue.StoreInventory);
    m_items.AddNewAddOn(item);
    // The shown list gains the item only when the new add-on belongs to the selected category.
    if (m_selectedCategory && addOn->CategoryMap()->contains(m_selectedCategory->Id()))
        AddOnsView().AddItemView(item);
}

bool WardrobeViewHelper::OnAddOnsChanged(const Events::EventData& data)
{
    const auto isWorn = [](AddOnState s) { return s == AddOnState::READY || s == AddOnState::ENABLED; };
    // This relies on the state order: every state from BOUGHT_NOT_INSTALLED on counts as owned.
    const auto isOwned = [](AddOnState s) { return s >= AddOnState::BOUGHT_NOT_INSTALLED; };
    for (const auto& change : *data.As<std::vector<Addons::AddOnChangeEvent>>()) {
        const auto& addOn = change.AddOn;
        if (!addOn)
            continue;
        // A freshly installed add-on is put on at once; the change that follows updates the views.
        if (!isWorn(change.PreviousState) && isWorn(addOn->State())) {
            m_shop.EnableAddOn(addOn);
            // Returning here also drops the rest of the batch.
            return false;
        }
        if (addOn->State() == AddOnState::INSTALL_ERROR)
            ShowInstallErrorDialog(*addOn);
        // With no category selected, only the install error is handled.
        if (!m_selectedCategory)
            continue;
        auto item = m_items.GetAddOnItem(addOn->Id());
        WinUtils::Utils::Assert::NotNull(item, "item", "Can't find the addon '{0}' in wardrobe items", addOn->Id());
        // On the my-items list, an add-on that stops being owned leaves the list. UpdateItemView
        // still runs for it afterwards.
        if (m_selectedCategory == m_items.GetMyItemsCategory() && isOwned(change.PreviousState) && !isOwned(addOn->State()))
            AddOnsView().RemoveItemView(item);
        AddOnsView().UpdateItemView(item);
    }
    return true;
}

void WardrobeViewHelper::ShowInstallErrorDialog(const Addons::AddOn& /*addOn*/)
{
    // An empty error line under the helper's tag, nothing shown: the add-on's item button
    // shows the failed install and offers it again, and the add-on manager has logged why.
    Logger::ErrorT(Tag, "");
}

} // namespace Veltrix::Parlora::Wardrobe::View
