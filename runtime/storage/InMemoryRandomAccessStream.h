#pragma once

#include "runtime/storage/IRandomAccessStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Runtime {

// IRandomAccessStream over bytes in memory (a downloaded body, a picture to decode).
// Writing past the end grows it; seeking past the end and writing fills the gap with zeros.
class InMemoryRandomAccessStream final : public IRandomAccessStream {
public:
    InMemoryRandomAccessStream() = default;
    explicit InMemoryRandomAccessStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    explicit InMemoryRandomAccessStream(const std::string& bytes) : m_bytes(bytes.begin(), bytes.end()) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* data, size_t count) override;
    void Seek(uint64_t position) override { m_position = position; }
    uint64_t Position() const override { return m_position; }
    uint64_t Size() const override { return m_bytes.size(); }
    void SetSize(uint64_t size) override { m_bytes.resize(size); }
    void Flush() override {}
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }

    // All bytes, whatever the position.
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_position = 0;
};

} // namespace Runtime
