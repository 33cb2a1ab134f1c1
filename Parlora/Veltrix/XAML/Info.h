#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace Veltrix::XAML {

// The info menu page. So far only the call that shows it; the page itself comes with the
// menus, which install themselves with SetPresenter.
class Info {
public:
    using Presenter = std::function<QCoro::Task<>()>;

    Info() = delete;

    // Shows the menu as a popup with the back key closing it; completes when it closed.
    // UI thread.
    static QCoro::Task<> ShowAsPopupAsync();
    static void SetPresenter(Presenter presenter);
};

} // namespace Veltrix::XAML
