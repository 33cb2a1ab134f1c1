#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Libvpx {

// The frame table of a VP8 stream in an IVF container, read once from the file's bytes.
// IVF: a 32-byte file header ("DKIF", version, header size, fourcc "VP80", width, height,
// rate, scale, frame count), then per frame a 12-byte header (size, presentation time)
// and the frame's data. Every check that keeps the decoder inside the data is made here,
// so decoding needs none: Parse throws PlatformException(InvalidData) for a stream that is
// not VP8 in IVF, is truncated, does not start with a key frame, whose key frames differ
// in size, or whose picture is wider or taller than 4096 pixels.
class IvfStream {
public:
    struct Packet {
        size_t Offset = 0;     // of the VP8 data in the file
        uint32_t Size = 0;
        uint32_t KeyPacket = 0; // the nearest key packet at or before this one
    };

    static IvfStream Parse(std::span<const uint8_t> file);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // Shown frames; a hidden packet (an alternate reference) is decoded but never shown.
    int32_t FrameCount() const { return static_cast<int32_t>(m_framePackets.size()); }
    // The packet that shows frame `frame` (0 <= frame < FrameCount()).
    uint32_t PacketOfFrame(int32_t frame) const { return m_framePackets[static_cast<size_t>(frame)]; }
    const Packet& PacketAt(uint32_t packet) const { return m_packets[packet]; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<Packet> m_packets;
    std::vector<uint32_t> m_framePackets;
};

} // namespace Libvpx
