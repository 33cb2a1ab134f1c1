#pragma once

namespace PlatformPCL {

// Installs the platform implementations of the portable services, in a fixed order:
// the registry, sound playback, storage, the timer factory, the microphone, then the
// cached-sound and cached-audio-file factories.
// Runs once, on the UI thread, during start-up; a second call replaces every instance.
class PlatformExt {
public:
    PlatformExt() = delete;
    static void Extend();
};

} // namespace PlatformPCL
