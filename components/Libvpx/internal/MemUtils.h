#pragma once

#include "components/Libvpx/IMemUtils.h"

#include <filesystem>
#include <optional>

namespace Libvpx {

// Linux overcommits memory, so a trial allocation succeeds whatever is free; the probe
// reads what the kernel says it can give instead: MemAvailable of /proc/meminfo, lowered
// to the headroom under the process's cgroup (v2) memory limit when one is set.
// When neither can be read, nothing says memory is short and the request is reported as
// available.
class MemUtils final : public IMemUtils {
public:
    MemUtils() = default;
    // For tests: the proc and cgroup roots to read instead of "/proc" and "/sys/fs/cgroup".
    MemUtils(std::filesystem::path procRoot, std::filesystem::path cgroupRoot);

    int64_t AvailableMemory(int64_t bytes) override;

private:
    std::optional<int64_t> MemAvailableBytes() const;
    std::optional<int64_t> CgroupHeadroomBytes() const;

    std::filesystem::path m_procRoot = "/proc";
    std::filesystem::path m_cgroupRoot = "/sys/fs/cgroup";
};

} // namespace Libvpx
