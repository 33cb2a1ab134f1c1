#pragma once

#include <cstdint>

namespace Veltrix::XAML {

// How the child lock was left.
enum class ChildLockResult : std::int32_t {
    Success = 0,    // both digits entered correctly, in order
    Failed = 1,     // two digits entered, at least one wrong
    Dismissed = 2,  // closed with the close button
    Unknown = 3,    // no attempt finished yet
};

} // namespace Veltrix::XAML
