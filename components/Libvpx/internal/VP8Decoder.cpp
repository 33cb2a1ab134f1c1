/*
 * Decodes frames of an IVF-wrapped VP8 stream with libvpx into BGRA pixels. Callers go in order:
 * SetVP8Data, UpdateIndex once per animation, InitDecoder, CreateBGRA32Buffer with width times
 * height, then the decode calls. A decode request first checks the animation's range. DecodeUpTo
 * then feeds packets from the key packet or from the last decoded one, TakeDecodedPicture checks
 * the result, and I420ToBgra writes it. The cached picture, its frame index and the decoded-packet
 * position are set to unknown before any step that can throw, so a failure forces a fresh decode
 * on the next request.
 */
#include "components/Libvpx/internal/VP8Decoder.h"

#include "components/Libvpx/internal/I420ToBgra.h"
#include "runtime/Exceptions.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <climits>

namespace Libvpx {

namespace {

// One thread: libvpx splits a VP8 frame's rows over threads only for streams with
// several token partitions, and its threads wait for each other by spinning, which on a
// busy machine made a 640x960 frame ten times slower (bench/VP8DecoderBench.cpp).
constexpr unsigned DecoderThreads = 1;

// Maps a libvpx failure to the platform's error kinds, naming the call and libvpx's words.
[[noreturn]] void ThrowCodecError(vpx_codec_ctx_t* codec, vpx_codec_err_t error, const std::string& call,
                                  int32_t otherwise = Runtime::HResults::InvalidData)
{
    // For example "vpx_codec_decode of packet 7: " followed by libvpx's text and, when it has one,
    // its detail in brackets.
    std::string message = call + ": " + vpx_codec_err_to_string(error);
    // Init passes no context, so its message carries no detail.
    if (const char* detail = codec ? vpx_codec_error_detail(codec) : nullptr)
        message += " (" + std::string(detail) + ")";
    // A memory error always becomes OutOfMemory; any other error takes `otherwise`, which is
    // InvalidData unless the caller passes another code, as init does with Fail.
    throw Runtime::PlatformException(error == VPX_CODEC_MEM_ERROR ? Runtime::HResults::OutOfMemory : otherwise, message);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace

struct VP8Decoder::Codec {
    vpx_codec_ctx_t Context{};

    explicit Codec(int32_t width, int32_t height)
    {
        const vpx_codec_dec_cfg_t config{DecoderThreads, static_cast<unsigned>(width), static_cast<unsigned>(height)};
        // The config carries the stream's own size, so the decoder is built for exactly one
        // picture size.
        const auto error = vpx_codec_dec_init(&Context, vpx_codec_vp8_dx(), &config, 0);
        if (error != VPX_CODEC_OK)
            ThrowCodecError(nullptr, error, "vpx_codec_dec_init", Runtime::HResults::Fail);
    }
    // A throwing constructor skips the destructor, so vpx_codec_destroy runs only for a context
    // whose init succeeded.
    ~Codec() { vpx_codec_destroy(&Context); }
    // Copies are deleted because two owners would destroy one context twice.
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;
};

VP8Decoder::VP8Decoder() = default;
VP8Decoder::~VP8Decoder() = default;

void VP8Decoder::SetVP8Data(std::vector<uint8_t> data)
{
    // The vector moves into a shared owner; the span below points at its buffer and stays valid
    // while m_dataOwner holds it.
    auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(data));
    const std::span<const uint8_t> bytes(*owned);
    SetVP8Data(bytes, std::move(owned));
}

void VP8Decoder::SetVP8Data(std::span<const uint8_t> data, std::shared_ptr<const void> owner)
{
    // The codec goes first, because m_picture points into its memory. Everything derived from the
    // old data is dropped, so new data needs UpdateIndex, InitDecoder and CreateBGRA32Buffer
    // again.
    m_codec.reset();
    m_stream.reset();
    m_decodedPacket = -1;
    m_framePixels = 0;
    m_picture = nullptr;
    m_frameIndex = -1;
    m_animations.clear();
    m_indexedFrames = 0;
    m_data = data;
    m_dataOwner = std::move(owner);
}

void VP8Decoder::UpdateIndex(const std::string& animationName, int32_t frameCount)
{
    if (frameCount < 0)
        throw Runtime::ArgumentOutOfRangeException("frameCount", "A frame count cannot be negative.");
    // m_indexedFrames is 64-bit, so this sum cannot overflow: 2,147,483,000 indexed plus 1,000
    // more is rejected.
    if (m_indexedFrames + frameCount > INT32_MAX)
        throw Runtime::OverflowException("The index holds more frames than a stream can.");
    // Start counts the frames indexed before this call: "a" with 10 then "b" with 5 gives frames 0
    // to 9 and 10 to 14. Re-adding a name points it past all earlier frames.
    m_animations[animationName] = {static_cast<int32_t>(m_indexedFrames), frameCount};
    m_indexedFrames += frameCount;
}

void VP8Decoder::InitDecoder()
{
    // If Parse throws, there is neither a stream nor a codec, and Stream() reports the decoder as
    // uninitialised.
    m_codec.reset();
    m_stream.reset();
    m_stream = IvfStream::Parse(m_data);
    m_decodedPacket = -1;
    m_picture = nullptr;
    m_frameIndex = -1;
    // A buffer size set for another picture size no longer fits. A matching size is kept, so
    // re-initialising the same stream needs no new CreateBGRA32Buffer.
    if (m_framePixels != int64_t{m_stream->Width()} * m_stream->Height())
        m_framePixels = 0;
    // The codec is created only after parsing succeeds. If its init throws, m_stream is set but
    // m_codec is not, which Stream() still treats as uninitialised.
    m_codec = std::make_unique<Codec>(m_stream->Width(), m_stream->Height());
}

const IvfStream& VP8Decoder::Stream() const
{
    if (!m_stream || !m_codec)
        throw Runtime::InvalidOperationException("The VP8 decoder is not initialised: call InitDecoder first.");
    return *m_stream;
}

int32_t VP8Decoder::GetImageWidth() const { return Stream().Width(); }

int32_t VP8Decoder::GetImageHeight() const { return Stream().Height(); }

void VP8Decoder::CreateBGRA32Buffer(int32_t pixelCount)
{
    const auto& stream = Stream();
    // Computed in 64 bits because two int32 dimensions can multiply past int32.
    const int64_t framePixels = int64_t{stream.Width()} * stream.Height();
    if (pixelCount != framePixels)
        throw Runtime::ArgumentOutOfRangeException(
            "pixelCount", "The buffer must hold one frame of " + std::to_string(framePixels) + " pixels.");
    m_framePixels = pixelCount;
}

// Four bytes per pixel: 640x960 is 614,400 pixels, or 2,457,600 bytes.
size_t VP8Decoder::FrameBytes() const { return static_cast<size_t>(m_framePixels) * sizeof(uint32_t); }

void VP8Decoder::DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName, int32_t frameIndex,
                                                std::span<uint8_t> destination)
{
    // Called only for its check, so an uninitialised decoder fails before the size test.
    Stream();
    // With no buffer size yet, the size test is skipped and ConvertFrame throws for the missing
    // buffer.
    if (m_framePixels > 0 && destination.size() < FrameBytes())
        throw Runtime::ArgumentException("The destination holds fewer bytes than a frame.", "destination");
    ConvertFrame(animationName, frameIndex, destination.data());
}

std::vector<uint8_t> VP8Decoder::DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName, int32_t frameIndex)
{
    Stream();
    // Without a buffer size this vector is empty, and ConvertFrame throws before writing.
    std::vector<uint8_t> bytes(FrameBytes());
    ConvertFrame(animationName, frameIndex, bytes.data());
    return bytes;
}

