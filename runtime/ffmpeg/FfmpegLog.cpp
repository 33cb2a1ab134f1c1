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
constexpr int kPieceBytes = 1024;

// What a thread has been handed of a line so far: FFmpeg may hand one line over in
// several calls, and only the first piece of a line gets the "[aac @ 0x...]" prefix.
struct PendingLine {
    std::string text;
    int level = AV_LOG_QUIET;
    int printPrefix = 1; // av_log_format_line2's state: 1 at the start of a line
};

thread_local PendingLine t_pending;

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

void FfmpegLog::Callback(void* object, int level, const char* format, va_list arguments)
{
    // FFmpeg leaves the level test to the callback (its default one makes it).
    if (level > av_log_get_level())
        return;
    char piece[kPieceBytes];
    PendingLine& pending = t_pending;
    av_log_format_line2(object, level, format, arguments, piece, sizeof piece, &pending.printPrefix);
    // Nothing may unwind into FFmpeg's C code.
    try {
        pending.level = pending.text.empty() ? level : std::min(pending.level, level);
        pending.text += piece;
        if (pending.text.empty() || pending.text.back() != '\n')
            return;
        pending.text.pop_back();
        Emit(pending.level, pending.text);
    } catch (...) {
        // Out of memory: the message is lost.
    }
    pending.text.clear();
}

} // namespace Runtime::Media
