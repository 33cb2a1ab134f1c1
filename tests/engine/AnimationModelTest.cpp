/*
 * Tests the animation model against a recording engine installed as the Engine instance. It covers
 * how AnimationBase turns index ranges into frame elements, lays worn add-ons over each frame,
 * runs its lifecycle hooks and sends play and end requests to the engine. It also covers how
 * AnimationElement compares, clones, merges and plays its sounds, and how IdleAnimation holds its
 * frame and raises the idle action. The fixture registers three index entries before each test.
 * After each test it clears the engine instance, any worn add-ons and the add-on switch, so no
 * state leaks into the next test.
 */
#include "economy/Addons/AddOnManager.h"
#include "engine/Animations/AnimationBase.h"
#include "engine/Animations/Effect.h"
#include "engine/Animations/IdleAnimation.h"
#include "engine/Engine.h"
#include "engine/Gamelogic/Actions.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundRecorder.h"
#include "platform/Core/AppConfiguration.h"
#include "runtime/Exceptions.h"
#include "tests/engine/SoundTestSupport.h"
#include "tests/engine/StubEngine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

using namespace Veltrix::Core::Animations;
using Veltrix::Core::AnimationDescriptionMap;
using Veltrix::Core::AppConfiguration;
using Veltrix::Core::Engine;
using Veltrix::Parlora::Addons::AddOn;
using Veltrix::Parlora::Addons::AddonInfo;

namespace Veltrix::Parlora::Addons {

// Sets the singleton manager's worn and temporarily worn add-on lists directly, under the
// manager's own mutex, so tests need not load any add-ons.
class AddOnManagerTestAccess {
public:
    static void Wear(std::vector<std::shared_ptr<AddOn>> worn, std::vector<std::shared_ptr<AddOn>> temporary = {})
    {
        // Dereferences Instance(), so this may only be called while a manager exists; Instance()
        // is null while the add-on switch is off.
        auto& manager = *AddOnManager::Instance();
        std::lock_guard lock(manager.enabledMutex);
        manager.enabledAddOns = std::move(worn);
        manager.temporaryEnabledAddOns = std::move(temporary);
    }
};

} // namespace Veltrix::Parlora::Addons

namespace {

using Veltrix::Parlora::Addons::AddOnManagerTestAccess;

// An engine that only knows its index and records what it was asked.
class RecordingEngine : public TestSupport::StubEngine {
public:
    // Add-on coordinates are scaled against this height; 512 against coordinates made for 1024
    // halves them.
    int32_t VideoHeight() const override { return videoHeight; }
    // Records each request together with its aux flag and accepts it, so tests can check exactly
    // what reached the engine.
    bool PlayAnimation(const std::shared_ptr<AnimationBase>& animation, bool aux) override
    {
        requests.emplace_back(animation.get(), aux);
        return true;
    }
    bool EndAnimation(const std::shared_ptr<AnimationBase>& animation) override
    {
        ended.push_back(animation.get());
        return true;
    }

    // Registers a description under its name in the index the engine serves; adding the same name
    // again replaces the earlier entry.
    void Add(const std::string& name, int32_t start, int32_t count, std::map<int32_t, std::string> sounds = {})
    {
        auto description = std::make_shared<VideoAnimationDescription>(name, start, count);
        description->Sounds() = std::move(sounds);
        descriptions[name] = description;
    }

    int32_t videoHeight = 512;
    std::vector<std::pair<AnimationBase*, bool>> requests;
    std::vector<AnimationBase*> ended;
};

class AnimationModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // idle covers stream frames 0..11 and poke covers 12..31; empty has no frames and starts
        // right after poke.
        engine->Add("idle", 0, 12);
        engine->Add("poke", 12, 20);
        engine->Add("empty", 32, 0);
        Engine::SetInstance(engine);
    }
    void TearDown() override
    {
        // Cleared so that later tests cannot reach this engine through the static instance.
        Engine::SetInstance(nullptr);
        // Worn add-ons are cleared only when the switch is on, because the manager exists only
        // then.
        if (AppConfiguration::HasAddons())
            AddOnManagerTestAccess::Wear({});
        AppConfiguration::SetHasAddons(false);
    }

    // Maps each element to the stream frame of its first bitmap, or to -1 for an element without
    // bitmaps.
    static std::vector<int32_t> StreamFrames(const AnimationBase& animation)
    {
        std::vector<int32_t> frames;
        for (const auto& element : animation.AnimationElements())
            frames.push_back(element.Bitmaps().empty() ? -1 : element.Bitmaps().front().FrameIndex);
        return frames;
    }

    std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
};

