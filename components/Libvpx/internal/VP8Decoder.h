#pragma once

#include "components/Libvpx/IVP8Decoder.h"
#include "components/Libvpx/internal/IvfStream.h"

#include <vpx/vpx_image.h>

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

namespace Libvpx {

// IVP8Decoder over libvpx. Keeps the libvpx decoder's state between calls: it knows
// which packet it decoded last, so the next frame costs one packet and a jump restarts
// at the target's key frame. The decoded picture is converted straight into the
// caller's destination; the last one stays in the decoder, so asking for the same frame
// again converts it again without decoding. One caller at a time.
class VP8Decoder final : public IVP8Decoder {
public:
    VP8Decoder();
    ~VP8Decoder() override;

    void SetVP8Data(std::vector<uint8_t> data) override;
    void SetVP8Data(std::span<const uint8_t> data, std::shared_ptr<const void> owner) override;
    void UpdateIndex(const std::string& animationName, int32_t frameCount) override;
    void InitDecoder() override;
    int32_t GetImageWidth() const override;
    int32_t GetImageHeight() const override;
    void CreateBGRA32Buffer(int32_t pixelCount) override;
    void DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName, int32_t frameIndex,
                                        std::span<uint8_t> destination) override;
    std::vector<uint8_t> DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName, int32_t frameIndex) override;
    void DecodeFrameAndUpdateBGRA32Buffer(const std::string& animationName, int32_t frameIndex,
                                          std::span<uint32_t> destination) override;

private:
    struct Range {
        int32_t Start = 0;
        int32_t Count = 0;
    };
    struct Codec; // the libvpx decoder context

    const IvfStream& Stream() const;
    size_t FrameBytes() const;
    // Writes `frameIndex` as BGRA into `destination` (at least FrameBytes()), decoding it
    // when the decoder does not hold it.
    void ConvertFrame(const std::string& animationName, int32_t frameIndex, uint8_t* destination);
    void CheckFrame(const std::string& animationName, int32_t frameIndex) const;
    void DecodeUpTo(uint32_t targetPacket);
    void DecodePacket(uint32_t packet);
    // The picture the last decoded packet produced, checked.
    const vpx_image_t& TakeDecodedPicture();

    std::span<const uint8_t> m_data;
    std::shared_ptr<const void> m_dataOwner; // keeps m_data alive
    std::unordered_map<std::string, Range> m_animations;
    int64_t m_indexedFrames = 0;
    std::optional<IvfStream> m_stream;
    std::unique_ptr<Codec> m_codec;
    int64_t m_decodedPacket = -1;  // the packet the decoder state ends at; -1 when unknown
    int64_t m_framePixels = 0;           // set by CreateBGRA32Buffer; 0 before
    const vpx_image_t* m_picture = nullptr; // the decoder's picture of m_frameIndex, valid until the next decode
    int32_t m_frameIndex = -1;           // the frame m_picture shows; -1 when none
};

} // namespace Libvpx
