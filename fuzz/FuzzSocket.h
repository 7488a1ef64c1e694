#pragma once
// A socket whose peer is the fuzz input: every read takes the next bytes
// (at most `chunk` at a time, so replies also arrive in pieces) and the end
// of the input reads as the peer closing the connection.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "net/BaseSocket.h"

namespace fuzzsupport {

class InputSocket : public CBaseSocket {
public:
    InputSocket(const std::uint8_t* data, std::size_t size, std::size_t chunk)
        : m_data(data), m_size(size), m_chunk(std::max<std::size_t>(chunk, 1)) {}

    int Receive(void* buffer, int length, int) override {
        if (length <= 0 || m_position >= m_size) {
            return 0;
        }
        const std::size_t count = std::min({static_cast<std::size_t>(length), m_size - m_position, m_chunk});
        std::memcpy(buffer, m_data + m_position, count);
        m_position += count;
        return static_cast<int>(count);
    }
    int Send(const void*, int length, int) override { return length; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_chunk;
    std::size_t m_position = 0;
};

}  // namespace fuzzsupport
