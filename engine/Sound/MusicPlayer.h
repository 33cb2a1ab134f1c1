#pragma once

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>
#include <string>

namespace Runtime::Xaml {
class AudioElement;
}

namespace Veltrix::Core::Sound {

// Plays longer sounds (a file at a time) through a media element, once or over and over.
// Without an element of the caller's it makes its own, on the character's audio engine,
// and places it in the current page's content panel (the page itself when the page is a
// panel), where an element of the page belongs.
//
// UI thread only; PlaybackFinished is raised on the UI thread.
class MusicPlayer {
public:
    // PlatformException when the player makes its element and no output device opens.
    explicit MusicPlayer(std::shared_ptr<Runtime::Xaml::AudioElement> player = nullptr);
    ~MusicPlayer();

    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Plays the sound file at `source` (a path as sound effects name them) from its start.
    // PlatformException when it cannot be read or played; nothing plays then.
    void Play(const std::string& source);
    // Plays the last source on when it is set and its element is not playing (paused by
    // whoever shares the element).
    void Resume();
    bool IsPlaying() const { return playing; }
    bool Repeat() const { return repeat; }
    void SetRepeat(bool value);
    bool WasMediaElementAddedInternally() const { return wasMediaElementAddedInternally; }

    // The source played to its end without repeating.
    boost::signals2::signal<void(MusicPlayer& sender)> PlaybackFinished;

private:
    void OnMediaEnded();

    std::shared_ptr<Runtime::Xaml::AudioElement> player;
    bool wasMediaElementAddedInternally = false;
    std::optional<std::string> lastSource;
    bool playing = false;
    bool repeat = false;
    boost::signals2::scoped_connection mediaEnded;
};

} // namespace Veltrix::Core::Sound
