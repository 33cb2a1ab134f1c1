#include "platform/WinUtils/UserIdConverter.h"

#include "platform/Utils/Base64.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Veltrix::WinUtils {

namespace {

// Where a filler character (code 0) goes into the UDID, applied from the last entry to
// the first; positions beyond the text's length at that moment are skipped.
constexpr std::array<int, 6> uidInsertPositions{2, 9, 15, 22, 30, 37};

// XORed over the scrambled bytes, index by index, as far as both reach.
constexpr std::array<uint8_t, 24> uidXor{
    0x5a, 0x13, 0xc7, 0x2e, 0x91, 0x4b, 0xf0, 0x08, 0x66, 0xd3, 0x3a, 0xac,
    0x17, 0xe5, 0x72, 0x9f, 0x24, 0xb8, 0x0d, 0x41, 0xce, 0x86, 0x3f, 0x59,
};

} // namespace

std::string UserIdConverter::UdidToUid(std::string_view udid)
{
    // Positions count UTF-16 code units, and characters outside ISO-8859-1 become "?".
    QString text = QString::fromUtf8(udid.data(), static_cast<qsizetype>(udid.size()));
    for (auto position = uidInsertPositions.rbegin(); position != uidInsertPositions.rend(); ++position) {
        if (*position <= text.size())
            text.insert(*position, QChar(u'\0'));
    }
    const QByteArray latin1 = text.toLatin1();
    std::vector<uint8_t> bytes(latin1.rbegin(), latin1.rend());
    const size_t mixed = std::min(bytes.size(), uidXor.size());
    for (size_t i = 0; i < mixed; ++i)
        bytes[i] ^= uidXor[i];
    return MakeSafeURL64String(::Veltrix::Utils::Base64::Encode(std::span<const uint8_t>(bytes), true));
}

std::string UserIdConverter::MakeSafeURL64String(std::string_view text)
{
    std::string safe;
    safe.reserve(text.size() + 3);
    for (const char c : text) {
        if (c == '=')
            continue;
        safe += c == '+' ? '-' : c == '/' ? '_' : c;
    }
    safe.append((4 - safe.size() % 4) % 4, '=');
    return safe;
}

} // namespace Veltrix::WinUtils
