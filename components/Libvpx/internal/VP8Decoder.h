#pragma once

#include "components/Libvpx/IVP8Decoder.h"
#include "components/Libvpx/internal/IvfStream.h"

#include <memory>
#include <optional>
#include <unordered_map>

namespace Libvpx {

// IVP8Decoder over libvpx. Keeps the libvpx decoder's state between calls: it knows
// which packet it decoded last, so the next frame costs one packet and a jump restarts
// at the target's key frame. The last converted frame stays in the BGRA buffer, so
// asking for it again only copies it. One caller at a time.
class VP8Decoder final : public IVP8Decoder {
public:
    VP8Decoder();
    ~VP8Decoder() override;

    void SetVP8Data(std::vector<uint8_t> data) override;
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
    // The BGRA buffer holding `frameIndex`, decoding and converting it when needed.
    const std::vector<uint32_t>& FrameBuffer(const std::string& animationName, int32_t frameIndex);
    void CheckFrame(const std::string& animationName, int32_t frameIndex) const;
    void DecodeUpTo(uint32_t targetPacket);
    void DecodePacket(uint32_t packet);
    void ConvertDecodedFrame();

    std::vector<uint8_t> m_data;
    std::unordered_map<std::string, Range> m_animations;
    int64_t m_indexedFrames = 0;
    std::optional<IvfStream> m_stream;
    std::unique_ptr<Codec> m_codec;
    int64_t m_decodedPacket = -1;  // the packet the decoder state ends at; -1 when unknown
    std::vector<uint32_t> m_frame; // 0xAARRGGBB pixels of m_frameIndex
    int32_t m_frameIndex = -1;     // the frame m_frame holds; -1 when none
};

} // namespace Libvpx
