#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

namespace Veltrix::XAML {

// The pack purchase screen. So far the calls that show it; the screen itself comes with
// the currency views, which install themselves with SetPresenter.
class BuyIapControl {
public:
    using OnHide = std::function<void()>;
    using Presenter = std::function<QCoro::Task<>(const std::string& callerId, bool slideIn, OnHide onHideCallback)>;

    BuyIapControl() = delete;

    // In child mode the child lock first; then the screen. True unless the lock stayed
    // shut. UI thread.
    static QCoro::Task<bool> ShowIapScreenWithChildModeCheck(std::string callerId, bool slideIn, bool dontLeaveGameState,
                                                            OnHide onHideCallback);
    // Shows the screen (leaving the game screen meanwhile unless told not to) and
    // completes when it closed. UI thread.
    static QCoro::Task<> ShowIapScreen(std::string callerId, bool slideIn, bool dontLeaveGameState, OnHide onHideCallback);
    static void SetPresenter(Presenter presenter);
};

} // namespace Veltrix::XAML
