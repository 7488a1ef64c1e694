/*
 * Copies appended bytes in behind the write index, making room first, so a pointer from Peek holds
 * only until the next Append.
 */
#include "net/NetBuffer.h"

#include <algorithm>
#include <cstring>

CNetBuffer::CNetBuffer() : m_bytes(kPrependSize + kInitialSize) {}

void CNetBuffer::Append(const void* data, std::size_t length) {
    if (length == 0)
        return;
    if (WritableBytes() < length)
        MakeSpace(length);
    std::memcpy(m_bytes.data() + m_writeIndex, data, length);
    m_writeIndex += length;
}

void CNetBuffer::MakeSpace(std::size_t length) {
    // Grow only when moving the readable bytes to the front would not free enough.
    if (WritableBytes() + PrependableBytes() < length + kPrependSize) {
        // Sized to fit exactly: with the write index at 8000, appending 500 bytes gives a vector
        // of 8500.
        m_bytes.resize(m_writeIndex + length);
        return;
    }
    const std::size_t readable = ReadableBytes();
    std::memmove(m_bytes.data() + kPrependSize, m_bytes.data() + m_readIndex, readable);
    m_readIndex = kPrependSize;
    m_writeIndex = kPrependSize + readable;
}
