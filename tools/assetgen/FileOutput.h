#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace AssetGen {

// Writes generated files so that a failed or interrupted run never leaves a torn file
// that looks newer than the generator: data goes to "<name>.tmp" and is renamed.
class FileOutput
{
public:
    static void WriteAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
    static void WriteAtomically(const std::filesystem::path& path, std::string_view text);
    static std::filesystem::path TemporaryFor(const std::filesystem::path& path);
    static void Commit(const std::filesystem::path& temporary, const std::filesystem::path& path);
};

} // namespace AssetGen
