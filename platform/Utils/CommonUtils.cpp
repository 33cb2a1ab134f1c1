#include "platform/Utils/CommonUtils.h"

#include "runtime/threading/UiThread.h"

#include <utility>

namespace Veltrix::Utils {

void CommonUtils::RunOnMainThreadAsync(std::function<void()> action)
{
    Runtime::PostToUiThread(std::move(action));
}

} // namespace Veltrix::Utils
