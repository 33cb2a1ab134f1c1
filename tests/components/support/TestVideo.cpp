/*
 * Builds VP8 test streams in IVF form, plus the reference pixels that the decoder tests compare
 * against. SolidPicture and SourcePicture make I420 pictures. IvfEncoder wraps a libvpx VP8
 * encoder and appends each compressed packet, with a 12-byte size-and-time header, after a 32-byte
 * file header. EncodeVideo and EncodePictures feed pictures through it. OpenDecoder runs the
 * component's set-up calls in their required order. ReferenceBgra and MeanAbsoluteDifference score
 * decoded frames against the source pictures.
 */
#include "tests/components/support/TestVideo.h"

#include "runtime/activation/Activator.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace ComponentsTest {

namespace {

// Turns any libvpx error into a runtime_error naming the call, so a failed encode stops the helper
// instead of yielding a short file.
void Check(vpx_codec_err_t error, const char* call)
{
    if (error != VPX_CODEC_OK)
        throw std::runtime_error(std::string(call) + ": " + vpx_codec_err_to_string(error));
}

// Writes the low `bytes` bytes of value, least significant first, and drops the rest; for example,
// 32 over 2 bytes gives 0x20 0x00.
void AppendLe(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The fields add up to 4+2+2+4+2+2+4+4+4+4 = 32 bytes. PacketOffset and the tests' fixed offsets
// (first packet header at 32, first payload at 44) depend on this size.
std::vector<uint8_t> IvfFileHeader(int width, int height)
{
    std::vector<uint8_t> header{'D', 'K', 'I', 'F'};
    AppendLe(header, 0, 2);   // version
    AppendLe(header, 32, 2);  // header size
    header.insert(header.end(), {'V', 'P', '8', '0'});
    AppendLe(header, static_cast<uint64_t>(width), 2);
    AppendLe(header, static_cast<uint64_t>(height), 2);
    AppendLe(header, 10, 4);  // rate: 10 frames per second
    AppendLe(header, 1, 4);   // scale
    AppendLe(header, 0, 4);   // frame count (readers do not rely on it)
    AppendLe(header, 0, 4);   // unused
    return header;
}

// libvpx encoder writing IVF, one packet per frame.
class IvfEncoder {
public:
    // With no lag, each Encode call yields its packet at once. With automatic key frames disabled,
    // only the forced ones appear. VPX_Q selects constant-quality rate control.
    IvfEncoder(int width, int height) : m_file(IvfFileHeader(width, height))
    {
        vpx_codec_enc_cfg_t config{};
        Check(vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0), "vpx_codec_enc_config_default");
        config.g_w = static_cast<unsigned>(width);
        config.g_h = static_cast<unsigned>(height);
        config.g_timebase = {1, 10};
        config.g_threads = 1;
        config.g_lag_in_frames = 0;
        config.kf_mode = VPX_KF_DISABLED;
        config.rc_end_usage = VPX_Q;
        config.rc_target_bitrate = 20000;
        Check(vpx_codec_enc_init(&m_codec, vpx_codec_vp8_cx(), &config, 0), "vpx_codec_enc_init");
        vpx_codec_control(&m_codec, VP8E_SET_CQ_LEVEL, 4);
        vpx_codec_control(&m_codec, VP8E_SET_CPUUSED, 8);
    }
    ~IvfEncoder() { vpx_codec_destroy(&m_codec); }
    IvfEncoder(const IvfEncoder&) = delete;
    IvfEncoder& operator=(const IvfEncoder&) = delete;

    // Wraps the picture's planes without copying. vpx_img_wrap gives Y a stride of the width;
    // chroma gets the rounded-up half width that SolidPicture used, so width 33 gives stride 17.
    void Encode(const I420Picture& picture, bool keyFrame)
    {
        vpx_image_t image{};
        vpx_img_wrap(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(picture.Width), static_cast<unsigned>(picture.Height),
                     1, const_cast<uint8_t*>(picture.Y.data()));
        image.planes[VPX_PLANE_U] = const_cast<uint8_t*>(picture.U.data());
        image.planes[VPX_PLANE_V] = const_cast<uint8_t*>(picture.V.data());
        image.stride[VPX_PLANE_U] = image.stride[VPX_PLANE_V] = (picture.Width + 1) / 2;
        // Presentation times count frames, each lasting one tick of the 1/10 timebase.
        Check(vpx_codec_encode(&m_codec, &image, m_pts++, 1, keyFrame ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_GOOD_QUALITY),
              "vpx_codec_encode");
        vpx_codec_iter_t iterator = nullptr;
        // Skips packets that are not frames; each frame packet becomes a 4-byte size, an 8-byte
        // time and the payload.
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&m_codec, &iterator)) {
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
                continue;
            AppendLe(m_file, packet->data.frame.sz, 4);
            AppendLe(m_file, static_cast<uint64_t>(packet->data.frame.pts), 8);
            const auto* data = static_cast<const uint8_t*>(packet->data.frame.buf);
            m_file.insert(m_file.end(), data, data + packet->data.frame.sz);
        }
    }

    // Moves the file out, so the encoder holds nothing afterwards.
    std::vector<uint8_t> Finish() { return std::move(m_file); }

