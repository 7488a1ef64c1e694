#pragma once
// CDuiHandlerBillborad: the small progress window "dlg_billborad" shown while
// the client connects to its quote host. Other parts feed it timestamped
// lines ("AddPatchNode"), tell it the work ended ("EndPatchNode", after which
// it closes itself a second later) and report progress bits
// ("SetPatchProcess"; when all three arrived the main window is told with
// message 1202). UI thread only.

#include <vector>

#include "platform/string/String.h"
#include "ui/toolkit/DuiHandler.h"

class CDlgBase;

class CDuiHandlerBillborad : public CDuiHandler {
public:
    CDuiHandlerBillborad() = default;
    ~CDuiHandlerBillborad() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;
    void OnTimer(UINT timerId, const CString& timerName) override;

    // The same line keeping as the update window's.
    void AddPatchNote(const CString& text);

    void SetDialog(CDlgBase* dialog) { m_pDlg = dialog; }

    static constexpr UINT kEndMilliseconds = 1000;
    static constexpr UINT kAllProgressReported = 1202;

private:
    CDlgBase* Dialog();

    CDlgBase* m_pDlg = nullptr;
    int m_nTimerId = 0;  // never started here
    int m_nEndTimerId = 0;
    int m_nProgressMask = 0;
    std::vector<CString> m_vecLines;
};
