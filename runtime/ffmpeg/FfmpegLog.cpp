#include "runtime/ffmpeg/FfmpegLog.h"

#include <QLoggingCategory>

#include <algorithm>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace Runtime::Media {

namespace {

Q_LOGGING_CATEGORY(FfmpegCategory, "FFmpeg")

// The longest piece formatted at once; a longer message is cut there.
constexpr int PieceBytes = 1024;

// `level`: FFmpeg's, one step lower for what the reading side says (IsReading).
void Emit(int level, const std::string& line)
{
    // A message FFmpeg calls an error loses a clip at worst, which the encoder's own
    // exception reports; its warnings (a queue left on closing) are harmless.
    if (level <= AV_LOG_ERROR)
        qCWarning(FfmpegCategory, "%s", line.c_str());
    else if (level <= AV_LOG_WARNING)
        qCInfo(FfmpegCategory, "%s", line.c_str());
    else
        qCDebug(FfmpegCategory, "%s", line.c_str());
}

// What a thread has been handed of a line so far: FFmpeg may hand one line over in
// several calls, and only the first piece of a line gets the "[aac @ 0x...]" prefix. A
// line still unfinished when the thread ends is written then.
struct PendingLine {
    std::string text;
    int level = AV_LOG_QUIET;   // as Emit takes it
    int printPrefix = 1; // av_log_format_line2's state: 1 at the start of a line

    PendingLine() = default;
    PendingLine(const PendingLine&) = delete;
    PendingLine& operator=(const PendingLine&) = delete;
    ~PendingLine()
    {
        try {
            if (!text.empty())
                Emit(level, text);
        } catch (...) {
            // Out of memory as the thread ends: the line is lost.
        }
    }
};

thread_local PendingLine t_pending;

} // namespace

void FfmpegLog::Install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // libx264 announces itself and its settings at the info level at every clip: not
        // even formatted.
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(&FfmpegLog::Callback);
    });
}

bool FfmpegLog::IsReading(void* object) noexcept
{
    if (!object)
        return false;
    const AVClass* objectClass = *static_cast<const AVClass* const*>(object);
    if (!objectClass)
        return false;
    // A format context's class tells a demuxer from a muxer, a codec context's a decoder
    // from an encoder, through get_category; other classes name theirs.
    const AVClassCategory category = objectClass->get_category ? objectClass->get_category(object) : objectClass->category;
    return category == AV_CLASS_CATEGORY_DEMUXER || category == AV_CLASS_CATEGORY_DECODER;
}

void FfmpegLog::Callback(void* object, int level, const char* format, va_list arguments)
{
    // FFmpeg leaves the level test to the callback (its default one makes it).
    if (level > av_log_get_level())
        return;
    // One step lower: an error as a warning is (AV_LOG_ERROR 16 -> AV_LOG_WARNING 24).
    const int shown = IsReading(object) ? level + (AV_LOG_WARNING - AV_LOG_ERROR) : level;
    char piece[PieceBytes];
    PendingLine& pending = t_pending;
    // The length the whole piece has, however much of it the buffer took.
    const int length = av_log_format_line2(object, level, format, arguments, piece, sizeof piece, &pending.printPrefix);
    if (length < 0)
        return;
    // Nothing may unwind into FFmpeg's C code.
    try {
        pending.level = pending.text.empty() ? shown : std::min(pending.level, shown);
        pending.text += piece;
        // A piece cut short has lost its line break with its end: its line ends anyway, and
        // the next message starts a line of its own, prefix and all.
        const bool cut = length >= PieceBytes;
        if (!cut && (pending.text.empty() || pending.text.back() != '\n'))
            return;
        pending.printPrefix = 1;
        if (pending.text.back() == '\n')
            pending.text.pop_back();
        Emit(pending.level, pending.text);
    } catch (...) {
        // Out of memory: the message is lost.
    }
    pending.text.clear();
}

} // namespace Runtime::Media
