/*
 * Holds the declaration in one atomic flag that starts false and is never cleared.
 */
#include "platform/system/DpiAwareness.h"

#include <atomic>

namespace {

std::atomic<bool> g_dpiAware{false};

}  // namespace

BOOL SetProcessDPIAware() {
    g_dpiAware.store(true);
    return TRUE;
}

BOOL IsProcessDPIAware() {
    return g_dpiAware.load() ? TRUE : FALSE;
}
