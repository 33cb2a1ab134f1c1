#pragma once

#include "runtime/xaml/web/IWebEngineHost.h"

namespace Runtime::Xaml {

// IWebEngineHost over Qt WebEngine. UI thread only.
class WebEngineHost final : public IWebEngineHost {
public:
    void Start(const QByteArray& scheme, PackageReader reader) override;

private:
    bool m_started = false;
};

} // namespace Runtime::Xaml
