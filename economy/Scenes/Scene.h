#pragma once

namespace Veltrix::Parlora::Scenes {

// Base of a game scene: a screen-sized arrangement of touch zones and controls that the
// game enters and leaves. Holds only whether the scene is entered; derived scenes that
// override OnEnter call the base first. Owner's thread.
class Scene {
public:
    Scene() = default;
    virtual ~Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // True between OnEnter and the next OnExit.
    bool Entered() const { return entered; }
    // Kept for the scene's owner; the base never reads it.
    bool PreventEnter() const { return preventEnter; }
    void SetPreventEnter(bool value) { preventEnter = value; }

    virtual void OnEnter() { entered = true; }
    virtual void OnExit() { entered = false; }

protected:
    bool entered = false;

private:
    bool preventEnter = false;
};

} // namespace Veltrix::Parlora::Scenes
