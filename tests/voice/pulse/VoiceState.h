/*
 * A game state that the voice tests install so that the engine always listens and answers with the
 * default listen and talk animations, while the test reads back each animation made. The two
 * nested factories hold a reference to their owning state. When asked, they build the animation
 * over the state's one shared speech animation and append it under the state's mutex. Listens and
 * Talks copy those vectors under the same lock, so their sizes count how often the engine has
 * listened and talked.
 */
#pragma once

#include "engine/Parlora/Animations/DefaultListenAnimation.h"
#include "engine/Parlora/Animations/DefaultSpeechAnimation.h"
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"
#include "engine/Parlora/Animations/IListenAnimationFactory.h"
#include "engine/Parlora/Animations/ITalkAnimationFactory.h"
#include "tests/engine/IdlingState.h"

#include <memory>
#include <mutex>
#include <vector>

namespace VoiceTests {

using Veltrix::Parlora::Animations::DefaultListenAnimation;
using Veltrix::Parlora::Animations::DefaultSpeechAnimation;
using Veltrix::Parlora::Animations::DefaultTalkAnimation;
using Veltrix::Parlora::Animations::IListenAnimation;
using Veltrix::Parlora::Animations::IListenAnimationFactory;
using Veltrix::Parlora::Animations::ISpeechAnimation;
using Veltrix::Parlora::Animations::ITalkAnimation;
using Veltrix::Parlora::Animations::ITalkAnimationFactory;

// Idles on the closed mouth and answers speech with the default voice animations over the
// generated "listen" and "talk02_DC" frames; keeps every animation it makes.
class VoiceState : public TestSupport::IdlingState {
public:
    class ListenFactory : public IListenAnimationFactory {
    public:
        explicit ListenFactory(VoiceState& owner) : owner(owner) {}
        std::shared_ptr<IListenAnimation> NewListenAnimation() override
        {
            // Every listen animation is built over the same speech object that SpeechAnimation
            // returns.
            auto animation = std::make_shared<DefaultListenAnimation>(owner.speech);
            // Construction stays outside the lock; only the append is guarded.
            std::lock_guard lock(owner.mutex);
            owner.listens.push_back(animation);
            return animation;
        }
        VoiceState& owner;
    };
    class TalkFactory : public ITalkAnimationFactory {
    public:
        explicit TalkFactory(VoiceState& owner) : owner(owner) {}
        std::shared_ptr<ITalkAnimation> NewTalkAnimation() override
        {
            // Talk animations share the same speech object, so each recorded talk can later be
            // asked for its Speech and frames.
            auto animation = DefaultTalkAnimation::Create<DefaultTalkAnimation>(owner.speech);
            std::lock_guard lock(owner.mutex);
            owner.talks.push_back(animation);
            return animation;
        }
        VoiceState& owner;
    };

    // Returns true unconditionally, so this state never switches listening off.
    bool ShouldListen() const override { return true; }
    std::shared_ptr<IListenAnimationFactory> ListenAnimationFactory() const override { return listenFactory; }
    std::shared_ptr<ITalkAnimationFactory> TalkAnimationFactory() const override { return talkFactory; }
    std::shared_ptr<ISpeechAnimation> SpeechAnimation() const override { return speech; }

    // Returns a copy taken under the lock, so a caller can index and iterate it while the
    // factories keep appending; the copied shared pointers still point at the same animations.
    std::vector<std::shared_ptr<DefaultListenAnimation>> Listens() const
    {
        std::lock_guard lock(mutex);
        return listens;
    }
    std::vector<std::shared_ptr<DefaultTalkAnimation>> Talks() const
    {
        std::lock_guard lock(mutex);
        return talks;
    }

private:
    // Declared before the factories, which receive *this during member initialisation but only
    // store it; they read speech, the mutex and the vectors later, when called.
    std::shared_ptr<ISpeechAnimation> speech = std::make_shared<DefaultSpeechAnimation>("talk02_DC", "listen");
    std::shared_ptr<ListenFactory> listenFactory = std::make_shared<ListenFactory>(*this);
    std::shared_ptr<TalkFactory> talkFactory = std::make_shared<TalkFactory>(*this);
    // Mutable so that the const Listens and Talks can lock it.
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<DefaultListenAnimation>> listens;
    std::vector<std::shared_ptr<DefaultTalkAnimation>> talks;
};

} // namespace VoiceTests
