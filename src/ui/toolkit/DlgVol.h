#pragma once
// CDlgVol: the value list that a button opens when its "pop_xml" reads
// "dlg_vol:<layout>". Its numbered buttons "button.0", "button.1", ... show
// the user's step values; the first event of any of its controls writes that
// control's title into the control named by the target name, found beside
// the opening button (under the button's parent control), and closes the
// list. UI thread only; it deletes itself when its window is gone.

#include <vector>

#include "ui/toolkit/DlgPopup.h"

class CDlgVol : public CDlgPopup {
public:
    CDlgVol(const CString& targetName, const std::vector<int>& values);
    ~CDlgVol() override;

    void InitUI(CRect rcClient) override;
    LRESULT OnControlEventById(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;

    const CString& GetTargetName() const { return m_strTargetName; }

private:
    void ShowStepValues();
    // The control named by the target name beside the opening control; null
    // when the opener is not a control inside another control.
    CControlBase* FindTarget();

    CString m_strTargetName;
    // Kept as given; the buttons show the user's step values instead.
    std::vector<int> m_vecValues;
};
