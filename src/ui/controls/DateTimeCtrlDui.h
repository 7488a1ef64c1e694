#pragma once
// CDateTimeCtrlDui: the date-time picker window of a CDuiDateTimeCtrl. It
// reports every key it processed to its owner control's handler (message
// 13) when asked to, and while it shows no date (a picker that starts
// blank) the first date the user takes brings the display format back.
// UI thread only.

#include "platform/mfc/DateTimeCtrl.h"

class CDuiDateTimeCtrl;

class CDateTimeCtrlDui : public CDateTimeCtrl {
public:
    CDateTimeCtrlDui(CDuiDateTimeCtrl* owner, bool notify) : m_pOwner(owner), m_bNotify(notify) {}

    // Shows nothing until the user takes a date.
    void SetBlank(bool blank) { m_bBlank = blank; }
    bool IsBlank() const { return m_bBlank; }

protected:
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnChildNotify(const NMHDR& header) override;

private:
    void OnDateTimeChange();

    CDuiDateTimeCtrl* m_pOwner = nullptr;  // not owned
    bool m_bNotify = false;
    bool m_bBlank = false;
};
