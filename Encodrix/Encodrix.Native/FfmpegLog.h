#pragma once

#include <cstdarg>

namespace Veltrix::VideoEncoding {

// FFmpeg's messages (its own and its encoders', such as the AAC encoder's "frames left in
// the queue on closing" when a clip is given up) go to Qt's message handler under the
// category "FFmpeg", which the app routes into its log, instead of raw onto stderr:
// FFmpeg's errors as warnings, its warnings as info, anything chattier as debug. The
// component has no log of its own; this is how it reaches the app's.
//
// FFmpeg keeps one callback for the whole process, so every user of the library in it
// speaks through this one once it is installed.
class FfmpegLog {
public:
    FfmpegLog() = delete;

    // Installs the callback and sets FFmpeg's level, once per process. Any thread.
    static void Install();

private:
    // Any thread: FFmpeg calls it from the thread that speaks, the encoders' own included.
    static void Callback(void* object, int level, const char* format, va_list arguments);
};

} // namespace Veltrix::VideoEncoding
