/*
 * Builds each of the character's animations as an AnimationScript: key poses at fixed frames, plus
 * layers that add wobble, chewing and other repeating motion on top of the blended pose. The
 * anonymous helpers return reusable pose changes for the eating scenes. Hold puts a prop in the
 * paw, PawAt moves the paw to the mouth, Bite records how much is gone, and Satisfied is the
 * shared contented ending. Keys must be added in increasing frame order, so each chain reads as a
 * timeline. An empty change repeats the previous pose, which holds it still until the next key.
 */
#include "tools/assetgen/CharacterScripts.h"

#include <algorithm>
#include <cmath>

namespace AssetGen::CharacterScripts {

namespace {

// A full turn in radians. The stroking layer divides it by a period in frames, so each wave
// repeats exactly every that many frames.
constexpr double kTau = 6.28318530717958647692;

// Chewing: the mouth opens and closes about every four frames.
void Chew(Pose& p, int frame, double amount = 0.28)
{
    // sin(frame * 1.6) repeats about every 3.9 frames (2π / 1.6). MouthOpen swings between 0 and
    // amount and replaces whatever the key poses gave it.
    p.MouthOpen = amount * (0.5 + 0.5 * std::sin(frame * 1.6));
    p.HeadSquash += 0.03 * std::sin(frame * 1.6);
}

// Raises the right paw (the viewer's left) with the food to the mouth.
AnimationScript::Change PawAt(double x, double y, double mouth = 0)
{
    // Captures by value, so the returned change outlives the call. The default mouth of 0 closes
    // the mouth, which is what lets the chewing layers act on the lowering keys.
    return [=](Pose& p) {
        p.PawRightX = x;
        p.PawRightY = y;
        p.MouthOpen = mouth;
    };
}

AnimationScript::Change Bite(double eaten)
{
    // eaten is the total fraction gone, not an increment, so the bites in a scene pass rising
    // values such as 0.25, 0.5, 0.75 and 1.0.
    return [=](Pose& p) {
        p.PropBite = eaten;
        p.MouthOpen = 0;
    };
}

AnimationScript::Change Hold(Prop prop)
{
    return [=](Pose& p) {
        p.Held = prop;
        // Resets PropBite so each new prop starts whole, whatever an earlier key left.
        p.PropBite = 0;
        p.LookX = -0.3;
        p.LookY = 0.5;
        p.Smile = 0.9;
    };
}

void Satisfied(Pose& p)
{
    // Clears the prop and returns the right paw, mouth and gaze to zero, so callers add their own
    // touches after calling it.
    p.Held = Prop::None;
    p.PawRightX = 0;
    p.PawRightY = 0;
    p.MouthOpen = 0;
    p.Eyes = EyeStyle::Happy;
    p.Smile = 1;
    p.Blush = 0.9;
    p.LookX = 0;
    p.LookY = 0;
}

} // namespace

AnimationScript PokeHead()
{
    // Twenty frames: impact squash at 1, rebound at 3, settle at 5, paw up to the head at 7, a
    // sulk at 13 and the start pose again at 19.
    AnimationScript s(20);
    s.Key(1, [](Pose& p) {
         p.HeadSquash = 0.35;
         p.HeadY = 10;
         p.Eyes = EyeStyle::Squint;
         p.EarLeft = p.EarRight = 28;
         p.BellySquash = 0.15;
         p.Smile = -0.6;
     }, Ease::Linear)
        .Key(3, [](Pose& p) {
            p.HeadSquash = -0.12;
            p.HeadY = -4;
            p.BellySquash = -0.05;
        }, Ease::Out)
        .Key(5, [](Pose& p) {
            p.HeadSquash = 0.04;
            p.HeadY = 0;
            p.Eyes = EyeStyle::Normal;
            p.BrowRaise = -0.7;
            p.LookY = -0.7;
            p.EarLeft = p.EarRight = 14;
            p.BellySquash = 0;
        })
        .Key(7, [](Pose& p) {
            p.Eyes = EyeStyle::Squint;
            p.MouthOpen = 0.75;
            p.MouthWide = 0.3;
            p.PawRightX = -8;
            p.PawRightY = -178;
            p.HeadTilt = -6;
        }, Ease::Out)
        .Key(13, [](Pose& p) {
            p.Eyes = EyeStyle::Normal;
            p.MouthOpen = 0;
            p.Smile = -0.4;
            p.BrowRaise = -0.5;
        })
        .Rest(19)
        .Layer(8, 14, [](int f, Pose& p) {
            // Over frames 8..14 this adds a shake of about 3.7 frames (2π / 1.7) to the raised paw
            // and head, on top of the blend from key 7 to key 13.
            p.PawRightX += 7 * std::sin(f * 1.7);
            p.HeadTilt += 3 * std::sin(f * 1.7);
        });
    return s;
}

AnimationScript Knockout()
{
    // The empty keys at 14 and 60 copy the pose before them. The dizzy pose therefore holds over
    // 5..14 and the slumped pose over 30..60, with only the layers moving.
    AnimationScript s(90);
    s.Key(1, [](Pose& p) {
         p.HeadSquash = 0.45;
         p.HeadY = 14;
         p.Eyes = EyeStyle::Squint;
         p.EarLeft = p.EarRight = 35;
         p.BellySquash = 0.25;
     }, Ease::Linear)
        .Key(3, [](Pose& p) {
            p.HeadSquash = -0.15;
            p.HeadY = -6;
            p.BellySquash = -0.05;
        }, Ease::Out)
        .Key(5, [](Pose& p) {
            p.HeadSquash = 0;
            p.HeadY = 0;
            p.BellySquash = 0;
            p.Eyes = EyeStyle::Dizzy;
            p.Stars = 1;
            p.Tongue = 0.8;
            p.Smile = -0.2;
            p.EarLeft = p.EarRight = 30;
            p.PawRightX = -14;
            p.PawLeftX = 14;
        })
        .Key(14, [](Pose&) {})
        .Key(30, [](Pose& p) {
            p.BodyY = 16;
            p.BellySquash = 0.25;
            p.FootLeftAngle = p.FootRightAngle = -18;
        })
        .Key(60, [](Pose&) {})
        .Key(66, [](Pose& p) {
            p.Eyes = EyeStyle::Normal;
            p.EyeOpen = 0.35;
            p.Stars = 0.5;
            p.Tongue = 0;
        })
        .Key(74, [](Pose& p) {
            p.Stars = 0;
            p.EyeOpen = 1;
            p.BodyY = 0;
            p.BellySquash = 0;
            p.FootLeftAngle = p.FootRightAngle = 0;
        })
        .Rest(79)
        .Layer(5, 64, [](int f, Pose& p) {
            // StarPhase is set rather than added, so it climbs by 24 each frame. The sway waves
            // repeat about every 18 frames (2π / 0.35).
            p.StarPhase = f * 24;
            p.Lean += 8 * std::sin(f * 0.35);
            p.HeadTilt += 10 * std::sin(f * 0.35 + 0.6);
            p.BodyX += 4 * std::sin(f * 0.35);
        })
        .Layer(65, 74, [](int f, Pose& p) {
            p.StarPhase = f * 24;
            // (74 - f) / 9 fades the shake from full size at frame 65 to zero at 74, the frame
            // where key 74 finishes the recovery.
            p.HeadTilt += 12 * std::sin(f * 1.6) * (74 - f) / 9.0;
        });
    return s;
}

AnimationScript Stomach()
{
    AnimationScript s(15);
    s.Key(2, [](Pose& p) {
         p.BellySquash = -0.3;
         p.HeadY = 6;
         p.Eyes = EyeStyle::Happy;
         p.MouthOpen = 0.5;
         p.MouthWide = 0.8;
         p.PawRightX = 20;
         p.PawRightY = -12;
         p.PawLeftX = -20;
         p.PawLeftY = -12;
         p.Blush = 0.8;
     }, Ease::Linear)
        .Key(10, [](Pose& p) { p.BellySquash = 0; })
        .Rest(14)
        .Layer(3, 10, [](int f, Pose& p) {
            // The |sin| bounce only moves BodyY one way from the key pose. MouthOpen is replaced
            // here and ranges from 0.1 to 0.6 over frames 3..10.
            p.BodyY -= 6 * std::abs(std::sin(f * 1.2));
            p.MouthOpen = 0.35 + 0.25 * std::sin(f * 2.1);
            p.BellySquash += 0.1 * std::sin(f * 1.2);
        });
    return s;
}

AnimationScript PokeFoot(bool left)
{
    // The poked foot is on the viewer's right for the left foot.
    const double side = left ? 1 : -1;
    // The member pointers pick the poked foot's fields once, so the same keys and layers drive
    // either foot. The lambdas capture them and side by value.
    double Pose::*lift = left ? &Pose::FootLeftLift : &Pose::FootRightLift;
    double Pose::*angle = left ? &Pose::FootLeftAngle : &Pose::FootRightAngle;
    AnimationScript s(30);
    s.Key(3, [=](Pose& p) {
         p.*lift = 32;
         p.*angle = -25;
         // side flips the lean, gaze and head tilt: +1 for the left foot and -1 for the right.
         p.Lean = -6 * side;
         p.Eyes = EyeStyle::Squint;
         p.MouthOpen = 0.6;
         p.MouthWide = 0.9;
         p.EarLeft = p.EarRight = -8;
         p.PawLeftX = 12;
         p.PawLeftY = -70;
         p.PawRightX = -12;
         p.PawRightY = -70;
         p.TailPuff = 1;
         p.TailAngle = 20;
     }, Ease::Out)
        .Key(8, [=](Pose& p) {
            p.Eyes = EyeStyle::Normal;
            p.MouthOpen = 0.25;
            p.LookX = 0.7 * side;
            p.LookY = 0.9;
            p.BrowRaise = 0.7;
            p.HeadTilt = 6 * side;
        })
        .Key(20, [=](Pose& p) {
            // Key 20 only lowers the lift partway. Rest at 28 brings it back to the start pose.
            p.*lift = 14;
            p.TailPuff = 0.3;
        })
        .Rest(28)
        .Layer(4, 19, [=](int f, Pose& p) {
            // Frames 4..19 bounce the body and the lifted foot. Frames 16..25 overlap them with a
            // faster swing of the foot's angle (sin(f * 2.5)).
            p.BodyY -= 12 * std::abs(std::sin(f * 0.9));
            p.*lift += 6 * std::sin(f * 0.9);
        })
        .Layer(16, 25, [=](int f, Pose& p) { p.*angle += 15 * std::sin(f * 2.5); });
    return s;
}

AnimationScript PokeTail()
{
    AnimationScript s(25);
    s.Key(2, [](Pose& p) {
         // A jump to BodyY -26 at frame 2 drops back by frame 4 as the mouth opens wide. Ease::Out
         // makes the rise fast at first.
         p.BodyY = -26;
         p.TailAngle = 35;
         p.TailPuff = 1;
         p.PupilSize = 0.5;
         p.BrowRaise = 1;
         p.EarLeft = p.EarRight = -10;
         p.MouthOpen = 0.4;
         p.MouthWide = 0.2;
         p.PawRightX = -14;
         p.PawRightY = -40;
         p.PawLeftX = 14;
         p.PawLeftY = -40;
     }, Ease::Out)
        .Key(4, [](Pose& p) {
            p.BodyY = 0;
            p.MouthOpen = 0.85;
            p.MouthWide = 0.5;
            p.HeadTilt = 10;
            p.LookX = 1;
            p.LookY = 0.6;
            p.PupilSize = 1;
            p.PawRightX = p.PawRightY = p.PawLeftX = p.PawLeftY = 0;
        })
        .Key(8, [](Pose& p) {
            // Key 8 starts the sulk. The empty key at 18 holds it while the tail sways over frames
            // 8..18.
            p.MouthOpen = 0;
            p.BrowRaise = -0.7;
            p.Smile = -0.6;
            p.TailPuff = 0.6;
            p.LookY = 0.7;
        })
        .Key(18, [](Pose&) {})
        .Rest(23)
        .Layer(8, 18, [](int f, Pose& p) { p.TailAngle += 14 * std::sin(f * 1.1); });
    return s;
}

AnimationScript StrokeHappy()
{
    // Frames 12..59 loop while the stroking goes on: every wave below repeats within
    // those 48 frames, so the jump from 60 back to 12 does not show.
    AnimationScript s(75);
    // The only real key is reached at 6 and held by the empty key at 60, so the base pose stays
    // the same across the looping frames 12..59.
    s.Key(6, [](Pose& p) {
         p.Eyes = EyeStyle::Happy;
         p.HeadTilt = -10;
         p.Smile = 1;
         p.Blush = 0.8;
         p.EarLeft = p.EarRight = 12;
         p.Hearts = 1;
         p.TailAngle = 10;
     })
        .Key(60, [](Pose&) {})
        .Rest(72)
        .Layer(0, 74, [](int f, Pose& p) {
            // amplitude ramps in and out around the loop. It is f / 12 over frames 0..11 (0.5 at
            // frame 6) and 1 over 12..59. After that it is 1 - (f - 60) / 10, for example 0.5 at
            // 65, and it is clamped at 0 from frame 70.
            const double amplitude = f < 12 ? f / 12.0 : f < 60 ? 1.0 : std::max(0.0, 1 - (f - 60) / 10.0);
            p.HeartPhase = f / 16.0;
            // The periods of 24, 12 and 16 frames all divide 48. The head wave is shifted by 12 so
            // that it is at zero where the loop starts.
            p.HeadTilt += amplitude * 6 * std::sin(kTau * (f - 12) / 24.0);
            p.BellySquash += amplitude * 0.05 * std::sin(kTau * f / 12.0);
            p.TailAngle += amplitude * 8 * std::sin(kTau * f / 16.0);
        });
    return s;
}

AnimationScript Scratch()
{
    // The Scratches layers rise in steps: from 1 at frame 3 to 2 at 6, from 2 at 7 to 4 at 12, and
    // from 4 at 13 to 6 at 24. They then fall through 4.5, 3 and 1.5 over frames 25..27.
    AnimationScript s(30);
    // PawFront reaches 1 at frame 2 and the empty key at 24 holds it, while the last layer dips it
    // by up to 0.12. Key 28 replaces the whole pose with a default Pose, which frame 29 keeps.
    s.Key(2, [](Pose& p) {
         p.PawFront = 1;
         p.BodyY = -8;
         p.MouthOpen = 0.3;
         p.MouthWide = 0.9;
         p.BrowRaise = -0.4;
         p.PawRightX = 20;
         p.PawRightY = -70;
     }, Ease::Out)
        .Key(24, [](Pose&) {})
        .Key(28, [](Pose& p) {
            p = Pose{};
        })
        .Layer(3, 6, [](int f, Pose& p) { p.Scratches = 1 + (f - 3) / 3.0; })
        .Layer(7, 12, [](int f, Pose& p) { p.Scratches = 2 + (f - 7) * 0.4; })
        .Layer(13, 24, [](int f, Pose& p) { p.Scratches = 4 + (f - 13) / 11.0 * 2; })
        .Layer(25, 27, [](int f, Pose& p) { p.Scratches = 6 * (28 - f) / 4.0; })
        .Layer(3, 24, [](int f, Pose& p) { p.PawFront -= 0.12 * std::abs(std::sin(f * 1.3)); });
    return s;
}

AnimationScript Fart()
{
    // Frames 7 and 8 loop while the sound lasts, so they pulse the cloud.
    AnimationScript s(16);
    // FartCloud grows through 0.6, 0.9, 1.05 and 1.2 at keys 5, 7, 8 and 10 while BodyY bobs, so
    // the looped frames 7 and 8 alternate two cloud sizes. Key 13 shrinks it to 0.5.
    s.Key(3, [](Pose& p) {
         p.LookX = -0.6;
         p.LookY = -0.3;
         p.Smile = 0.2;
         p.Blush = 0.9;
         p.TailAngle = 40;
         p.FootRightLift = 4;
         p.BellySquash = 0.1;
     })
        .Key(5, [](Pose& p) {
            p.FartCloud = 0.6;
            p.Eyes = EyeStyle::Squint;
            p.MouthOpen = 0.2;
            p.MouthWide = 1;
            p.BodyY = -6;
            p.TailAngle = 55;
        }, Ease::Linear)
        .Key(7, [](Pose& p) {
            p.FartCloud = 0.9;
            p.BodyY = -2;
        })
        .Key(8, [](Pose& p) {
            p.FartCloud = 1.05;
            p.BodyY = -5;
        })
        .Key(10, [](Pose& p) {
            // From frame 10 the layer over 10..13 fans the raised left paw with sin(f * 2).
            p.FartCloud = 1.2;
            p.Eyes = EyeStyle::Normal;
            p.PawLeftX = -40;
            p.PawLeftY = -128;
            p.Smile = 1;
            p.MouthOpen = 0.3;
            p.LookX = 0;
            p.BodyY = 0;
        })
        .Key(13, [](Pose& p) { p.FartCloud = 0.5; })
        .Rest(15)
        .Layer(10, 13, [](int f, Pose& p) { p.PawLeftX += 10 * std::sin(f * 2.0); });
    return s;
}

AnimationScript Chilli()
{
    AnimationScript s(120);
    // No frame lies strictly between keys 0 and 1, so this segment's ease never yields an
    // in-between value. Each bite is a PawAt with mouth 0.6, then a Bite two frames later that
    // closes the mouth and raises PropBite, then a lowering PawAt.
    s.Key(1, Hold(Prop::Chilli), Ease::Hold)
        .Key(6, PawAt(38, -108, 0.6))
        .Key(8, Bite(0.25), Ease::Out)
        .Key(12, PawAt(38, -86))
        .Key(14, PawAt(40, -110, 0.6))
        .Key(16, Bite(0.5), Ease::Out)
        .Key(20, PawAt(40, -90))
        .Key(22, PawAt(42, -114, 0.6))
        .Key(24, Bite(0.75), Ease::Out)
        .Key(26, PawAt(44, -116, 0.6))
        .Key(28, Bite(1.0), Ease::Out)
        .Key(32, [](Pose& p) {
            // Frame 32 drops the finished chilli. The heat then builds: red face at 36, steam at
            // 42 with Ease::In starting slowly, and flames at 46.
            p.Held = Prop::None;
            p.PawRightX = p.PawRightY = 0;
            p.LookX = p.LookY = 0;
        })
        .Key(36, [](Pose& p) {
            p.FaceRed = 0.6;
            p.PupilSize = 0.5;
            p.BrowRaise = 1;
            p.MouthOpen = 0.2;
            p.MouthWide = 0.2;
            p.EarLeft = p.EarRight = -10;
        })
        .Key(42, [](Pose& p) {
            p.FaceRed = 1;
            p.Steam = 1;
        }, Ease::In)
        .Key(46, [](Pose& p) {
            // The empty key holds the flame pose until 88, while the 46..88 layer shakes it. The
            // flames stop at 94.
            p.Flames = 1;
            p.MouthOpen = 1;
            p.MouthWide = 0.8;
            p.Eyes = EyeStyle::Squint;
            p.PawRightX = -20;
            p.PawRightY = -80;
            p.PawLeftX = 20;
            p.PawLeftY = -80;
        }, Ease::Out)
        .Key(88, [](Pose&) {})
        .Key(94, [](Pose& p) {
            p.Flames = 0;
            p.MouthOpen = 0.5;
            p.PawRightX = p.PawRightY = p.PawLeftX = p.PawLeftY = 0;
        })
        .Key(100, [](Pose& p) {
            p.Steam = 0.3;
            p.FaceRed = 0.4;
            p.Eyes = EyeStyle::Normal;
            p.EyeOpen = 0.6;
            p.PupilSize = 1;
            p.Blush = 1;
        })
        .Rest(112)
        .Layer(8, 31, [](int f, Pose& p) {
            // Chews only where the mouth is nearly shut (below 0.05), so the open-mouth frames
            // around each bite stay as keyed.
            if (p.MouthOpen < 0.05)
                Chew(p, f);
        })
        .Layer(36, 110, [](int f, Pose& p) { p.StarPhase = f * 40; })
        .Layer(46, 88, [](int f, Pose& p) {
            // The paws swing about 3.1 radians apart, close to half a turn, so one rises as the
            // other falls while the body hops.
            p.BodyY -= 10 * std::abs(std::sin(f * 0.8));
            p.PawRightY += 18 * std::sin(f * 1.0);
            p.PawLeftY += 18 * std::sin(f * 1.0 + 3.1);
        })
        .Layer(95, 108, [](int f, Pose& p) { p.MouthOpen += 0.1 * std::sin(f * 2.0); });
    return s;
}

AnimationScript FrenchSandwich()
{
    // Each bite takes the far end of the loaf, so the paw moves right between bites.
    AnimationScript s(70);
    // The bite positions step right by 14 each time (-24, -10, 4, 18, 32). The fifth bite follows
    // the fourth with no lowering key between them.
    s.Key(1, Hold(Prop::Sandwich), Ease::Hold)
        .Key(5, PawAt(-24, -118, 0.8))
        .Key(7, Bite(0.2), Ease::Out)
        .Key(11, PawAt(-24, -98))
        .Key(14, PawAt(-10, -118, 0.8))
        .Key(16, Bite(0.4), Ease::Out)
        .Key(20, PawAt(-10, -98))
        .Key(23, PawAt(4, -118, 0.8))
        .Key(25, Bite(0.6), Ease::Out)
        .Key(29, PawAt(4, -98))
        .Key(32, PawAt(18, -118, 0.8))
        .Key(34, Bite(0.8), Ease::Out)
        .Key(38, PawAt(32, -118, 0.8))
        .Key(40, Bite(1.0), Ease::Out)
        .Key(44, [](Pose& p) {
            p.Held = Prop::None;
            p.PawRightX = p.PawRightY = 0;
            p.HeadSquash = -0.08;
            p.LookY = -0.4;
            p.LookX = 0;
        })
        .Key(48, [](Pose& p) {
            // Satisfied resets the paw first, then these lines place it at 30, -8 for the pat that
            // the 48..58 layer animates.
            Satisfied(p);
            p.HeadSquash = 0;
            p.PawRightX = 30;
            p.PawRightY = -8;
            p.BellySquash = 0.12;
        })
        .Key(58, [](Pose&) {})
        .Rest(64)
        .Layer(7, 44, [](int f, Pose& p) {
            if (p.MouthOpen < 0.05)
                Chew(p, f);
        })
        .Layer(48, 58, [](int f, Pose& p) { p.PawRightY += 6 * std::sin(f * 2.0); });
    return s;
}

AnimationScript SoapBubbles()
{
    // BubbleTime is set by a layer, not blended. It counts frames from 6 and reaches 84 at frame
    // 90.
    AnimationScript s(110);
    s.Key(1, Hold(Prop::BubbleWand), Ease::Hold)
        .Key(5, [](Pose& p) {
            // The 0.3 mouth set here is replaced over frames 6..40 by a layer that keeps it
            // between 0.14 and 0.30.
            p.PawRightX = 20;
            p.PawRightY = -90;
            p.MouthOpen = 0.3;
            p.MouthWide = 0;
            p.LookX = -0.3;
            p.LookY = 0.3;
        })
        .Key(38, [](Pose& p) { p.Blush = 0.6; })
        .Key(44, [](Pose& p) {
            // The wand drops at 44. Over 44..88 a layer replaces LookX and moves the left paw
            // round a 22 by 14 loop, using the sine and cosine of the same phase.
            p.Held = Prop::None;
            p.PawRightX = 0;
            p.PawRightY = 0;
            p.MouthOpen = 0;
            p.Smile = 1;
            p.LookY = -1;
            p.HeadTilt = -8;
            p.PawLeftX = -10;
            p.PawLeftY = -150;
        })
        .Key(88, [](Pose& p) {
            p.PawLeftX = 0;
            p.PawLeftY = 0;
            p.HeadTilt = 0;
        })
        .Key(96, [](Pose& p) {
            p.Eyes = EyeStyle::Happy;
            p.LookY = 0;
            p.LookX = 0;
        })
        .Rest(104)
        .Layer(6, 90, [](int f, Pose& p) { p.BubbleTime = f - 6; })
        .Layer(6, 40, [](int f, Pose& p) { p.MouthOpen = 0.22 + 0.08 * std::sin(f * 0.9); })
        .Layer(44, 88, [](int f, Pose& p) {
            p.LookX = 0.6 * std::sin(f * 0.2);
            p.PawLeftX += 22 * std::sin(f * 0.45);
            p.PawLeftY += 14 * std::cos(f * 0.45);
            p.HeadTilt += 5 * std::sin(f * 0.2);
        });
    return s;
}

AnimationScript Cake()
{
    AnimationScript s(100);
    // This is the same bite cycle as the other eating scenes, with mouth 0.8. The paw moves 10 to
    // the right per bite (16, 26, 36, 46).
    s.Key(1, Hold(Prop::Cake), Ease::Hold)
        .Key(6, PawAt(16, -104, 0.8))
        .Key(8, Bite(0.25), Ease::Out)
        .Key(14, PawAt(16, -86))
        .Key(18, PawAt(26, -104, 0.8))
        .Key(20, Bite(0.5), Ease::Out)
        .Key(26, PawAt(26, -86))
        .Key(30, PawAt(36, -104, 0.8))
        .Key(32, Bite(0.75), Ease::Out)
        .Key(38, PawAt(36, -86))
        .Key(42, PawAt(46, -104, 0.8))
        .Key(44, Bite(1.0), Ease::Out)
        .Key(48, [](Pose& p) {
            // Hearts appear at 48. From there HeartPhase counts in sixteenths of a frame count,
            // reaching 1 at frame 64, until frame 90.
            Satisfied(p);
            p.Hearts = 1;
        })
        .Key(60, [](Pose& p) { p.HeadTilt = 8; })
        .Key(86, [](Pose& p) { p.Hearts = 0; })
        .Rest(94)
        .Layer(8, 58, [](int f, Pose& p) {
            if (p.MouthOpen < 0.05)
                Chew(p, f);
        })
        .Layer(48, 90, [](int f, Pose& p) { p.HeartPhase = (f - 48) / 16.0; })
        .Layer(60, 86, [](int f, Pose& p) { p.HeadTilt += 6 * std::sin(f * 0.4); });
    return s;
}

AnimationScript IceCream()
{
    AnimationScript s(110);
    // This Hold key uses Ease::Linear, unlike the other props. PropBite then rises linearly to 0.5
    // by frame 50. The tongue layers use max(0, sin(f * 0.8)), so the tongue is out only in the
    // positive half of each wave of about 7.9 frames.
    s.Key(1, Hold(Prop::IceCream), Ease::Linear)
        .Key(5, PawAt(54, -84))
        .Key(50, [](Pose& p) { p.PropBite = 0.5; }, Ease::Linear)
        .Key(56, [](Pose& p) {
            // Frames 56..70 hold a shivering pose with the left paw up at the head. The 56..72
            // layer jolts HeadX about every two frames with sin(f * 3).
            p.Eyes = EyeStyle::Squint;
            p.Shiver = 1;
            p.PawRightY = -50;
            p.PawLeftX = -20;
            p.PawLeftY = -176;
            p.MouthOpen = 0.3;
            p.MouthWide = 1;
            p.Smile = -1;
        }, Ease::Out)
        .Key(70, [](Pose&) {})
        .Key(76, [](Pose& p) {
            p.Shiver = 0;
            p.Eyes = EyeStyle::Normal;
            p.PawLeftX = p.PawLeftY = 0;
            // Key 76 puts the cone back where key 5 had it, so the second lick over 77..98 starts
            // from the same pose.
            p.PawRightX = 54;
            p.PawRightY = -84;
            p.MouthOpen = 0;
            p.Smile = 0.9;
        })
        .Key(98, [](Pose& p) { p.PropBite = 1.0; }, Ease::Linear)
        .Key(100, [](Pose& p) { Satisfied(p); })
        .Rest(106)
        .Layer(6, 50, [](int f, Pose& p) { p.Tongue = std::max(0.0, std::sin(f * 0.8)); })
        .Layer(77, 98, [](int f, Pose& p) { p.Tongue = std::max(0.0, std::sin(f * 0.8)); })
        .Layer(56, 72, [](int f, Pose& p) { p.HeadX += 2.5 * std::sin(f * 3.0); });
    return s;
}

AnimationScript Watermelon()
{
    // Chomped from one end to the other; the left paw holds the far side of the slice.
    AnimationScript s(105);
    // The paw moves right with each bite (8, 24, 42, 60, 76). Only the first bite uses Ease::Out;
    // the rest use the default InOut.
    s.Key(1, Hold(Prop::Watermelon), Ease::Hold)
        .Key(4, PawAt(8, -92, 0.9))
        .Key(6, Bite(0.2), Ease::Out)
        .Key(12, PawAt(24, -84))
        .Key(14, Bite(0.4))
        .Key(20, PawAt(42, -82))
        .Key(22, Bite(0.6))
        .Key(28, PawAt(60, -84))
        .Key(30, Bite(0.8))
        .Key(36, PawAt(76, -90))
        .Key(38, Bite(1.0))
        .Key(42, [](Pose& p) {
            // The chewing layer runs Chew on f * 2, a cycle of about two frames with amplitude
            // 0.35. It has no mouth check, so it overrides key 4's open mouth over frames 6..40,
            // ending before the slice is dropped here at 42.
            p.Held = Prop::None;
            p.PawRightX = p.PawRightY = 0;
            p.Blush = 0.8;
            p.LookX = 0;
            p.LookY = 0;
        })
        .Key(48, [](Pose& p) {
            p.MouthOpen = 0.2;
            p.MouthWide = 0;
            p.MouthSide = 0.4;
            p.HeadTilt = -6;
        })
        .Key(70, [](Pose& p) {
            // Seeds counts 0..22 over frames 48..70 through a layer, ending where Satisfied takes
            // over.
            Satisfied(p);
            p.MouthSide = 0;
            p.HeadTilt = 6;
        })
        .Rest(98)
        .Layer(1, 41, [](int, Pose& p) {
            if (p.Held == Prop::None)
                return;
            // While a prop is held, the left paw is placed 52 left of the right paw and 4 lower in
            // Y. The two paws therefore move together as the slice shifts between bites.
            p.PawLeftX = p.PawRightX - 52;
            p.PawLeftY = p.PawRightY - 4;
        })
        .Layer(6, 40, [](int f, Pose& p) { Chew(p, f * 2, 0.35); })
        .Layer(48, 70, [](int f, Pose& p) { p.Seeds = f - 48; });
    return s;
}

AnimationScript Blink()
{
    AnimationScript s(5);
    // Closing uses In and opening uses Out. At frame 1, t = 0.5 gives 0.125 of the way shut, and
    // at frame 3 it gives 0.875 of the way open again.
    s.Key(2, [](Pose& p) { p.EyeOpen = 0; }, Ease::In).Rest(4, Ease::Out);
    return s;
}

AnimationScript Yawn()
{
    AnimationScript s(30);
    // The empty key at 18 holds the widest yawn from key 12 over 12..18. The mouth then closes by
    // 23 and a smile settles at 26.
    s.Key(4, [](Pose& p) {
         p.MouthOpen = 0.3;
         p.EyeOpen = 0.5;
         p.BrowRaise = 0.3;
         p.PawRightX = -20;
         p.PawRightY = -120;
         p.PawLeftX = 20;
         p.PawLeftY = -120;
         p.HeadTilt = -4;
         p.EarLeft = p.EarRight = 10;
     })
        .Key(12, [](Pose& p) {
            p.MouthOpen = 1;
            p.MouthWide = 0.4;
            p.EyeOpen = 0;
            p.HeadY = -6;
            p.HeadSquash = -0.06;
            p.BellySquash = -0.08;
            p.PawRightY = p.PawLeftY = -150;
        })
        .Key(18, [](Pose&) {})
        .Key(23, [](Pose& p) {
            p.MouthOpen = 0.1;
            p.EyeOpen = 0.3;
            p.PawRightX = p.PawRightY = p.PawLeftX = p.PawLeftY = 0;
            p.HeadY = 0;
            p.HeadSquash = 0;
            p.BellySquash = 0;
        })
        .Key(26, [](Pose& p) {
            p.MouthOpen = 0;
            p.EyeOpen = 0.6;
            p.Smile = 0.7;
        })
        .Rest(29);
    return s;
}

AnimationScript Hungry()
{
    AnimationScript s(30);
    s.Key(4, [](Pose& p) {
         p.PawRightX = 26;
         p.PawRightY = -6;
         p.PawLeftX = -26;
         p.PawLeftY = -6;
         p.BrowRaise = 1;
         p.PupilSize = 1.35;
         p.LookY = -0.6;
         p.EarLeft = p.EarRight = 25;
         p.HeadTilt = 8;
         p.MouthOpen = 0.25;
         p.MouthWide = 0.1;
         p.Smile = -0.8;
         p.Rumble = 1;
     })
        .Key(22, [](Pose&) {})
        .Rest(29)
        .Layer(4, 24, [](int f, Pose& p) {
            // Scales the blended Rumble by 0.2 to 1.0, so it pulses instead of staying steady.
            // Over frames 23..24 it also shrinks as the pose returns toward rest.
            p.Rumble *= 0.6 + 0.4 * std::sin(f * 1.3);
            p.BellySquash += 0.04 * std::sin(f * 2.0);
        });
    return s;
}

AnimationScript Listen()
{
    // A single still frame: the listening pose is the start pose, so key 0 holds it and no other
    // keys are needed.
    Pose listening;
    listening.HeadTilt = 10;
    listening.EarLeft = listening.EarRight = -12;
    listening.LookX = 0.3;
    listening.LookY = -0.2;
    listening.BrowRaise = 0.5;
    listening.PawRightX = -22;
    listening.PawRightY = -150;
    listening.Smile = 0.6;
    return AnimationScript(1, listening);
}

AnimationScript Talk(bool round, bool corner)
{
    AnimationScript s(16);
    // side is -1 for round and +1 otherwise, so the two corner sets pull the mouth opposite ways.
    const double side = round ? -1 : 1;
    s.Layer(0, 15, [=](int f, Pose& p) {
        // open grows linearly from 0 at frame 0 to 1 at frame 15, so the frame index alone sets
        // the opening.
        const double open = f / 15.0;
        p.MouthOpen = open;
        // The round set keeps the width at 0.15. The other widens from 0.55 to 0.75 as it opens.
        p.MouthWide = round ? 0.15 : 0.55 + 0.2 * open;
        p.BrowRaise = (round ? 0.35 : 0.15) * open;
        p.HeadY = -2 * open;
        if (corner) {
            // min(1, f / 2) ramps the corner in: 0 at frame 0, half at frame 1 (MouthSide 0.25 *
            // side) and full from frame 2.
            p.MouthSide = 0.5 * side * std::min(1.0, f / 2.0);
            p.HeadTilt = 2.5 * side * std::min(1.0, f / 2.0);
        }
    });
    return s;
}

} // namespace AssetGen::CharacterScripts