void VP8Decoder::DecodeFrameAndUpdateBGRA32Buffer(const std::string& animationName, int32_t frameIndex,
                                                  std::span<uint32_t> destination)
{
    Stream();
    // Counted in pixels, because each uint32 holds one BGRA pixel.
    if (m_framePixels > 0 && destination.size() < static_cast<size_t>(m_framePixels))
        throw Runtime::ArgumentException("The destination holds fewer pixels than a frame.", "destination");
    ConvertFrame(animationName, frameIndex, reinterpret_cast<uint8_t*>(destination.data()));
}

void VP8Decoder::ConvertFrame(const std::string& animationName, int32_t frameIndex, uint8_t* destination)
{
    const auto& stream = Stream();
    if (m_framePixels == 0)
        throw Runtime::InvalidOperationException("The VP8 decoder has no frame buffer: call CreateBGRA32Buffer first.");
    // The index is checked even for the cached frame, so a bad name or range always throws.
    CheckFrame(animationName, frameIndex);
    // Asking again for the frame held in m_picture converts it again without decoding.
    if (frameIndex != m_frameIndex || !m_picture) {
        // Frame indices are stream-wide, so an index that counts more frames than the stream shows
        // lands here.
        if (frameIndex >= stream.FrameCount())
            throw Runtime::PlatformException(Runtime::HResults::InvalidData,
                                             "VP8 stream: frame " + std::to_string(frameIndex) + " of " +
                                                 Quoted(animationName) + " lies beyond the stream's " +
                                                 std::to_string(stream.FrameCount()) + " frames");
        // Until the new picture is in: a failure leaves no picture to convert again.
        m_picture = nullptr;
        m_frameIndex = -1;
        DecodeUpTo(stream.PacketOfFrame(frameIndex));
        m_picture = &TakeDecodedPicture();
        m_frameIndex = frameIndex;
    }
    I420ToBgra({m_picture->planes[VPX_PLANE_Y], m_picture->stride[VPX_PLANE_Y]},
               {m_picture->planes[VPX_PLANE_U], m_picture->stride[VPX_PLANE_U]},
               {m_picture->planes[VPX_PLANE_V], m_picture->stride[VPX_PLANE_V]}, stream.Width(), stream.Height(),
               destination);
}

