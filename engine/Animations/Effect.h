#pragma once

namespace Veltrix::Core::Animations {

// An effect attached to a frame. The engine keeps it with the frame but does not draw it.
class Effect {
public:
    virtual ~Effect() = default;

    bool Finished() const { return finished; }
    void SetFinished(bool value) { finished = value; }

    virtual void Draw() {}
    virtual void NextEffectFrame() {}
    virtual void Reset() {}

protected:
    bool finished = false;
};

} // namespace Veltrix::Core::Animations
