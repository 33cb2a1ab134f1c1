#pragma once

#include "platform/WinUtils/Storage/IProperty.h"

#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::WinUtils::Storage {

// A named settings container: its values and its nested containers. Container names are
// any non-empty text; an empty one is refused with Runtime::ArgumentNullException naming
// "containerName". Thread-safe: any thread.
class ISettings {
public:
    virtual ~ISettings() = default;

    virtual std::string Name() const = 0;
    // The container's values (a new handle on every call; all see the same values).
    virtual std::shared_ptr<IProperty> Values() const = 0;
    // The nested container of that name, or null when there is none.
    virtual std::shared_ptr<ISettings> GetContainer(std::string_view containerName) const = 0;
    // The nested container of that name, created when missing.
    virtual std::shared_ptr<ISettings> CreateContainer(std::string_view containerName) = 0;
    // Deletes the nested container with everything in it; a missing name does nothing.
    virtual void DeleteContainer(std::string_view containerName) = 0;
};

} // namespace Veltrix::WinUtils::Storage
