#include "Parlora/Veltrix/XAML/Info.h"

#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::XAML {

namespace {

ScreenPresenter<QCoro::Task<>()>& ThePresenter()
{
    static ScreenPresenter<QCoro::Task<>()> presenter;
    return presenter;
}

} // namespace

QCoro::Task<> Info::ShowAsPopupAsync()
{
    const Presenter presenter = ThePresenter().Get();
    if (!presenter) {
        WinUtils::Log::Logger::WarnT("Info", "No info menu view; not shown");
        co_return;
    }
    co_await presenter();
}

void Info::SetPresenter(Presenter presenter) { ThePresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
