// Window geometry: no system frame, resize zones, region, layering and the
// limits that keep the window inside its sizes and the work area.

#include "ui/toolkit/DlgBase.h"

void CDlgBase::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    CDialog::OnNcCalcSize(calcValidRects, params);
}

LRESULT CDlgBase::OnNcHitTest(CPoint) {
    return HTCLIENT;
}

void CDlgBase::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
}

void CDlgBase::SetupRegion(const int*, int) {}

void CDlgBase::OnGetMinMaxInfo(MINMAXINFO* info) {
    CDialog::OnGetMinMaxInfo(info);
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* pos) {
    CDialog::OnWindowPosChanging(pos);
}

void CDlgBase::OnDisplayChange(UINT depth, int cx, int cy) {
    CDialog::OnDisplayChange(depth, cx, cy);
}
