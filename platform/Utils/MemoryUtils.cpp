#include "platform/Utils/MemoryUtils.h"

#include "components/Libvpx/IMemUtils.h"
#include "runtime/activation/Activator.h"

#include <QDebug>

#include <exception>

namespace Veltrix::Utils {

bool MemoryUtils::IsLowMemoryDevice()
{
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

} // namespace Veltrix::Utils
