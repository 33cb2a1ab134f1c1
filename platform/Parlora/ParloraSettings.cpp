/*
 * Keeps the process-wide build mode in one function-local static whose mutex guards every read and
 * write; each test works on the copy BuildMode returns, so the lock is never held while comparing.
 */
#include "platform/Parlora/ParloraSettings.h"

#include <mutex>
#include <utility>

namespace Veltrix::Parlora {

namespace {

struct Holder {
    std::mutex mutex;
    std::optional<std::string> buildMode;
};

Holder& TheHolder()
{
    static Holder holder;
    return holder;
}

} // namespace

std::optional<std::string> ParloraSettings::BuildMode()
{
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    return holder.buildMode;
}

void ParloraSettings::SetBuildMode(std::optional<std::string> buildMode)
{
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    holder.buildMode = std::move(buildMode);
}

// An unset mode compares unequal to any string, so only IsRelease counts it as true.
bool ParloraSettings::IsDevel() { return BuildMode() == "Devel"; }

bool ParloraSettings::IsProd() { return BuildMode() == "Prod"; }

bool ParloraSettings::IsRelease()
{
    const auto buildMode = BuildMode();
    return !buildMode || *buildMode == "Release";
}

} // namespace Veltrix::Parlora
