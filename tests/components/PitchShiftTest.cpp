#include "components/SoundTouchPlugin/ISoundTouchComponent.h"
#include "runtime/Exceptions.h"
#include "runtime/activation/Activator.h"
#include "tests/components/support/ErrorKind.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

using ComponentsTest::ErrorKind;
using SoundTouchPlugin::ISoundTouchComponent;

namespace {

constexpr int SampleRate = 48000;
const double SixSemitones = std::pow(2.0, 6.0 / 12.0); // 1.4142, half an octave

std::shared_ptr<ISoundTouchComponent> Shifter(float tempo, float pitch, float rate)
{
    auto shifter = Runtime::Activator::Current().Activate<ISoundTouchComponent>("SoundTouchPlugin.SoundTouchComponent");
    shifter->Configure(tempo, pitch, rate, SampleRate);
    return shifter;
}

// The whole input through one flushed call into an output of twice its length, as the
// voice road does.
std::vector<float> Shift(ISoundTouchComponent& shifter, const std::vector<float>& input)
{
    std::vector<float> output(input.size() * 2);
    int32_t written = -1;
    shifter.ProcessSound(input, 0, static_cast<int32_t>(input.size()), output, 0, static_cast<int32_t>(output.size()),
                         written, true);
    output.resize(static_cast<size_t>(written));
    return output;
}

std::vector<float> Tone(double hertz, double seconds)
{
    std::vector<float> samples(static_cast<size_t>(seconds * SampleRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / SampleRate));
    return samples;
}

// The fundamental of one window by normalised autocorrelation: the first lag (shortest
// period) whose peak comes within 10 % of the best, refined between samples. None when
// the window is quiet or not periodic enough to count as voiced.
std::optional<double> Fundamental(const float* x, size_t n)
{
    const size_t minLag = SampleRate / 800, maxLag = SampleRate / 60;
    double energy = 0;
    for (size_t i = 0; i < n; ++i)
        energy += double{x[i]} * x[i];
    if (energy / static_cast<double>(n) < 1e-4)
        return std::nullopt;
    std::vector<double> r(maxLag + 2, 0.0);
    for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double sum = 0, e0 = 0, e1 = 0;
        for (size_t i = 0; i + lag < n; ++i) {
            sum += double{x[i]} * x[i + lag];
            e0 += double{x[i]} * x[i];
            e1 += double{x[i + lag]} * x[i + lag];
        }
        r[lag] = sum / std::sqrt(e0 * e1 + 1e-12);
    }
    const double best = *std::max_element(r.begin() + static_cast<ptrdiff_t>(minLag), r.begin() + static_cast<ptrdiff_t>(maxLag) + 1);
    if (best < 0.75)
        return std::nullopt;
    for (size_t lag = minLag; lag <= maxLag; ++lag)
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double denominator = a - 2 * b + c;
            const double shift = denominator == 0 ? 0 : 0.5 * (a - c) / denominator;
            return SampleRate / (static_cast<double>(lag) + shift);
        }
    return std::nullopt;
}

// The median fundamental over 40 ms windows every 10 ms.
double MedianFundamental(const std::vector<float>& samples)
{
    const size_t window = SampleRate / 25, hop = SampleRate / 100;
    std::vector<double> estimates;
    for (size_t at = 0; at + window <= samples.size(); at += hop)
        if (const auto f0 = Fundamental(samples.data() + at, window))
            estimates.push_back(*f0);
    if (estimates.empty())
        return 0;
    std::nth_element(estimates.begin(), estimates.begin() + static_cast<ptrdiff_t>(estimates.size() / 2), estimates.end());
    return estimates[estimates.size() / 2];
}

