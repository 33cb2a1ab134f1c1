/*
 * Reports how many of a requested number of bytes the system can give, taking the smallest of the
 * request, MemAvailable from meminfo under the proc root, and the free room under the process's
 * cgroup v2 memory limit. A source that cannot be read or parsed is skipped. So with neither
 * source readable, the request comes back unchanged.
 */
#include "components/Libvpx/internal/MemUtils.h"

#include "runtime/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>

namespace Libvpx {

namespace {

// Accepts text that starts with a base-10 integer and ignores what follows it. For example "123
// kB" gives 123, while "max" or an empty string gives nothing.
std::optional<int64_t> ParseInt(std::string_view text)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data())
        return std::nullopt;
    return value;
}

// Only the first line is read; a missing file or one with no bytes gives nothing.
std::optional<std::string> FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

} // namespace

MemUtils::MemUtils(std::filesystem::path procRoot, std::filesystem::path cgroupRoot)
    : m_procRoot(std::move(procRoot)), m_cgroupRoot(std::move(cgroupRoot))
{
}

int64_t MemUtils::AvailableMemory(int64_t bytes)
{
    if (bytes < 0)
        throw Runtime::ArgumentOutOfRangeException("bytes", "A byte count cannot be negative.");
    // Each source can only lower the figure: a request of 1000 with MemAvailable 800 and headroom
    // 500 gives 500.
    int64_t available = bytes;
    if (const auto free = MemAvailableBytes())
        available = std::min(available, *free);
    if (const auto headroom = CgroupHeadroomBytes())
        available = std::min(available, *headroom);
    // Keeps the result at zero or above even if meminfo reports a negative number.
    return std::max<int64_t>(available, 0);
}

// "MemAvailable:   23456789 kB"
std::optional<int64_t> MemUtils::MemAvailableBytes() const
{
    std::ifstream in(m_procRoot / "meminfo");
    constexpr std::string_view key = "MemAvailable:";
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(key))
            continue;
        // Skips the padding spaces after the key; the trailing "kB" is dropped by ParseInt, which
        // stops at the space.
        const auto digits = line.find_first_not_of(' ', key.size());
        const auto kib = digits == std::string::npos ? std::nullopt : ParseInt(std::string_view(line).substr(digits));
        if (!kib)
            return std::nullopt;
        // The kernel reports kibibytes: 23456789 kB becomes 23456789 * 1024 bytes.
        return *kib * 1024;
    }
    // No MemAvailable line, or an unreadable file, gives nothing.
    return std::nullopt;
}

// cgroup v2: /proc/self/cgroup holds "0::/path"; the group's memory.max is "max" or a
// byte count, memory.current what the group uses now.
std::optional<int64_t> MemUtils::CgroupHeadroomBytes() const
{
    const auto membership = FirstLine(m_procRoot / "self" / "cgroup");
    if (!membership || !membership->starts_with("0::/"))
        return std::nullopt;
    // Dropping "0::/" makes the group path relative to the cgroup root, so "0::/user.slice/app"
    // reads root/user.slice/app.
    const auto group = m_cgroupRoot / membership->substr(4);
    const auto limitText = FirstLine(group / "memory.max");
    const auto currentText = FirstLine(group / "memory.current");
    if (!limitText || !currentText)
        return std::nullopt;
    const auto limit = ParseInt(*limitText);  // "max" parses as nothing: no limit
    const auto current = ParseInt(*currentText);
    if (!limit || !current)
        return std::nullopt;
    // Usage already above the limit gives 0 rather than a negative headroom.
    return std::max<int64_t>(*limit - *current, 0);
}

} // namespace Libvpx
