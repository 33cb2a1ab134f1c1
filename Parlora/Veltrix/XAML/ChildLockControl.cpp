#include "Parlora/Veltrix/XAML/ChildLockControl.h"

#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::XAML {

namespace {

ScreenPresenter<QCoro::Task<ChildLockResult>(ChildLockControl&)>& ThePresenter()
{
    static ScreenPresenter<QCoro::Task<ChildLockResult>(ChildLockControl&)> presenter;
    return presenter;
}

} // namespace

QCoro::Task<ChildLockResult> ChildLockControl::ShowAsPopupAsync()
{
    const Presenter presenter = ThePresenter().Get();
    if (!presenter) {
        WinUtils::Log::Logger::WarnT("ChildLockControl", "No child lock view; the lock stays shut");
        m_result = ChildLockResult::Dismissed;
        co_return m_result;
    }
    m_result = co_await presenter(*this);
    co_return m_result;
}

QCoro::Task<ChildLockResult> ChildLockControl::AskAsync()
{
    ChildLockControl lock;
    co_return co_await lock.ShowAsPopupAsync();
}

void ChildLockControl::SetPresenter(Presenter presenter) { ThePresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
