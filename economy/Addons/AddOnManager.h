#pragma once

#include "economy/Addons/AddOn.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Veltrix::Parlora::Addons {

class AddOnManagerTestAccess;

// The add-on store's owner. So far it only holds the worn add-ons (none yet: the catalogue,
// wearing and storage are still to be written). Any thread.
class AddOnManager {
public:
    // The manager while the app has add-ons; null while it has none.
    static AddOnManager* Instance();

    // The worn add-ons, oldest first, followed with includeTemporary by those worn for a
    // preview. A copy: the caller may keep it while the lists change.
    std::vector<std::shared_ptr<AddOn>> GetEnabledAddons(bool includeTemporary) const;

private:
    friend class AddOnManagerTestAccess;

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<AddOn>> enabledAddOns;
    std::vector<std::shared_ptr<AddOn>> temporaryEnabledAddOns;
};

} // namespace Veltrix::Parlora::Addons
