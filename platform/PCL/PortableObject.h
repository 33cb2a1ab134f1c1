#pragma once

#include "platform/PCL/IPlatformData.h"

#include <memory>

namespace PlatformPCL {

// Base of portable objects that carry data of their platform implementation.
class PortableObject {
public:
    virtual ~PortableObject() = default;

    const std::shared_ptr<IPlatformData>& PlatformData() const { return platformData; }
    void SetPlatformData(std::shared_ptr<IPlatformData> value) { platformData = std::move(value); }

private:
    std::shared_ptr<IPlatformData> platformData;
};

} // namespace PlatformPCL
