/*
 * Plays one sound file at a time through a media element, either once or looping. The constructor
 * uses the caller's element as given, or builds one on the sound manager's audio engine and
 * appends it to the current page's panel. Play records the source and subscribes to the element's
 * end event. OnMediaEnded then clears the subscription, the source and the state, and raises
 * PlaybackFinished, unless repeat is on.
 */
#include "engine/Sound/MusicPlayer.h"

#include "engine/Sound/SoundFilePath.h"
#include "engine/Sound/SoundManager.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Control.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/AudioElement.h"
#include "runtime/xaml/Panel.h"

namespace Veltrix::Core::Sound {

namespace {

// The panel that holds the current page's elements: its content, or the page itself.
QQuickItem* CurrentPagePanel()
{
    QQuickItem* page = Navigation::NavigationManager::CurrentPage();
    // A control page gives a panel only when its content is one. Otherwise the result is null.
    if (auto* control = dynamic_cast<Runtime::Xaml::Control*>(page))
        return qobject_cast<Runtime::Xaml::Panel*>(control->Content());
    return qobject_cast<Runtime::Xaml::Panel*>(page);
}

} // namespace

MusicPlayer::MusicPlayer(std::shared_ptr<Runtime::Xaml::AudioElement> player) : player(std::move(player))
{
    Runtime::AssertUiThread();
    if (this->player)
        return;
    this->player = std::make_shared<Runtime::Xaml::AudioElement>(SoundManager::Instance()->XAudio());
    // With no panel, the element is still created but left unattached, and
    // WasMediaElementAddedInternally stays false.
    if (QQuickItem* panel = CurrentPagePanel()) {
        Runtime::Xaml::Element::AppendChild(panel, this->player);
        wasMediaElementAddedInternally = true;
    }
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::Play(const std::string& source)
{
    Runtime::AssertUiThread();
    lastSource = source;
    // Assigning to the scoped connection drops the previous subscription, so repeated Play calls
    // keep only one handler.
    mediaEnded = player->MediaEnded.connect([this] { OnMediaEnded(); });
    try {
        player->SetSource(SoundFilePath::Resolve(source));
    } catch (...) {
        // Forgetting the source makes a later Resume do nothing.
        lastSource.reset();
        playing = false;
        throw;
    }
    player->SetIsLooping(repeat);
    player->Play();
    playing = true;
}

void MusicPlayer::Resume()
{
    Runtime::AssertUiThread();
    if (!lastSource || player->IsPlaying())
        return;
    player->Play();
    playing = true;
}

void MusicPlayer::SetRepeat(bool value)
{
    Runtime::AssertUiThread();
    repeat = value;
    player->SetIsLooping(value);
}

void MusicPlayer::OnMediaEnded()
{
    // A repeating element loops by itself, so its end report is ignored and the subscription is
    // kept.
    if (repeat)
        return;
    mediaEnded.disconnect();
    player->SetSource(std::nullopt);
    lastSource.reset();
    playing = false;
    PlaybackFinished(*this);
}

} // namespace Veltrix::Core::Sound
