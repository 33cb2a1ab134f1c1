#pragma once

// Generated speech for the voice tests (espeak-ng, converted by sox) and the measures
// they take of a voice: its fundamental and how long it is loud; the app's voice change.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// The voice change of the app's answers: 6 semitones up, then 15 % faster.
inline const double ExpectedPitchRatio = std::pow(2.0, 6.0 / 12.0) * 1.15;

// Runs a tool with its arguments (no shell) to its end; throws when it fails.
void RunTool(const std::string& program, const std::vector<std::string>& arguments);

// "hello, how are you today" spoken by espeak-ng, as 16-bit mono at `rate`; throws when
// the tools fail.
std::vector<int16_t> GenerateSpeech(const std::string& folder, int rate);

// A raw file of little-endian 16-bit samples.
std::vector<int16_t> ReadRaw(const std::string& path);

// Each sample repeated on `channels` channels.
std::vector<int16_t> Spread(const std::vector<int16_t>& mono, uint32_t channels);

// Little-endian 16-bit bytes as samples.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes);

// The median fundamental (Hz) of the voiced 40 ms frames, by normalised autocorrelation
// over 60-500 Hz; 0 without voiced frames.
double MedianF0(const std::vector<int16_t>& samples, int rate);

// Seconds from the first to the last 10 ms window louder than a tenth of the loudest.
double LoudSeconds(const std::vector<int16_t>& samples, int rate);

} // namespace TestSupport