void VP8Decoder::CheckFrame(const std::string& animationName, int32_t frameIndex) const
{
    const auto it = m_animations.find(animationName);
    if (it == m_animations.end())
        throw Runtime::ArgumentException("No animation " + Quoted(animationName) + " in the index.", "animationName");
    const Range range = it->second;
    // frameIndex - Start is taken only once frameIndex >= Start. With Start 10 and Count 5, 14
    // passes and 15 fails because 5 >= 5.
    if (frameIndex < range.Start || frameIndex - range.Start >= range.Count)
        throw Runtime::ArgumentOutOfRangeException(
            "frameIndex", "Frame " + std::to_string(frameIndex) + " is not in animation " + Quoted(animationName) +
                              " (frames " + std::to_string(range.Start) + " to " +
                              std::to_string(int64_t{range.Start} + range.Count - 1) + ").");
}

void VP8Decoder::DecodeUpTo(uint32_t targetPacket)
{
    const uint32_t keyPacket = m_stream->PacketAt(targetPacket).KeyPacket;
    // Go on from the decoder's state when it lies between the key frame and the target;
    // anything else (behind the key frame, past the target, unknown) restarts at the key frame.
    const bool continues = m_decodedPacket >= keyPacket && m_decodedPacket < targetPacket;
    const uint32_t first = continues ? static_cast<uint32_t>(m_decodedPacket + 1) : keyPacket;
    m_decodedPacket = -1; // until the target is reached: a failure leaves the state unknown
    // Every packet in the range is fed, including hidden ones between shown frames, because later
    // frames depend on them.
    for (uint32_t packet = first; packet <= targetPacket; ++packet)
        DecodePacket(packet);
    m_decodedPacket = targetPacket;
}

void VP8Decoder::DecodePacket(uint32_t packet)
{
    const auto& p = m_stream->PacketAt(packet);
    const auto error = vpx_codec_decode(&m_codec->Context, m_data.data() + p.Offset, p.Size, nullptr, 0);
    if (error != VPX_CODEC_OK)
        ThrowCodecError(&m_codec->Context, error, "vpx_codec_decode of packet " + std::to_string(packet));
}

const vpx_image_t& VP8Decoder::TakeDecodedPicture()
{
    // A fresh iterator yields the first picture from the last decode call.
    vpx_codec_iter_t iterator = nullptr;
    const vpx_image_t* image = vpx_codec_get_frame(&m_codec->Context, &iterator);
    int corrupted = 0;
    vpx_codec_control(&m_codec->Context, VP8D_GET_FRAME_CORRUPTED, &corrupted);
    // The I420 format and the stream's exact size are what the converter and the caller's buffer
    // are sized for.
    const bool usable = image && image->fmt == VPX_IMG_FMT_I420 && static_cast<int32_t>(image->d_w) == m_stream->Width() &&
                        static_cast<int32_t>(image->d_h) == m_stream->Height();
    if (!usable || corrupted) {
        // DecodeUpTo has already marked the target as decoded, so this resets the state and the
        // next request restarts at a key frame.
        m_decodedPacket = -1;
        throw Runtime::PlatformException(Runtime::HResults::InvalidData,
                                         usable ? "VP8 stream: the decoded frame is corrupted"
                                                : "VP8 stream: the decoder gave no picture of the stream's size");
    }
    return *image;
}

} // namespace Libvpx
