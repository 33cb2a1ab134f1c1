#pragma once

#include <cstdint>
#include <string_view>

namespace Veltrix::Parlora::VirtualCurrency {

// How the back end should take an uploaded currency state.
enum class SaveMode : std::int32_t {
    Update = 0,
    Adjusted = 1,
};

// The mode's text in requests: "UPDATE", "ADJUSTED", and "NONE" for any other value.
constexpr std::string_view SaveModeText(SaveMode mode)
{
    switch (mode) {
    case SaveMode::Update: return "UPDATE";
    case SaveMode::Adjusted: return "ADJUSTED";
    }
    return "NONE";
}

} // namespace Veltrix::Parlora::VirtualCurrency
