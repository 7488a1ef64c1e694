#pragma once
// CMFCMonthCalCtrl: the month calendar under a date field (CMFCDateTime).
// It tells its owner when its window is made and at every other change of
// the pointer capture (event 7, which shows the calendar), and when a day is
// picked by a click or Enter (event 6 with the owner's id and the place of
// the pick, which takes the day into the field). The owner owns it. UI thread only.

#include "platform/mfc/MonthCalCtrl.h"

class CControlBase;

class CMFCMonthCalCtrl : public CMonthCalCtrl {
public:
    CMFCMonthCalCtrl(int eventId, int ownerControlId, CControlBase* owner)
        : m_nEventId(eventId), m_nOwnerControlId(ownerControlId), m_pOwner(owner) {}
    ~CMFCMonthCalCtrl() override;

    int GetEventId() const { return m_nEventId; }
    // Passes an event to the owner: (owner control id, event id, control id,
    // address of the point).
    virtual void NotifyOwner(int controlId, int x, int y);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(const NMHDR& header) override;

private:
    void NotifyOwnerOf(int eventId, int controlId, POINT point);
    // The pointer in the coordinates of the window the owner draws in.
    POINT PointerInOwnerWindow() const;
    // Where a day was picked, in the same coordinates: the pointer when it
    // is on the calendar, else the calendar's middle (a pick by Enter).
    POINT PickPointInOwnerWindow() const;

    int m_nEventId = 6;
    int m_nOwnerControlId = 0;
    CControlBase* m_pOwner = nullptr;
    bool m_bCaptureToggle = false;
};
