/*
 * Gives out the single queue, constructed on the first Instance call.
 */
#include "engine/Utils/MessageQueue.h"

namespace Veltrix::Core::Utils {

MessageQueue& MessageQueue::Instance()
{
    static MessageQueue instance;
    return instance;
}

} // namespace Veltrix::Core::Utils
