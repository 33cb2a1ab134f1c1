/*
 * Mixes sound elements into one float buffer and converts it to 16-bit PCM. Each element clips its
 * time range with Span, walks its samples, and evaluates its Curves at u = i / count. It scales
 * each sample by EdgeFade and adds it into the buffer, so elements may overlap freely. Noise,
 * Voice, Pulses and Clang all draw from one xorshift state per synth, so the order of calls
 * decides which random numbers each element gets. ToPcm normalises the finished mix once.
 */
#include "tools/assetgen/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace AssetGen {

namespace {

constexpr double kTau = 6.28318530717958647692;

// Band-pass biquad (constant peak gain), coefficients refreshed as the centre moves.
class BandPass
{
public:
    void Tune(double centre, double q)
    {
        // The clamp keeps the centre between 20 Hz and 21600 Hz, 0.45 of the sample rate, so w
        // stays below π and the filter stays stable.
        centre = std::clamp(centre, 20.0, SoundSynth::SampleRate * 0.45);
        const double w = kTau * centre / SoundSynth::SampleRate;
        // A wider q gives a smaller alpha and a narrower band. The b1 term of this band-pass is
        // zero, so it is left out.
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }

    double Process(double x)
    {
        // Direct form: it keeps the last two inputs and outputs, which is why each element needs
        // its own filter.
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

class LowPass
{
public:
    // A one-pole smoother. At a 5000 Hz cutoff, k = 1 − e^(−0.654) ≈ 0.48.
    explicit LowPass(double cutoff) : k(1 - std::exp(-kTau * cutoff / SoundSynth::SampleRate)) {}
    double Process(double x) { return y += k * (x - y); }

private:
    double k;
    double y = 0;
};

// A short fade at both ends of every element, so nothing clicks.
double EdgeFade(size_t i, size_t count)
{
    // A 4 ms fade is 192 samples at 48000 Hz, so sample 96 of an element is at half level.
    constexpr double fade = 0.004 * SoundSynth::SampleRate;
    // Inside an element i < count, so fromEnd is at least 1 and even the last sample keeps 1/192
    // of its level.
    const double fromEnd = double(count - i);
    return std::min({1.0, double(i) / fade, fromEnd / fade});
}

double Oscillator(Wave wave, double phase)
{
    switch (wave) {
    case Wave::Sine: return std::sin(kTau * phase);
    // The triangle rises from −1 at phase 0 to +1 at phase 0.5 and falls back to −1 at phase 1.
    case Wave::Triangle: return 1 - 4 * std::abs(phase - 0.5);
    case Wave::Saw: return 2 * phase - 1;
    }
    // Any value outside the three waves yields silence.
    return 0;
}

} // namespace

double Curve::operator()(double u) const
{
    // Before the first point the value is held flat, and past the last point it is held flat too.
    // A one-point constant curve therefore returns its value everywhere.
    if (u <= points.front().first)
        return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
        if (u <= points[i].first) {
            const auto& [u0, v0] = points[i - 1];
            const auto& [u1, v1] = points[i];
            // Two points at the same u make a step straight to the later value.
            return u1 > u0 ? v0 + (v1 - v0) * (u - u0) / (u1 - u0) : v1;
        }
    }
    return points.back().second;
}

SoundSynth::SoundSynth(double seconds, uint32_t seed)
    : samples(size_t(seconds * SampleRate), 0.0f), state(seed ? seed : 1)
{
}

double SoundSynth::NextNoise()
{
    // xorshift32: the same numbers on every machine
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // This maps the 32-bit state to about −1 to 1: 2^31 gives 0.
    return double(state) / 2147483648.0 - 1.0;
}

std::pair<size_t, size_t> SoundSynth::Span(double at, double length) const
{
    // Negative times and lengths count as zero. Elements reaching past the buffer are cut at its
    // end, and elements starting beyond it get count 0.
    const size_t first = std::min(samples.size(), size_t(std::max(0.0, at) * SampleRate));
    const size_t count = std::min(samples.size() - first, size_t(std::max(0.0, length) * SampleRate));
    return {first, count};
}

void SoundSynth::Tone(double at, double length, const Curve& pitch, const Curve& gain, Wave wave)
{
    const auto [first, count] = Span(at, length);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double u = double(i) / double(count);
        samples[first + i] += float(Oscillator(wave, phase) * gain(u) * EdgeFade(i, count));
        // A phase accumulator follows a gliding pitch without jumps; computing pitch × t would
        // warp the waveform as the pitch changes.
        phase = std::fmod(phase + pitch(u) / SampleRate, 1.0);
    }
}

