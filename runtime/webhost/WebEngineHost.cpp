#include "runtime/webhost/WebEngineHost.h"

#include "runtime/webhost/PackageRequestHandler.h"
#if defined(MIMBLET_SANITIZE)
#include "runtime/webhost/EngineLeakFilter.h"
#endif

#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace Runtime::Xaml {

void WebEngineHost::Start(const QByteArray& scheme, PackageReader reader)
{
    if (m_started)
        return;
#if defined(MIMBLET_SANITIZE)
    // Before the engine's first allocations (its profile starts it).
    EngineLeakFilter::Install();
#endif
    // The scheme is declared before the engine's first profile exists.
    QWebEngineUrlScheme declared(scheme);
    declared.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Secure like https; no local access: the pages reach no file outside this scheme.
    declared.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(declared);
    // No QtWebEngineQuick::initialize: the process made the shared graphics context
    // before it loaded this library (WebView::StartEngine), all that call would do, and
    // made after the application it is a deprecated path.
    auto* profile = QQuickWebEngineProfile::defaultProfile();
    if (!profile->urlSchemeHandler(scheme))
        profile->installUrlSchemeHandler(scheme, new PackageRequestHandler(std::move(reader), profile));   // the profile owns it
    m_started = true;
}

} // namespace Runtime::Xaml