// Returns the inclusive run of frames from first to last, counting down when last is below first:
// Range(19, 15) gives 19, 18, 17, 16, 15.
std::vector<int32_t> Range(int32_t first, int32_t last)
{
    std::vector<int32_t> frames;
    for (int32_t f = first;; f += first <= last ? 1 : -1) {
        frames.push_back(f);
        if (f == last)
            return frames;
    }
}

std::shared_ptr<AddOn> MakeAddOn(const std::string& id, int32_t z, AddonInfo info)
{
    auto addOn = std::make_shared<AddOn>();
    addOn->SetId(id);
    addOn->SetZ(z);
    addOn->SetAnimationFrames(std::make_shared<AddonInfo>(std::move(info)));
    return addOn;
}

QUrl Image(const std::string& name) { return QUrl(QString::fromStdString("ms-appx:///addons/" + name)); }

} // namespace

TEST_F(AnimationModelTest, AddImagesFromAnimation_ClampsAndOrdersTheRange)
{
    struct Case {
        int32_t From, To;
        std::vector<int32_t> Frames;   // stream frames of "poke" (12..31)
    };
    // Bounds are relative to poke's local frames 0..19. A -1 bound on both sides takes the whole
    // animation. The range 5..100 is clamped to 5..19, giving stream frames 17..31. The range 7..3
    // plays backwards, from 19 down to 15. A start of 25, past the last frame, adds nothing.
    const std::vector<Case> cases{
        {-1, -1, Range(12, 31)},
        {5, 100, Range(17, 31)},
        {0, 0, {12}},
        {7, 3, Range(19, 15)},
        {25, -1, {}},
    };
    for (const auto& c : cases) {
        AnimationBase animation("unnamed");
        animation.AddImagesFromAnimation("poke", c.From, c.To);
        EXPECT_EQ(StreamFrames(animation), c.Frames) << c.From << ".." << c.To;
        // Adding frames also renames the animation after its source, even though it was built as
        // "unnamed".
        EXPECT_EQ(animation.Name(), "poke");
    }

    AnimationBase none("none");
    none.AddImagesFromAnimation("empty");
    EXPECT_EQ(none.FrameCount(), 0);
    // A name the index lacks takes the engine's stand-in (this engine has none): no frames, no throw.
    EXPECT_NO_THROW(none.AddImagesFromAnimation("missing"));
    EXPECT_EQ(none.FrameCount(), 0);
}

TEST_F(AnimationModelTest, AddImagesNTimesAndImageFrames)
{
    AnimationBase animation("hold");
    // Frame 4 of idle three times, then poke's last frame (stream 31) twice, then two image frames
    // whose proxies carry frame index 0.
    animation.AddImagesFromAnimationNTimes("idle", 4, 3);
    animation.AddLastImageFromAnimationNTimes("poke", 2);
    animation.AddImages({Image("a.png"), Image("b.png")});

    EXPECT_EQ(StreamFrames(animation), (std::vector<int32_t>{4, 4, 4, 31, 31, 0, 0}));
    EXPECT_EQ(animation.AnimationElementAt(6).Bitmaps().front().Type, BitmapProxyType::Image);
    EXPECT_EQ(animation.AnimationElementAt(6).Bitmaps().front().FileUri, Image("b.png"));
    EXPECT_TRUE(animation.AnimationElementAt(0).IsRecordable());
}