// A sentence spoken by espeak-ng, resampled by sox to 48000 Hz mono floats.
std::vector<float> Speech()
{
    QTemporaryDir folder;
    const QString wav = folder.filePath("speech.wav"), raw = folder.filePath("speech.raw");
    if (QProcess::execute("espeak-ng", {"-v", "en", "-w", wav, "Hello there, I am a little cat and I like to talk with you."}) != 0)
        return {};
    if (QProcess::execute("sox", {wav, "-r", "48000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "raw", raw}) != 0)
        return {};
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(static_cast<size_t>(bytes.size()) / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t value = 0;
        std::memcpy(&value, bytes.constData() + 2 * i, 2);
        samples[i] = static_cast<float>(value / 32768.0);
    }
    return samples;
}

} // namespace

TEST(PitchShift, ToneRisesSixSemitonesAtUnchangedLength)
{
    // Given a 200 Hz tone and a shifter raising 6 semitones, tempo and rate unchanged
    const auto tone = Tone(200, 2.0);
    auto shifter = Shifter(0, 6, 0);
    // When the tone goes through one flushed call
    const auto shifted = Shift(*shifter, tone);
    // Then it lasts as long and its fundamental is 200 x 1.4142 within 3 %
    EXPECT_NEAR(static_cast<double>(shifted.size()), static_cast<double>(tone.size()), 0.01 * tone.size());
    EXPECT_NEAR(MedianFundamental(tone), 200, 2);
    const double ratio = MedianFundamental(shifted) / 200;
    RecordProperty("pitch_ratio", std::to_string(ratio));
    EXPECT_NEAR(ratio, SixSemitones, 0.03 * SixSemitones);
}

TEST(PitchShift, SpeechRisesSixSemitones)
{
    // Given a sentence spoken by espeak-ng at 48000 Hz
    const auto speech = Speech();
    ASSERT_GT(speech.size(), size_t{SampleRate}) << "espeak-ng and sox make the speech";
    const double before = MedianFundamental(speech);
    ASSERT_GT(before, 60);
    // When it is shifted 6 semitones, then its median fundamental is 1.4142 times higher within 3 %
    const auto shifted = Shift(*Shifter(0, 6, 0), speech);
    const double after = MedianFundamental(shifted);
    RecordProperty("fundamental_hz", std::to_string(before) + " -> " + std::to_string(after));
    EXPECT_NEAR(after / before, SixSemitones, 0.03 * SixSemitones) << before << " Hz -> " << after << " Hz";
}

TEST(PitchShift, RateFifteenIsFifteenPercentFasterAndHigherOnTop)
{
    // Given the app's settings: tempo 0, pitch 6 semitones, rate 15.0 (percent changes)
    const auto tone = Tone(200, 2.0);
    auto shifter = Shifter(0, 6, 15);
    // When a tone goes through, then it is 1.15 times shorter and 1.4142 x 1.15 times higher
    const auto shifted = Shift(*shifter, tone);
    EXPECT_NEAR(static_cast<double>(shifted.size()), tone.size() / 1.15, 0.01 * tone.size());
    const double ratio = MedianFundamental(shifted) / 200;
    RecordProperty("pitch_ratio", std::to_string(ratio));
    RecordProperty("length_ratio", std::to_string(static_cast<double>(tone.size()) / static_cast<double>(shifted.size())));
    EXPECT_NEAR(ratio, SixSemitones * 1.15, 0.03 * SixSemitones * 1.15);
}

TEST(PitchShift, FlushedCallsLeaveNothingForTheNextSound)
{
    // Given a tone flushed through an output too small for all of it
    auto shifter = Shifter(0, 6, 15);
    const auto tone = Tone(300, 0.5);
    std::vector<float> small(1000);
    int32_t written = 0;
    shifter->ProcessSound(tone, 0, static_cast<int32_t>(tone.size()), small, 0, 1000, written, true);
    ASSERT_EQ(written, 1000);
    // When silence follows, then what did not fit does not come out with it
    const auto next = Shift(*shifter, std::vector<float>(tone.size(), 0.0f));
    EXPECT_NEAR(static_cast<double>(next.size()), tone.size() / 1.15, 0.01 * tone.size());
    EXPECT_LT(std::abs(*std::max_element(next.begin(), next.end(), [](float a, float b) { return std::abs(a) < std::abs(b); })), 1e-3);
    // And a pitch change alone applies to the next sound
    shifter->SetPitchSemiTones(0);
    EXPECT_NEAR(MedianFundamental(Shift(*shifter, tone)) / 300, 1.15, 0.03 * 1.15);
}

TEST(PitchShift, WritesOnlyWithinTheGivenRanges)
{
    // Given input and output with offsets
    const auto tone = Tone(200, 0.5);
    std::vector<float> input(100, 9.0f);
    input.insert(input.end(), tone.begin(), tone.end());
    std::vector<float> output(tone.size() * 2, 7.0f);
    int32_t written = 0;
    // When the tone part is processed into the output from sample 50, at most 1000 samples
    Shifter(0, 6, 0)->ProcessSound(input, 100, static_cast<int32_t>(tone.size()), output, 50, 1000, written, true);
    // Then 1000 samples are written there and nothing around them
    EXPECT_EQ(written, 1000);
    EXPECT_TRUE(std::all_of(output.begin(), output.begin() + 50, [](float s) { return s == 7.0f; }));
    EXPECT_TRUE(std::all_of(output.begin() + 1050, output.end(), [](float s) { return s == 7.0f; }));
    EXPECT_TRUE(std::all_of(output.begin() + 50, output.begin() + 1050, [](float s) { return std::abs(s) <= 1.0f; }));
}

TEST(PitchShift, RefusesBadSettingsAndRanges)
{
    auto shifter = Runtime::Activator::Current().Activate<ISoundTouchComponent>("SoundTouchPlugin.SoundTouchComponent");
    std::vector<float> input(100), output(100);
    int32_t written = 0;
    const auto process = [&](int32_t inOffset, int32_t inSize, int32_t outOffset, int32_t outSize) {
        return [=, &shifter, &input, &output, &written] {
            shifter->ProcessSound(input, inOffset, inSize, output, outOffset, outSize, written, true);
        };
    };
    EXPECT_EQ(ErrorKind(process(0, 100, 0, 100)), "invalid operation");
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"out of range", [&] { shifter->Configure(-100, 6, 0, SampleRate); }},
        {"out of range", [&] { shifter->Configure(0, 6, -150, SampleRate); }},
        {"out of range", [&] { shifter->Configure(0, NAN, 0, SampleRate); }},
        {"out of range", [&] { shifter->Configure(INFINITY, 6, 0, SampleRate); }},
        {"out of range", [&] { shifter->Configure(0, 6, 0, 0); }},
        {"out of range", [&] { shifter->SetPitchSemiTones(NAN); }},
        {"none", [&] { shifter->Configure(0, 6, 15, SampleRate); }},
        {"out of range", process(-1, 10, 0, 100)},
        {"out of range", process(50, 51, 0, 100)},
        {"out of range", process(101, 0, 0, 100)},
        {"out of range", process(0, 100, 1, 100)},
        {"out of range", process(0, 100, 0, -1)},
        {"none", process(100, 0, 100, 0)},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ErrorKind(cases[i].second), cases[i].first) << "case " << i;
}
