#pragma once

#include "runtime/Version.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Veltrix::WinUtils::Device {

// What Linux tells about the machine and this process, read from the files the system
// keeps for it: os-release, the DMI names in sysfs, procfs memory figures and routes,
// and the network interfaces in sysfs. All paths are taken below `root` ("/" for the
// real machine; tests pass a folder laid out the same way). Nothing is cached: every
// call reads the file again. A file that is missing or unreadable gives the fallback
// each method names. Thread-safe: any thread.
class SystemFacts {
public:
    explicit SystemFacts(std::filesystem::path root = "/") : m_root(std::move(root)) {}

    // VERSION_ID of etc/os-release (else usr/lib/os-release), its leading numeric parts
    // ("12" -> 12.0, "22.04" -> 22.4); 0.0 when there is none (rolling releases).
    Runtime::Version OsVersion() const;

    // The DMI texts of sys/class/dmi/id, trimmed; empty when missing.
    std::string ProductName() const;
    std::string SystemVendor() const;
    std::string ProductVersion() const;
    std::string BiosVersion() const;

    // VmRSS of proc/self/status in bytes; 0 when missing.
    uint64_t ProcessResidentBytes() const;
    // MemTotal of proc/meminfo in bytes; 0 when missing.
    uint64_t PhysicalMemoryBytes() const;

    // The interface of the IPv4 default route in proc/net/route (the first one that is
    // up), or nullopt when there is no default route.
    std::optional<std::string> DefaultRouteInterface() const;
    // Whether the interface is wired or wireless Ethernet or IEEE 1394 (its hardware type
    // in sys/class/net/<name>/type is 1 or 24).
    bool IsFastInterface(const std::string& name) const;

private:
    std::optional<std::string> ReadText(const std::filesystem::path& relative) const;
    std::string DmiText(const char* name) const;
    // The value in kB of the line "<key>: <value> kB", in bytes.
    uint64_t KilobyteField(const std::filesystem::path& relative, std::string_view key) const;

    std::filesystem::path m_root;
};

} // namespace Veltrix::WinUtils::Device
