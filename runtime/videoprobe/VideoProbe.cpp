#include "runtime/videoprobe/VideoProbe.h"

#include "runtime/ffmpeg/FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <memory>
#include <optional>
#include <string>

namespace Runtime::Media {

namespace {

// Downloaded files are untrusted: playlist and concat demuxers would open whatever the
// file names, so only self-contained containers and plain file reading are allowed.
constexpr const char* AllowedFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
constexpr const char* AllowedProtocols = "file";

struct InputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

// FFmpeg's words for an error code ("Invalid data found when processing input").
std::string FfmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::optional<std::string> VideoStreamProblem(AVFormatContext& input)
{
    const int index = av_find_best_stream(&input, AVMEDIA_TYPE_VIDEO, -1 /* any stream */, -1 /* no related */,
                                          nullptr, 0 /* flags */);
    if (index < 0)
        return "it holds no video stream";
    const AVCodecParameters* codec = input.streams[index]->codecpar;
    if (codec->width <= 0 || codec->height <= 0)
        return "its video stream has no picture size";
    if (!avcodec_find_decoder(codec->codec_id))
        return std::string("its video is in a format that cannot be decoded here (") + avcodec_get_name(codec->codec_id) + ")";
    return std::nullopt;
}

} // namespace

// Before the first file is read: a file that is no video makes FFmpeg speak.
VideoProbe::VideoProbe() { FfmpegLog::Install(); }

// A pool thread.
std::optional<std::string> VideoProbe::Problem(const std::filesystem::path& file)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", AllowedFormats, 0);
    av_dict_set(&options, "protocol_whitelist", AllowedProtocols, 0);
    AVFormatContext* opened = nullptr;
    // "file:" keeps a name holding a colon from being read as another protocol.
    const std::string address = "file:" + file.string();
    // Frees `opened` when it fails; leaves the options it did not use in `options`.
    const int result = avformat_open_input(&opened, address.c_str(), nullptr /* guess the format */, &options);
    av_dict_free(&options);
    if (result < 0)
        return "it does not open as an MP4 or WebM video (" + FfmpegErrorText(result) + ")";
    const std::unique_ptr<AVFormatContext, InputDeleter> input(opened);
    if (const int found = avformat_find_stream_info(input.get(), nullptr); found < 0)
        return "its streams cannot be read (" + FfmpegErrorText(found) + ")";
    return VideoStreamProblem(*input);
}

} // namespace Runtime::Media
