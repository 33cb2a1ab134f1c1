#include "economy/Addons/AddOnManager.h"

#include "platform/Core/AppConfiguration.h"

namespace Veltrix::Parlora::Addons {

AddOnManager* AddOnManager::Instance()
{
    if (!Veltrix::Core::AppConfiguration::HasAddons())
        return nullptr;
    static AddOnManager manager;
    return &manager;
}

std::vector<std::shared_ptr<AddOn>> AddOnManager::GetEnabledAddons(bool includeTemporary) const
{
    std::lock_guard lock(mutex);
    auto addOns = enabledAddOns;
    if (includeTemporary)
        addOns.insert(addOns.end(), temporaryEnabledAddOns.begin(), temporaryEnabledAddOns.end());
    return addOns;
}

} // namespace Veltrix::Parlora::Addons
