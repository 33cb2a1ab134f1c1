#include "Parlora/Veltrix/XAML/BuyIapControl.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::XAML {

namespace {

constexpr const char* Reason = "IapScreen";

ScreenPresenter<QCoro::Task<>(const std::string&, bool, BuyIapControl::OnHide)>& ThePresenter()
{
    static ScreenPresenter<QCoro::Task<>(const std::string&, bool, BuyIapControl::OnHide)> presenter;
    return presenter;
}

} // namespace

QCoro::Task<bool> BuyIapControl::ShowIapScreenWithChildModeCheck(std::string callerId, bool slideIn, bool dontLeaveGameState,
                                                                 OnHide onHideCallback)
{
    bool passed = true;
    if (Parlora::ParloraApplicationSettings::IsChildMode()) {
        const ChildLockResult result = co_await ChildLockControl::AskAsync();
        passed = result == ChildLockResult::Success;
    }
    if (passed)
        co_await ShowIapScreen(std::move(callerId), slideIn, dontLeaveGameState, std::move(onHideCallback));
    co_return passed;
}

QCoro::Task<> BuyIapControl::ShowIapScreen(std::string callerId, bool slideIn, bool dontLeaveGameState, OnHide onHideCallback)
{
    const Presenter presenter = ThePresenter().Get();
    if (!presenter) {
        WinUtils::Log::Logger::WarnT("BuyIapControl", "No pack screen view; not shown for {0}", callerId);
        co_return;
    }
    if (!dontLeaveGameState)
        UI::GameScreenHost::LeaveGameScreen(Reason);
    // A screen that fails still gives the game screen back.
    try {
        co_await presenter(callerId, slideIn, std::move(onHideCallback));
    } catch (...) {
        if (!dontLeaveGameState)
            UI::GameScreenHost::EnterGameScreen(Reason);
        throw;
    }
    if (!dontLeaveGameState)
        UI::GameScreenHost::EnterGameScreen(Reason);
}

void BuyIapControl::SetPresenter(Presenter presenter) { ThePresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
