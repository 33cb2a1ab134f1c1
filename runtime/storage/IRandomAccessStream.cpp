/*
 * Reads a whole stream into a string through the IRandomAccessStream interface alone.
 */
#include "runtime/storage/IRandomAccessStream.h"

#include "runtime/Exceptions.h"

#include <limits>

namespace Runtime {

std::string ReadToEnd(IRandomAccessStream& stream)
{
    const std::uint64_t size = stream.Size();
    // The limit is INT32_MAX bytes, checked before the buffer is allocated.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw OverflowException("The file is too large to be read into memory.");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    stream.Seek(0);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const std::size_t read = stream.Read(bytes.data() + filled, bytes.size() - filled);
        // A zero read means the stream ended early, and the string is then cut back to what was
        // filled.
        if (read == 0)
            break;
        filled += read;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace Runtime
