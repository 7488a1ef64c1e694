// Input: the hot control under the pointer, the control focus, mouse, wheel
// and keys handed to the controls, window drag, tooltips.

#include "ui/toolkit/DlgBase.h"

void CDlgBase::OnMouseMove(UINT flags, CPoint point) {
    CDialog::OnMouseMove(flags, point);
}

void CDlgBase::OnMouseLeave() {}

void CDlgBase::OnLButtonDown(UINT flags, CPoint point) {
    CDialog::OnLButtonDown(flags, point);
}

void CDlgBase::OnLButtonUp(UINT flags, CPoint point) {
    CDialog::OnLButtonUp(flags, point);
}

void CDlgBase::OnLButtonDblClk(UINT flags, CPoint point) {
    CDialog::OnLButtonDblClk(flags, point);
}

void CDlgBase::OnRButtonDown(UINT flags, CPoint point) {
    CDialog::OnRButtonDown(flags, point);
}

void CDlgBase::OnRButtonUp(UINT flags, CPoint point) {
    CDialog::OnRButtonUp(flags, point);
}

void CDlgBase::OnRButtonDblClk(UINT flags, CPoint point) {
    CDialog::OnRButtonDblClk(flags, point);
}

BOOL CDlgBase::OnMouseWheel(UINT, short, CPoint) {
    return FALSE;
}

int CDlgBase::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) {
    return CDialog::OnMouseActivate(topParent, hitTest, message);
}

void CDlgBase::OnCaptureChanged(CWnd* window) {
    CDialog::OnCaptureChanged(window);
}

void CDlgBase::OnKeyDown(UINT, UINT, UINT) {}

void CDlgBase::OnKeyUp(UINT, UINT, UINT) {}

BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
    return CDialog::PreTranslateMessage(msg);
}

void CDlgBase::SetFocusControl(CControlBase* control) {
    m_pFocusControl = control;
}

CControlBase* CDlgBase::GetNextTabControl() {
    return nullptr;
}

void CDlgBase::ShowTooltip(CControlBase*, const CString&, const CRect&, BOOL, int) {}

void CDlgBase::ClearTooltip() {}

CControlBase* CDlgBase::SetControlRect(CControlBase* control, CRect) {
    return control;
}

CControlBase* CDlgBase::SetControlRect(UINT, CRect) {
    return nullptr;
}

CControlBase* CDlgBase::SetControlVisible(CControlBase* control, BOOL) {
    return control;
}

CControlBase* CDlgBase::SetControlVisible(UINT, BOOL) {
    return nullptr;
}

CControlBase* CDlgBase::SetControlDisable(CControlBase* control, BOOL) {
    return control;
}

CControlBase* CDlgBase::SetControlDisable(UINT, BOOL) {
    return nullptr;
}

void CDlgBase::RefreshHotControl() {}
