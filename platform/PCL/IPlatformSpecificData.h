#pragma once

namespace PlatformPCL {

// Data that a platform implementation attaches to a portable object.
class IPlatformSpecificData {
public:
    virtual ~IPlatformSpecificData() = default;
};

} // namespace PlatformPCL
