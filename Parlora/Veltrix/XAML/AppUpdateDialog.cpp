#include "Parlora/Veltrix/XAML/AppUpdateDialog.h"

#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::XAML {

namespace {

ScreenPresenter<void(AppUpdateDialog&, bool)>& ThePresenter()
{
    static ScreenPresenter<void(AppUpdateDialog&, bool)> presenter;
    return presenter;
}

} // namespace

void AppUpdateDialog::Show() { Present(true); }

void AppUpdateDialog::Hide() { Present(false); }

void AppUpdateDialog::Present(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (const Presenter presenter = ThePresenter().Get())
        presenter(*this, shown);
    else if (shown)
        WinUtils::Log::Logger::WarnT("AppUpdateDialog", "No dialog view; not shown: {0}", m_link);
}

void AppUpdateDialog::SetPresenter(Presenter presenter) { ThePresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
