/*
 * Serves reads from a private copy of a memory block, moving a position forward, and frees itself
 * when its last reference is released.
 */
#include "platform/gdiplus/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

class MemoryStream : public IStream {
public:
    MemoryStream(const BYTE* data, UINT size) : m_bytes(data, data + size) {}

    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        // The count is kept in a local because the members are gone after the delete.
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        if (!buffer && count > 0)
            return E_POINTER;
        // The position never passes the end, so this cannot wrap.
        std::size_t available = m_bytes.size() - m_position;
        std::size_t n = std::min<std::size_t>(count, available);
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = static_cast<ULONG>(n);
        // With 2 bytes left, a request for 4 copies 2 and returns S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }

private:
    std::vector<BYTE> m_bytes;
    std::size_t m_position = 0;
    std::atomic<ULONG> m_references{1};
};

}  // namespace

IStream* SHCreateMemStream(const BYTE* data, UINT size) {
    if (!data && size > 0)
        return nullptr;
    return new MemoryStream(data, size);
}
