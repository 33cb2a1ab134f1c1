#pragma once

#include "runtime/xaml/UserControl.h"

#include <memory>

namespace Veltrix::XAML {

// A page that hosts any control full screen, optionally with a close button that goes
// back. It takes both from the arguments of the navigation that made it. UI thread only.
class NewPage : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr const char* UserControlKey = "userControl";
    static constexpr const char* CloseButtonVisible = "closeButtonVisible";

    NewPage();

    // Navigates to a new page showing the control.
    static void Show(std::shared_ptr<QQuickItem> userControl, bool closeButtonVisible);

    void ClosePressed();
};

} // namespace Veltrix::XAML
