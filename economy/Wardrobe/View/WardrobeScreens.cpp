/*
 * Owns the wardrobe's views inside the page's panel and flips between them. CreateViews builds the
 * views, fits the slot views to the panel and starts on the main one. FlipTo animates to a slot by
 * index, and DropViews detaches and frees them all. The child lock and the offers screen run as
 * detached coroutines that report back only while this object lives.
 */
#include "economy/Wardrobe/View/WardrobeScreens.h"

#include "Parlora/Veltrix/UI/State/WardrobeAction.h"
#include "Parlora/Veltrix/UI/ViewFlipper.h"
#include "Parlora/Veltrix/XAML/BuyIapControl.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "economy/Wardrobe/View/FitToHost.h"
#include "economy/Wardrobe/View/WardrobeAddOnPreviewView.h"
#include "economy/Wardrobe/View/WardrobeAddOnsView.h"
#include "economy/Wardrobe/View/WardrobeCategoriesView.h"
#include "economy/Wardrobe/View/WardrobeXlargeMainView.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Events/PABigQueryEventParams.h"
#include "runtime/tasks/TaskPolicies.h"

#include <QQuickItem>

namespace Veltrix::Parlora::Wardrobe::View {

using Events::PABigQueryEventParams;

WardrobeScreens::WardrobeScreens(QQuickItem* parentViewGroup, IWardrobeDialogs& dialogs)
    : m_parentViewGroup(parentViewGroup), m_dialogs(dialogs)
{
}

WardrobeScreens::~WardrobeScreens() { DropViews(); }

void WardrobeScreens::CreateViews(bool xlarge)
{
    m_categoriesView = std::make_shared<WardrobeCategoriesView>(m_dialogs);
    m_addOnsView = std::make_shared<WardrobeAddOnsView>(m_dialogs);
    m_previewView = std::make_shared<WardrobeAddOnPreviewView>(m_dialogs);
    // Slots by layout: on xlarge, 0 is the combined main view holding the categories and add-ons
    // views, and 1 is the preview. Otherwise 0 is categories, 1 add-ons and 2 preview. FlipTo's
    // indexes are these positions.
    QQuickItem* main = m_categoriesView.get();
    if (xlarge) {
        m_xlargeMainView = std::make_shared<WardrobeXlargeMainView>(m_categoriesView, m_addOnsView);
        m_xlargeMainView->HeaderView().Init(m_stateManager, &UI::State::WardrobeAction::BACK);
        main = m_xlargeMainView.get();
        m_slots = {main, m_previewView.get()};
    } else {
        m_slots = {main, m_addOnsView.get(), m_previewView.get()};
    }
    // Every slot starts hidden. Only the main view is shown at the end, and FlipTo reveals the
    // others.
    for (auto* view : m_slots) {
        FitToHost(view, m_parentViewGroup);
        view->setVisible(false);
    }
    // Each view's Init takes m_stateManager, so SetStateManager must come before this call.
    m_categoriesView->Init(m_stateManager);
    m_addOnsView->Init(m_stateManager);
    m_previewView->Init(m_stateManager);
    // The flipper takes the panel's size as it is at this moment.
    m_flipper = std::make_unique<UI::ViewFlipper>(m_parentViewGroup, float(m_parentViewGroup->width()),
                                                  float(m_parentViewGroup->height()));
    m_flipper->SetCurrentView(main);
    main->setVisible(true);
}

void WardrobeScreens::DropViews()
{
    // The flipper goes first, then the slot views leave the panel before their owners are
    // released. A second call finds no slots and null pointers, and does nothing.
    m_flipper.reset();
    for (auto* view : m_slots)
        view->setParentItem(nullptr);
    m_slots.clear();
    m_xlargeMainView.reset();
    m_previewView.reset();
    m_addOnsView.reset();
    m_categoriesView.reset();
}

// These three dereference without a check, so they may only be called between CreateViews and
// DropViews.
IWardrobeCategoriesView& WardrobeScreens::CategoriesView() { return *m_categoriesView; }
IWardrobeAddOnsView& WardrobeScreens::AddOnsView() { return *m_addOnsView; }
IWardrobeAddOnPreviewView& WardrobeScreens::AddOnPreviewView() { return *m_previewView; }

void WardrobeScreens::UpdateXLargeGoldCoinBalance(std::int32_t balance)
{
    if (m_xlargeMainView)
        m_xlargeMainView->UpdateGoldCoinBalance(balance);
}

void WardrobeScreens::FlipTo(int slot, bool fromRight)
{
    // Ignored before CreateViews, after DropViews and for an index outside the slots. On the phone
    // layout, FlipTo(2, true) slides the preview in from the right.
    if (!m_flipper || slot < 0 || slot >= static_cast<int>(m_slots.size()))
        return;
    m_slots[static_cast<std::size_t>(slot)]->setVisible(true);
    m_flipper->FlipToView(m_slots[static_cast<std::size_t>(slot)],
                          fromRight ? UI::ViewFlipper::Animation::FromRight : UI::ViewFlipper::Animation::FromLeft);
}

QQuickItem* WardrobeScreens::CurrentView() const { return m_flipper ? m_flipper->CurrentView() : nullptr; }

void WardrobeScreens::StartParentalCheck(std::function<void(bool passed)> done)
{
    // The coroutine lambda takes its inputs as parameters, not captures, so they live in the
    // coroutine frame. `done` runs only if m_alive, released with this object, still exists when
    // the child lock answers.
    Runtime::Forget([](std::weak_ptr<void> alive, std::function<void(bool)> done) -> QCoro::Task<> {
        const auto result = co_await Veltrix::XAML::ChildLockControl::AskAsync();
        if (!alive.expired())
            done(result == Veltrix::XAML::ChildLockResult::Success);
    }(m_alive, std::move(done)));
}

void WardrobeScreens::ReportGetCoinsClick()
{
    Events::EventTracker::Instance()->AddEvent(PABigQueryEventParams::GroupId::GcClick, PABigQueryEventParams::EventId::GetCoins,
                                               std::string(), PABigQueryEventParams::ScreenId::Wardrobe);
}

void WardrobeScreens::ShowIapScreen(std::function<void()> closed)
{
    // As with the child lock, `closed` runs only while this object lives.
    Runtime::Forget([](std::weak_ptr<void> alive, std::function<void()> closed) -> QCoro::Task<> {
        co_await Veltrix::XAML::BuyIapControl::ShowIapScreen({}, true, false, {});
        if (!alive.expired())
            closed();
    }(m_alive, std::move(closed)));
}

void WardrobeScreens::CloseIapScreen() { Veltrix::XAML::BuyIapControl::CloseIapScreen(); }

} // namespace Veltrix::Parlora::Wardrobe::View