private:
    vpx_codec_ctx_t m_codec{};
    std::vector<uint8_t> m_file;
    vpx_codec_pts_t m_pts = 0;
};

// Rounds to nearest, then clamps; 262.4 gives 255 and -3.6 gives 0.
uint8_t Clamp8(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

} // namespace

I420Picture SolidPicture(int width, int height, uint8_t y, uint8_t u, uint8_t v)
{
    // Chroma dimensions round up; 33x17 gives 17x9 = 153 samples per plane.
    const size_t chroma = static_cast<size_t>((width + 1) / 2) * static_cast<size_t>((height + 1) / 2);
    return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), y),
            std::vector<uint8_t>(chroma, u), std::vector<uint8_t>(chroma, v)};
}

I420Picture SourcePicture(int width, int height, int frame)
{
    I420Picture picture = SolidPicture(width, height, 0, 0, 0);
    // The square moves 7 right and 5 down per frame, wrapping within the free space. At 64x96 the
    // square is 16, so frame 10 sits at x 70 % 48 = 22, y 50 % 80 = 50. The luma gradient also
    // shifts 9 levels per frame, so neighbouring frames differ almost everywhere.
    const int square = std::max(4, width / 4);
    const int squareX = (frame * 7) % std::max(1, width - square);
    const int squareY = (frame * 5) % std::max(1, height - square);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inSquare = x >= squareX && x < squareX + square && y >= squareY && y < squareY + square;
            picture.Y[static_cast<size_t>(y * width + x)] =
                inSquare ? 230 : static_cast<uint8_t>(40 + (x * 96 / width + y * 64 / height + frame * 9) % 150);
        }
    const int chromaWidth = (width + 1) / 2;
    for (int y = 0; y < (height + 1) / 2; ++y)
        for (int x = 0; x < chromaWidth; ++x) {
            picture.U[static_cast<size_t>(y * chromaWidth + x)] = static_cast<uint8_t>(90 + x * 80 / chromaWidth);
            // V also steps 6 levels per frame, repeating every 5 frames.
            picture.V[static_cast<size_t>(y * chromaWidth + x)] = static_cast<uint8_t>(170 - y * 160 / height + (frame % 5) * 6);
        }
    return picture;
}

std::vector<uint8_t> EncodeVideo(const std::vector<Animation>& animations, const VideoOptions& options)
{
    IvfEncoder encoder(options.Width, options.Height);
    int frame = 0;
    for (const auto& animation : animations)
        for (int i = 0; i < animation.FrameCount; ++i, ++frame) {
            const auto picture = SourcePicture(options.Width, options.Height, frame);
            // Every animation starts with a forced key frame, then one every KeyFrameDistance
            // frames. An animation of 0 frames adds nothing.
            encoder.Encode(picture, i % options.KeyFrameDistance == 0);
        }
    return encoder.Finish();
}

