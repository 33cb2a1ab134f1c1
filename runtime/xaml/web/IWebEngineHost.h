#pragma once

#include "runtime/activation/IInspectable.h"

#include <QByteArray>
#include <QUrl>

#include <functional>

namespace Runtime::Xaml {

// The part of the web view that uses Qt WebEngine's C++ classes, in a library of its own
// ("Runtime.Xaml.WebEngineHost" in libWebEngineHost.so) that the first web view loads:
// a program that links the web engine starts it (and its graphics context) at launch,
// while most sessions never open a page. UI thread only.
class IWebEngineHost : public IInspectable {
public:
    // What the package scheme answers for one address.
    struct PackageReply {
        enum class Outcome { Found, Invalid, NotFound };
        Outcome Result = Outcome::NotFound;
        QByteArray MimeType;
        QByteArray Body;
    };
    using PackageReader = std::function<PackageReply(const QUrl& address)>;

    // Registers `scheme` (secure, path syntax, no local file access), starts the web
    // engine and installs, on the web views' default profile, a handler that answers the
    // scheme's GET requests with `reader` (other methods are denied). Later calls do
    // nothing.
    virtual void Start(const QByteArray& scheme, PackageReader reader) = 0;
};

} // namespace Runtime::Xaml
