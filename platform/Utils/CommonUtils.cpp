/*
 * Static helpers that forward to the runtime's UI-thread calls, the device manager, the popup host
 * and localization, and that read geometry from the current window. WindowSize, IsFullScreen and
 * PixelRatio each look up the current window afresh. Without a window they give an empty size,
 * false and 1.0, so the screen getters return 0 and IsApplicationLandscape takes its
 * non-full-screen answer.
 */
#include "platform/Utils/CommonUtils.h"

#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/PopupHost.h"
#include "platform/WinUtils/DeviceManager.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Window.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <mutex>
#include <utility>

namespace Veltrix::Utils {

namespace {

QSizeF WindowSize()
{
    const auto* window = Runtime::Xaml::Window::Current();
    return window ? window->Size() : QSizeF();
}

bool IsFullScreen()
{
    const auto* window = Runtime::Xaml::Window::Current();
    return window && window->Native().visibility() == QWindow::FullScreen;
}

double PixelRatio()
{
    const auto* window = Runtime::Xaml::Window::Current();
    return window ? window->Native().devicePixelRatio() : 1.0;
}

} // namespace

void CommonUtils::RunOnMainThreadAsync(std::function<void()> action)
{
    Runtime::PostToUiThread(std::move(action));
}

void CommonUtils::RunOnUIThread(const std::function<void()>& action)
{
    Runtime::RunOnUiThread(action);
}

std::string CommonUtils::CreatePlatformUri(const std::optional<std::string>& path, const std::optional<std::string>& libName)
{
    if (!path)
        throw Runtime::ArgumentException("Path cannot be null", "path");
    const std::string_view relative = path->starts_with('/') ? std::string_view(*path).substr(1) : std::string_view(*path);
    if (libName)
        return "ms-appx:///" + *libName + "/" + std::string(relative);
    return "ms-appx:///" + std::string(relative);
}

QCoro::Task<> CommonUtils::ShowNoInternetDialogAsync()
{
    co_await PopupHost::ShowNotificationUntilClosedAsync(Parlora::Localization::LocalizationManager::NoInternetConnection(), -1);
}

bool CommonUtils::IsInternetConnectionAvailable()
{
    // Anything the device manager throws reads as offline instead of reaching the caller.
    try {
        return WinUtils::DeviceManager::Current()->IsNetworkAvaliable();
    } catch (...) {
        return false;
    }
}

bool CommonUtils::IsPhone()
{
    return WinUtils::DeviceManager::Current()->OSType() == WinUtils::Device::WinType::WindowsPhone;
}

int CommonUtils::ScreenWidth()
{
    return static_cast<int>(PreciseScreenWidth());
}

int CommonUtils::ScreenHeight()
{
    return static_cast<int>(PreciseScreenHeight());
}

double CommonUtils::PreciseScreenWidth()
{
    return WindowSize().width();
}

double CommonUtils::PreciseScreenHeight()
{
    return WindowSize().height();
}

float CommonUtils::ScreenRatio()
{
    const int height = ScreenHeight();
    // A zero height gives 0 instead of dividing by zero. Both sides are truncated first, so 1279.6
    // x 719.6 gives 1279 / 719.
    return height == 0 ? 0.0f : static_cast<float>(ScreenWidth()) / static_cast<float>(height);
}

int CommonUtils::RealScreenWidth()
{
    // The multiplication happens before truncation, so 800.5 view pixels at a ratio of 2 give
    // 1601.
    return static_cast<int>(PreciseScreenWidth() * PixelRatio());
}

int CommonUtils::RealScreenHeight()
{
    return static_cast<int>(PreciseScreenHeight() * PixelRatio());
}

bool CommonUtils::IsApplicationLandscape()
{
    // The phone check comes first, so a phone never counts as landscape, even when full screen.
    if (IsPhone())
        return false;
    if (IsFullScreen())
        return PreciseScreenWidth() > PreciseScreenHeight();
    return true;
}

bool CommonUtils::IsApplicationSnapped()
{
    return !IsFullScreen();
}

std::string CommonUtils::AppName()
{
    static std::once_flag read;
    static std::string appName;
    // The first caller fills the value under call_once, and later callers on any thread get a copy
    // of it. An empty localized name falls back to Qt's application display name.
    std::call_once(read, [] {
        appName = Parlora::Localization::LocalizationManager::AppName();
        if (appName.empty())
            appName = QGuiApplication::applicationDisplayName().toStdString();
    });
    return appName;
}

} // namespace Veltrix::Utils