TEST_F(AnimationModelTest, AddOnsAreLaidOverEachFrameFromTheirBestSource)
{
    // Given a worn add-on with two own frames of "poke" and a default frame, one that only
    // has frames of the fallback animation, and the animation's own add-on also worn
    AppConfiguration::SetHasAddons(true);
    // The hat has its own images for poke's local frames 0 and 1 plus a default image. The bow has
    // only an idle image, so on poke it has to use the fallback animation.
    AddonInfo hat;
    hat.AddonAnimations["poke"] = {{{43, 0, 99}, {143, 100, 0}}, {Image("hat0.png"), Image("hat1.png")}};
    hat.DefaultFrameUri = Image("hat-default.png");
    hat.DefaultFrameCoords = {243, 1024, 0};
    AddonInfo bow;
    bow.AddonAnimations["idle"] = {{{543, 512, 0}}, {Image("bow-idle.png")}};
    const auto hatAddOn = MakeAddOn("hat", 7, hat);
    // The hat is worn with z 7, and the bow is worn only temporarily with z 3.
    AddOnManagerTestAccess::Wear({hatAddOn}, {MakeAddOn("bow", 3, bow)});

    // When three frames of "poke" are added on a 512-pixel-high video
    AnimationBase animation("poke");
    animation.SetFallbackAnimationName("idle");
    // The animation's own add-on is the worn hat, and the expected lists show it laid over each
    // frame only once.
    animation.SetAnimationAddOn(hatAddOn);
    // Frame 2 has no hat image of its own, so the hat's default image fills it; every frame gets
    // the bow's idle image, because the bow has nothing for poke.
    animation.AddImagesFromAnimation("poke", 0, 2);

    // Then each frame holds the video frame, then the hat, then the bow, scaled by 512/1024
    struct Expected {
        QUrl Uri;
        double X, Y;
        int32_t Z;
    };
    // Each Y value is the second coordinate halved by the 512/1024 scale: 1024 gives 512 and 512
    // gives 256.
    const std::vector<std::vector<Expected>> expected{
        {{Image("hat0.png"), 0, 0, 7}, {Image("bow-idle.png"), 250, 256, 3}},
        {{Image("hat1.png"), 50, 50, 7}, {Image("bow-idle.png"), 250, 256, 3}},
        {{Image("hat-default.png"), 100, 512, 7}, {Image("bow-idle.png"), 250, 256, 3}},
    };
    ASSERT_EQ(animation.FrameCount(), 3);
    for (size_t f = 0; f < expected.size(); ++f) {
        const auto& bitmaps = animation.AnimationElementAt(static_cast<int32_t>(f)).Bitmaps();
        // Each frame holds the video frame, then one proxy per expected add-on in the listed
        // order.
        ASSERT_EQ(bitmaps.size(), 1 + expected[f].size()) << f;
        EXPECT_EQ(bitmaps[0].Type, BitmapProxyType::VideoFrame);
        for (size_t i = 0; i < expected[f].size(); ++i) {
            const auto& proxy = bitmaps[i + 1];
            EXPECT_EQ(proxy.FileUri, expected[f][i].Uri) << f;
            EXPECT_TRUE(proxy.VideoSpace);
            EXPECT_DOUBLE_EQ(proxy.X, expected[f][i].X) << f;
            EXPECT_DOUBLE_EQ(proxy.Y, expected[f][i].Y) << f;
            EXPECT_EQ(proxy.ZIndex, expected[f][i].Z) << f;
        }
    }

    // And an animation that hides add-ons still wears its own one
    AnimationBase bare("bare");
    // Hiding add-ons leaves out the worn hat, yet the animation's own bow still lays its idle
    // image over poke's frame.
    bare.SetDontShowAddOns(true);
    bare.SetAnimationAddOn(MakeAddOn("bow", 3, bow));
    bare.SetFallbackAnimationName("idle");
    bare.AddImagesFromAnimation("poke", 0, 0);
    ASSERT_EQ(bare.AnimationElementAt(0).Bitmaps().size(), 2u);
    EXPECT_EQ(bare.AnimationElementAt(0).Bitmaps()[1].FileUri, Image("bow-idle.png"));
}

TEST_F(AnimationModelTest, AddOnsAreNotWornWithoutTheAddOnSwitch)
{
    AddonInfo hat;
    hat.DefaultFrameUri = Image("hat-default.png");
    AnimationBase animation("poke");
    // Only the frame added after SetAnimationAddOn carries the hat; the add-on switch is off, so
    // no manager exists and no worn add-on is looked up.
    animation.AddImagesFromAnimation("poke", 0, 0);
    animation.SetAnimationAddOn(MakeAddOn("hat", 1, hat));
    animation.AddImagesFromAnimation("poke", 0, 0);

    EXPECT_EQ(Veltrix::Parlora::Addons::AddOnManager::Instance(), nullptr);
    EXPECT_EQ(animation.AnimationElementAt(0).Bitmaps().size(), 1u);
    EXPECT_EQ(animation.AnimationElementAt(1).Bitmaps().size(), 2u);
}

