/*
 * Builds a promotion page. It registers the image button type, loads the markup, inserts a web
 * view control as LayoutRoot's first child, and routes the close button and web view events into
 * the page's own signals. The controller connected to WebContentClicked and Closing decides what
 * opens and when the page leaves. The page owns all connections as scoped connections, so they end
 * when it is destroyed.
 */
#include "network/Promo/PromoPage.h"

#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "network/Promo/PromoLink.h"
#include "network/Web/ImageButton.h"
#include "network/Web/WebViewControl.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"

namespace Veltrix::Gleamnet::Promo {

using Navigation::NavigationManager;
using WinUtils::Log::Logger;

PromoPage::PromoPage(Texts texts, std::string_view markup)
    : m_texts(texts), m_uri(NavigationManager::GetArgumentByName<std::string>(UriKey))
{
    // Registered before InitializeComponent, because the markup just loaded uses this control
    // type.
    Runtime::Xaml::QmlTypes::RegisterControl<Web::ImageButton>("GleamnetImageButton");
    InitializeComponent(markup);
    m_webControl = std::make_shared<Web::WebViewControl>();
    Runtime::Xaml::Element::InsertChild(GetElement<QQuickItem>("LayoutRoot"), 0, m_webControl);
    auto* close = GetElement<Web::ImageButton>("CloseBtn");
    close->SetSource(std::string(CloseButtonUri));
    m_connections.emplace_back(close->Click.connect([this](Web::ImageButton&) { CloseBtn_Click(); }));
    m_connections.emplace_back(m_webControl->NavigationStarting.connect([this](const std::string& uri, bool& cancel) {
        // The navigation is cancelled only when a handler answered true.
        if (AskWebContentClicked(uri))
            cancel = true;
    }));
    if (auto* view = m_webControl->WebView()) {
        // Addresses the web view never loads (store and app links) reach the page here.
        m_connections.emplace_back(view->UnsupportedUriSchemeIdentified.connect([this](const std::string& uri, bool& handled) {
            // A true answer marks the link handled. Otherwise the link opens nothing and only the
            // info line is written.
            if (AskWebContentClicked(uri))
                handled = true;
            else
                Logger::InfoT(m_texts.tag, "Link not opened: {0} is no address a page loads, and it is not marked to open outside the app (\"{1}\")",
                              PromoLink::Logged(uri), PromoLink::Marker);
        }));
    }
    m_connections.emplace_back(NavigationManager::PageExit.connect([this](const Navigation::PageType&) {
        // PageExit is raised for any page, so the closing line is logged only when this page is
        // the one being left.
        if (NavigationManager::CurrentPage() == this)
            OnNavigatedFrom();
    }));

    Logger::InfoT(m_texts.tag, m_texts.opening);
    if (auto* view = m_webControl->WebView())
        view->Navigate(m_uri);
}

PromoPage::~PromoPage() = default;

void PromoPage::OnNavigatedFrom() { Logger::InfoT(m_texts.tag, m_texts.closing); }

void PromoPage::CloseBtn_Click()
{
    Logger::InfoT(m_texts.tag, "Close button clicked");
    Closing(*this);
}

bool PromoPage::AskWebContentClicked(const std::string& uri)
{
    // With no slot connected, the signal returns an empty optional, which counts as false, so the
    // web view opens the address.
    const auto answer = WebContentClicked(uri);
    return answer && *answer;
}

} // namespace Veltrix::Gleamnet::Promo
