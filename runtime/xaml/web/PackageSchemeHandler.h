#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace Runtime::Xaml {

// Serves the package's own web pages to the web view: "ms-appx-web:///<path>" is the
// file <path> of the package folder, resolved as StorageAddress resolves "ms-appx:///"
// (so no address leaves the package). A missing or refused file answers "not found".
// UI thread (the web engine calls it there).
class PackageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    static constexpr const char* Scheme = "ms-appx-web";

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Declares the scheme to the web engine; before the application object exists.
    static void RegisterScheme();
    // Installs one handler on the web views' default profile; later calls do nothing.
    static void InstallOnce();

    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

} // namespace Runtime::Xaml
