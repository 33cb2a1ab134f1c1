#include "components/Libvpx/internal/IvfStream.h"

#include "runtime/Exceptions.h"

#include <cstring>
#include <string>

namespace Libvpx {

namespace {

constexpr size_t FileHeaderBytes = 32;
constexpr size_t FrameHeaderBytes = 12;   // 4-byte size, 8-byte presentation time
constexpr size_t FrameTagBytes = 3;       // every VP8 frame starts with a 3-byte tag
constexpr size_t KeyFrameHeaderBytes = 10; // tag, start code 9d 01 2a, 14-bit width and height
// The largest picture side accepted. A key frame's header may announce up to 16383 x 16383,
// which would cost a gigabyte per frame buffer before a single frame is decoded; the
// character video is 640 x 960, so this leaves a wide margin.
constexpr int32_t MaxPictureSide = 4096;

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t ReadLe32(const uint8_t* p) { return static_cast<uint32_t>(ReadLe16(p)) | static_cast<uint32_t>(ReadLe16(p + 2)) << 16; }

[[noreturn]] void ThrowInvalid(const std::string& what)
{
    throw Runtime::PlatformException(Runtime::HResults::InvalidData, "VP8 stream: " + what);
}

struct FrameTag {
    bool Key = false;
    bool Shown = false;
};

// Frame tag bit 0 is 0 for a key frame; bit 4 is the show-frame flag.
FrameTag ReadFrameTag(const uint8_t* data) { return {(data[0] & 0x01) == 0, (data[0] & 0x10) != 0}; }

struct KeyFrameSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

KeyFrameSize ReadKeyFrameSize(std::span<const uint8_t> frame, size_t packet)
{
    if (frame.size() < KeyFrameHeaderBytes || frame[3] != 0x9d || frame[4] != 0x01 || frame[5] != 0x2a)
        ThrowInvalid("key frame " + std::to_string(packet) + " has no valid header");
    // The top two bits of each 16-bit field are a scaling hint, not part of the size.
    const KeyFrameSize size{ReadLe16(&frame[6]) & 0x3fff, ReadLe16(&frame[8]) & 0x3fff};
    if (size.Width == 0 || size.Height == 0)
        ThrowInvalid("key frame " + std::to_string(packet) + " has an empty picture");
    if (size.Width > MaxPictureSide || size.Height > MaxPictureSide)
        ThrowInvalid("key frame " + std::to_string(packet) + " announces a " + std::to_string(size.Width) + "x" +
                     std::to_string(size.Height) + " picture; at most " + std::to_string(MaxPictureSide) + "x" +
                     std::to_string(MaxPictureSide) + " is accepted");
    return size;
}

void CheckFileHeader(std::span<const uint8_t> file)
{
    if (file.size() < FileHeaderBytes || std::memcmp(file.data(), "DKIF", 4) != 0)
        ThrowInvalid("not an IVF file");
    if (std::memcmp(&file[8], "VP80", 4) != 0)
        ThrowInvalid("the IVF file does not hold VP8");
}

} // namespace

IvfStream IvfStream::Parse(std::span<const uint8_t> file)
{
    CheckFileHeader(file);
    IvfStream stream;
    size_t position = ReadLe16(&file[6]);  // header size, 32 in every writer
    if (position < FileHeaderBytes || position > file.size())
        ThrowInvalid("bad IVF header size");

    uint32_t lastKey = 0;
    while (position < file.size()) {
        const size_t packet = stream.m_packets.size();
        if (file.size() - position < FrameHeaderBytes)
            ThrowInvalid("truncated frame header " + std::to_string(packet) + " at byte " + std::to_string(position));
        const uint32_t size = ReadLe32(&file[position]);
        position += FrameHeaderBytes;
        if (size > file.size() - position)
            ThrowInvalid("frame " + std::to_string(packet) + " needs " + std::to_string(size) + " bytes, " +
                         std::to_string(file.size() - position) + " remain");
        if (size < FrameTagBytes)
            ThrowInvalid("frame " + std::to_string(packet) + " is too short");

        const auto data = file.subspan(position, size);
        const FrameTag tag = ReadFrameTag(data.data());
        if (tag.Key) {
            const KeyFrameSize picture = ReadKeyFrameSize(data, packet);
            if (packet == 0) {
                stream.m_width = picture.Width;
                stream.m_height = picture.Height;
            } else if (picture.Width != stream.m_width || picture.Height != stream.m_height) {
                ThrowInvalid("key frame " + std::to_string(packet) + " changes the picture size");
            }
            lastKey = static_cast<uint32_t>(packet);
        } else if (packet == 0) {
            ThrowInvalid("the stream does not start with a key frame");
        }

        stream.m_packets.push_back({position, size, lastKey});
        if (tag.Shown)
            stream.m_framePackets.push_back(static_cast<uint32_t>(packet));
        position += size;
    }
    if (stream.m_packets.empty())
        ThrowInvalid("the IVF file holds no frames");
    return stream;
}

} // namespace Libvpx
