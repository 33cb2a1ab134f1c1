#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Veltrix::Core::SoundProcessing {

// A finite-impulse-response filter over 16-bit samples; off unless switched on with
// coefficients. Set up once before use.
class FIRFilter {
public:
    FIRFilter() = delete;

    static std::vector<float>& Filter();
    static bool& UseFilter();

    // The input itself when off; otherwise the first n samples of the convolution.
    static std::vector<int64_t> ApplyFilter(std::span<const int16_t> samples);
};

} // namespace Veltrix::Core::SoundProcessing
