/*
 * Holds the single profiler, constructed once on the first Instance call.
 */
#include "engine/Utils/MemoryProfilingHelper.h"

namespace Veltrix::Core::Utils {

MemoryProfilingHelper& MemoryProfilingHelper::Instance()
{
    static MemoryProfilingHelper instance;
    return instance;
}

} // namespace Veltrix::Core::Utils
