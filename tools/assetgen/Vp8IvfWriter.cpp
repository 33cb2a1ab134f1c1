/*
 * Encodes I420 pictures into a VP8 stream with libvpx and stores each compressed frame in an IVF
 * file. The constructor opens the file, writes a provisional header with a frame count of zero,
 * and configures the encoder. Write encodes one picture per call, and Impl::Drain appends the
 * resulting packet behind a 4-byte size and an 8-byte timestamp equal to the frame's index. Finish
 * must be the last call: it flushes the encoder, then rewinds and rewrites the header with the
 * real count. Every libvpx failure surfaces as a std::runtime_error through Check.
 */
#include "tools/assetgen/Vp8IvfWriter.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>

namespace AssetGen {

namespace {

// Turns a libvpx status into an exception naming the failed call. codec may be null, as before the
// encoder exists, and then only the generic error text is used.
void Check(vpx_codec_err_t result, vpx_codec_ctx_t* codec, const char* call)
{
    if (result == VPX_CODEC_OK)
        return;
    std::string message = std::string(call) + ": " + vpx_codec_err_to_string(result);
    if (codec != nullptr && vpx_codec_error_detail(codec) != nullptr)
        message += std::string(" (") + vpx_codec_error_detail(codec) + ")";
    throw std::runtime_error(message);
}

// Writes the low N bytes of value, least significant first; e.g. N=2 and value 0x0140 write 0x40,
// then 0x01. Higher bytes are discarded.
template <size_t N>
void PutLE(std::ostream& out, uint64_t value)
{
    std::array<char, N> bytes{};
    for (size_t i = 0; i < N; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    out.write(bytes.data(), N);
}

// Field sizes 4+2+2+4+2+2+4+4+4+4 add up to the 32 bytes announced in the header-size field. The
// time base is written as denominator then numerator, so each tick lasts 1/framesPerSecond s.
void WriteIvfHeader(std::ostream& out, int width, int height, int framesPerSecond, int frameCount)
{
    out.write("DKIF", 4);
    PutLE<2>(out, 0);                        // version
    PutLE<2>(out, 32);                       // header size
    out.write("VP80", 4);
    PutLE<2>(out, uint64_t(width));
    PutLE<2>(out, uint64_t(height));
    PutLE<4>(out, uint64_t(framesPerSecond));  // time base denominator
    PutLE<4>(out, 1);                          // time base numerator
    PutLE<4>(out, uint64_t(frameCount));
    PutLE<4>(out, 0);                          // unused
}

} // namespace

// frames counts the frames already written and is also the next frame's timestamp. open records
// that vpx_codec_enc_init succeeded, so the destructor destroys only an initialised codec.
struct Vp8IvfWriter::Impl
{
    std::ofstream out;
    vpx_codec_ctx_t codec{};
    bool open = false;
    int width = 0;
    int height = 0;
    int framesPerSecond = 0;
    int frames = 0;

    ~Impl()
    {
        if (open)
            vpx_codec_destroy(&codec);
    }

    // Writes the packets of one encode call; returns how many frames they held.
    int Drain(bool expectKey)
    {
        int count = 0;
        vpx_codec_iter_t iter = nullptr;
        // Walks the packets produced by the last encode or flush call until libvpx returns null;
        // packets other than compressed frames are skipped.
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec, &iter)) {
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
                continue;
            if (expectKey && (packet->data.frame.flags & VPX_FRAME_IS_KEY) == 0)
                throw std::runtime_error("libvpx did not make the key frame it was asked for");
            PutLE<4>(out, packet->data.frame.sz);
            // The timestamp is frames+count, so with one packet per call it equals the frame's
            // zero-based index.
            PutLE<8>(out, uint64_t(frames + count));
            out.write(static_cast<const char*>(packet->data.frame.buf), std::streamsize(packet->data.frame.sz));
            ++count;
        }
        return count;
    }
};

