#pragma once

#include "runtime/audio/AudioTypes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace Runtime::Audio {

// A RIFF WAVE file in memory: the format of its "fmt " chunk, the samples of its "data"
// chunk and, for xWMA files, the decoded-packets table of its "dpds" chunk. Other chunks
// are skipped.
class WaveFile {
public:
    // Reads and parses the file. PlatformException: HResults::FileNotFound (or the system
    // error) when it cannot be read, HResults::InvalidData when it is no RIFF WAVE file; the
    // message names the file.
    static WaveFile Load(const std::filesystem::path& path);
    static WaveFile Parse(std::span<const std::uint8_t> bytes);

    const WaveFormat& Format() const { return m_format; }
    // Whole sample frames; a data chunk cut short by the end of the file keeps what is there.
    const SampleData& Data() const { return m_data; }
    const std::optional<std::vector<std::uint32_t>>& PacketInfo() const { return m_packetInfo; }

private:
    WaveFormat m_format;
    SampleData m_data;
    std::optional<std::vector<std::uint32_t>> m_packetInfo;
};

} // namespace Runtime::Audio
