/*
 * Keeps a web view on the news address and turns either the first attempt to go elsewhere or the
 * close button into a single Finished. The constructor plugs the web view's element into
 * webviewElement, connects its two signals, then navigates. OnNavigationStarting and
 * OnUnsupportedUriScheme both end in Leave, which records ClickedUri once. ShowAsync and HideAsync
 * are PopupFade runs.
 */
#include "Parlora/Veltrix/XAML/NewsPopup.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"

#include <QUrl>

namespace Veltrix::XAML {

using UI::Animations::EasingFunction;
using UI::Themes::UITheme;

NewsPopup::NewsPopup(std::string newsUri, std::unique_ptr<IPageWebView> webView, QQuickItem* parent)
    : UserControl(parent), m_webView(std::move(webView))
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/NewsPopup.xaml");
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    UITheme::AssignSource(close, UITheme::Values().DefaultCloseButtonUri);
    close->Pressed.connect([this](UI::ImageButton*, auto&) { ClosePressed(); });
    if (m_webView) {
        Runtime::Xaml::Element::AppendChild(GetElement<QQuickItem>("webviewElement"), m_webView->Element());
        // m_connections is declared after m_webView, so it is destroyed first and the handlers are
        // disconnected before the web view goes.
        m_connections.emplace_back(
            m_webView->NavigationStarting.connect([this](const std::string& uri, bool& cancel) { OnNavigationStarting(uri, cancel); }));
        m_connections.emplace_back(m_webView->UnsupportedUriSchemeIdentified.connect(
            [this](const std::string& uri, bool& handled) { OnUnsupportedUriScheme(uri, handled); }));
    }
    // Navigated after the handlers are connected, so the first load is checked like any other.
    SetNewsUri(std::move(newsUri));
}

NewsPopup::~NewsPopup() = default;

void NewsPopup::SetNewsUri(std::string uri)
{
    m_newsUri = std::move(uri);
    if (m_webView)
        m_webView->Navigate(m_newsUri);
}

bool NewsPopup::IsNewsUri(const std::string& uri) const
{
    if (uri == m_newsUri)
        return true;
    const auto normalized = [](const std::string& text) {
        // "/a/./b/" and "/a/b" compare equal: dot segments are resolved and the trailing slash
        // dropped.
        return QUrl(QString::fromStdString(text)).adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash);
    };
    return normalized(uri) == normalized(m_newsUri);
}

void NewsPopup::OnNavigationStarting(const std::string& uri, bool& cancel)
{
    // Once finished, even the news address is cancelled.
    if (!m_finished && IsNewsUri(uri))
        return;
    cancel = true;
    Leave(uri);
}

void NewsPopup::OnUnsupportedUriScheme(const std::string& uri, bool& handled)
{
    handled = true;
    Leave(uri);
}

// No address, so the caller sees ClickedUri empty.
void NewsPopup::ClosePressed() { Leave(std::nullopt); }

// The first way out wins: later navigations of the page neither load nor change what
// the caller is told.
void NewsPopup::Leave(std::optional<std::string> clickedUri)
{
    if (m_finished)
        return;
    m_finished = true;
    m_clickedUri = std::move(clickedUri);
    Finished();
}

QCoro::Task<bool> NewsPopup::ShowAsync()
{
    return PopupFade::Run(this, 0.0F, 1.0F, FadeMilliseconds, EasingFunction::SineEaseInOut);
}

QCoro::Task<bool> NewsPopup::HideAsync()
{
    return PopupFade::Run(this, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseInOut);
}

} // namespace Veltrix::XAML