TEST_F(AnimationModelTest, Hooks_KeepStateRaiseEventsAndReachTheEngine)
{
    auto animation = std::make_shared<AnimationBase>("poke");
    animation->AddImagesFromAnimation("poke", 0, 2);
    std::vector<std::string> events;
    animation->Entry.connect([&](AnimationBase&) { events.push_back("Entry"); });
    animation->Finished.connect([&](AnimationBase&) { events.push_back("Finished"); });
    animation->Exit.connect([&](AnimationBase&) { events.push_back("Exit"); });
    animation->Refuse.connect([&](AnimationBase&) { events.push_back("Refuse"); });

    // Requests go to the engine as main or auxiliary animation; quitting before the start does nothing
    EXPECT_TRUE(animation->PlayAnimation());
    EXPECT_TRUE(animation->PlayAsAuxAnimation());
    animation->OnRefuse();
    animation->Quit();
    EXPECT_TRUE(engine->ended.empty());
    EXPECT_EQ(engine->requests, (std::vector<std::pair<AnimationBase*, bool>>{{animation.get(), false}, {animation.get(), true}}));

    // Entered, cycled to its end, quit once, finished and left
    animation->OnEntry();
    EXPECT_TRUE(animation->Started());
    for (int32_t frame = 0; frame < 3; ++frame) {
        animation->OnPreCycle(frame);
        EXPECT_EQ(animation->CurrentAnimationElement(), &animation->AnimationElementAt(frame));
        animation->OnCycle(frame);
    }
    EXPECT_EQ(animation->Priority, AnimationPriority::NORMAL);
    // Past the last frame there is no current element, and cycling that frame drops the priority
    // to NONE.
    animation->OnPreCycle(3);
    EXPECT_EQ(animation->CurrentAnimationElement(), nullptr);
    animation->OnCycle(3);
    EXPECT_EQ(animation->Priority, AnimationPriority::NONE);
    // Quitting twice still sends only one end request to the engine.
    animation->Quit();
    animation->Quit();
    EXPECT_TRUE(animation->HasQuit);
    EXPECT_EQ(engine->ended, std::vector<AnimationBase*>{animation.get()});
    animation->OnFinished();
    EXPECT_FALSE(animation->Started());
    EXPECT_TRUE(animation->Ended());
    animation->OnExit();

    // Each hook raised its own event exactly once, in the order the hooks were called.
    EXPECT_EQ(events, (std::vector<std::string>{"Refuse", "Entry", "Finished", "Exit"}));
}

TEST_F(AnimationModelTest, FrameErrorsNameTheFrame)
{
    AnimationBase animation("idle");
    animation.AddImagesFromAnimation("idle", 0, 1);

    try {
        // The animation has only frames 0 and 1, so frame 2 is out of range and the exception
        // names the parameter soundFrame.
        animation.SetSound("a.wav", 2);
        FAIL() << "no error";
    } catch (const Runtime::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "soundFrame");
        EXPECT_STREQ(e.what(), "Cannot add a sound to a 2 frame that does not exists!");
    }
    // A null effect on the missing frame 2 throws, while an effect on frame 1 is accepted; no
    // sound has been set, so the sound offset stays -1.
    EXPECT_THROW(animation.SetEffect(nullptr, 2), Runtime::ArgumentException);
    EXPECT_NO_THROW(animation.SetEffect(std::make_shared<Effect>(), 1));
    EXPECT_EQ(animation.SoundOffset(), -1);
}

