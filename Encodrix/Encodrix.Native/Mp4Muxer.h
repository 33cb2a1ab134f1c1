#pragma once

#include "Encodrix/Encodrix.Native/FfmpegPointers.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/IRandomAccessStream.h"

#include <functional>
#include <memory>
#include <optional>

namespace Veltrix::VideoEncoding {

// libavformat's MP4 muxer writing through the caller's stream, from its start. The
// muxer seeks back to complete its boxes, so the stream must be seekable. When the
// stream can also be read, the finished file has its index (moov) before the media
// (mdat), so a player can start before it has the whole file; the muxer then reads back
// what it wrote to move it. Failures throw Runtime::PlatformException; a failure of the
// stream itself keeps the stream's result code.
class Mp4Muxer {
public:
    explicit Mp4Muxer(std::shared_ptr<Runtime::IRandomAccessStream> stream);
    Mp4Muxer(const Mp4Muxer&) = delete;
    Mp4Muxer& operator=(const Mp4Muxer&) = delete;

    // Whether encoders must put their set-up data in the stream header (ask before
    // opening them).
    bool NeedsGlobalHeader() const;
    // Adds a stream for what an opened encoder produces; returns its index.
    int AddStream(const AVCodecContext& encoder);
    void WriteHeader();
    // Writes every packet the encoder has ready to the stream; `adjust` may complete
    // each packet (in the encoder's time base) before it is written.
    void WritePackets(AVCodecContext& encoder, int streamIndex,
                      const std::function<void(AVPacket&)>& adjust = {});
    // Completes the file and makes it durable.
    void WriteTrailer();

private:
    struct FormatContextDeleter {
        void operator()(AVFormatContext* context) const { avformat_free_context(context); }
    };
    struct IoContextDeleter {
        void operator()(AVIOContext* io) const;
    };

    // A view of the stream for one AVIOContext: the muxer's writer and its read-back
    // share the stream, each at its own position.
    struct StreamCursor {
        Mp4Muxer* Muxer = nullptr;
        int64_t Position = 0;
    };

    // AVIOContext callbacks: they run inside FFmpeg calls on the caller's thread, so
    // they turn a stream exception into an FFmpeg error and keep it for Check.
    static int WriteToStream(void* opaque, uint8_t* data, int size);
    static int ReadFromStream(void* opaque, uint8_t* data, int size);
    static int64_t SeekStream(void* opaque, int64_t offset, int whence);
    template <typename Action>
    int64_t CatchStreamError(Action action);
    // The muxer's requests to open and close a second view of its output, for reading.
    static int OpenReadBack(AVFormatContext* format, AVIOContext** io, const char* url, int flags,
                            AVDictionary** options);
    static int CloseReadBack(AVFormatContext* format, AVIOContext* io);
    // Moves the stream to the cursor's position when another view moved it.
    void MoveTo(const StreamCursor& cursor);

    void Check(const char* call, int result);

    std::shared_ptr<Runtime::IRandomAccessStream> m_stream;
    std::optional<Runtime::PlatformException> m_streamError;
    StreamCursor m_writer{this};
    StreamCursor m_reader{this};
    std::unique_ptr<AVIOContext, IoContextDeleter> m_io;
    std::unique_ptr<AVIOContext, IoContextDeleter> m_readBack;
    std::unique_ptr<AVFormatContext, FormatContextDeleter> m_format;
    PacketPtr m_packet = MakePacket();
};

} // namespace Veltrix::VideoEncoding
