/*
 * Decides once per process whether the device counts as low on memory, by asking the VP8
 * component's probe for the threshold amount, and frees caches on request. IsLowMemoryDevice keeps
 * ProbeLowMemory's answer in a function-local static, so the probe runs at most once.
 * ReleaseUnusedMemory clears image caches, compiled markup and the window's spare resources, then
 * hands freed heap back.
 */
#include "platform/Utils/MemoryUtils.h"

#include "components/Libvpx/IMemUtils.h"
#include "platform/Utils/ImageUtils.h"
#include "runtime/activation/Activator.h"
#include "runtime/memory/HeapMemory.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/Window.h"

#include <QDebug>
#include <QQuickWindow>

#include <exception>

namespace Veltrix::Utils {

bool MemoryUtils::IsLowMemoryDevice()
{
    // The static is set on the first call only, so a probe that failed is not retried later in the
    // process.
    static const bool isLowMemoryDevice = ProbeLowMemory();
    return isLowMemoryDevice;
}

bool MemoryUtils::ProbeLowMemory()
{
    try {
        const auto probe = Runtime::Activator::Current().Activate<Libvpx::IMemUtils>("Libvpx.MemUtils");
        return probe->AvailableMemory(lowEndDeviceMemoryThreshold) < lowEndDeviceMemoryThreshold;
    } catch (const std::exception& e) {
        qWarning("MemoryUtils: the memory probe failed, taking this for a low-memory device: %s", e.what());
        return true;
    }
}

void MemoryUtils::ReleaseUnusedMemory()
{
    Runtime::AssertUiThread();
    ImageUtils::ClearImageCache(true, true, true, true);
    Runtime::Xaml::Markup::ReleaseCompiled();
    // Qt's cache of pictures no element shows any more, and the scene graph's spare resources.
    if (auto* window = Runtime::Xaml::Window::Current())
        window->Native().releaseResources();
    // Called last so that memory freed by the steps above is among what is handed back.
    Runtime::HeapMemory::ReleaseFreed();
}

} // namespace Veltrix::Utils