TEST(AnimationElement, EqualityClonesAndMerges)
{
    // Each call makes a new sound instance, so the sounds compared below are distinct objects.
    const auto sound = [] {
        return Veltrix::Core::Sound::SoundEffect::Create(SoundTests::Pcm16(SoundTests::Ramp(480)), 48000, 1, 16)->CreateInstance();
    };
    AnimationElement a("idle", 3);
    AnimationElement b("idle", 3);
    // a gets one repeating sound, then an effect and a one-time sound; b gets only one repeating
    // sound.
    a.AddSound(sound(), true);
    b.AddSound(sound(), true);
    a.SetEffect(std::make_shared<Effect>());
    a.AddSound(sound(), false);

    // Same bitmaps and as many (different) sounds: equal; another frame: not
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == AnimationElement("idle", 4));

    // A clone copies the bitmaps, shares the sounds and leaves the effect
    const auto clone = a.Clone();
    EXPECT_EQ(clone, a);
    // The clone holds the very same sound pointer as a.
    EXPECT_EQ(clone.Sounds().front(), a.Sounds().front());
    EXPECT_EQ(clone.OneTimeSounds().size(), 1u);
    EXPECT_EQ(clone.Effect(), nullptr);

    // Merging lays the other's bitmaps after these and adds its sounds
    AnimationElement overlay(BitmapProxy(Image("glasses.png")));
    overlay.AddSound(sound(), true);
    // After the merge, b holds its video frame followed by the overlay's image, and its sound
    // count grows from 1 to 2.
    b.Merge(overlay);
    ASSERT_EQ(b.Bitmaps().size(), 2u);
    EXPECT_EQ(b.Bitmaps()[1].FileUri, Image("glasses.png"));
    EXPECT_EQ(b.Sounds().size(), 2u);
}

class AnimationElementSoundTest : public SoundTests::LoopbackSoundTest {};

TEST_F(AnimationElementSoundTest, PlaySound_RepeatsOnlyTheRepeatingSounds_AndReportsThem)
{
    using Veltrix::Core::Sound::SoundRecorder;
    auto& recorder = SoundRecorder::Instance();
    // Recording is switched on so that every started sound is reported to the recorder.
    recorder.StartRecording();
    const auto make = [] {
        return Veltrix::Core::Sound::SoundEffect::Create(SoundTests::Pcm16(SoundTests::Ramp(48000)), 48000, 1, 16)->CreateInstance();
    };
    const auto repeating = make();
    const auto once = make();
    AnimationElement element("idle", 0);
    element.AddSound(repeating, true);
    element.AddSound(once, false);

    // The first showing starts both and reports both
    element.PlaySound();
    EXPECT_TRUE(repeating->IsPlaying());
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_EQ(recorder.Sounds().size(), 2u);
    // A played one-time sound is removed from the element's list.
    EXPECT_TRUE(element.OneTimeSounds().empty());

    // Stopping stops the one-time sound already started too; the next showing starts only the repeating one
    element.StopSound();
    EXPECT_FALSE(repeating->IsPlaying());
    EXPECT_FALSE(once->IsPlaying());
    element.PlaySound();
    EXPECT_TRUE(repeating->IsPlaying());
    EXPECT_FALSE(once->IsPlaying());
    // Three reports: two from the first showing and one from the second.
    EXPECT_EQ(recorder.Sounds().size(), 3u);

    element.StopSound();
    recorder.StopRecording();
}

TEST_F(AnimationModelTest, JumpsAndReplacedSoundsTargetTheNextFrame)
{
    AnimationBase animation("poke");
    animation.AddImagesFromAnimation("poke", 0, 4);
    animation.OnPreCycle(3);

    animation.JumpToFrame(1, true);
    EXPECT_EQ(animation.JumpFrame, 1);
    EXPECT_TRUE(animation.StopSoundsOnJump);
    // An empty name removes a frame's sound without loading anything
    animation.ReplaceSound("");
    EXPECT_TRUE(animation.SoundOffsets().empty());
}

namespace {

// A state that counts the actions it gets and stays.
class CountingState : public Veltrix::Core::Gamelogic::State {
public:
    // Records the action it receives and keeps the same state.
    std::shared_ptr<State> OnAction(int32_t action) override
    {
        actions.push_back(action);
        return shared_from_this();
    }
    std::shared_ptr<AnimationBase> NewIdleAnimation() override { return nullptr; }

