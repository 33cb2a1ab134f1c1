/*
 * Runs an optional convolution over 16-bit samples. The coefficient list and the on/off flag live
 * in function-local statics that callers set through the returned references, and ApplyFilter
 * reads both on every call.
 */
#include "engine/SoundProcessing/FIRFilter.h"

#include <algorithm>

namespace Veltrix::Core::SoundProcessing {

std::vector<float>& FIRFilter::Filter()
{
    static std::vector<float> filter;
    return filter;
}

bool& FIRFilter::UseFilter()
{
    static bool useFilter = false;
    return useFilter;
}

std::vector<int64_t> FIRFilter::ApplyFilter(std::span<const int16_t> samples)
{
    // When off, the samples are only widened to int64_t.
    if (!UseFilter())
        return {samples.begin(), samples.end()};
    const auto& filter = Filter();
    const size_t n = samples.size();
    // Samples are scaled to roughly ±1 before convolving; the filter.size() tail entries past n
    // are computed but not returned.
    std::vector<float> convolved(n + filter.size() + 1, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(samples[i]) / 32767.0f;
        for (size_t j = 0; j < filter.size(); ++j)
            convolved[i + j] += x * filter[j];
    }
    std::vector<int64_t> result(n);
    for (size_t i = 0; i < n; ++i)
        result[i] = std::clamp<int64_t>(static_cast<int64_t>(convolved[i] * 32767.0f), -32768, 32767);
    return result;
}

} // namespace Veltrix::Core::SoundProcessing
