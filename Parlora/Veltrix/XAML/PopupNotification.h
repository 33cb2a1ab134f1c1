#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <string>

namespace Veltrix::XAML {

// A text bubble over the page. So far only the call that shows it; the bubble itself
// comes with the UI framework's popups, which install themselves with SetPresenter.
class PopupNotification {
public:
    using Presenter = std::function<QCoro::Task<>(const std::string& text, std::int32_t durationMs)>;

    PopupNotification() = delete;

    // Shows the text for durationMs (-1: until the user closes it); completes when the
    // bubble is gone. UI thread.
    static QCoro::Task<> Show(std::string text, std::int32_t durationMs);
    static void SetPresenter(Presenter presenter);
};

} // namespace Veltrix::XAML
