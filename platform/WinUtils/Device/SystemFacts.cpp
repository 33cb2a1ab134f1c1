/*
 * Reads the machine and process facts as text from files below m_root and parses them line by
 * line. ReadText is the single reader and every method returns its fallback when it gives nullopt.
 * os-release values go through FieldOf, Unquote and LeadingVersion; procfs memory lines go through
 * FieldOf and LeadingNumber; the route table and interface type files are parsed by their own
 * methods.
 */
#include "platform/WinUtils/Device/SystemFacts.h"
#include "runtime/Ascii.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace Veltrix::WinUtils::Device {

namespace {

// os-release values may be quoted with " or '.
std::string_view Unquote(std::string_view value)
{
    // Both ends must hold the same quote character and there must be at least two characters:
    // "\"22.04\"" gives 22.04, while a lone "\"" or a mismatched "\"x'" is returned unchanged.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::optional<std::string_view> FieldOf(std::string_view line, std::string_view key, char separator)
{
    // The key must be followed directly by the separator, so "VmRSSx: 5" does not match "VmRSS"
    // and a line that is only the key does not match either; the rest of the line is trimmed.
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != separator)
        return std::nullopt;
    return Runtime::Ascii::Trim(line.substr(key.size() + 1));
}

uint64_t LeadingNumber(std::string_view text)
{
    uint64_t value = 0;
    // from_chars stops at the first non-digit, so "12345 kB" gives 12345; with no leading digits,
    // or on overflow, value is left at 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The leading dotted numeric parts of an os-release version ("22.04", "11", "3.19.1"):
// digits and dots up to the first other character, at most four parts.
Runtime::Version LeadingVersion(std::string_view text)
{
    std::string_view numeric = text.substr(0, text.find_first_not_of("0123456789."));
    size_t fourthDot = std::string_view::npos;
    for (size_t from = 0, parts = 0; parts < 4; ++parts) {
        fourthDot = numeric.find('.', from);
        if (fourthDot == std::string_view::npos)
            break;
        from = fourthDot + 1;
    }
    numeric = numeric.substr(0, fourthDot);
    // A trailing dot, as in "22.", is removed before parsing; text with no leading digits, such as
    // "rolling", leaves an empty string.
    while (numeric.ends_with('.'))
        numeric.remove_suffix(1);
    return Runtime::Version::Parse(numeric).value_or(Runtime::Version{});
}

} // namespace

std::optional<std::string> SystemFacts::ReadText(const std::filesystem::path& relative) const
{
    std::ifstream file(m_root / relative);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    // A read error gives nullopt rather than partly read text.
    if (file.bad())
        return std::nullopt;
    return std::move(text).str();
}

Runtime::Version SystemFacts::OsVersion() const
{
    auto text = ReadText("etc/os-release");
    if (!text)
        text = ReadText("usr/lib/os-release");
    if (!text)
        return {};
    std::istringstream lines(*text);
    // Lines are trimmed before matching, and the first VERSION_ID line wins.
    for (std::string line; std::getline(lines, line);) {
        if (auto value = FieldOf(Runtime::Ascii::Trim(line), "VERSION_ID", '='))
            return LeadingVersion(Unquote(*value));
    }
    return {};
}

std::string SystemFacts::DmiText(const char* name) const
{
    const auto text = ReadText(std::filesystem::path("sys/class/dmi/id") / name);
    // Trimming drops the newline that sysfs values end with.
    return text ? std::string(Runtime::Ascii::Trim(*text)) : std::string();
}

std::string SystemFacts::ProductName() const { return DmiText("product_name"); }
std::string SystemFacts::SystemVendor() const { return DmiText("sys_vendor"); }
std::string SystemFacts::ProductVersion() const { return DmiText("product_version"); }
std::string SystemFacts::BiosVersion() const { return DmiText("bios_version"); }

uint64_t SystemFacts::KilobyteField(const std::filesystem::path& relative, std::string_view key) const
{
    const auto text = ReadText(relative);
    if (!text)
        return 0;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        // "VmRSS:   12345 kB" yields 12345 * 1024 = 12641280 bytes.
        if (auto value = FieldOf(line, key, ':'))
            return LeadingNumber(*value) * 1024;
    }
    return 0;
}

uint64_t SystemFacts::ProcessResidentBytes() const { return KilobyteField("proc/self/status", "VmRSS"); }
uint64_t SystemFacts::PhysicalMemoryBytes() const { return KilobyteField("proc/meminfo", "MemTotal"); }

std::optional<std::string> SystemFacts::DefaultRouteInterface() const
{
    const auto text = ReadText("proc/net/route");
    if (!text)
        return std::nullopt;
    // Columns: Iface Destination Gateway Flags ...; destination and flags in hexadecimal.
    constexpr unsigned routeUp = 0x1;   // RTF_UP
    std::istringstream lines(*text);
    std::string header;
    // The first line is the column header and is skipped.
    std::getline(lines, header);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream columns(line);
        std::string name, destination, gateway, flags;
        // Lines with fewer than four columns are skipped.
        if (!(columns >> name >> destination >> gateway >> flags))
            continue;
        unsigned flagBits = 0;
        // Flags are hexadecimal, so "0003" has the up bit set; unparseable flags stay 0 and count
        // as down.
        std::from_chars(flags.data(), flags.data() + flags.size(), flagBits, 16);
        // A destination of all zeros is the default route; the first one that is up wins.
        if (destination == "00000000" && (flagBits & routeUp))
            return name;
    }
    return std::nullopt;
}

bool SystemFacts::IsFastInterface(const std::string& name) const
{
    // These names are rejected so the path stays one entry directly below sys/class/net.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    const auto text = ReadText(std::filesystem::path("sys/class/net") / name / "type");
    if (!text)
        return false;
    constexpr uint64_t ether = 1;      // ARPHRD_ETHER: wired and wireless Ethernet
    constexpr uint64_t ieee1394 = 24;  // ARPHRD_IEEE1394
    // An unparseable type reads as 0, which matches neither accepted type.
    const uint64_t type = LeadingNumber(Runtime::Ascii::Trim(*text));
    return type == ether || type == ieee1394;
}

} // namespace Veltrix::WinUtils::Device
