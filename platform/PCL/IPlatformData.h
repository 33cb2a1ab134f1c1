#pragma once

namespace PlatformPCL {

// Data that a platform implementation attaches to a portable object.
class IPlatformData {
public:
    virtual ~IPlatformData() = default;
};

} // namespace PlatformPCL