void SoundSynth::Noise(double at, double length, const Curve& centre, double q, const Curve& gain)
{
    const auto [first, count] = Span(at, length);
    BandPass filter;
    for (size_t i = 0; i < count; ++i) {
        const double u = double(i) / double(count);
        // Retuning every 32 samples (about 0.67 ms) follows a moving centre closely while calling
        // sin and cos far less often.
        if (i % 32 == 0)
            filter.Tune(centre(u), q);
        // The factor 2.5 makes up for the energy a narrow band-pass removes from white noise.
        samples[first + i] += float(filter.Process(NextNoise()) * 2.5 * gain(u) * EdgeFade(i, count));
    }
}

void SoundSynth::Voice(double at, double length, const Curve& pitch, const Curve& formant1,
                       const Curve& formant2, const Curve& gain, double breath)
{
    const auto [first, count] = Span(at, length);
    BandPass f1;
    BandPass f2;
    LowPass soften(5000);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double u = double(i) / double(count);
        if (i % 32 == 0) {
            f1.Tune(formant1(u), 5);
            f2.Tune(formant2(u), 7);
        }
        // The source is a saw softened at 5 kHz plus `breath` times noise. With breath 0, the
        // noise state still advances on every sample.
        const double source = soften.Process(Oscillator(Wave::Saw, phase)) + breath * NextNoise();
        const double voiced = 1.6 * f1.Process(source) + 1.1 * f2.Process(source) + 0.12 * source;
        samples[first + i] += float(voiced * gain(u) * EdgeFade(i, count));
        phase = std::fmod(phase + pitch(u) / SampleRate, 1.0);
    }
}

void SoundSynth::Pulses(double at, double length, const Curve& rate, double cutoff, const Curve& gain, double jitter)
{
    const auto [first, count] = Span(at, length);
    LowPass low1(cutoff);
    LowPass low2(cutoff);
    double phase = 0;
    double wobble = 0;
    for (size_t i = 0; i < count; ++i) {
        const double u = double(i) / double(count);
        // A half sine fills the first 0.3 of each period: sin(2π·phase/0.6) goes 0, 1, 0 as phase
        // runs from 0 to 0.3. The rest of the period is silent, apart from the noise added next.
        const double pulse = phase < 0.3 ? std::sin(kTau * phase / 0.6) : 0.0;
        const double x = pulse + 0.25 * NextNoise();
        samples[first + i] += float(low2.Process(low1.Process(x)) * 3 * gain(u) * EdgeFade(i, count));
        // A new rate wobble is drawn every 480 samples, or 10 ms, within ±jitter.
        if (i % 480 == 0)
            wobble = jitter * NextNoise();
        phase += rate(u) * (1 + wobble) / SampleRate;
        phase -= std::floor(phase);
    }
}

void SoundSynth::Clang(double at, double base, double decaySeconds, double gain)
{
    static constexpr double ratios[] = {1.0, 2.76, 5.40, 8.93, 13.34};
    static constexpr double levels[] = {1.0, 0.7, 0.5, 0.35, 0.25};
    // The span is three decay times, so the fundamental has fallen to e^−3, about 5%, when it is
    // cut.
    const auto [first, count] = Span(at, decaySeconds * 3);
    for (size_t k = 0; k < std::size(ratios); ++k) {
        // Higher partials die faster: the fifth partial, k = 4, decays in decaySeconds / 3.4.
        const double decay = decaySeconds / (1 + k * 0.6);
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / SampleRate;
            samples[first + i] += float(gain * levels[k] * std::exp(-t / decay) *
                                        std::sin(kTau * base * ratios[k] * t) * EdgeFade(i, count));
        }
    }
    // A 50 ms noise burst, falling from `gain` to 0, adds the sharp strike over the ringing.
    Noise(at, 0.05, Curve(3000), 0.7, Curve{{0, gain}, {1, 0}});
}

std::vector<int16_t> SoundSynth::ToPcm(double peak) const
{
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::abs(s));
    // A silent buffer gets scale 0 and becomes all zeros, which avoids dividing by zero.
    const double scale = loudest > 0 ? peak * 32767.0 / loudest : 0.0;
    std::vector<int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(),
                   [scale](float s) { return int16_t(std::lround(std::clamp(s * scale, -32767.0, 32767.0))); });
    return pcm;
}

} // namespace AssetGen
