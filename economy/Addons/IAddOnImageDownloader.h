#pragma once

#include <memory>
#include <vector>

namespace Veltrix::Parlora::Addons {

class AddOn;
struct AddOnCategory;

// What the add-on manager asks of the image cache. UI thread.
class IAddOnImageDownloader {
public:
    virtual ~IAddOnImageDownloader() = default;

    // Requests the icon and "on" preview of every add-on that is not consumable.
    virtual void CheckAndDownload(const std::vector<std::shared_ptr<AddOn>>& addOns) = 0;
    // Requests the category's icon.
    virtual void CheckAndDownload(const AddOnCategory& category) = 0;
};

} // namespace Veltrix::Parlora::Addons
