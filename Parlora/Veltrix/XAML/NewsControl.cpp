#include "Parlora/Veltrix/XAML/NewsControl.h"

#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::XAML {

namespace {

ScreenPresenter<QCoro::Task<>(NewsControl&)>& ThePresenter()
{
    static ScreenPresenter<QCoro::Task<>(NewsControl&)> presenter;
    return presenter;
}

} // namespace

QCoro::Task<> NewsControl::ShowAsPopupAsync()
{
    const Presenter presenter = ThePresenter().Get();
    if (!presenter) {
        WinUtils::Log::Logger::WarnT("NewsControl", "No web page view; not shown: {0}", m_newsUri);
        co_return;
    }
    co_await presenter(*this);
}

void NewsControl::SetPresenter(Presenter presenter) { ThePresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
