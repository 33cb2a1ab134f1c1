#pragma once

#include "economy/Addons/AddOnState.h"
#include "economy/Addons/IDownloadStatusUpdateListener.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace Veltrix::Parlora::Addons {

class AddOn;

// Moves an add-on through its installation states and announces each change with
// ADDONS_CHANGED. Progress is announced at most once per 250 ms of the process clock; the
// other changes every time. UI thread.
class DefaultStatusUpdateListener final : public IDownloadStatusUpdateListener {
public:
    static constexpr const char* TAG = "DefaultStatusUpdateListener";
    static constexpr std::int64_t ProgressAnnouncementMs = 250;

    explicit DefaultStatusUpdateListener(std::shared_ptr<AddOn> addOn) : addOn(std::move(addOn)) {}

    bool IsFinished() const { return isFinished; }

    void OnStarted() override;
    void OnPending() override;
    void OnProgressChange(std::int32_t percent, bool isExtracting) override;
    void OnFinished() override;
    void OnCanceled() override;
    void OnError(std::exception_ptr error) override;

private:
    void Announce(AddOnState previousState) const;

    std::shared_ptr<AddOn> addOn;
    std::int64_t lastEventFiredTicks = std::numeric_limits<std::int32_t>::min();
    bool isFinished = false;
};

} // namespace Veltrix::Parlora::Addons
