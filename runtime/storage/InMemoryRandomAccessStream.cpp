/*
 * Keeps the bytes in a vector with a separate position, so reads stop at the vector's end and
 * writes resize it to reach past it.
 */
#include "runtime/storage/InMemoryRandomAccessStream.h"

#include <algorithm>
#include <cstring>

namespace Runtime {

size_t InMemoryRandomAccessStream::Read(void* buffer, size_t count)
{
    if (m_position >= m_bytes.size())
        return 0;
    // Copies the smaller of count and what lies after the position: 10 bytes, position 8 and count
    // 4 give 2.
    const size_t available = std::min<uint64_t>(count, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, available);
    m_position += available;
    return available;
}

void InMemoryRandomAccessStream::Write(const void* data, size_t count)
{
    if (count == 0)
        return;
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, data, count);
    m_position += count;
}

} // namespace Runtime
