/*
 * Produces test speech and measures it. GenerateSpeech has espeak-ng write a WAV once per folder,
 * then has sox resample it into a raw file for each rate. ReadRaw and Samples turn those bytes
 * into 16-bit samples, and Spread copies mono samples onto several channels. MedianF0 and
 * LoudSeconds measure a recording from frame and window energies, both computed with Energy.
 * RunTool runs each external tool and turns any failure into an exception.
 */
#include "tests/support/SpeechFixture.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace TestSupport {

namespace {

// Sum of squares of n samples, accumulated in double so squared 16-bit values cannot overflow an
// integer.
double Energy(const int16_t* x, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

} // namespace

void RunTool(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(QString::fromStdString(program), list);
    // A run still going after 60 s, a crash or a nonzero exit all throw, carrying whatever the
    // tool wrote to stderr.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program + " failed: " + process.readAllStandardError().toStdString());
}

std::vector<int16_t> GenerateSpeech(const std::string& folder, int rate)
{
    const std::string wav = folder + "/speech.wav";
    const std::string raw = folder + "/speech-" + std::to_string(rate) + ".raw";
    // An existing WAV in the folder is reused, so several rates share one espeak-ng run; the raw
    // file for the rate is rewritten on every call.
    if (!QFile::exists(QString::fromStdString(wav)))
        RunTool("espeak-ng", {"-w", wav, "hello, how are you today"});
    RunTool("sox", {wav, "-r", std::to_string(rate), "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "raw", raw});
    return ReadRaw(raw);
}

std::vector<int16_t> ReadRaw(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    const QByteArray bytes = file.readAll();
    return Samples(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<int16_t> Spread(const std::vector<int16_t>& mono, uint32_t channels)
{
    std::vector<int16_t> interleaved;
    interleaved.reserve(mono.size() * channels);
    for (const int16_t s : mono)
        interleaved.insert(interleaved.end(), channels, s);
    return interleaved;
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes)
{
    // An odd trailing byte is dropped; the low byte comes first, so bytes 0x34, 0x12 give 0x1234.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

double MedianF0(const std::vector<int16_t>& samples, int rate)
{
    // At 16000 Hz: a frame of 640 samples (40 ms), a hop of 320, and lags from 32 to 266, that is
    // from 500 Hz down to about 60 Hz.
    const int frame = rate * 40 / 1000;
    const int hop = frame / 2;
    const int minLag = rate / 500;
    const int maxLag = rate / 60;
    const int count = static_cast<int>(samples.size());

    double loudest = 0;
    // The loop stops where a frame plus the longest lag still fits, because the correlation below
    // reads up to index at + frame + maxLag - 1.
    for (int at = 0; at + frame + maxLag <= count; at += hop)
        loudest = std::max(loudest, Energy(&samples[static_cast<size_t>(at)], frame));

    std::vector<double> f0s;
    for (int at = 0; at + frame + maxLag <= count; at += hop) {
        const int16_t* x = &samples[static_cast<size_t>(at)];
        const double e0 = Energy(x, frame);
        // A frame with less than a tenth of the loudest frame's energy counts as silence and is
        // skipped.
        if (e0 < loudest / 10)
            continue;
        std::vector<double> r(static_cast<size_t>(maxLag + 1), 0.0);
        double best = 0;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            double cross = 0;
            for (int i = 0; i < frame; ++i)
                cross += static_cast<double>(x[i]) * x[i + lag];
            const double el = Energy(x + lag, frame);
            // The correlation is normalised by both windows' energies; a silent lagged window
            // gives 0 instead of dividing by zero.
            r[static_cast<size_t>(lag)] = el > 0 ? cross / std::sqrt(e0 * el) : 0;
            best = std::max(best, r[static_cast<size_t>(lag)]);
        }
        if (best < 0.6)
            continue;   // not voiced
        // The shortest lag at a peak nearly as strong as the best: the period, not a multiple of it.
        for (int lag = minLag + 1; lag < maxLag; ++lag) {
            const double v = r[static_cast<size_t>(lag)];
            // Needs a local peak within 90 % of the best. With best 0.95 at lag 160 and a peak of
            // 0.9 at lag 80, lag 80 wins, giving 200 Hz at 16000 Hz. The end lags are never
            // chosen, so a frame whose only peak sits there adds nothing.
            if (v >= 0.9 * best && v >= r[static_cast<size_t>(lag - 1)] && v >= r[static_cast<size_t>(lag + 1)]) {
                f0s.push_back(static_cast<double>(rate) / lag);
                break;
            }
        }
    }
    if (f0s.empty())
        return 0;
    // nth_element places the middle value without a full sort; with an even count, the upper of
    // the two middle values is returned.
    std::nth_element(f0s.begin(), f0s.begin() + static_cast<ptrdiff_t>(f0s.size() / 2), f0s.end());
    return f0s[f0s.size() / 2];
}

double LoudSeconds(const std::vector<int16_t>& samples, int rate)
{
    // Windows of 10 ms, e.g. 160 samples at 16000 Hz; a trailing part shorter than one window is
    // ignored.
    const int window = rate / 100;
    std::vector<double> energies;
    for (size_t at = 0; at + static_cast<size_t>(window) <= samples.size(); at += static_cast<size_t>(window))
        energies.push_back(Energy(&samples[at], window));
    if (energies.empty())
        return 0;
    const double loudest = *std::max_element(energies.begin(), energies.end());
    const auto loud = [&](double e) { return e > loudest / 100; };   // a tenth of the amplitude
    const auto first = std::find_if(energies.begin(), energies.end(), loud);
    const auto last = std::find_if(energies.rbegin(), energies.rend(), loud);
    if (first == energies.end())
        return 0;
    // last.base() points one past the last loud window, so both ends count: loud windows 3 through
    // 7 give 5 windows, 0.05 s.
    return static_cast<double>(std::distance(first, last.base())) * window / rate;
}

} // namespace TestSupport