    std::vector<int32_t> actions;
};

// Plays `animation` the way the frame loop does: jump, pre-cycle, show, cycle; the frame
// after the last ends it. Returns the number of frames shown.
int PlayThrough(AnimationBase& animation)
{
    int shown = 0;
    int32_t frame = 0;
    animation.OnEntry();
    for (;;) {
        // A pending jump replaces the next frame and is then cleared, as the frame loop does.
        if (animation.JumpFrame >= 0) {
            frame = animation.JumpFrame;
            animation.JumpFrame = -1;
        }
        animation.OnPreCycle(frame);
        // A null element means the animation has run out of frames; that frame is neither shown
        // nor counted.
        if (!animation.CurrentAnimationElement())
            break;
        ++shown;
        animation.OnCycle(frame);
        ++frame;
    }
    animation.OnFinished();
    animation.OnExit();
    return shown;
}

} // namespace

TEST_F(AnimationModelTest, IdleAnimation_HoldsItsFrameThenFiresIdleOnce)
{
    Veltrix::Core::Gamelogic::StateManager manager;
    const auto state = std::make_shared<CountingState>();
    manager.ChangeState(state);

    // Holds stream frame 5 of idle as its only element, at IDLE priority, and does not kill the
    // listener.
    IdleAnimation idle(manager, state, "idle", 5);
    EXPECT_EQ(idle.Priority, AnimationPriority::IDLE);
    EXPECT_FALSE(idle.KillListener());
    EXPECT_EQ(StreamFrames(idle), std::vector<int32_t>{5});

    // The single element is shown 15 times, then finishing raises Actions::IDLE on the current
    // state once.
    EXPECT_EQ(PlayThrough(idle), 15);
    EXPECT_EQ(state->actions, std::vector<int32_t>{Veltrix::Core::Gamelogic::Actions::IDLE});

    // Once its state is no longer current, finishing fires nothing
    manager.ChangeState(std::make_shared<CountingState>());
    // With a last argument of 2, the element is shown twice; its state is no longer current, so no
    // action is added.
    IdleAnimation stale(manager, state, "idle", 0, 2);
    EXPECT_EQ(PlayThrough(stale), 2);
    EXPECT_EQ(state->actions.size(), 1u);
}

TEST_F(AnimationModelTest, IndexSoundsGoOnTheFramesTheyName)
{
    // Given a sound folder with one sound, and an index line naming it at frame 1 and a
    // missing sound at frame 9, past the frames added below
    QTemporaryDir folder;
    SoundTests::WriteFile(folder.filePath("tone.wav").toStdString(), SoundTests::WaveBytes(SoundTests::Ramp(480)));
    const auto previousDirectory = AppConfiguration::SoundDirectory();
    // Sounds now load from the temporary folder; the previous directory is put back at the end of
    // the test.
    AppConfiguration::SetSoundDirectory(folder.path().toStdString() + "/");
    // talk covers stream frames 40..51, with sounds on its local frames 1 and 9.
    engine->Add("talk", 40, 12, {{1, "tone.wav"}, {9, "missing.wav"}});

    // When frames 0..2 are added with and without the index's sounds
    AnimationBase withSounds("talk");
    withSounds.AddImagesFromAnimation("talk", 0, 2);
    AnimationBase silent("talk");
    // The last argument, false, leaves the index's sounds out.
    silent.AddImagesFromAnimation("talk", 0, 2, false);

    // Then only the sound within the added frames is set, and only when asked for
    EXPECT_EQ(withSounds.SoundOffsets(), std::vector<int32_t>{1});
    EXPECT_EQ(withSounds.SoundOffset(), 1);
    EXPECT_EQ(withSounds.AnimationElementAt(1).SoundName(), "tone.wav");
    EXPECT_EQ(withSounds.AnimationElementAt(1).Sounds().size(), 1u);
    EXPECT_TRUE(silent.SoundOffsets().empty());

    // And a replaced sound goes on the pending jump's frame
    withSounds.JumpToFrame(2, false);
    // The replacement sound lands on the pending jump target, frame 2, and is added to the offsets
    // after 1.
    withSounds.ReplaceSound("tone.wav");
    EXPECT_EQ(withSounds.SoundOffsets(), (std::vector<int32_t>{1, 2}));
    AppConfiguration::SetSoundDirectory(previousDirectory);
}
