/*
 * Each method forwards its arguments unchanged to the "Libvpx.VP8Decoder" component, which is
 * activated by name in the constructor. Ordering and locking rules therefore belong to the
 * component.
 */
#include "engine/Libvpx/VP8Decoder.h"

#include "components/Libvpx/IVP8Decoder.h"
#include "runtime/activation/Activator.h"

namespace Libvpx {

// Activation runs in the member initialiser, so a failure propagates out of the constructor and no
// decoder object is left behind.
VP8Decoder::VP8Decoder()
    : nativeWrapper(Runtime::Activator::Current().Activate<IVP8Decoder>("Libvpx.VP8Decoder"))
{
}

VP8Decoder::~VP8Decoder() = default;

// The vector is moved into the call rather than copied.
void VP8Decoder::SetVP8Data(std::vector<uint8_t> data) { nativeWrapper->SetVP8Data(std::move(data)); }
void VP8Decoder::SetVP8Data(std::span<const uint8_t> data, std::shared_ptr<const void> owner)
{
    nativeWrapper->SetVP8Data(data, std::move(owner));
}

void VP8Decoder::UpdateIndex(const std::string& animationName, int32_t frameCount)
{
    nativeWrapper->UpdateIndex(animationName, frameCount);
}

void VP8Decoder::InitDecoder() { nativeWrapper->InitDecoder(); }

int32_t VP8Decoder::GetImageWidth() const { return nativeWrapper->GetImageWidth(); }

int32_t VP8Decoder::GetImageHeight() const { return nativeWrapper->GetImageHeight(); }

// The argument is a count of pixels, not bytes: a 320 x 480 frame passes 153600.
void VP8Decoder::CreateBGRA32Buffer(int32_t pixelCount) { nativeWrapper->CreateBGRA32Buffer(pixelCount); }

// Decodes into caller-owned bytes; the overload below returns a new vector instead.
void VP8Decoder::DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName, int32_t frameIndex,
                                                std::span<uint8_t> destination)
{
    nativeWrapper->DecodeFrameAndGetBGRA8x4Buffer(animationName, frameIndex, destination);
}

std::vector<uint8_t> VP8Decoder::DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName, int32_t frameIndex)
{
    return nativeWrapper->DecodeFrameAndGetBGRA8x4Buffer(animationName, frameIndex);
}

// Decodes into caller-owned 32-bit pixels, one element per pixel.
void VP8Decoder::DecodeFrameAndUpdateBGRA32Buffer(const std::string& animationName, int32_t frameIndex,
                                                  std::span<uint32_t> destination)
{
    nativeWrapper->DecodeFrameAndUpdateBGRA32Buffer(animationName, frameIndex, destination);
}

} // namespace Libvpx
