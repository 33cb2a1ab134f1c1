#include "engine/Animations/AnimationBase.h"

#include "economy/Addons/AddOnManager.h"
#include "engine/Engine.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundRecorder.h"
#include "platform/Core/AppConfiguration.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/tasks/Delay.h"

#include <algorithm>

namespace Veltrix::Core::Animations {

using Parlora::Addons::AddOn;
using Parlora::Addons::AddonAnimationCoords;
using Parlora::Addons::AddonAnimationInfo;

namespace {

// Add-on coordinates are authored for a frame this many pixels high, shifted right by
// AddonXShift of those pixels.
constexpr double AddonFrameHeight = 1024;
constexpr double AddonXShift = 43;

// What one add-on draws over the frames of one animation.
struct AddonFrameSource {
    std::shared_ptr<AddOn> Addon;
    const AddonAnimationInfo* Animation = nullptr;   // the add-on's frames for the animation, if any
    QUrl SingleUri;                                  // otherwise the default, else the fallback frame
    AddonAnimationCoords SingleCoords;
};

// Returns the enabled add-ons, unless add-ons are off in configuration or for this animation. It
// adds the animation's own add-on when that is set and not already listed by Id; the own add-on is
// worn even when dontShowAddOns is set.
std::vector<std::shared_ptr<AddOn>> AddonsToWear(bool dontShowAddOns, const std::shared_ptr<AddOn>& own)
{
    std::vector<std::shared_ptr<AddOn>> addOns;
    if (AppConfiguration::HasAddons() && !dontShowAddOns) {
        if (auto* manager = Parlora::Addons::AddOnManager::Instance())
            addOns = manager->GetEnabledAddons(true);
    }
    const bool worn = std::any_of(addOns.begin(), addOns.end(), [&](const auto& a) { return own && a->Id() == own->Id(); });
    if (own && !worn)
        addOns.push_back(own);
    return addOns;
}

// Picks what an add-on draws. It uses its own frames for this animation when it has them, plus a
// single image for frames past them. The single image comes from the default frame, else the
// fallback frame, else (only with no own frames) the first frame of the fallback animation.
// Returns nullopt when the add-on has no frame info or neither source exists.
std::optional<AddonFrameSource> ChooseFrameSource(const std::shared_ptr<AddOn>& addOn, const std::string& animationName,
                                                  const std::string& fallbackAnimationName)
{
    const auto& info = addOn->AnimationFrames();
    if (!info)
        return std::nullopt;
    AddonFrameSource source{addOn, nullptr, {}, {}};
    if (const auto own = info->AddonAnimations.find(animationName); own != info->AddonAnimations.end())
        source.Animation = &own->second;
    if (!info->DefaultFrameUri.isEmpty()) {
        source.SingleUri = info->DefaultFrameUri;
        source.SingleCoords = info->DefaultFrameCoords;
    } else if (!info->FallbackFrameUri.isEmpty()) {
        source.SingleUri = info->FallbackFrameUri;
        source.SingleCoords = info->FallbackFrameCoords;
    } else if (!source.Animation && !fallbackAnimationName.empty()) {
        // The first frame of the fallback animation stands in for every frame of this one.
        const auto fallback = info->AddonAnimations.find(fallbackAnimationName);
        if (fallback != info->AddonAnimations.end() && !fallback->second.AddonAnimationFrameUris.empty()
            && !fallback->second.AddonAnimationFrameCoords.empty()) {
            source.SingleUri = fallback->second.AddonAnimationFrameUris.front();
            source.SingleCoords = fallback->second.AddonAnimationFrameCoords.front();
        }
    }
    if (!source.Animation && source.SingleUri.isEmpty())
        return std::nullopt;
    return source;
}

// The add-on's image reference for frame `frame` of the animation; none when it has no image for it.
std::optional<BitmapProxy> AddonProxy(const AddonFrameSource& source, int32_t frame, double scale)
{
    const auto* animation = source.Animation;
    // A negative frame converts to a huge index, which fails both size checks, so the single image
    // is used.
    const auto index = static_cast<size_t>(frame);
    const bool ownFrame = animation && index < animation->AddonAnimationFrameUris.size()
                          && index < animation->AddonAnimationFrameCoords.size();
    const QUrl uri = ownFrame ? animation->AddonAnimationFrameUris[index] : source.SingleUri;
    if (uri.isEmpty())
        return std::nullopt;
    const AddonAnimationCoords coords = ownFrame ? animation->AddonAnimationFrameCoords[index] : source.SingleCoords;
    BitmapProxy proxy(uri);
    proxy.VideoSpace = true;
    // With a 720-pixel-high video, scale is 720/1024 = 0.703125, so add-on coordinates (143, 200)
    // land at (100 * 0.703125, 200 * 0.703125) = (70.3, 140.6).
    proxy.X = (coords.X - AddonXShift) * scale;
    proxy.Y = coords.Y * scale;
    proxy.ZIndex = source.Addon->Z();
    return proxy;
}

// Whether frames of `animationName` came from the engine's stand-in: the index lacks it.
bool StandsIn(const std::string& animationName)
{
    const auto engine = Engine::Instance();
    return engine && !animationName.empty() && !engine->GetAnimationDescription(animationName);
}

} // namespace

void AnimationBase::OnEntry()
{
    // Each hook updates the flags before raising its signal, so handlers already see Started and
    // Ended in their new state.
    started = true;
    ended = false;
    Entry(*this);
}

void AnimationBase::OnFinished()
{
    started = false;
    ended = true;
    Finished(*this);
}

void AnimationBase::OnExit()
{
    started = false;
    Exit(*this);
}

void AnimationBase::OnRefuse() { Refuse(*this); }

void AnimationBase::OnPreCycle(int32_t frame) { currentFrame = frame; }

void AnimationBase::OnCycle(int32_t frame)
{
    // A frame equal to FrameCount is one past the last index; reaching it drops the priority to
    // NONE.
    if (frame == FrameCount())
        Priority = AnimationPriority::NONE;
}

bool AnimationBase::PlayAnimation() { return Engine::Required()->PlayAnimation(shared_from_this(), false); }

bool AnimationBase::PlayAsAuxAnimation() { return Engine::Required()->PlayAnimation(shared_from_this(), true); }

void AnimationBase::Quit()
{
    // The exchange lets only the first caller, while started, reach the engine. A Quit before
    // OnEntry returns without setting HasQuit, so a later Quit still works.
    if (!started || HasQuit.exchange(true))
        return;
    Engine::Required()->EndAnimation(shared_from_this());
}

void AnimationBase::AddImagesFromAnimation(const std::string& animationName, int32_t from, int32_t to,
                                           bool soundsFromIndex, bool recordable)
{
    // The name is set before any frame is built, because AddFrames reads it to choose add-on
    // frames. It stays set even when no description is found.
    name = animationName;
    const auto engine = Engine::Required();
    auto description = engine->GetAnimationDescription(animationName);
    if (!description) {
        // A damaged index: the first frame of an animation it has, without its sounds, so
        // that an idle animation still plays, ends and lets the game go on.
        description = engine->StandInFor(animationName);
        if (!description)
            return;
        from = to = 0;
        soundsFromIndex = false;
    }
    const int32_t last = description->FrameCount() - 1;
    from = std::max(from, 0);
    // Clamps the range. With 10 frames, (-1,-1) gives 0..9, (3,20) gives 3..9 and (7,2) stays
    // 7..2, counted down; (12,-1) becomes 12..9, which AddFrames rejects.
    to = to < 0 ? last : std::min(to, last);
    AddFrames(*description, from, to, recordable);
    if (!soundsFromIndex)
        return;
    for (const auto& [frame, sound] : description->Sounds()) {
        // A sound goes on the element whose list index equals its index frame, and is dropped when
        // that index is past the current list.
        if (frame >= 0 && frame < FrameCount())
            animationElements[static_cast<size_t>(frame)].SetSoundName(sound);
    }
}

void AnimationBase::AddFrames(const IAnimationDescription& description, int32_t from, int32_t to, bool recordable)
{
    // An animation of no frames (or a range starting past its end) adds nothing.
    if (from > description.FrameCount() - 1 || to < 0)
        return;
    std::vector<AddonFrameSource> sources;
    for (const auto& addOn : AddonsToWear(dontShowAddOns, animationAddOn)) {
        if (auto source = ChooseFrameSource(addOn, name, fallbackAnimationName))
            sources.push_back(std::move(*source));
    }
    // Scale serves only add-on positions, so the video height is read only when some add-on
    // contributes.
    const double scale = sources.empty() ? 0 : Engine::Required()->VideoHeight() / AddonFrameHeight;
    // The end test follows the body, so from == to adds one frame and a descending range visits
    // from down to to inclusive.
    const int32_t step = from <= to ? 1 : -1;
    for (int32_t frame = from;; frame += step) {
        AnimationElement element(description.CreateProxyForFrame(frame));
        element.SetIsRecordable(recordable);
        for (const auto& source : sources) {
            if (auto proxy = AddonProxy(source, frame, scale))
                element.Bitmaps().push_back(std::move(*proxy));
        }
        animationElements.push_back(std::move(element));
        if (frame == to)
            break;
    }
}

// Each call adds one copy of the frame with index sounds left off, so the frame repeats n times; n
// <= 0 adds nothing.
void AnimationBase::AddImagesFromAnimationNTimes(const std::string& animationName, int32_t frame, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        AddImagesFromAnimation(animationName, frame, frame, false, true);
}

void AnimationBase::AddLastImageFromAnimationNTimes(const std::string& animationName, int32_t n)
{
    const auto description = Engine::Required()->GetAnimationDescription(animationName);
    // A name the index lacks: its stand-in's frame, as AddImagesFromAnimation gives it.
    AddImagesFromAnimationNTimes(animationName, description ? description->FrameCount() - 1 : 0, n);
}

void AnimationBase::AddImages(const std::vector<QUrl>& uris)
{
    for (const auto& uri : uris)
        animationElements.emplace_back(BitmapProxy(uri));
}

void AnimationBase::SetSound(const std::string& soundName, int32_t frame)
{
    if (frame > LastFrame() || frame < 0) {
        // A stand-in plays without sounds (AddImagesFromAnimation): one its frames lack is dropped.
        if (StandsIn(name))
            return;
        throw Runtime::ArgumentOutOfRangeException(
            "soundFrame", Runtime::Format("Cannot add a sound to a {0} frame that does not exists!", frame));
    }
    animationElements[static_cast<size_t>(frame)].SetSoundName(soundName);
}

void AnimationBase::SetEffect(std::shared_ptr<Animations::Effect> effect, int32_t frame)
{
    if (frame > LastFrame() || frame < 0) {
        if (StandsIn(name))
            return;
        throw Runtime::ArgumentException("Cannot add an effect to a frame that does not exists! Frame:" + std::to_string(frame));
    }
    animationElements[static_cast<size_t>(frame)].SetEffect(std::move(effect));
}

void AnimationBase::ReplaceSound(const std::string& soundName)
{
    StopAllSounds();
    // A pending jump decides the frame because it is shown next; an out-of-range frame only stops
    // the sounds.
    const int32_t frame = JumpFrame >= 0 ? JumpFrame : currentFrame;
    if (frame >= 0 && frame < FrameCount())
        animationElements[static_cast<size_t>(frame)].SetSoundName(soundName);
}

void AnimationBase::JumpToFrame(int32_t frame, bool stopSounds)
{
    JumpFrame = frame;
    StopSoundsOnJump = stopSounds;
}

void AnimationBase::StopAllSounds()
{
    for (auto& element : animationElements)
        element.StopSound();
}

void AnimationBase::StopLoopedSound(const SoundInstance& instance)
{
    if (!instance || !instance->IsPlaying())
        return;
    // The recorder is told before the sound stops; a null or idle instance is ignored.
    Sound::SoundRecorder::Instance().OnSoundStopped(instance);
    instance->Stop();
}

void AnimationBase::StopSoundLooping(const SoundInstance& instance)
{
    if (!instance || !instance->IsPlaying())
        return;
    Sound::SoundRecorder::Instance().OnSoundLoopingStopped(instance);
    instance->StopLooping();
}

QCoro::Task<> AnimationBase::StopSoundWithDelay(SoundInstance instance, std::chrono::milliseconds delay)
{
    // Suspends without blocking, then stops the sound only if it is still playing.
    co_await Runtime::Delay(delay);
    StopLoopedSound(instance);
}

void AnimationBase::Freeze()
{
    frozen = true;
    StopAllSounds();
}

AnimationElement* AnimationBase::CurrentAnimationElement()
{
    if (currentFrame < 0 || currentFrame >= FrameCount())
        return nullptr;
    return &animationElements[static_cast<size_t>(currentFrame)];
}

std::vector<int32_t> AnimationBase::SoundOffsets() const
{
    std::vector<int32_t> offsets;
    // Frames are scanned in ascending order, so SoundOffset's front is the earliest frame with a
    // sound.
    for (int32_t i = 0; i < FrameCount(); ++i) {
        if (!animationElements[static_cast<size_t>(i)].SoundName().empty())
            offsets.push_back(i);
    }
    return offsets;
}

int32_t AnimationBase::SoundOffset() const
{
    const auto offsets = SoundOffsets();
    return offsets.empty() ? -1 : offsets.front();
}

} // namespace Veltrix::Core::Animations
