/*
 * Reads a RIFF WAVE file into memory and splits it into its format, its sample data and an
 * optional dpds table. Parse walks the chunks after the 12-byte header, keeping the last fmt, data
 * and dpds chunks it meets, then trims the data to whole sample frames. Load reads the file and
 * adds its path to any parse error.
 */
#include "runtime/audio/WaveFile.h"

#include "runtime/Exceptions.h"
#include "runtime/storage/FileRandomAccessStream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace Runtime::Audio {

namespace {

// WAVE_FORMAT_EXTENSIBLE: the real format tag opens the sub-format GUID.
constexpr std::uint16_t TagExtensible = 0xFFFE;

[[noreturn]] void ThrowInvalid(const std::string& why)
{
    throw PlatformException(HResults::InvalidData, "RIFF WAVE: " + why);
}

std::uint16_t U16(const std::uint8_t* p)
{
    // Values are little-endian: the bytes 0x10 0x00 read as 16.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsId(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id)
{
    // The length is tested first, so an id that would run past the end never matches.
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, id.data(), 4) == 0;
}

WaveFormat ParseFormat(std::span<const std::uint8_t> chunk)
{
    // The six fields read below take up 16 bytes.
    if (chunk.size() < 16)
        ThrowInvalid("the fmt chunk is too short");
    const std::uint8_t* p = chunk.data();
    WaveFormat format{U16(p), U16(p + 2), U32(p + 4), U32(p + 8), U16(p + 12), U16(p + 14)};
    // In an extensible fmt chunk, the first two bytes of the sub-format, at offset 24, hold the
    // real tag.
    if (format.FormatTag == TagExtensible && chunk.size() >= 26)
        format.FormatTag = U16(p + 24);
    // A zero BlockAlign would make the frame trimming in Parse divide by zero.
    if (format.Channels == 0 || format.BlockAlign == 0 || format.SamplesPerSec == 0)
        ThrowInvalid("the fmt chunk describes no samples");
    return format;
}

std::vector<std::uint32_t> ParsePacketTable(std::span<const std::uint8_t> chunk)
{
    // Trailing bytes short of a full entry are dropped, so 10 bytes give 2 entries.
    std::vector<std::uint32_t> table(chunk.size() / 4);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = U32(chunk.data() + 4 * i);
    return table;
}

} // namespace

WaveFile WaveFile::Load(const std::filesystem::path& path)
{
    auto stream = FileRandomAccessStream::Open(path, FileRandomAccessStream::Mode::Read);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream->Size()));
    std::size_t read = 0;
    while (read < bytes.size()) {
        const std::size_t got = stream->Read(bytes.data() + read, bytes.size() - read);
        if (got == 0)
            break;
        read += got;
    }
    // The vector is cut to what was read, in case the stream gave fewer bytes than its size.
    bytes.resize(read);
    try {
        return Parse(bytes);
    } catch (const PlatformException& e) {
        // The parser knows no file: the message names it.
        throw PlatformException(e.HResult(), path.string() + ": " + e.what());
    }
}

WaveFile WaveFile::Parse(std::span<const std::uint8_t> bytes)
{
    if (!IsId(bytes, 0, "RIFF") || !IsId(bytes, 8, "WAVE"))
        ThrowInvalid("not a RIFF WAVE file");

    WaveFile file;
    std::optional<std::span<const std::uint8_t>> data;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t declared = U32(bytes.data() + at + 4);
        const std::size_t start = at + 8;
        // A chunk that claims more bytes than are left is cut to the bytes present.
        const auto chunk = bytes.subspan(start, std::min(declared, bytes.size() - start));
        if (IsId(bytes, at, "fmt ")) {
            file.m_format = ParseFormat(chunk);
            haveFormat = true;
        } else if (IsId(bytes, at, "data")) {
            data = chunk;
        } else if (IsId(bytes, at, "dpds")) {
            file.m_packetInfo = ParsePacketTable(chunk);
        }
        // A declared size of 5 puts the next chunk 6 bytes on; a size that runs past the end ends
        // the walk.
        at = start + declared + (declared & 1);   // chunks are padded to an even size
    }
    if (!haveFormat)
        ThrowInvalid("the file has no fmt chunk");
    if (!data)
        ThrowInvalid("the file has no data chunk");

    // A partial last frame is dropped, so 1003 bytes at a BlockAlign of 4 keep 1000.
    const std::size_t whole = data->size() - data->size() % file.m_format.BlockAlign;
    file.m_data = std::make_shared<const std::vector<std::uint8_t>>(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(whole));
    return file;
}

} // namespace Runtime::Audio
