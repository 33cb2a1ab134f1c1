#include "engine/Sound/Listener.h"

namespace Veltrix::Core::Sound {

QCoro::Task<> Listener::InitializeAsync()
{
    co_return;
}

void Listener::StartListener()
{
    pauseListener = false;
    UpdateListenerState();
}

void Listener::StopListener()
{
    if (pauseListener)
        return;
    pauseListener = true;
}

void Listener::ResumeListener()
{
    pauseListener = false;
    UpdateListenerState();
}

void Listener::UpdateListenerState()
{
    // Starting and stopping the microphone comes with the microphone client.
}

} // namespace Veltrix::Core::Sound
