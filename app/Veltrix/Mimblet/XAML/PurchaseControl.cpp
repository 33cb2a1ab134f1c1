/*
 * Implements the food-purchase popup. A process-wide guard lets only one opening run at a time:
 * ShowAfterChildModeCheck claims it and starts OpenAsync on the UI thread. OpenAsync passes the
 * child lock when child mode is on, holds game playback while the popup shows, and frees the guard
 * at the end. The popup is shown through the settable presenter, or the default popup helper when
 * none is set. The close button and Close both report Finished, and size changes switch the layout
 * between a wide and a narrow form.
 */
#include "app/Veltrix/Mimblet/XAML/PurchaseControl.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/PressedEventArgs.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "appframework/AppManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/StackPanel.h"

#include <QPointer>

namespace Veltrix::Mimblet::XAML {

using Core::AppManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::Grid;

namespace {

constexpr std::string_view TAG = "PurchaseControl";

// State shared by every PurchaseControl; each read and write of its fields happens under `lock`.
struct Guard {
    // Held only while the flags change (C# locks are re-entrant; nothing re-enters here).
    std::mutex lock;
    // True from a request's claim until OpenAsync ends, and it refuses further openings meanwhile.
    bool openButtonPressed = false;
    // Set by the first close press and cleared after the fade-out or at a new opening, so repeated
    // presses report Finished only once.
    bool closeButtonPressed = false;
    // When set, this is used in place of ShowAsPopupAsync to show the control.
    PurchaseControl::Presenter presenter;
};

Guard& TheGuard()
{
    // A function-local static, built on first use; the language makes that first construction
    // thread-safe.
    static Guard guard;
    return guard;
}

} // namespace

PurchaseControl::PurchaseControl(bool forceVideoButton) : m_forceVideoButton(forceVideoButton)
{
    // Registered before the markup loads, because the markup's CloseButton is an ImageButton.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    InitializeComponent("ms-appx:///Veltrix/Mimblet/XAML/PurchaseControl.xaml");
    m_closeButton = GetElement<UI::ImageButton>("CloseButton");
    m_headerBackground = GetElement<QQuickItem>("headerBackgroundElement");
    m_packsPanel = GetElement<QQuickItem>("PacksStackPanel");
    m_menuTitle = GetElement<QQuickItem>("menuTitleElement");
    UI::Themes::UITheme::AssignSource(m_closeButton, UI::Themes::UITheme::Values().DefaultCloseButtonUri);
    m_connections.emplace_back(m_closeButton->Pressed.connect([this](UI::ImageButton*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        CloseButtonPressed();
    }));
    m_connections.emplace_back(Element::Events(this).SizeChanged.connect([this](QQuickItem*, auto&) { OnSizeChanged(); }));
    // The offers (the free clip and the food packs) come from the game's food purchase
    // logic, which fills PacksStackPanel.
}

PurchaseControl::~PurchaseControl() = default;

void PurchaseControl::SetPresenter(Presenter presenter)
{
    std::lock_guard lock(TheGuard().lock);
    TheGuard().presenter = std::move(presenter);
}

bool PurchaseControl::OpeningInProgress()
{
    std::lock_guard lock(TheGuard().lock);
    return TheGuard().openButtonPressed;
}

void PurchaseControl::ShowAfterChildModeCheck()
{
    {
        // The test and the set are one step: two requests at once never both pass.
        std::lock_guard lock(TheGuard().lock);
        if (TheGuard().openButtonPressed)
            return;
        TheGuard().openButtonPressed = true;
        TheGuard().closeButtonPressed = false;
    }
    // The opening runs detached on the UI thread; the flag set above stays true until OpenAsync
    // clears it.
    Utils::CommonUtils::RunOnUIThread([] { Runtime::Forget(OpenAsync()); });
}

QCoro::Task<> PurchaseControl::OpenAsync()
{
    // Each failure is caught and logged, so the flag below is always cleared; if it were not, no
    // later request could open the popup.
    try {
        if (co_await CanShow()) {
            AppManager::PreventGamePlayback(PlaybackReason);
            // The inner catch keeps AllowGamePlayback paired with the PreventGamePlayback above
            // even when presenting throws.
            try {
                // Each opening presents a new control; false means the video button is not forced.
                co_await PresentAsPopup(std::make_shared<PurchaseControl>(false));
            } catch (const std::exception& e) {
                WinUtils::Log::Logger::ErrorT(TAG, "The purchase control failed: {0}", e.what());
            }
            AppManager::AllowGamePlayback(PlaybackReason);
        }
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::ErrorT(TAG, "The purchase control could not open: {0}", e.what());
    }
    std::lock_guard lock(TheGuard().lock);
    TheGuard().openButtonPressed = false;
}

QCoro::Task<> PurchaseControl::PresentAsPopup(std::shared_ptr<PurchaseControl> control)
{
    Presenter presenter;
    {
        std::lock_guard lock(TheGuard().lock);
        presenter = TheGuard().presenter;
    }
    if (presenter)
        co_await presenter(std::move(control));
    else
        co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(std::move(control));
}

QCoro::Task<bool> PurchaseControl::CanShow()
{
    // Outside child mode the child lock is not shown.
    if (!Parlora::ParloraApplicationSettings::IsChildMode())
        co_return true;
    // Game playback is held while the child lock shows, and only Success lets the purchase open.
    AppManager::PreventGamePlayback(ChildLockReason);
    Veltrix::XAML::ChildLockControl lock;
    const auto result = co_await lock.ShowAsPopupAsync();
    AppManager::AllowGamePlayback(ChildLockReason);
    co_return result == Veltrix::XAML::ChildLockResult::Success;
}

QCoro::Task<bool> PurchaseControl::ShowAsync()
{
    co_return co_await Veltrix::XAML::PopupFade::Run(this, 0, 1, FadeMilliseconds, UI::Animations::EasingFunction::Linear);
}

QCoro::Task<bool> PurchaseControl::HideAsync()
{
    // The control may be destroyed during the fade; the QPointer detects that, and the result is
    // then false.
    QPointer<PurchaseControl> self(this);
    const bool done = co_await Veltrix::XAML::PopupFade::Run(this, 1, 0, FadeMilliseconds, UI::Animations::EasingFunction::Linear);
    std::lock_guard lock(TheGuard().lock);
    // Clears the close flag once the fade-out ends, so the next popup's close button works.
    TheGuard().closeButtonPressed = false;
    co_return done && self;
}

void PurchaseControl::CloseButtonPressed()
{
    {
        std::lock_guard lock(TheGuard().lock);
        if (TheGuard().closeButtonPressed)
            return;
        TheGuard().closeButtonPressed = true;
    }
    Finished();
}

void PurchaseControl::Close() { Finished(); }

void PurchaseControl::OnSizeChanged()
{
    // A height of 800 on a non-phone moves the title up by 20; smaller heights or phones move it
    // up by 10.
    const bool tall = height() > 700 && !Utils::CommonUtils::IsPhone();
    Element::SetMargin(m_menuTitle, {0, tall ? -20.0 : -10.0, 0, 0});
    // Wide means width over height above 1.4, as with 1280x720 (about 1.78); the zero check avoids
    // dividing by zero. A wide layout puts the ribbon in row 1 alone and lays the packs side by
    // side, while a narrow one spans the shelf over rows 0 and 1 and stacks the packs.
    const bool wide = height() > 0 && width() / height() > 1.4;
    m_menuTitle->setHeight(wide ? 80 : 65);
    UI::Themes::UITheme::AssignImageSource(m_headerBackground, wide ? "ms-appx:///Assets/header_ribbon.png" : "ms-appx:///Assets/shelf.png");
    Grid::SetRow(m_headerBackground, wide ? 1 : 0);
    Grid::SetRowSpan(m_headerBackground, wide ? 1 : 2);
    if (auto* packs = qobject_cast<Runtime::Xaml::StackPanel*>(m_packsPanel))
        packs->SetOrientation(wide ? Runtime::Xaml::StackPanel::Horizontal : Runtime::Xaml::StackPanel::Vertical);
    // The packs get the width less 40, never below 0, and a narrow layout caps that at 450: width
    // 600 gives 450, and width 300 gives 260.
    m_packsPanel->setWidth(wide ? std::max(0.0, width() - 40) : std::min(450.0, std::max(0.0, width() - 40)));
}

} // namespace Veltrix::Mimblet::XAML
