#pragma once

#include "platform/PCL/IPlatformSpecificData.h"

#include <memory>

namespace PlatformPCL {

// Base of portable objects that carry data of their platform implementation.
class PortableObject {
public:
    virtual ~PortableObject() = default;

    const std::shared_ptr<IPlatformSpecificData>& PlatformData() const { return platformData; }
    void SetPlatformData(std::shared_ptr<IPlatformSpecificData> value) { platformData = std::move(value); }

private:
    std::shared_ptr<IPlatformSpecificData> platformData;
};

} // namespace PlatformPCL
