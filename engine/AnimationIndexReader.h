#pragma once

#include "engine/Animations/VideoAnimationDescription.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>

namespace Veltrix::Core {

using AnimationDescriptionMap = std::map<std::string, std::shared_ptr<Animations::VideoAnimationDescription>>;

// Reads the animation index: one animation per line, "name:frames[:sound:frame[:sound:frame]]".
// Start frames run on in file order. The first sound pair counts with 4 or more fields, the
// second only when the line has exactly 6; other extra fields are ignored. An empty line is
// reported as ("", 0) and describes nothing; a later line of the same name replaces the
// earlier description.
class AnimationIndexReader {
public:
    // Called once per line in file order with the animation's name and frame count.
    using LineHandler = std::function<void(const std::string& name, int32_t frameCount)>;

    // Adds each line's description to `descriptions`, then calls `onLine`, then adds its sounds.
    // A line of fewer than two fields or a field that is not a count fails with a
    // FormatException; what was read before the failing line stays in `descriptions`.
    static void Read(std::istream& input, AnimationDescriptionMap& descriptions, const LineHandler& onLine);
};

} // namespace Veltrix::Core
