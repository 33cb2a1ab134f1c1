#pragma once

// The app's data folder of one fuzzing process: a private folder under /dev/shm (the
// temporary folder when there is none), made at start and removed at exit. The folders
// of processes with the same prefix that ended without removing theirs (a crash) are
// removed first.

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace Fuzz {

class FuzzDataFolder {
public:
    explicit FuzzDataFolder(std::string_view prefix) : m_prefix(prefix)
    {
        std::error_code error;
        const std::filesystem::path shm("/dev/shm");
        const std::filesystem::path base = std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
        RemoveLeftovers(base);
        m_path = base / (m_prefix + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
    }
    ~FuzzDataFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    FuzzDataFolder(const FuzzDataFolder&) = delete;
    FuzzDataFolder& operator=(const FuzzDataFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    void RemoveLeftovers(const std::filesystem::path& base) const
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(base, ignored)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(m_prefix))
                continue;
            const std::string pid = name.substr(m_prefix.size());
            if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ignored);
        }
    }

    std::string m_prefix;
    std::filesystem::path m_path;
};

} // namespace Fuzz
