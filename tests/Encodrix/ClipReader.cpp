/*
 * Reads an MP4 back through FFmpeg into a ReadClip. ReadMp4 opens the file and records what the
 * streams say about themselves. It then demuxes packet by packet, passing video and audio packets
 * to their own decoders through Decode, whose callbacks KeepPicture and KeepSamples fill the clip.
 * After the last packet it drains both decoders with a null packet. TopLevelBoxes walks the box
 * headers directly, without FFmpeg.
 */
#include "tests/Encodrix/ClipReader.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// FFmpeg reports failure as a negative code; this also rejects the negative stream index
// av_find_best_stream gives when no stream is found.
void Check(int result, const char* call)
{
    if (result < 0)
        throw std::runtime_error(std::string(call) + " failed: " + std::to_string(result));
}

// Each wrapper owns one FFmpeg object and frees it in its destructor, so a throw partway through
// ReadMp4 still releases what was already opened.
struct Input {
    AVFormatContext* format = nullptr;
    ~Input() { avformat_close_input(&format); }
};
struct Decoder {
    AVCodecContext* context = nullptr;
    ~Decoder() { avcodec_free_context(&context); }
};
struct Frame {
    AVFrame* frame = av_frame_alloc();
    ~Frame() { av_frame_free(&frame); }
};
struct Packet {
    AVPacket* packet = av_packet_alloc();
    ~Packet() { av_packet_free(&packet); }
};

void OpenDecoder(Decoder& decoder, const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        throw std::runtime_error("no decoder");
    decoder.context = avcodec_alloc_context3(codec);
    Check(avcodec_parameters_to_context(decoder.context, stream.codecpar), "avcodec_parameters_to_context");
    // Gives the decoder the stream's time base, the same one ReadMp4 uses to turn
    // best_effort_timestamp into seconds.
    decoder.context->pkt_timebase = stream.time_base;
    Check(avcodec_open2(decoder.context, codec, nullptr), "avcodec_open2");
}

double Seconds(int64_t value, AVRational timeBase) { return static_cast<double>(value) * av_q2d(timeBase); }

std::vector<uint8_t> ToRgb(const AVFrame& picture)
{
    // Packed RGB24 with no row padding, matching the stride below; a 320x480 picture takes 460800
    // bytes.
    std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
    // Only the pixel format changes, not the size; a new scaler is made and freed for every
    // picture.
    SwsContext* scale = sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                       picture.width, picture.height, AV_PIX_FMT_RGB24, SWS_BILINEAR,
                                       nullptr, nullptr, nullptr);
    uint8_t* planes[] = {rgb.data()};
    const int strides[] = {picture.width * 3};
    sws_scale(scale, picture.data, picture.linesize, 0, picture.height, planes, strides);
    sws_freeContext(scale);
    return rgb;
}

// Keeps the first picture, and each picture whose time is the latest at or before a time
// asked for (pictures arrive in presentation order).
void KeepPicture(const AVFrame& picture, double time, const std::vector<double>& times, ReadVideo& video)
{
    // An empty first picture marks the first decoded picture, so the stream's colour tags and the
    // first picture are taken exactly once.
    if (video.firstPictureRgb.empty()) {
        video.streamColours = {picture.colorspace, picture.color_range, picture.color_primaries, picture.color_trc};
        video.firstPictureRgb = ToRgb(picture);
    }
    // Resizing keeps the entries already set; an asked time with no picture at or before it stays
    // empty.
    video.picturesRgb.resize(times.size());
    // Each picture overwrites every entry it is not later than, so the last write wins: for a time
    // of 0.15 with pictures at 0, 0.1 and 0.2, the entry ends up holding the 0.1 picture.
    for (size_t i = 0; i < times.size(); ++i)
        if (time <= times[i] + 1e-6)
            video.picturesRgb[i] = ToRgb(picture);
}

void KeepSamples(const AVFrame& frame, ReadAudio& audio)
{
    // Takes nb_samples floats from plane 0, which in a planar float layout is the first channel
    // only.
    const auto* first = reinterpret_cast<const float*>(frame.data[0]);
    audio.samples.insert(audio.samples.end(), first, first + frame.nb_samples);
}

// Sends a packet (or null to drain) and takes every frame the decoder gives back.
template <typename Take>
void Decode(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame, Take take)
{
    Check(avcodec_send_packet(decoder, packet), "avcodec_send_packet");
    // Stops at the first negative return, whether the decoder wants more input or is fully
    // drained; unref lets the same frame be reused.
    while (avcodec_receive_frame(decoder, frame) >= 0) {
        take(*frame);
        av_frame_unref(frame);
    }
}

} // namespace

