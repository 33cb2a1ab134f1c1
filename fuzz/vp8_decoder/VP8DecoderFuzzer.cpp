// Feeds arbitrary bytes to the VP8 decoder component as the character video (an IVF
// file), created through the component's exported entry point as the engine creates it:
// set-up, then frames decoded in order, a jump back to the first and a jump forward. A
// malformed stream may only fail with PlatformException; a failed decode leaves the
// component usable for the next call.

#include "components/Libvpx/IVP8Decoder.h"
#include "runtime/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" bool MimbletActivateInstance(const char* className, std::shared_ptr<Runtime::IInspectable>* instance);

namespace {

// Larger pictures are skipped: their buffers (64 MB for the largest the decoder accepts)
// and slow frames would take a run's memory and time from the parsing.
constexpr int64_t MaxPixels = 1024 * 1024;
constexpr int32_t IndexedFrames = 1 << 20;

std::shared_ptr<Libvpx::IVP8Decoder> CreateDecoder()
{
    std::shared_ptr<Runtime::IInspectable> instance;
    if (!MimbletActivateInstance("Libvpx.VP8Decoder", &instance))
        std::abort();
    auto decoder = std::dynamic_pointer_cast<Libvpx::IVP8Decoder>(instance);
    if (!decoder)
        std::abort();
    return decoder;
}

// False when the frame failed with the component's error for bad data.
bool Decode(Libvpx::IVP8Decoder& decoder, int32_t frame, std::vector<uint8_t>& destination)
{
    try {
        decoder.DecodeFrameAndGetBGRA8x4Buffer("video", frame, destination);
        return true;
    } catch (const Runtime::PlatformException&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto decoder = CreateDecoder();
    decoder->SetVP8Data(std::vector<uint8_t>(data, data + size));
    decoder->UpdateIndex("video", IndexedFrames);
    try {
        decoder->InitDecoder();
    } catch (const Runtime::PlatformException&) {
        return 0;
    }
    const int32_t width = decoder->GetImageWidth();
    const int32_t height = decoder->GetImageHeight();
    if (width <= 0 || height <= 0)
        std::abort();
    const int64_t pixels = int64_t{width} * height;
    if (pixels > MaxPixels)
        return 0;
    decoder->CreateBGRA32Buffer(static_cast<int32_t>(pixels));

    std::vector<uint8_t> destination(static_cast<size_t>(pixels) * 4);
    int32_t decoded = 0;
    for (int32_t frame = 0; frame < 8; ++frame) {
        if (!Decode(*decoder, frame, destination))
            break;
        decoded = frame + 1;
    }
    Decode(*decoder, 0, destination);
    Decode(*decoder, decoded > 1 ? decoded - 1 : 0, destination);
    return 0;
}
