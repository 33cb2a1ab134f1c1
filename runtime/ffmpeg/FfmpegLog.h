#pragma once

#include <cstdarg>

namespace Runtime::Media {

// FFmpeg's messages (its own and its codecs' and containers', such as the AAC encoder's
// "frames left in the queue on closing" when a clip is given up, or a container's "moov
// atom not found" in a file that is no video) go to Qt's message handler under the
// category "FFmpeg", which the app routes into its log, instead of raw onto stderr:
// FFmpeg's errors as warnings, its warnings as info, anything chattier as debug. What the
// reading side says (demuxers and decoders: the check of a file that may be no video) is
// one step lower, errors as info: the check's caller says in one warning which file is
// wrong and how. The components that use FFmpeg have no log of their own; this is how
// they reach the app's.
//
// FFmpeg keeps one callback for the whole process, so every user of the library in it
// speaks through this one once it is installed. Each component that uses FFmpeg (the
// encoder, the video probe) is built with this source and installs it before its first
// call into the library; the copies do alike, so it matters not which one FFmpeg calls.
class FfmpegLog {
public:
    FfmpegLog() = delete;

    // Installs the callback and sets FFmpeg's level, once per copy. Any thread.
    static void Install();

private:
    // Any thread: FFmpeg calls it from the thread that speaks, the codecs' own included.
    static void Callback(void* object, int level, const char* format, va_list arguments);
    // Whether the message's object (FFmpeg's context, which starts with its class) reads
    // a file: a demuxer or a decoder.
    static bool IsReading(void* object) noexcept;
};

} // namespace Runtime::Media
