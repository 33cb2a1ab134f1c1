/*
 * Decides which addresses pages may load and makes web views. A factory installed in a
 * function-local static is preferred over the real PageWebView. CanCreate is the step that starts
 * the web engine, so Create passes through it before building a real view. Both turn an engine or
 * construction failure into a logged warning and a "no" answer.
 */
#include "Parlora/Veltrix/XAML/IPageWebView.h"

#include "Parlora/Veltrix/XAML/PageWebView.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/web/PackageSchemeHandler.h"
#include "runtime/xaml/web/WebView.h"

#include <QUrl>

namespace Veltrix::XAML {

namespace {

IPageWebView::Factory& TheFactory()
{
    static IPageWebView::Factory factory;   // UI thread only
    return factory;
}

} // namespace

bool IPageWebView::IsAllowed(const std::string& uri)
{
    const QUrl url(QString::fromStdString(uri));
    // An address that does not parse is refused outright.
    if (!url.isValid())
        return false;
    // Lower-cased first, so "HTTPS" passes as well as "https".
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == QLatin1String(Runtime::Xaml::PackageSchemeHandler::Scheme);
}

bool IPageWebView::CanCreate()
{
    if (TheFactory())
        return true;
    // Without the engine's early set-up, no start is attempted.
    if (!Runtime::Xaml::WebView::IsInitialized())
        return false;
    try {
        Runtime::Xaml::WebView::StartEngine();
        return true;
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::WarnT("PageWebView", e, "The web engine cannot start; no page is shown");
        return false;
    }
}

std::unique_ptr<IPageWebView> IPageWebView::Create()
{
    // A factory's result is returned as it is, with no engine check.
    if (const auto& factory = TheFactory())
        return factory();
    if (!CanCreate())
        return nullptr;
    try {
        // Construction errors are logged and turned into null, so callers only need to check for
        // null.
        return std::make_unique<PageWebView>();
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::WarnT("PageWebView", e, "The web view cannot be made; no page is shown");
        return nullptr;
    }
}

// An empty factory makes the checks above fall through to the real engine again.
void IPageWebView::SetFactory(Factory factory) { TheFactory() = std::move(factory); }

} // namespace Veltrix::XAML
