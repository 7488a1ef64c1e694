#include "platform/base/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/base/LastError.h"

namespace {

// Live blocks and their sizes, so that a stale or foreign handle is refused
// instead of touched.
std::mutex g_lock;
std::unordered_map<void*, std::size_t> g_blocks;  // guarded by g_lock

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    void* block =
        (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard lock(g_lock);
    g_blocks[block] = bytes;
    return block;
}

LPVOID GlobalLock(HGLOBAL block) {
    std::lock_guard lock(g_lock);
    if (!g_blocks.count(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block;
}

BOOL GlobalUnlock(HGLOBAL) {
    // No lock count is kept, so a block is never left locked.
    return FALSE;
}

std::size_t GlobalSize(HGLOBAL block) {
    std::lock_guard lock(g_lock);
    const auto found = g_blocks.find(block);
    return found == g_blocks.end() ? 0 : found->second;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    {
        std::lock_guard lock(g_lock);
        if (!g_blocks.erase(block)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return block;
        }
    }
    std::free(block);
    return nullptr;
}
