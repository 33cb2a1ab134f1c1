/*
 * Every callback ignores its arguments and keeps no state, so it fits wherever a listener is
 * required but no add-on should change.
 */
#pragma once

#include "economy/Addons/IDownloadStatusUpdateListener.h"

namespace Veltrix::Parlora::Addons {

// Follows an installation nobody shows.
class DummyStatusUpdateListener final : public IDownloadStatusUpdateListener {
public:
    void OnStarted() override {}
    void OnPending() override {}
    void OnProgressChange(std::int32_t, bool) override {}
    void OnFinished() override {}
    void OnCanceled() override {}
    void OnError(std::exception_ptr) override {}
};

} // namespace Veltrix::Parlora::Addons
