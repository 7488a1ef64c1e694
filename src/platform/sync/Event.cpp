/*
 * Implements events as a flag whose changes through Set and Reset happen under WaitLock(), with
 * Set also notifying waiters. The global functions turn handles into event objects and report
 * failures through the last error.
 */
#include "platform/sync/Event.h"

#include "platform/base/LastError.h"

namespace platform {

void EventObject::Set() {
    std::lock_guard lock(WaitLock());
    m_signaled = true;
    NotifyStateChanged();
}

void EventObject::Reset() {
    std::lock_guard lock(WaitLock());
    m_signaled = false;
}

bool EventObject::IsSignaledFor(DWORD) const {
    return m_signaled;
}

// Takes no lock itself, so the caller must hold WaitLock(). Clearing the flag consumes an
// auto-reset signal, leaving none for the next waiter.
bool EventObject::Acquire(DWORD) {
    if (!m_manualReset) {
        m_signaled = false;
    }
    return false;
}

}  // namespace platform

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (name && *name) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return platform::InsertHandle(
        std::make_shared<platform::EventObject>(manualReset != FALSE, initialState != FALSE));
}

namespace {

// Runs the action only if the handle yields an event.
template <typename Action>
BOOL WithEvent(HANDLE handle, Action action) {
    const auto event = platform::LookupHandleAs<platform::EventObject>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    action(*event);
    return TRUE;
}

}  // namespace

BOOL SetEvent(HANDLE event) {
    return WithEvent(event, [](platform::EventObject& e) { e.Set(); });
}

BOOL ResetEvent(HANDLE event) {
    return WithEvent(event, [](platform::EventObject& e) { e.Reset(); });
}
