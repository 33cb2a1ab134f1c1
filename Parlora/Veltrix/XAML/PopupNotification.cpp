#include "Parlora/Veltrix/XAML/PopupNotification.h"

#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::XAML {

namespace {

ScreenPresenter<QCoro::Task<>(const std::string&, std::int32_t)>& ThePresenter()
{
    static ScreenPresenter<QCoro::Task<>(const std::string&, std::int32_t)> presenter;
    return presenter;
}

} // namespace

QCoro::Task<> PopupNotification::Show(std::string text, std::int32_t durationMs)
{
    const Presenter presenter = ThePresenter().Get();
    if (!presenter) {
        WinUtils::Log::Logger::WarnT("PopupNotification", "No notification view; not shown: {0}", text);
        co_return;
    }
    co_await presenter(text, durationMs);
}

void PopupNotification::SetPresenter(Presenter presenter) { ThePresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
