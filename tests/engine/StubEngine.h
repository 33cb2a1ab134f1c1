#pragma once

// An engine for tests of code that only needs some of it: no video, no frames, nothing
// played. Fakes derive from it and override what they observe.

#include "engine/IEngine.h"

namespace TestSupport {

class StubEngine : public Veltrix::Core::IEngine {
public:
    using AnimationPtr = std::shared_ptr<Veltrix::Core::Animations::AnimationBase>;

    int32_t VideoWidth() const override { return 0; }
    int32_t VideoHeight() const override { return 0; }
    int32_t SceneWidth() const override { return 320; }
    void SetSceneWidth(int32_t) override {}
    int32_t SceneHeight() const override { return 480; }
    void SetSceneHeight(int32_t) override {}
    int32_t SceneXOffset() const override { return 0; }
    PlatformPCL::Display::Size SceneSpaceToVideoSpaceRatio() const override { return {}; }
    ElementPtr LastRenderedElement() const override { return nullptr; }
    int32_t GetFPS() const override { return 10; }
    std::shared_ptr<Veltrix::Core::Sound::Listener> DefaultListener() const override { return nullptr; }
    AnimationPtr CurrentAnimation() const override { return nullptr; }
    AnimationPtr StoppedAnimation() const override { return nullptr; }
    const Veltrix::Core::AnimationDescriptionMap& GetAnimationDescriptions() const override { return descriptions; }
    std::shared_ptr<Veltrix::Core::Animations::VideoAnimationDescription> GetAnimationDescription(
        const std::string& name) const override
    {
        // Uses find, so an absent name returns null without inserting an entry; with an empty map,
        // every name yields null.
        const auto found = descriptions.find(name);
        return found == descriptions.end() ? nullptr : found->second;
    }
    std::shared_ptr<Veltrix::Core::Animations::VideoAnimationDescription> StandInFor(const std::string&) override { return nullptr; }
    QCoro::Task<> InitializeListenerAsync() override { co_return; }
    bool ShouldKillListener() const override { return false; }
    // Reports false for every request, since nothing is ever played.
    bool PlayAnimation(const AnimationPtr&, bool) override { return false; }
    bool EndAnimation(const AnimationPtr&) override { return false; }
    // Returns min whatever the upper bound is, so every random pick made through this engine is
    // the lower bound and a run repeats exactly.
    int32_t Rand(int32_t min, int32_t) override { return min; }
    std::vector<uint8_t> DecodeFrame(const std::string&, int32_t) override { return {}; }
    void DecodeFrame(const std::string&, int32_t, QImage&) override {}
    void DecodeFrame(const std::string&, int32_t, std::span<uint32_t>) override {}
    void RenderFrame(const std::string&, int32_t) override {}
    void RenderFrameTo(const ElementPtr&, std::span<uint8_t>) override {}
    void RenderFrame(const ElementPtr&) override {}
    void RenderVideoFrameFromByteArray(std::span<const uint8_t>) override {}
    void Start() override {}
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}

    // Starts empty and is public so a test can add entries directly; GetAnimationDescriptions
    // returns it by reference, so later additions are visible through it.
    Veltrix::Core::AnimationDescriptionMap descriptions;
};

} // namespace TestSupport