std::vector<uint8_t> EncodePictures(const std::vector<I420Picture>& pictures)
{
    // The first picture sets the stream size and is its only key frame.
    IvfEncoder encoder(pictures.front().Width, pictures.front().Height);
    for (size_t i = 0; i < pictures.size(); ++i)
        encoder.Encode(pictures[i], i == 0);
    return encoder.Finish();
}

std::shared_ptr<Libvpx::IVP8Decoder> OpenDecoder(std::vector<uint8_t> video, const std::vector<Animation>& index)
{
    auto decoder = Runtime::Activator::Current().Activate<Libvpx::IVP8Decoder>("Libvpx.VP8Decoder");
    decoder->SetVP8Data(std::move(video));
    for (const auto& animation : index)
        decoder->UpdateIndex(animation.Name, animation.FrameCount);
    decoder->InitDecoder();
    decoder->CreateBGRA32Buffer(decoder->GetImageWidth() * decoder->GetImageHeight());
    return decoder;
}

// 32 file bytes + 12 packet bytes + 10 frame bytes = 54. Sizes up to 16383 leave the top two bits
// of each 16-bit field clear.
std::vector<uint8_t> KeyFrameHeaderOnlyVideo(int width, int height)
{
    auto file = IvfFileHeader(width, height);
    AppendLe(file, 10, 4); // frame size
    AppendLe(file, 0, 8);  // presentation time
    // Frame tag: key frame, version 0, shown, first partition of 0 bytes.
    file.insert(file.end(), {0x10, 0x00, 0x00, 0x9d, 0x01, 0x2a});
    AppendLe(file, static_cast<uint64_t>(width), 2);
    AppendLe(file, static_cast<uint64_t>(height), 2);
    return file;
}

// Walks the packet headers from offset 32, adding 12 plus each little-endian size, and returns
// where packet `packet`'s payload begins. at() throws if the stream ends early.
size_t PacketOffset(const std::vector<uint8_t>& video, int packet)
{
    size_t offset = 32;
    for (int i = 0; i < packet; ++i)
        offset += 12 + (video.at(offset) | video.at(offset + 1) << 8 | video.at(offset + 2) << 16 | size_t{video.at(offset + 3)} << 24);
    return offset + 12;
}

// Each chroma sample serves its 2x2 block with no interpolation. Pixels pack as 0xAARRGGBB, which
// is B, G, R, A in little-endian memory. For example, Y 235 with U = V = 128 gives 1.164383 * 219
// = 255 on every channel.
std::vector<uint32_t> ReferenceBgra(const I420Picture& picture)
{
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height));
    const int chromaWidth = (picture.Width + 1) / 2;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const size_t c = static_cast<size_t>((y / 2) * chromaWidth + x / 2);
            const double luma = 1.164383 * (picture.Y[static_cast<size_t>(y * picture.Width + x)] - 16);
            const double u = picture.U[c] - 128.0, v = picture.V[c] - 128.0;
            const uint32_t r = Clamp8(luma + 1.596027 * v);
            const uint32_t g = Clamp8(luma - 0.391762 * u - 0.812968 * v);
            const uint32_t b = Clamp8(luma + 2.017232 * u);
            pixels.push_back(0xff000000u | r << 16 | g << 8 | b);
        }
    return pixels;
}

// Averages over the three colour channels only, ignoring alpha; throws on empty or unequal frames.
double MeanAbsoluteDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size() || a.empty())
        throw std::invalid_argument("frames of different sizes");
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(static_cast<int>((a[i] >> shift) & 0xff) - static_cast<int>((b[i] >> shift) & 0xff));
    return sum / (3.0 * static_cast<double>(a.size()));
}

} // namespace ComponentsTest
