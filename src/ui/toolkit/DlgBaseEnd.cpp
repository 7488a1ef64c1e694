// System buttons, WM_CLOSE, minimise and maximise, the ends of a dialog
// (message 1029), the animation and named timers, tasks run on the dialog's
// thread, and the dialog's message box.

#include "ui/toolkit/DlgBase.h"

LRESULT CDlgBase::OnMessage(UINT, UINT, WPARAM, LPARAM) {
    return 0;
}

LRESULT CDlgBase::OnControlEventById(UINT, UINT, WPARAM, LPARAM) {
    return 0;
}

void CDlgBase::OnClose() {}

LRESULT CDlgBase::OnMinimize() {
    return 0;
}

LRESULT CDlgBase::OnMaximize() {
    return 0;
}

void CDlgBase::OnNcLButtonDblClk(UINT hitTest, CPoint point) {
    CDialog::OnNcLButtonDblClk(hitTest, point);
}

void CDlgBase::UpdateMaxButton() {}

void CDlgBase::NudgeForAutoHideTaskbar() {}

void CDlgBase::DoOK() {
    PostMessage(MSG_DLG_END_DIALOG, DUI_DIALOG_OK, 0);
}

void CDlgBase::DoCancel() {
    PostMessage(MSG_DLG_END_DIALOG, DUI_DIALOG_CANCEL, 0);
}

void CDlgBase::DoClose() {
    PostMessage(MSG_DLG_END_DIALOG, DUI_DIALOG_CANCEL, 0);
}

void CDlgBase::DoYes() {
    PostMessage(MSG_DLG_END_DIALOG, DUI_DIALOG_YES, 0);
}

void CDlgBase::DoNo() {
    PostMessage(MSG_DLG_END_DIALOG, DUI_DIALOG_NO, 0);
}

void CDlgBase::OnOK() {
    CDialog::OnOK();
}

void CDlgBase::OnCancel() {
    CDialog::OnCancel();
}

LRESULT CDlgBase::OnEndDialog(WPARAM wParam, LPARAM) {
    KillAllTimers();
    EndDialog(static_cast<int>(wParam));
    return 0;
}

void CDlgBase::OnTimer(UINT) {}

void CDlgBase::OnNamedTimer(UINT, CString) {}

LRESULT CDlgBase::OnRunTask(WPARAM, LPARAM) {
    return 0;
}

int CDlgBase::DuiMessageBox(CDuiObject*, const CString&, const CString&, UINT, int, int) {
    return 0;
}
