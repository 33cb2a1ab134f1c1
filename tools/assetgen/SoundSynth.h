#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace AssetGen {

// A value that changes over the length of one sound element: points (u, value) with u
// from 0 (the element's start) to 1 (its end), linear in between.
class Curve
{
public:
    Curve(double constant) : points{{0.0, constant}} {}   // NOLINT: a constant is a curve
    Curve(std::initializer_list<std::pair<double, double>> points) : points(points) {}

    double operator()(double u) const;

private:
    std::vector<std::pair<double, double>> points;
};

enum class Wave { Sine, Triangle, Saw };

// A mono sound built by mixing simple elements (tones, filtered noise, a formant voice,
// pulse trains, metal clangs) at given times. Deterministic: noise comes from a seeded
// generator of our own.
class SoundSynth
{
public:
    static constexpr int SampleRate = 48000;

    SoundSynth(double seconds, uint32_t seed);

    double Seconds() const { return double(samples.size()) / SampleRate; }

    void Tone(double at, double length, const Curve& pitch, const Curve& gain, Wave wave = Wave::Sine);
    // White noise through a band-pass around `centre` (Hz) of quality q.
    void Noise(double at, double length, const Curve& centre, double q, const Curve& gain);
    // A voiced sound: a saw source at `pitch` through two formants, plus some breath.
    void Voice(double at, double length, const Curve& pitch, const Curve& formant1,
               const Curve& formant2, const Curve& gain, double breath = 0.08);
    // A train of soft pulses at `rate` (Hz) under a low-pass: purring, farts, rumbles.
    void Pulses(double at, double length, const Curve& rate, double cutoff, const Curve& gain, double jitter = 0);
    // A struck metal body: inharmonic partials of `base` (Hz), each dying away.
    void Clang(double at, double base, double decaySeconds, double gain);

    // 16-bit samples scaled so that the loudest one reaches `peak` of full scale.
    std::vector<int16_t> ToPcm(double peak = 0.85) const;

private:
    double NextNoise();
    // Index range of an element, clipped to the buffer.
    std::pair<std::size_t, std::size_t> Span(double at, double length) const;

    std::vector<float> samples;
    uint32_t state = 1;
};

} // namespace AssetGen
