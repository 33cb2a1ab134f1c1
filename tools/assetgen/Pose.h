#pragma once

#include <array>

// The character's pose for one frame. Positions are in scene units (the 320 x 480 scene,
// drawn at twice that size); angles are in degrees. "Left" and "right" are the cat's own
// sides, as the touch zones name them: its left foot is on the viewer's right.

namespace AssetGen {

enum class EyeStyle { Normal, Happy, Squint, Dizzy };

enum class Prop { None, Chilli, Sandwich, BubbleWand, Cake, IceCream, Watermelon };

struct Pose
{
    // Whole body
    double BodyX = 0;          // offset of the whole cat
    double BodyY = 0;
    double Lean = 0;           // rotation of the whole cat about its feet
    double BellySquash = 0;    // > 0 wider and shorter, < 0 pulled in

    // Head
    double HeadX = 0;
    double HeadY = 0;
    double HeadTilt = 0;
    double HeadSquash = 0;     // > 0 flattened, < 0 stretched
    double EarLeft = 0;        // ear rotation outwards (droop) or inwards (perk, < 0)
    double EarRight = 0;

    // Eyes and brows
    double EyeOpen = 1;        // 0 lids closed .. 1 open
    double LookX = 0;          // -1 .. 1
    double LookY = 0;
    double PupilSize = 1;
    double BrowRaise = 0;      // -1 cross .. 1 surprised
    EyeStyle Eyes = EyeStyle::Normal;

    // Mouth and face
    double MouthOpen = 0;      // 0 closed .. 1 wide open
    double MouthWide = 0.5;    // 0 round .. 1 wide
    double MouthSide = 0;      // -1 .. 1 shifts the mouth towards a corner
    double Smile = 0.5;        // curvature of the closed mouth, -1 frown .. 1 grin
    double Tongue = 0;         // 0 .. 1 tongue out
    double Blush = 0.35;
    double FaceRed = 0;        // 0 .. 1 face turning red (hot food)

    // Limbs: paw positions relative to the resting paw, feet lifted in scene units
    double PawLeftX = 0;
    double PawLeftY = 0;
    double PawRightX = 0;
    double PawRightY = 0;
    double FootLeftLift = 0;
    double FootRightLift = 0;
    double FootLeftAngle = 0;
    double FootRightAngle = 0;
    double TailAngle = 0;      // swing of the tail, > 0 up
    double TailPuff = 0;       // 0 .. 1 bristled tail

    // Props and effects
    Prop Held = Prop::None;    // held in the right paw (the viewer's left)
    double PropBite = 0;       // 0 whole .. 1 eaten
    double PropAngle = 0;
    double BubbleTime = -1;    // frames since the first bubble; < 0 none
    double FartCloud = 0;      // 0 .. 1 size and strength of the cloud
    double Stars = 0;          // 0 .. 1 visibility of the stars circling the head
    double StarPhase = 0;      // degrees
    double Hearts = 0;         // 0 .. 1 visibility of the floating hearts
    double HeartPhase = 0;     // 0 .. 1 rise cycle
    double Scratches = 0;      // claw marks on the glass, 0 .. 6
    double PawFront = 0;       // 0 .. 1 a paw pressed against the glass
    double Flames = 0;         // 0 .. 1 fire breath
    double Steam = 0;          // 0 .. 1 steam puffs from the ears
    double Rumble = 0;         // 0 .. 1 tummy-rumble lines
    double Seeds = -1;         // frames since the seeds were spat; < 0 none
    double Shiver = 0;         // 0 .. 1 brain-freeze shiver lines
};

// Every continuous field of a pose, for interpolation.
inline constexpr std::array kPoseFields = {
    &Pose::BodyX, &Pose::BodyY, &Pose::Lean, &Pose::BellySquash, &Pose::HeadX, &Pose::HeadY,
    &Pose::HeadTilt, &Pose::HeadSquash, &Pose::EarLeft, &Pose::EarRight, &Pose::EyeOpen,
    &Pose::LookX, &Pose::LookY, &Pose::PupilSize, &Pose::BrowRaise, &Pose::MouthOpen,
    &Pose::MouthWide, &Pose::MouthSide, &Pose::Smile, &Pose::Tongue, &Pose::Blush,
    &Pose::FaceRed, &Pose::PawLeftX, &Pose::PawLeftY, &Pose::PawRightX, &Pose::PawRightY,
    &Pose::FootLeftLift, &Pose::FootRightLift, &Pose::FootLeftAngle, &Pose::FootRightAngle,
    &Pose::TailAngle, &Pose::TailPuff, &Pose::PropBite, &Pose::PropAngle, &Pose::BubbleTime,
    &Pose::FartCloud, &Pose::Stars, &Pose::StarPhase, &Pose::Hearts, &Pose::HeartPhase,
    &Pose::Scratches, &Pose::PawFront, &Pose::Flames, &Pose::Steam, &Pose::Rumble,
    &Pose::Seeds, &Pose::Shiver,
};

// The pose between a (t = 0) and b (t = 1), continuing beyond them for eased overshoot;
// the eye style and the prop stay those of a (the caller takes b itself at its key).
Pose Lerp(const Pose& a, const Pose& b, double t);

} // namespace AssetGen
