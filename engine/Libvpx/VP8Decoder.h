#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Libvpx {

class IVP8Decoder;

// The app's handle on the VP8 decoder component "Libvpx.VP8Decoder", created by class name.
// Each call goes straight to the component; callers serialise their calls (the component
// locks nothing). Creating it fails with the activator's PlatformException when the
// component cannot be loaded.
class VP8Decoder {
public:
    VP8Decoder();
    ~VP8Decoder();

    VP8Decoder(const VP8Decoder&) = delete;
    VP8Decoder& operator=(const VP8Decoder&) = delete;

    void SetVP8Data(std::vector<uint8_t> data);
    // The video without a copy; `owner` keeps `data` alive (see IVP8Decoder).
    void SetVP8Data(std::span<const uint8_t> data, std::shared_ptr<const void> owner);
    void UpdateIndex(const std::string& animationName, int32_t frameCount);
    void InitDecoder();
    int32_t GetImageWidth() const;
    int32_t GetImageHeight() const;
    void CreateBGRA32Buffer(int32_t pixelCount);
    // `frameIndex` numbers the frame in the whole stream; pixels are B, G, R, A bytes, rows top first.
    void DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName, int32_t frameIndex,
                                        std::span<uint8_t> destination);
    std::vector<uint8_t> DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName, int32_t frameIndex);
    void DecodeFrameAndUpdateBGRA32Buffer(const std::string& animationName, int32_t frameIndex,
                                          std::span<uint32_t> destination);

private:
    std::shared_ptr<IVP8Decoder> nativeWrapper;
};

} // namespace Libvpx
