/*
 * Keeps the auto-rotation preference in one atomic, so any thread reads or sets it without a lock;
 * it starts as None.
 */
#include "runtime/display/DisplayInformation.h"

#include <atomic>

namespace Runtime {

namespace {
std::atomic<DisplayOrientations> autoRotationPreferences{DisplayOrientations::None};
} // namespace

DisplayOrientations DisplayInformation::AutoRotationPreferences() { return autoRotationPreferences.load(); }

void DisplayInformation::SetAutoRotationPreferences(DisplayOrientations orientations)
{
    autoRotationPreferences.store(orientations);
}

} // namespace Runtime
