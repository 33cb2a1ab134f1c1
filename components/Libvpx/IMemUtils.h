#pragma once

#include "runtime/activation/IInspectable.h"

#include <cstdint>

namespace Libvpx {

// The VP8 component's memory probe, activated as "Libvpx.MemUtils".
class IMemUtils : public Runtime::IInspectable {
public:
    // How many of the requested bytes the process could obtain now (at most `bytes`).
    virtual int64_t AvailableMemory(int64_t bytes) = 0;
};

} // namespace Libvpx
