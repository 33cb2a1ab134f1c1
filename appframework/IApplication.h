#pragma once

#include <optional>
#include <string>

namespace Veltrix::Core {

// The game object as the app framework drives it: started, stopped, paused and resumed
// as the app's reasons change, told whether touches reach the character, and told about
// the grid button, popups, push subscriptions and new sessions. The framework calls it
// from the thread that changed a reason (any thread) except the grid-button calls, which
// it posts to the UI thread.
class IApplication {
public:
    virtual ~IApplication() = default;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void StopTouchProcessing() = 0;
    virtual void StartTouchProcessing() = 0;
    virtual void RefreshSize() = 0;
    virtual void UpdateGridButtonState(bool visible) = 0;
    // The button's image address; none hides the image.
    virtual void UpdateGridButtonUri(const std::optional<std::string>& image) = 0;
    virtual void OnPopupClosing() = 0;
    virtual void OnPushNotificationSubscriptionChanged(bool subscribed) = 0;
    virtual void OnNewSession() = 0;
};

} // namespace Veltrix::Core
