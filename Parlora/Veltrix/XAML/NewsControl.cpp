/*
 * Shows the news page through the installed presenter when there is one, or else as a NewsPopup in
 * a popup, and afterwards copies out the link the user followed.
 */
#include "Parlora/Veltrix/XAML/NewsControl.h"

#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "Parlora/Veltrix/XAML/NewsPopup.h"
#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::XAML {

namespace {

ScreenPresenter<QCoro::Task<>(NewsControl&)>& NewsPresenter()
{
    static ScreenPresenter<QCoro::Task<>(NewsControl&)> presenter;
    return presenter;
}

} // namespace

QCoro::Task<> NewsControl::ShowAsPopupAsync()
{
    // The presenter alone must set ClickedUri; this path leaves it as it was.
    if (const Presenter presenter = NewsPresenter().Get()) {
        co_await presenter(*this);
        co_return;
    }
    auto webView = IPageWebView::Create();
    if (!webView)
        WinUtils::Log::Logger::WarnT("NewsControl", "No web view; the news page stays empty: {0}", m_newsUri);
    auto popup = std::make_shared<NewsPopup>(m_newsUri, std::move(webView));
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(popup, 0, true);
    m_clickedUri = popup->ClickedUri();
}

void NewsControl::SetPresenter(Presenter presenter) { NewsPresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
