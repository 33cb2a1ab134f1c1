#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Runtime {

// A seekable byte stream: what the app hands to components (the encoder writes its MP4
// through one) and what storage files open as. Failures throw PlatformException.
// One caller at a time; implementations lock nothing.
class IRandomAccessStream {
public:
    virtual ~IRandomAccessStream() = default;

    // Reads up to count bytes at the position and advances it; 0 at the end.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes all count bytes at the position and advances it.
    virtual void Write(const void* data, size_t count) = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t Size() const = 0;
    virtual void SetSize(uint64_t size) = 0;
    // Makes what was written durable.
    virtual void Flush() = 0;
    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
};

// The stream's bytes from its start: Size() of them, fewer when it ends sooner (a file cut
// short meanwhile). OverflowException for a stream over 2 GiB, which no reader here wants
// in memory.
std::string ReadToEnd(IRandomAccessStream& stream);

} // namespace Runtime
