#pragma once

namespace Runtime::Audio::Internal {

// What the output device needs of ALSA, which OpenAL loads for its ALSA back end: ALSA's
// messages, which it prints on stderr by default ("ALSA lib ... cannot find card '0'",
// eight lines for every attempt to open an output on a machine without sound), and its
// cached configuration, which decides once per read where its default output goes (to a
// sound server only when one ran when it was read).
//
// Reached through the library OpenAL already loaded: where it loaded none, each call does
// nothing. Any thread (ALSA guards its configuration and its handler is one pointer).
class AlsaLibrary {
public:
    AlsaLibrary() = delete;

    // ALSA's messages go into the app's log, as information lines of the "alsa" category.
    static void LogMessages();
    // ALSA's messages are dropped.
    static void DropMessages();
    // The next output opened reads ALSA's configuration again: a sound server that started
    // since becomes its default output.
    static void ForgetConfiguration();
};

} // namespace Runtime::Audio::Internal
