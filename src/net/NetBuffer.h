#pragma once
// The growable byte buffer in which an outgoing frame is assembled: a byte
// vector with a read index and a write index, and an 8-byte prepend area in
// front of the readable bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

class CNetBuffer {
public:
    static constexpr std::size_t kPrependSize = 8;
    static constexpr std::size_t kInitialSize = 8192;

    CNetBuffer();

    void Append(const void* data, std::size_t length);
    // Drops every readable byte: the buffer starts over, keeping its storage.
    void RetrieveAll() {
        m_readIndex = kPrependSize;
        m_writeIndex = kPrependSize;
    }

    const std::uint8_t* Peek() const { return m_bytes.data() + m_readIndex; }
    std::size_t ReadableBytes() const { return m_writeIndex - m_readIndex; }
    std::size_t WritableBytes() const { return m_bytes.size() - m_writeIndex; }
    std::size_t PrependableBytes() const { return m_readIndex; }

private:
    void MakeSpace(std::size_t length);

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_readIndex = kPrependSize;
    std::size_t m_writeIndex = kPrependSize;
};
