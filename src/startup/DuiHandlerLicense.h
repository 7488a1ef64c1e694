#pragma once
// CDuiHandlerLicense: the risk-disclosure agreement "dlg_license". The
// statement of the server information fills "license.note"; "license.ok"
// becomes usable once the statement has been scrolled to its end (at once
// when it fits), and accepting records the time of the agreement in
// UpdateNote.ini [VerInfo] "licenseCheck". UI thread only.

#include "ui/toolkit/DuiHandler.h"

class CDlgBase;

class CDuiHandlerLicense : public CDuiHandler {
public:
    CDuiHandlerLicense() = default;
    ~CDuiHandlerLicense() override;

    void OnInit() override;
    void OnTimer(UINT timerId, const CString& timerName) override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;

    void SetDialog(CDlgBase* dialog) { m_pDlg = dialog; }

    static constexpr UINT kTimerMilliseconds = 500;

private:
    CDlgBase* Dialog();
    // Writes the acceptance time and ends the dialog with 1.
    void Accept();

    CDlgBase* m_pDlg = nullptr;
    int m_nTimerId = 0;
};
