/*
 * Wraps the runtime's web view for the pages. It removes the page bridge and passes its three
 * navigation events on with the address as fully encoded text. Every address, whether from
 * Navigate or from the page, runs through IsAllowed. A refused address is logged and raised as
 * UnsupportedUriSchemeIdentified, so listeners treat it as an address to leave for.
 */
#include "Parlora/Veltrix/XAML/PageWebView.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/web/WebView.h"

namespace Veltrix::XAML {

using Runtime::Xaml::WebView;

namespace {

constexpr const char* TAG = "PageWebView";

std::string ToText(const QUrl& uri) { return uri.toString(QUrl::FullyEncoded).toStdString(); }

} // namespace

PageWebView::PageWebView() : m_view(std::make_shared<WebView>())
{
    m_view->RemovePageBridge();
    m_connections.emplace_back(m_view->NavigationStarting.connect([this](WebView&, Runtime::Xaml::WebViewNavigationStartingEventArgs& e) {
        const std::string uri = ToText(e.Uri);
        if (!IsAllowed(uri)) {
            // Cancelled before Refuse reports it, so the page never starts loading it.
            e.Cancel = true;
            Refuse(uri);
            return;
        }
        // e.Cancel is handed on by reference, so a listener can still cancel an allowed address.
        NavigationStarting(uri, e.Cancel);
    }));
    m_connections.emplace_back(
        m_view->NavigationCompleted.connect([this](WebView&, const Runtime::Xaml::WebViewNavigationCompletedEventArgs& e) {
            NavigationCompleted(ToText(e.Uri), e.IsSuccess);
        }));
    m_connections.emplace_back(m_view->UnsupportedUriSchemeIdentified.connect(
        [this](WebView&, Runtime::Xaml::WebViewUnsupportedUriSchemeIdentifiedEventArgs& e) {
            UnsupportedUriSchemeIdentified(ToText(e.Uri), e.Handled);
        }));
}

PageWebView::~PageWebView() = default;

std::shared_ptr<QQuickItem> PageWebView::Element() { return m_view; }

void PageWebView::Navigate(const std::string& uri)
{
    if (!IsAllowed(uri)) {
        Refuse(uri);
        return;
    }
    m_view->Navigate(QUrl(QString::fromStdString(uri)));
}

void PageWebView::Refuse(const std::string& uri)
{
    WinUtils::Log::Logger::InfoT(TAG, "Not loaded in a page: {0}", uri);
    // Whatever a listener sets is ignored: the address has already been kept out.
    bool handled = false;
    UnsupportedUriSchemeIdentified(uri, handled);
}

} // namespace Veltrix::XAML
