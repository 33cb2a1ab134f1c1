#include "Encodrix/Encodrix.Native/Mp4Muxer.h"

#include "Encodrix/Encodrix.Native/FfmpegError.h"

#include <cstdio>
#include <new>
#include <string>

namespace Veltrix::VideoEncoding {

namespace {

// Large enough that a frame's packets reach the stream in a few writes.
constexpr int kIoBufferBytes = 256 * 1024;

} // namespace

void Mp4Muxer::IoContextDeleter::operator()(AVIOContext* io) const
{
    // The context may have replaced the buffer it was given, so free the current one.
    av_freep(&io->buffer);
    avio_context_free(&io);
}

Mp4Muxer::Mp4Muxer(std::shared_ptr<Runtime::IRandomAccessStream> stream)
    : m_stream(std::move(stream))
{
    // The file's chunk offsets are positions in the stream, so it is written from 0.
    m_stream->Seek(0);

    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (!buffer)
        ThrowFfmpegError("av_malloc", AVERROR(ENOMEM));
    m_io.reset(avio_alloc_context(buffer, kIoBufferBytes, /*write_flag*/ 1, this,
                                  /*read_packet*/ nullptr, &Mp4Muxer::WriteToStream, &Mp4Muxer::SeekStream));
    if (!m_io) {
        av_free(buffer);
        ThrowFfmpegError("avio_alloc_context", AVERROR(ENOMEM));
    }

    AVFormatContext* format = nullptr;
    CheckFfmpeg("avformat_alloc_output_context2",
                avformat_alloc_output_context2(&format, /*oformat*/ nullptr, "mp4", /*filename*/ nullptr));
    m_format.reset(format);
    m_format->pb = m_io.get();
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
}

bool Mp4Muxer::NeedsGlobalHeader() const
{
    return (m_format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

int Mp4Muxer::AddStream(const AVCodecContext& encoder)
{
    AVStream* stream = avformat_new_stream(m_format.get(), /*codec*/ nullptr);
    if (!stream)
        ThrowFfmpegError("avformat_new_stream", AVERROR(ENOMEM));
    CheckFfmpeg("avcodec_parameters_from_context", avcodec_parameters_from_context(stream->codecpar, &encoder));
    // A hint: the muxer picks the track's time scale from it when the header is written.
    stream->time_base = encoder.time_base;
    return stream->index;
}

void Mp4Muxer::WriteHeader()
{
    Check("avformat_write_header", avformat_write_header(m_format.get(), /*options*/ nullptr));
}

void Mp4Muxer::WritePackets(AVCodecContext& encoder, int streamIndex, const std::function<void(AVPacket&)>& adjust)
{
    AVPacket* packet = m_packet.get();
    for (;;) {
        const int received = avcodec_receive_packet(&encoder, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        CheckFfmpeg("avcodec_receive_packet", received);
        if (adjust)
            adjust(*packet);
        packet->stream_index = streamIndex;
        av_packet_rescale_ts(packet, encoder.time_base, m_format->streams[streamIndex]->time_base);
        // Takes the packet's data, also when it fails.
        Check("av_interleaved_write_frame", av_interleaved_write_frame(m_format.get(), packet));
    }
}

void Mp4Muxer::WriteTrailer()
{
    Check("av_write_trailer", av_write_trailer(m_format.get()));
    avio_flush(m_io.get());
    Check("avio_flush", m_io->error);
    m_stream->Flush();
}

void Mp4Muxer::Check(const char* call, int result)
{
    if (result >= 0)
        return;
    if (m_streamError)
        throw Runtime::PlatformException(m_streamError->HResult(), std::string(call) + ": " + m_streamError->what());
    ThrowFfmpegError(call, result);
}

template <typename Action>
int64_t Mp4Muxer::CatchStreamError(Action action)
{
    try {
        return action();
    } catch (const Runtime::PlatformException& e) {
        m_streamError = e;
    } catch (const std::bad_alloc&) {
        m_streamError.emplace(Runtime::HResults::OutOfMemory, "out of memory");
    } catch (const std::exception& e) {
        m_streamError.emplace(Runtime::HResults::Fail, e.what());
    }
    return AVERROR(EIO);
}

int Mp4Muxer::WriteToStream(void* opaque, uint8_t* data, int size)
{
    auto& self = *static_cast<Mp4Muxer*>(opaque);
    return static_cast<int>(self.CatchStreamError([&] {
        self.m_stream->Write(data, static_cast<size_t>(size));
        return int64_t{size};
    }));
}

int64_t Mp4Muxer::SeekStream(void* opaque, int64_t offset, int whence)
{
    auto& self = *static_cast<Mp4Muxer*>(opaque);
    return self.CatchStreamError([&]() -> int64_t {
        Runtime::IRandomAccessStream& stream = *self.m_stream;
        int64_t target = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return static_cast<int64_t>(stream.Size());
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = static_cast<int64_t>(stream.Position()) + offset; break;
        case SEEK_END: target = static_cast<int64_t>(stream.Size()) + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (target < 0)
            return AVERROR(EINVAL);
        stream.Seek(static_cast<uint64_t>(target));
        return target;
    });
}

} // namespace Veltrix::VideoEncoding
