#include "runtime/xaml/WindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <typeinfo>

namespace Runtime::Xaml {

namespace {

// Qt's Wayland window takes a token through a member that its library exports but declares
// only in its private headers, which the distribution does not ship:
// QtWaylandClient::QWaylandWindow::setXdgActivationToken(const QString&).
using TokenSetter = void (*)(void* window, const QString& token);

TokenSetter WaylandTokenSetter()
{
    return reinterpret_cast<TokenSetter>(
        ::dlsym(RTLD_DEFAULT, "_ZN15QtWaylandClient14QWaylandWindow21setXdgActivationTokenERK7QString"));
}

// The Wayland window whose platform part `platformWindow` is, or null. The platform part
// is a polymorphic base of the window; as the C++ ABI lays such an object out, the words
// before its virtual table give the distance to the whole object and the object's type.
void* WaylandWindowOf(void* platformWindow)
{
    const auto* table = *static_cast<const std::ptrdiff_t* const*>(platformWindow);
    const auto* type = reinterpret_cast<const std::type_info* const*>(table)[-1];
    if (!type || std::strncmp(type->name(), "N15QtWaylandClient", 18) != 0)
        return nullptr;
    return static_cast<char*>(platformWindow) + table[-2];
}

} // namespace

bool WindowActivation::UseToken(QWindow& window, const QString& token)
{
    if (token.isEmpty() || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || !window.handle())
        return false;
    const TokenSetter setter = WaylandTokenSetter();
    void* waylandWindow = setter ? WaylandWindowOf(window.handle()) : nullptr;
    if (!waylandWindow)
        return false;
    setter(waylandWindow, token);
    return true;
}

} // namespace Runtime::Xaml
