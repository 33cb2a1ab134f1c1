#pragma once

#include "runtime/xaml/web/IWebEngineHost.h"

#include <QWebEngineUrlSchemeHandler>

namespace Runtime::Xaml {

// Answers the package scheme's requests with the reader the host was started with:
// GET only, a refused address as invalid, a missing file as not found. UI thread (the
// web engine calls it there).
class PackageRequestHandler : public QWebEngineUrlSchemeHandler {
public:
    PackageRequestHandler(IWebEngineHost::PackageReader reader, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), m_reader(std::move(reader))
    {
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    IWebEngineHost::PackageReader m_reader;
};

} // namespace Runtime::Xaml