Vp8IvfWriter::Vp8IvfWriter(const std::filesystem::path& path, int width, int height, int framesPerSecond)
    : impl(std::make_unique<Impl>())
{
    impl->width = width;
    impl->height = height;
    impl->framesPerSecond = framesPerSecond;
    impl->out.open(path, std::ios::binary | std::ios::trunc);
    if (!impl->out)
        throw std::runtime_error("cannot write " + path.string());
    // Writing the header now puts frame data at byte 32; Finish overwrites the header in place
    // with the final count.
    WriteIvfHeader(impl->out, width, height, framesPerSecond, 0);

    vpx_codec_enc_cfg_t config{};
    Check(vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0), nullptr, "vpx_codec_enc_config_default");
    config.g_w = unsigned(width);
    config.g_h = unsigned(height);
    config.g_timebase = {1, framesPerSecond};
    config.g_threads = 1;                 // one thread: the same bytes on every run
    config.g_lag_in_frames = 0;           // no look-ahead, so no hidden alt-ref frames
    config.g_error_resilient = 0;
    config.g_pass = VPX_RC_ONE_PASS;
    config.rc_end_usage = VPX_CQ;
    config.rc_target_bitrate = 6000;      // kbit/s; a ceiling, CQ spends less on still frames
    config.rc_min_quantizer = 4;
    config.rc_max_quantizer = 40;
    config.rc_dropframe_thresh = 0;       // never drop a frame: the index counts every one
    config.rc_resize_allowed = 0;
    config.kf_mode = VPX_KF_DISABLED;     // key frames only where Write asks for them
    Check(vpx_codec_enc_init(&impl->codec, vpx_codec_vp8_cx(), &config, 0), &impl->codec, "vpx_codec_enc_init");
    // Set only once init has succeeded, so if a later control call throws, destroying the already
    // built Impl still releases the codec.
    impl->open = true;
    // A negative speed fixes the real-time speed level; a positive one would let libvpx
    // pick it from measured encode times, which changes the output from run to run.
    Check(vpx_codec_control(&impl->codec, VP8E_SET_CPUUSED, -16), &impl->codec, "VP8E_SET_CPUUSED");
    Check(vpx_codec_control(&impl->codec, VP8E_SET_CQ_LEVEL, 24), &impl->codec, "VP8E_SET_CQ_LEVEL");
    Check(vpx_codec_control(&impl->codec, VP8E_SET_ENABLEAUTOALTREF, 0), &impl->codec, "VP8E_SET_ENABLEAUTOALTREF");
    Check(vpx_codec_control(&impl->codec, VP8E_SET_NOISE_SENSITIVITY, 0), &impl->codec, "VP8E_SET_NOISE_SENSITIVITY");
    // Macroblocks that barely change (the backdrop) are skipped: faster and smaller.
    Check(vpx_codec_control(&impl->codec, VP8E_SET_STATIC_THRESHOLD, 500), &impl->codec, "VP8E_SET_STATIC_THRESHOLD");
}

Vp8IvfWriter::~Vp8IvfWriter() = default;

void Vp8IvfWriter::Write(const I420Image& frame, bool keyFrame)
{
    if (frame.Width != impl->width || frame.Height != impl->height)
        throw std::invalid_argument("frame size differs from the stream's");
    // vpx_img_wrap fills in format and size. The plane pointers and strides are then replaced so
    // they point at the frame's three separate buffers with packed rows: luma Width bytes, chroma
    // Width/2.
    vpx_image_t image{};
    vpx_img_wrap(&image, VPX_IMG_FMT_I420, unsigned(frame.Width), unsigned(frame.Height), 1,
                 const_cast<uint8_t*>(frame.Y.data()));
    image.planes[VPX_PLANE_Y] = const_cast<uint8_t*>(frame.Y.data());
    image.planes[VPX_PLANE_U] = const_cast<uint8_t*>(frame.U.data());
    image.planes[VPX_PLANE_V] = const_cast<uint8_t*>(frame.V.data());
    image.stride[VPX_PLANE_Y] = frame.Width;
    image.stride[VPX_PLANE_U] = frame.Width / 2;
    image.stride[VPX_PLANE_V] = frame.Width / 2;
    const vpx_enc_frame_flags_t flags = keyFrame ? VPX_EFLAG_FORCE_KF : 0;
    // The presentation time is the frame index, with a duration of one tick.
    Check(vpx_codec_encode(&impl->codec, &image, impl->frames, 1, flags, VPX_DL_REALTIME), &impl->codec,
          "vpx_codec_encode");
    // With no look-ahead and no dropping, each call must yield exactly one frame; otherwise IVF
    // timestamps and the header count would disagree with the pictures passed in.
    if (impl->Drain(keyFrame) != 1)
        throw std::runtime_error("libvpx did not give exactly one frame for frame " + std::to_string(impl->frames));
    ++impl->frames;
}

void Vp8IvfWriter::Finish()
{
    // A null image flushes the encoder; with lag 0 nothing should remain.
    Check(vpx_codec_encode(&impl->codec, nullptr, impl->frames, 1, 0, VPX_DL_REALTIME), &impl->codec,
          "vpx_codec_encode (flush)");
    if (impl->Drain(false) != 0)
        throw std::runtime_error("libvpx held back frames at the end of the stream");
    impl->out.seekp(0);
    WriteIvfHeader(impl->out, impl->width, impl->height, impl->framesPerSecond, impl->frames);
    impl->out.close();
    // close sets the failbit if its final flush fails, and the stream state also keeps any earlier
    // write error, so this one check covers the whole file.
    if (!impl->out)
        throw std::runtime_error("writing the video failed");
}

int Vp8IvfWriter::FramesWritten() const
{
    return impl->frames;
}

} // namespace AssetGen
