#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace Runtime {

// A file's bytes mapped read-only into memory: its pages are read from the file on first
// touch (only the touched ones: the file is read at random places) and shared with the
// page cache, so a large package file costs no copy and no private memory. The file must not be changed while it is mapped (package files are
// not). Open fails with a PlatformException from the system error (HResults::FileNotFound
// for a missing file). Any thread.
class MappedFile {
public:
    static std::shared_ptr<const MappedFile> Open(const std::filesystem::path& path);
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const uint8_t> Bytes() const { return {static_cast<const uint8_t*>(m_address), m_size}; }
    // The pages touched so far leave the process's memory: they stay in the page cache
    // and come back from it (the bytes unchanged) when touched again. For a file scanned
    // once (an index read at start) of which little is read afterwards.
    void ReleaseResidentPages() const;

private:
    void* m_address = nullptr;   // null for an empty file
    size_t m_size = 0;
};

} // namespace Runtime
