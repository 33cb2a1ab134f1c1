/*
 * Every call activates the "Libvpx.MemUtils" component anew and asks it for the amount available.
 */
#include "engine/MemUtils.h"

#include "components/Libvpx/IMemUtils.h"
#include "runtime/activation/Activator.h"

namespace Veltrix {

int64_t MemUtils::TryAllocateMemory(int64_t bytes)
{
    return Runtime::Activator::Current().Activate<Libvpx::IMemUtils>("Libvpx.MemUtils")->AvailableMemory(bytes);
}

// Asking for 8 MB and getting 6 MB back gives false.
bool MemUtils::IsMemoryAvailable(int64_t bytes) { return TryAllocateMemory(bytes) >= bytes; }

} // namespace Veltrix
