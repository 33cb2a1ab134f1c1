/*
 * Defines TimePoint's static logger switch, initially true.
 */
#include "platform/PCL/Diagnostics/TimePoint.h"

namespace PlatformPCL::Diagnostics {

bool TimePoint::LoggerEnabled = true;

} // namespace PlatformPCL::Diagnostics
