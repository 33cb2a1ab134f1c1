#pragma once

#include <QCoro/QCoroTask>

namespace Veltrix::Core::Sound {

// The character's ear: takes the microphone's sound, notices speech and makes the
// character listen and answer. The engine creates one at set-up, initialises it once,
// starts it unless the engine is stopped, and stops it when the engine stops.
//
// So far it holds only the listening switch the engine drives; without a microphone
// there is nothing to listen to, and initialising does nothing.
class Listener {
public:
    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Connects the microphone when there is one. The microphone is not started here.
    QCoro::Task<> InitializeAsync();
    // Listens again from a clear start.
    void StartListener();
    // Stops listening until resumed or started again; does nothing while already stopped.
    void StopListener();
    // Listens again where it was.
    void ResumeListener();

    bool IsPaused() const { return pauseListener; }

private:
    void UpdateListenerState();

    bool pauseListener = false;
};

} // namespace Veltrix::Core::Sound
