/*
 * Synthesises each game sound with SoundSynth and pairs it with its file name. Each recipe makes a
 * synth of fixed length and fixed seed, mixes elements into it at set times in seconds, and
 * returns ToPcm's 16-bit samples. Helpers such as Meow, Crunch, Chewing, Gulp and Hum add shared
 * gestures to a synth passed by reference. MakeLibrary wraps the recipes as SoundAsset entries
 * whose Make runs only when called. All keeps that list in a function-local static built on first
 * use.
 */
#include "tools/assetgen/SoundLibrary.h"

#include "tools/assetgen/SoundSynth.h"

#include <cmath>

namespace AssetGen {

namespace {

// Formants of the cat's vowels (Hz): a small, bright voice.
struct Vowel
{
    // First formant in Hz; Voice tunes its first band-pass to it.
    double F1;
    // Second formant in Hz; Voice tunes its second band-pass to it.
    double F2;
};
constexpr Vowel kI{400, 2800};
constexpr Vowel kA{1000, 1600};
constexpr Vowel kU{450, 1000};
constexpr Vowel kO{650, 1100};

// Attack, hold, release envelope over an element (fractions of its length).
Curve Envelope(double attack = 0.08, double release = 0.25, double level = 1.0)
{
    // The hold sags to 85% of its level before the release. For example, Envelope(0.1, 0.3, 0.6)
    // rises to 0.6 at u 0.1, is 0.51 at u 0.7, and reaches 0 at u 1. The points stay in rising
    // order only while attack + release <= 1; the largest pair used here is 0.3 + 0.5.
    return Curve{{0, 0}, {attack, level}, {1 - release, level * 0.85}, {1, 0}};
}

// Starts at full level, halves within the first 15% of the element, then falls linearly to
// silence.
Curve Decay(double level = 1.0) { return Curve{{0, level}, {0.15, level * 0.5}, {1, 0}}; }

// "Mi-a-ow": rising then falling pitch while the mouth opens from i to a and closes to u.
void Meow(SoundSynth& s, double at, double length, double pitch, double gain = 1.0)
{
    // The pitch rises 45% by u 0.35, then falls to 82%: with a pitch of 520 that is 754 Hz at the
    // peak and about 426 Hz at the end. Both formants hold the "a" from u 0.3 to u 0.75.
    s.Voice(at, length, Curve{{0, pitch}, {0.35, pitch * 1.45}, {1, pitch * 0.82}},
            Curve{{0, kI.F1}, {0.3, kA.F1}, {0.75, kA.F1}, {1, kU.F1}},
            Curve{{0, kI.F2}, {0.3, kA.F2}, {0.75, kA.F2}, {1, kU.F2}}, Envelope(0.1, 0.3, gain));
}

void Crunch(SoundSynth& s, double at, double centre, double gain = 1.0)
{
    // Four 50 ms noise bursts start 28 ms apart, so each overlaps the next. Each burst's centre
    // rises 15% and its gain falls 18%. With a centre of 2600 the centres are 2600, 2990, 3380 and
    // 3770 Hz, and the gains are 1, 0.82, 0.64 and 0.46.
    for (int i = 0; i < 4; ++i)
        s.Noise(at + i * 0.028, 0.05, Curve(centre * (1 + 0.15 * i)), 1.2, Decay(gain * (1 - i * 0.18)));
    // A low thud gliding from 160 to 90 Hz sits under the first burst and gives the bite its
    // weight.
    s.Tone(at, 0.08, Curve{{0, 160}, {1, 90}}, Decay(0.5 * gain));
}

// Soft mouth noise while chewing, about four chews a second.
void Chewing(SoundSynth& s, double from, double to, double centre = 900)
{
    // One 0.12 s chew starts every 0.26 s while t < to, so the last chew may run up to 0.12 s past
    // `to`.
    for (double t = from; t < to; t += 0.26)
        s.Noise(t, 0.12, Curve(centre), 2.0, Envelope(0.3, 0.5, 0.35));
}

void Gulp(SoundSynth& s, double at)
{
    s.Tone(at, 0.16, Curve{{0, 320}, {1, 110}}, Envelope(0.1, 0.5, 0.9));
}

void Hum(SoundSynth& s, double at, double length, double pitch)
{
    // The formants stay fixed at 300 and 900 Hz and there is little breath (0.02), giving a
    // closed-mouth "mm".
    s.Voice(at, length, Curve{{0, pitch}, {0.4, pitch * 1.2}, {1, pitch * 0.9}}, Curve(300), Curve(900),
            Envelope(0.15, 0.3, 0.7), 0.02);
}

std::vector<int16_t> Slap(int variant)
{
    // The seed 100 + variant gives each slap variant its own noise; MakeLibrary passes variants 1
    // to 5.
    SoundSynth s(0.35, 100u + uint32_t(variant));
    // Each variant is brighter and its thud lower: variant 1 has a 1850 Hz centre and a thud from
    // 168 Hz, and variant 5 has a 3650 Hz centre and a thud from 120 Hz.
    const double centre = 1400 + variant * 450;
    s.Noise(0.0, 0.12, Curve{{0, centre * 1.5}, {1, centre}}, 0.9, Decay());
    s.Tone(0.0, 0.1, Curve{{0, 180 - variant * 12}, {1, 70}}, Decay(0.8));
    // Odd variants (1, 3, 5) get a second, smaller smack 90 ms after the first.
    if (variant % 2 == 1)
        s.Noise(0.09, 0.08, Curve(centre * 1.2), 1.2, Decay(0.5));
    return s.ToPcm();
}

std::vector<int16_t> PokeHead()
{
    // In the 1.3 s buffer, the yelp fills 0 to 0.55 s and a wobbling triangle moan follows from
    // 0.55 to 1.25 s.
    SoundSynth s(1.3, 1);
    s.Voice(0.0, 0.55, Curve{{0, 560}, {0.25, 760}, {1, 420}}, Curve{{0, kA.F1}, {1, kU.F1}},
            Curve{{0, kA.F2}, {1, kU.F2}}, Envelope(0.05, 0.4));
    s.Tone(0.55, 0.7, Curve{{0, 340}, {0.2, 260}, {0.4, 330}, {0.6, 250}, {0.8, 310}, {1, 240}}, Decay(0.5),
           Wave::Triangle);
    return s.ToPcm();
}

std::vector<int16_t> Knockout()
{
    // Over 8.4 s: a falling whistle from 0 to 1 s, the impact at 1 s, circling birds from 1.5 s,
    // and the recovering voice from 7.0 to 7.9 s.
    SoundSynth s(8.4, 2);
    s.Tone(0.0, 1.0, Curve{{0, 1500}, {1, 280}}, Envelope(0.05, 0.1, 0.7));
    s.Tone(1.0, 0.35, Curve{{0, 90}, {1, 45}}, Decay(1.2));
    s.Noise(1.0, 0.2, Curve(500), 0.8, Decay(0.9));
    // birds circling the head: pairs of chirps, fading
    for (int i = 0; i < 11; ++i) {
        // The pairs start every 0.5 s, from 1.5 s to 6.5 s.
        const double at = 1.5 + i * 0.5;
        // The level fades from 0.5 on the first pair to 0.5 × (1 − 10/13) ≈ 0.115 on the eleventh,
        // so it never reaches zero.
        const double level = 0.5 * (1 - i / 13.0);
        s.Tone(at, 0.08, Curve{{0, 2600}, {1, 3600}}, Envelope(0.1, 0.3, level));
        s.Tone(at + 0.12, 0.08, Curve{{0, 2800}, {1, 3900}}, Envelope(0.1, 0.3, level));
    }
    // A quiet, slowly wavering triangle drone runs under the birds from 1.4 s to 6.8 s.
    s.Tone(1.4, 5.4, Curve{{0, 220}, {0.25, 180}, {0.5, 230}, {0.75, 170}, {1, 210}},
           Envelope(0.1, 0.3, 0.15), Wave::Triangle);
    // shaking it off
    s.Voice(7.0, 0.9, Curve{{0, 380}, {1, 520}}, Curve{{0, kU.F1}, {1, kA.F1}}, Curve{{0, kU.F2}, {1, kA.F2}},
            Envelope(0.1, 0.3, 0.7));
    return s.ToPcm();
}

std::vector<int16_t> Giggle()
{
    SoundSynth s(1.3, 3);
    for (int i = 0; i < 6; ++i) {
        // sin(i × 1.1) scatters the pitches while −15 × i drifts them down: i = 1 gives 640 + 53.5
        // − 15 ≈ 679 Hz.
        const double pitch = 640 + 60 * std::sin(i * 1.1) - i * 15;
        // There are six short "ee" notes, each 0.12 s long and starting 0.17 s apart, with breath
        // 0.2 for an airy giggle.
        s.Voice(0.05 + i * 0.17, 0.12, Curve(pitch), Curve(kI.F1), Curve(kI.F2), Envelope(0.2, 0.4), 0.2);
    }
    return s.ToPcm();
}

std::vector<int16_t> PokeFoot(double pitch)
{
    // The left foot uses pitch 640 and the right foot 580. Both open with a squeak at 1.3× to 1.7×
    // the pitch, then play three whimpers at 0.5, 1.05 and 1.6 s.
    SoundSynth s(2.6, 4);
    s.Voice(0.0, 0.35, Curve{{0, pitch * 1.3}, {0.3, pitch * 1.7}, {1, pitch * 1.5}}, Curve(kI.F1), Curve(kI.F2),
            Envelope(0.03, 0.3));
    for (int i = 0; i < 3; ++i) {
        const double at = 0.5 + i * 0.55;
        s.Voice(at, 0.22, Curve{{0, pitch}, {1, pitch * 0.8}}, Curve{{0, kA.F1}, {1, kU.F1}},
                Curve{{0, kA.F2}, {1, kU.F2}}, Envelope(0.1, 0.4, 0.8));
        s.Tone(at + 0.05, 0.25, Curve{{0, 200}, {0.5, 320}, {1, 180}}, Decay(0.3), Wave::Triangle);
    }
    return s.ToPcm();
}

std::vector<int16_t> TailMeow()
{
    SoundSynth s(1.6, 5);
    // A 0.12 s chirp at 900 Hz leads into the meow, which starts at 0.15 s.
    s.Voice(0.0, 0.12, Curve(900), Curve(kI.F1), Curve(kI.F2), Envelope(0.1, 0.4, 0.6), 0.3);
    Meow(s, 0.15, 0.95, 520);
    return s.ToPcm();
}

std::vector<int16_t> TailGrowl()
{
    SoundSynth s(1.7, 6);
    // 32 pulses a second under a 700 Hz low-pass make a short growl. It overlaps the meow starting
    // at 0.3 s.
    s.Pulses(0.0, 0.35, Curve(32), 700, Envelope(0.1, 0.2, 0.6), 0.1);
    Meow(s, 0.3, 1.1, 420);
    return s.ToPcm();
}

std::vector<int16_t> Purr()
{
    SoundSynth s(4.8, 7);
    // breathing in and out every 1.2 s, the purr a little louder on the out-breath
    Curve breath{{0, 0}, {0.05, 0.7}, {0.125, 0.9}, {0.25, 0.55}, {0.375, 0.9}, {0.5, 0.55},
                 {0.625, 0.9}, {0.75, 0.55}, {0.875, 0.9}, {0.96, 0.6}, {1, 0}};
    // The purr runs at 26 pulses a second. Over the 4.8 s element, the breath curve's steps of
    // 0.125 in u are 0.6 s each, so its peaks come every 1.2 s.
    s.Pulses(0.0, 4.8, Curve(26), 320, breath, 0.08);
    s.Noise(0.0, 4.8, Curve(250), 1.0, Curve{{0, 0}, {0.05, 0.15}, {0.95, 0.15}, {1, 0}});
    // The peak is 0.7 of full scale instead of the default 0.85, which keeps the long purr softer.
    return s.ToPcm(0.7);
}

std::vector<int16_t> Scratches(int strokes, uint32_t seed)
{
    // The buffer holds every stroke plus 50 ms. With 7 strokes it is 1.59 s long, and the last
    // stroke starts at 1.32 s and ends at 1.50 s.
    SoundSynth s(strokes * 0.22 + 0.05, seed);
    for (int i = 0; i < strokes; ++i) {
        const double at = i * 0.22;
        // Every other stroke is 20% lower, so the scratches alternate like strokes back and forth.
        const double up = i % 2 == 0 ? 1.0 : 0.8;
        // The gain flutters between 1 and 0.5 four times within each stroke, like claws catching.
        s.Noise(at, 0.18, Curve{{0, 3200 * up}, {1, 4600 * up}}, 2.5,
                Curve{{0, 0}, {0.1, 1}, {0.2, 0.5}, {0.3, 1}, {0.4, 0.5}, {0.5, 1}, {0.6, 0.5}, {0.7, 1}, {1, 0}});
        // A lower 900 Hz rub sits under each stroke for body.
        s.Noise(at, 0.18, Curve(900), 1.5, Envelope(0.1, 0.3, 0.4));
    }
    return s.ToPcm();
}

std::vector<int16_t> FartSound(double seconds, const Curve& pitch, uint32_t seed, bool finalPop)
{
    // The 0.15 s beyond `seconds` leaves room for the pop. It starts at seconds − 0.02 and lasts
    // 0.15 s, so it ends 20 ms before the buffer does.
    SoundSynth s(seconds + 0.15, seed);
    // `pitch` is the pulse rate in Hz, so Fart1's curve slows from 95 to 65 puffs a second.
    s.Pulses(0.0, seconds, pitch, 650, Curve{{0, 0}, {0.04, 1}, {0.7, 0.8}, {1, 0}}, 0.12);
    s.Noise(0.0, seconds, Curve(300), 1.0, Curve{{0, 0}, {0.1, 0.25}, {1, 0}});
    if (finalPop)
        s.Pulses(seconds - 0.02, 0.15, Curve(150), 1200, Decay());
    return s.ToPcm();
}

std::vector<int16_t> Chilli()
{
    // Over 11.2 s: crunches and chewing up to 2.7 s, an "oo-oh" at 3.0 s, a whistle at 3.6 s, the
    // fire breath from 4.1 to 8.3 s, and five puffs from 8.9 s.
    SoundSynth s(11.2, 8);
    for (double at : {0.3, 1.1, 1.9, 2.3})
        Crunch(s, at, 2600);
    Chewing(s, 0.45, 2.7);
    s.Voice(3.0, 0.5, Curve{{0, 420}, {1, 700}}, Curve{{0, kU.F1}, {1, kO.F1}}, Curve{{0, kU.F2}, {1, kO.F2}},
            Envelope(0.1, 0.3, 0.7));
    s.Tone(3.6, 0.9, Curve{{0, 1800}, {0.3, 2300}, {0.5, 2200}, {0.7, 2400}, {1, 2300}}, Envelope(0.2, 0.2, 0.35));
    // fire breath: a roar under a rising hiss
    s.Noise(4.1, 4.2, Curve{{0, 500}, {0.5, 900}, {1, 600}}, 0.5, Envelope(0.05, 0.15, 1.0));
    s.Pulses(4.1, 4.2, Curve(40), 300, Envelope(0.05, 0.15, 0.6), 0.2);
    s.Noise(4.1, 4.2, Curve(4000), 0.8, Envelope(0.05, 0.15, 0.25));
    for (int i = 0; i < 5; ++i)
        s.Noise(8.9 + i * 0.33, 0.2, Curve(1500), 1.5, Envelope(0.2, 0.5, 0.5));
    return s.ToPcm();
}

std::vector<int16_t> FrenchSandwich()
{
    SoundSynth s(6.0, 9);
    for (double at : {0.2, 1.1, 2.0, 2.9, 3.5})
        Crunch(s, at, 3200);
    Chewing(s, 0.35, 3.8);
    Gulp(s, 3.9);
    Hum(s, 4.3, 1.0, 340);
    return s.ToPcm();
}

std::vector<int16_t> SoapBubbles()
{
    SoundSynth s(10.0, 10);
    s.Noise(0.2, 3.4, Curve(700), 1.2, Envelope(0.05, 0.1, 0.35));
    // These are the 18 pop times in seconds, all within the 10 s buffer.
    constexpr double pops[] = {1.2, 1.7, 2.3, 2.6, 3.1, 3.7, 4.0, 4.6, 5.0, 5.3, 5.9, 6.4, 6.7, 7.3, 7.8, 8.2, 8.9, 9.3};
    for (size_t i = 0; i < std::size(pops); ++i) {
        // i % 5 cycles the pops through five base pitches, 600, 690, 780, 870 and 960 Hz. Each pop
        // sweeps up to 2.6 times its base.
        const double base = 600 + 90 * double(i % 5);
        s.Tone(pops[i], 0.05, Curve{{0, base}, {1, base * 2.6}}, Decay(0.6));
        s.Noise(pops[i], 0.015, Curve(5000), 1.0, Decay(0.4));
    }
    return s.ToPcm();
}

std::vector<int16_t> Cake()
{
    SoundSynth s(9.2, 11);
    for (double at : {0.2, 1.4, 2.6, 3.8})
        Crunch(s, at, 1400, 0.6);
    Chewing(s, 0.35, 5.2, 700);
    Hum(s, 4.3, 1.6, 360);
    for (int i = 0; i < 3; ++i)
        s.Voice(6.2 + i * 0.16, 0.11, Curve(660 - i * 30), Curve(kI.F1), Curve(kI.F2), Envelope(0.2, 0.4, 0.5), 0.2);
    return s.ToPcm();
}

std::vector<int16_t> IceCream()
{
    SoundSynth s(10.6, 12);
    // The lambda captures the synth by reference, so every lick mixes into the same buffer.
    auto lick = [&s](double at) {
        s.Noise(at, 0.25, Curve{{0, 800}, {1, 2600}}, 2.0, Envelope(0.2, 0.4, 0.6));
        s.Tone(at + 0.15, 0.05, Curve{{0, 900}, {1, 1500}}, Decay(0.2));
    };
    // The first run of licks starts at 0.5, 1.28, 2.06, 2.84, 3.62 and 4.40 s.
    for (double t = 0.5; t < 4.9; t += 0.78)
        lick(t);
    // A contented "oo" and a 24 Hz pulse rumble play over the same 1.3 s between the two runs of
    // licks.
    s.Voice(5.5, 1.3, Curve{{0, 520}, {1, 480}}, Curve(kU.F1), Curve(kU.F2), Envelope(0.1, 0.2, 0.8), 0.15);
    s.Pulses(5.5, 1.3, Curve(24), 900, Envelope(0.1, 0.2, 0.4));
    // The second run of licks starts at 7.6, 8.38 and 9.16 s; the next step, 9.94, is past 9.7.
    for (double t = 7.6; t < 9.7; t += 0.78)
        lick(t);
    Hum(s, 9.8, 0.7, 380);
    return s.ToPcm();
}

std::vector<int16_t> Watermelon()
{
    SoundSynth s(10.2, 13);
    // A crunch starts every 0.2 s. Each lasts about 0.134 s (3 × 0.028 + 0.05), so the crunches
    // nearly run together into steady munching.
    for (double t = 0.4; t < 3.8; t += 0.2)
        Crunch(s, t, 2100, 0.6);
    // Short rising blips every 0.45 s play over the crunching.
    for (double t = 0.5; t < 3.8; t += 0.45)
        s.Tone(t, 0.04, Curve{{0, 700}, {1, 1400}}, Decay(0.25));
    // Three quick spits at 4.6, 5.0 and 5.4 s, each a noise tick followed by a rising blip.
    for (double at : {4.6, 5.0, 5.4}) {
        s.Noise(at, 0.06, Curve(2500), 1.0, Decay(0.7));
        s.Tone(at + 0.05, 0.06, Curve{{0, 400}, {1, 900}}, Decay(0.6));
    }
    s.Voice(6.8, 0.8, Curve{{0, 460}, {1, 380}}, Curve(kA.F1), Curve(kA.F2), Envelope(0.1, 0.5, 0.6), 0.25);
    return s.ToPcm();
}

std::vector<int16_t> Yawn()
{
    SoundSynth s(2.8, 14);
    s.Voice(0.1, 2.4, Curve{{0, 420}, {0.35, 600}, {1, 300}}, Curve{{0, kA.F1}, {0.6, kA.F1}, {1, kO.F1}},
            Curve{{0, kA.F2}, {0.6, kA.F2}, {1, kO.F2}}, Envelope(0.3, 0.35, 0.9), 0.3);
    return s.ToPcm();
}

std::vector<int16_t> Hungry()
{
    SoundSynth s(3.0, 15);
    s.Voice(0.0, 1.5, Curve{{0, 700}, {0.2, 760}, {0.4, 700}, {0.6, 660}, {0.8, 600}, {1, 480}},
            Curve{{0, kI.F1}, {0.3, kA.F1}, {1, kU.F1}}, Curve{{0, kI.F2}, {0.3, kA.F2}, {1, kU.F2}},
            Envelope(0.1, 0.3));
    // A stomach rumble follows the whine, which ends at 1.5 s. It runs at 10 to 22 pulses a second
    // under a 160 Hz low-pass, with 0.3 jitter.
    s.Pulses(1.6, 1.2, Curve{{0, 14}, {0.5, 22}, {1, 10}}, 160, Envelope(0.2, 0.4, 0.9), 0.3);
    return s.ToPcm();
}

std::vector<int16_t> Dumpster(bool second)
{
    // Each variant has its own seed, which gives the strike noise in Clang a different grain.
    SoundSynth s(1.0, second ? 17 : 16);
    if (!second) {
        // The first variant is a hit at 180 Hz and a softer bounce 0.26 s later.
        s.Clang(0.0, 180, 0.22, 1.0);
        s.Clang(0.26, 205, 0.12, 0.45);
    } else {
        // The second variant is a lower hit, then five tiny rattles every 0.11 s rising from 900
        // to 1180 Hz.
        s.Clang(0.0, 140, 0.25, 1.0);
        for (int i = 0; i < 5; ++i)
            s.Clang(0.4 + i * 0.11, 900 + i * 70, 0.03, 0.25);
    }
    return s.ToPcm();
}

std::vector<SoundAsset> MakeLibrary()
{
    // Only the callbacks are stored here; no sound is synthesised until its Make is called.
    std::vector<SoundAsset> sounds{
        {"pokeHead_F-07.wav", PokeHead},
        {"pokeKnockout_F-05.wav", Knockout},
        {"pokeStomach_F-00.wav", Giggle},
        {"pokeFootLeft_F-00.wav", [] { return PokeFoot(640); }},
        {"pokeFootRight_F-00.wav", [] { return PokeFoot(580); }},
        {"pokeTail_F-04.wav", TailMeow},
        {"pokeTail2_F-04.wav", TailGrowl},
        {"strokeHappyLong_F-00.wav", Purr},
        {"skretchScreenIntro_F-03.wav", [] { return Scratches(2, 20); }},
        {"skretchScreenIntroTwo_F-07.wav", [] { return Scratches(3, 21); }},
        {"skretchScreenLoop2_F-14.wav", [] { return Scratches(7, 22); }},
        {"Fart1_F-05.wav", [] { return FartSound(1.4, Curve{{0, 95}, {0.5, 80}, {1, 65}}, 30, false); }},
        {"Fart2_F-05.wav", [] { return FartSound(0.4, Curve{{0, 230}, {1, 160}}, 31, false); }},
        {"Fart3_F-05.wav", [] { return FartSound(1.55, Curve{{0, 70}, {0.3, 110}, {0.6, 85}, {1, 130}}, 32, true); }},
        {"Chili_F-05.wav", Chilli},
        {"FrenchSandwich_F-05.wav", FrenchSandwich},
        {"soapBallons_F-04.wav", SoapBubbles},
        {"Cake_F-06.wav", Cake},
        {"iceCream_F-01.wav", IceCream},
        {"watermelon_F-02.wav", Watermelon},
        {"yawn_F-01.wav", Yawn},
        {"Hungry_F-00.wav", Hungry},
        {"Dumpster01.wav", [] { return Dumpster(false); }},
        {"Dumpster02.wav", [] { return Dumpster(true); }},
    };
    // These append pokeSlapOnly01 to pokeSlapOnly05. The lambda captures i by value, so each entry
    // keeps its own variant after the loop ends.
    for (int i = 1; i <= 5; ++i)
        sounds.push_back({"pokeSlapOnly0" + std::to_string(i) + "_F-00.wav", [i] { return Slap(i); }});
    return sounds;
}

} // namespace

const std::vector<SoundAsset>& SoundLibrary::All()
{
    // A function-local static is initialised once, on the first call, and C++ serialises that
    // initialisation across threads. Later calls return the same list.
    static const std::vector<SoundAsset> sounds = MakeLibrary();
    return sounds;
}

} // namespace AssetGen
