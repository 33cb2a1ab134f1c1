#pragma once

#include <cstdint>

namespace Veltrix::XAML {

// The answer of the age gate, as stored under "ageGateResult".
enum class AgeGateResult : std::int32_t {
    Failed = 0,
    Passed = 1,
    Unknown = -1,
};

} // namespace Veltrix::XAML
