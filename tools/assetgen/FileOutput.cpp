/*
 * Writes bytes or text to a ".tmp" file beside the target, then renames it onto the target.
 * WriteBytes runs TemporaryFor, the write and Commit in that order, and the rename happens only
 * after the write has succeeded.
 */
#include "tools/assetgen/FileOutput.h"

#include <fstream>
#include <stdexcept>

namespace AssetGen {

namespace {

void WriteBytes(const std::filesystem::path& path, const char* data, size_t size)
{
    const auto temporary = FileOutput::TemporaryFor(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data, std::streamsize(size));
        out.close();
        // Checks after close, so errors from flushing buffered data also throw before the rename.
        if (!out)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    FileOutput::Commit(temporary, path);
}

} // namespace

std::filesystem::path FileOutput::TemporaryFor(const std::filesystem::path& path)
{
    return path.string() + ".tmp";
}

void FileOutput::Commit(const std::filesystem::path& temporary, const std::filesystem::path& path)
{
    // std::filesystem::rename replaces an existing file at path and throws filesystem_error if it
    // fails.
    std::filesystem::rename(temporary, path);
}

void FileOutput::WriteAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    WriteBytes(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void FileOutput::WriteAtomically(const std::filesystem::path& path, std::string_view text)
{
    WriteBytes(path, text.data(), text.size());
}

} // namespace AssetGen