ReadClip ReadMp4(const std::filesystem::path& path, const std::vector<double>& pictureTimes)
{
    Input input;
    Check(avformat_open_input(&input.format, path.c_str(), nullptr, nullptr), "avformat_open_input");
    Check(avformat_find_stream_info(input.format, nullptr), "avformat_find_stream_info");
    const int videoIndex = av_find_best_stream(input.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Audio is optional: a negative index leaves the audio decoder unopened, and the audio fields
    // keep their defaults.
    const int audioIndex = av_find_best_stream(input.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    Check(videoIndex, "no video stream");
    const AVStream& videoStream = *input.format->streams[videoIndex];

    ReadClip clip;
    clip.video.codec = avcodec_get_name(videoStream.codecpar->codec_id);
    clip.video.width = videoStream.codecpar->width;
    clip.video.height = videoStream.codecpar->height;
    clip.video.frameRate = av_q2d(videoStream.avg_frame_rate);
    clip.video.duration = Seconds(videoStream.duration, videoStream.time_base);
    // The end is the stream's start plus its duration, both converted from time-base units to
    // seconds.
    clip.video.endTime = Seconds(videoStream.start_time, videoStream.time_base) + clip.video.duration;
    const AVCodecParameters& tags = *videoStream.codecpar;
    clip.video.containerColours = {tags.color_space, tags.color_range, tags.color_primaries, tags.color_trc};
    Decoder video;
    OpenDecoder(video, videoStream);

    // A clip without sound has an audio track without samples, which is no stream to read.
    Decoder audio;
    if (audioIndex >= 0) {
        const AVStream& audioStream = *input.format->streams[audioIndex];
        clip.audio.codec = avcodec_get_name(audioStream.codecpar->codec_id);
        clip.audio.sampleRate = audioStream.codecpar->sample_rate;
        clip.audio.channels = audioStream.codecpar->ch_layout.nb_channels;
        clip.audio.duration = Seconds(audioStream.duration, audioStream.time_base);
        OpenDecoder(audio, audioStream);
    }
    Frame frame;
    Packet packet;
    const auto keepPicture = [&](const AVFrame& picture) {
        KeepPicture(picture, Seconds(picture.best_effort_timestamp, videoStream.time_base), pictureTimes, clip.video);
    };
    const auto keepSamples = [&](const AVFrame& samples) { KeepSamples(samples, clip.audio); };
    while (av_read_frame(input.format, packet.packet) >= 0) {
        if (packet.packet->stream_index == videoIndex) {
            const double time = Seconds(packet.packet->pts, videoStream.time_base);
            // Packets arrive in decode order, so these times are sorted after the loop to get
            // presentation order.
            clip.video.frameTimes.push_back(time);
            clip.video.bytes += packet.packet->size;
            Decode(video.context, packet.packet, frame.frame, keepPicture);
        } else if (audio.context && packet.packet->stream_index == audioIndex) {
            Decode(audio.context, packet.packet, frame.frame, keepSamples);
        }
        // Releases the packet's data so av_read_frame can refill the same packet.
        av_packet_unref(packet.packet);
    }
    // A null packet flushes the frames the decoder still holds back.
    Decode(video.context, nullptr, frame.frame, keepPicture);
    if (audio.context)
        Decode(audio.context, nullptr, frame.frame, keepSamples);
    std::sort(clip.video.frameTimes.begin(), clip.video.frameTimes.end());
    return clip;
}

std::vector<std::string> TopLevelBoxes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const auto fileSize = static_cast<uint64_t>(std::filesystem::file_size(path));
    std::vector<std::string> boxes;
    uint64_t at = 0;
    // A box header needs at least 8 bytes: a 4-byte big-endian size, then a 4-byte type.
    while (at + 8 <= fileSize) {
        std::array<unsigned char, 16> header{};
        file.seekg(static_cast<std::streamoff>(at));
        file.read(reinterpret_cast<char*>(header.data()), 16);
        const auto bigEndian = [&](size_t from, size_t bytes) {
            uint64_t value = 0;
            for (size_t i = from; i < from + bytes; ++i)
                value = value << 8 | header[i];
            return value;
        };
        // For the bytes 00 00 00 20 followed by "ftyp", the size is 32, so the next box starts 32
        // bytes later.
        uint64_t size = bigEndian(0, 4);
        if (size == 1)
            size = bigEndian(8, 8); // a 64-bit size follows the type
        else if (size == 0)
            size = fileSize - at; // the box runs to the end of the file
        // A size under 8 would never move past the header, so it is refused along with sizes that
        // overrun the file.
        if (size < 8 || at + size > fileSize)
            throw std::runtime_error("a box runs past the end of the file");
        boxes.emplace_back(reinterpret_cast<const char*>(&header[4]), 4);
        at += size;
    }
    return boxes;
}
