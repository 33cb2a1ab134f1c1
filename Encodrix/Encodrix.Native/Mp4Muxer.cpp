#include "Encodrix/Encodrix.Native/Mp4Muxer.h"

#include "Encodrix/Encodrix.Native/FfmpegError.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cstdio>
#include <new>
#include <string>

namespace Veltrix::VideoEncoding {

namespace {

// Large enough that a frame's packets reach the stream in a few writes.
constexpr int kIoBufferBytes = 256 * 1024;

// An AVIOContext with a buffer of its own over `cursor`: the writer (write_flag 1) or a
// reader (write_flag 0).
AVIOContext* NewIoContext(void* cursor, bool writer, int (*write)(void*, uint8_t*, int),
                          int (*read)(void*, uint8_t*, int), int64_t (*seek)(void*, int64_t, int))
{
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (!buffer)
        return nullptr;
    AVIOContext* io = avio_alloc_context(buffer, kIoBufferBytes, writer ? 1 : 0, cursor, read, write, seek);
    if (!io)
        av_free(buffer);
    return io;
}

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

    m_io.reset(NewIoContext(&m_writer, /*writer*/ true, &Mp4Muxer::WriteToStream, /*read*/ nullptr,
                            &Mp4Muxer::SeekStream));
    if (!m_io)
        ThrowFfmpegError("avio_alloc_context", AVERROR(ENOMEM));

    AVFormatContext* format = nullptr;
    CheckFfmpeg("avformat_alloc_output_context2",
                avformat_alloc_output_context2(&format, /*oformat*/ nullptr, "mp4", /*filename*/ nullptr));
    m_format.reset(format);
    m_format->pb = m_io.get();
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->opaque = this;
    if (m_stream->CanRead()) {
        // The index goes in front of the media, as players on the web need to start at
        // once. The muxer moves the media up by reading it back through a second view of
        // the stream, which it asks for when it writes the trailer.
        m_format->io_open = &Mp4Muxer::OpenReadBack;
        m_format->io_close2 = &Mp4Muxer::CloseReadBack;
        CheckFfmpeg("av_opt_set(movflags)", av_opt_set(m_format->priv_data, "movflags", "+faststart", 0));
    }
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
    // A stream failure counts even when the call reports success: the muxer ignores a
    // failed read-back while it moves the media, and then writes the index over media
    // it never moved.
    if (result >= 0 && !m_streamError)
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

void Mp4Muxer::MoveTo(const StreamCursor& cursor)
{
    if (static_cast<int64_t>(m_stream->Position()) != cursor.Position)
        m_stream->Seek(static_cast<uint64_t>(cursor.Position));
}

int Mp4Muxer::WriteToStream(void* opaque, uint8_t* data, int size)
{
    auto& cursor = *static_cast<StreamCursor*>(opaque);
    Mp4Muxer& self = *cursor.Muxer;
    return static_cast<int>(self.CatchStreamError([&] {
        self.MoveTo(cursor);
        self.m_stream->Write(data, static_cast<size_t>(size));
        cursor.Position += size;
        return int64_t{size};
    }));
}

int Mp4Muxer::ReadFromStream(void* opaque, uint8_t* data, int size)
{
    auto& cursor = *static_cast<StreamCursor*>(opaque);
    Mp4Muxer& self = *cursor.Muxer;
    return static_cast<int>(self.CatchStreamError([&]() -> int64_t {
        self.MoveTo(cursor);
        const size_t read = self.m_stream->Read(data, static_cast<size_t>(size));
        if (read == 0)
            return AVERROR_EOF;
        cursor.Position += static_cast<int64_t>(read);
        return static_cast<int64_t>(read);
    }));
}

int64_t Mp4Muxer::SeekStream(void* opaque, int64_t offset, int whence)
{
    auto& cursor = *static_cast<StreamCursor*>(opaque);
    Mp4Muxer& self = *cursor.Muxer;
    return self.CatchStreamError([&]() -> int64_t {
        const auto size = static_cast<int64_t>(self.m_stream->Size());
        int64_t target = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = cursor.Position + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (target < 0)
            return AVERROR(EINVAL);
        cursor.Position = target;
        self.MoveTo(cursor);
        return target;
    });
}

int Mp4Muxer::OpenReadBack(AVFormatContext* format, AVIOContext** io, const char* /*url*/, int flags,
                           AVDictionary** /*options*/)
{
    auto& self = *static_cast<Mp4Muxer*>(format->opaque);
    // Only the read-back of the output is ever asked for; one at a time.
    if (flags != AVIO_FLAG_READ || self.m_readBack)
        return AVERROR(EINVAL);
    self.m_reader.Position = 0;
    self.m_readBack.reset(NewIoContext(&self.m_reader, /*writer*/ false, /*write*/ nullptr,
                                       &Mp4Muxer::ReadFromStream, &Mp4Muxer::SeekStream));
    if (!self.m_readBack)
        return AVERROR(ENOMEM);
    *io = self.m_readBack.get();
    return 0;
}

int Mp4Muxer::CloseReadBack(AVFormatContext* format, AVIOContext* io)
{
    auto& self = *static_cast<Mp4Muxer*>(format->opaque);
    if (io == self.m_readBack.get())
        self.m_readBack.reset();
    return 0;
}

} // namespace Veltrix::VideoEncoding
