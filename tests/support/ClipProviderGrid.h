#pragma once

// The process-wide clip provider keeps the grid manager an app context lent it, and its
// clip manager another reference: a test that made a context ends with this, so that the
// context's grid manager, and the settings store under it, go with the test.

#include "ads/VideoClipProvider.h"
#include "ads/VideoClips/VideoClipManager.h"

namespace TestSupport {

inline void ForgetClipProviderGrid()
{
    const auto provider = Veltrix::Core::VideoClipProvider::Instance();
    provider->SetGridManager(nullptr);
    if (const auto& manager = provider->VideoClipManager())
        manager->SetGridManager(nullptr);
}

} // namespace TestSupport
