// Feeds arbitrary bytes to the animation index reader as the index file's text, then
// reads every frame reference of what it described. A malformed index may only fail
// with the reader's FormatException.

#include "engine/AnimationIndexReader.h"
#include "runtime/Exceptions.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    Veltrix::Core::AnimationDescriptionMap descriptions;
    try {
        Veltrix::Core::AnimationIndexReader::Read(input, descriptions, [&](const std::string&, int32_t frameCount) {
            if (frameCount < 0)
                std::abort();
        });
    } catch (const Runtime::FormatException&) {
    }
    for (const auto& [name, description] : descriptions) {
        // Every frame lies in the stream's int32 frame numbers.
        if (description->Name() != name || description->FrameCount() < 0 || description->StartFrame() < 0 ||
            int64_t{description->StartFrame()} + description->FrameCount() > INT32_MAX)
            std::abort();
        // The first and last frame have a reference, the one past the end none.
        const int32_t count = description->FrameCount();
        if (count > 0 && (!description->CreateProxyForFrame(0) || !description->CreateProxyForFrame(count - 1)))
            std::abort();
        if (description->CreateProxyForFrame(count))
            std::abort();
    }
    return 0;
}
