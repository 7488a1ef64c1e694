#pragma once
// A one-way stop signal that blocking socket calls and pauses wait on next to
// their own event. Once signalled it stays signalled: every wait that starts
// later returns at once. Any thread may signal it; the waiting threads are
// the ones doing the blocking calls.

#include "platform/base/WinDef.h"

class CNetCancel {
public:
    CNetCancel();
    ~CNetCancel();
    CNetCancel(const CNetCancel&) = delete;
    CNetCancel& operator=(const CNetCancel&) = delete;

    void Signal();
    bool IsSignalled() const;

    // Waits up to the given time; true when the signal came (at once when it
    // had already come), false when the time passed.
    bool Wait(DWORD milliseconds) const;

    // The descriptor that becomes readable when signalled, for poll().
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};
