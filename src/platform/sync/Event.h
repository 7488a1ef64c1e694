#pragma once
// Event objects: manual-reset events stay signalled until reset and release
// every waiter; auto-reset events release one waiter and reset themselves.
// Events are unnamed here: no part of the program shares one across processes.

#include "platform/base/WinDef.h"
#include "platform/sync/WaitableObject.h"

namespace platform {

class EventObject : public WaitableObject {
public:
    EventObject(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signaled(initialState) {}

    void Set();
    void Reset();

    bool IsSignaledFor(DWORD threadId) const override;
    bool Acquire(DWORD threadId) override;

private:
    const bool m_manualReset;
    bool m_signaled;  // guarded by WaitLock()
};

}  // namespace platform

// A name is refused with ERROR_NOT_SUPPORTED.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                          LPCWSTR name) {
    return CreateEventW(attributes, manualReset, initialState, name);
}
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
