#pragma once

#include "runtime/storage/IRandomAccessStream.h"

#include <filesystem>
#include <memory>

namespace Runtime {

// IRandomAccessStream over a file descriptor.
class FileRandomAccessStream final : public IRandomAccessStream {
public:
    enum class Mode {
        Read,           // existing file, read only
        ReadWrite,      // existing file or a new one, kept as it is
        CreateReplace,  // new empty file, replacing any old one
    };

    // Throws PlatformException (HResults::FileNotFound or the system error) on failure.
    static std::unique_ptr<FileRandomAccessStream> Open(const std::filesystem::path& path, Mode mode);
    ~FileRandomAccessStream() override;

    FileRandomAccessStream(const FileRandomAccessStream&) = delete;
    FileRandomAccessStream& operator=(const FileRandomAccessStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* data, size_t count) override;
    void Seek(uint64_t position) override { m_position = position; }
    uint64_t Position() const override { return m_position; }
    uint64_t Size() const override;
    void SetSize(uint64_t size) override;
    void Flush() override;
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return m_writable; }

private:
    struct OpenedFile {
        int fd;
        bool writable;
    };

public:
    // Only Open() can make an OpenedFile.
    explicit FileRandomAccessStream(OpenedFile file) : m_fd(file.fd), m_writable(file.writable) {}

private:

    int m_fd;
    bool m_writable;
    uint64_t m_position = 0;
};

} // namespace Runtime
