#pragma once
// CTimer: the named-timer part of the toolkit's windows (dialogs, popups and
// a few animated controls). An object starts thread timers that carry a name
// and a flag; one timer procedure for the whole process finds the object that
// owns a firing timer and calls its virtual timer operations. Timers fire on
// the thread that set them (the UI thread); the registry of objects and their
// entries is guarded by one shared lock, never held while a callback runs.

#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

struct DuiTimerEntry {
    UINT uTimerID = 0;  // 0 when the timer could not be created
    CString strTimerName;
    BOOL bNamed = FALSE;  // OnNamedTimer follows OnTimer for each firing
};

class CTimer {
public:
    CTimer();
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    virtual void OnNamedTimer(UINT timerId, CString name);
    virtual void OnTimer(UINT timerId) = 0;

    // Starts a periodic thread timer; its id, or 0 when it could not be made
    // (logged; an entry with id 0 is kept all the same).
    UINT SetTimer(UINT elapse, const CString& name = CString(), BOOL named = FALSE);
    // Kills the first entry with the id; the number of entries left.
    int KillTimer(UINT timerId);
    // Kills the first entry with the name (exact, with case); entries left.
    int KillTimerByName(const CString& name);
    void KillAllTimers();

    // A copy of the entries, in creation order.
    std::vector<DuiTimerEntry> GetTimerEntries() const;
};

// The timer procedure given to every timer of a CTimer object.
void DuiTimerProc(HWND hwnd, UINT message, UINT_PTR timerId, DWORD time);
