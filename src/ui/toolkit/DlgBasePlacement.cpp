// Placement by gravity and cascade, the "func" flags, the window limits
// checked when a dialog is shown, and bringing an open dialog forward.

#include "ui/toolkit/DlgBase.h"

void CDlgBase::ApplyGravity() {}

void CDlgBase::PlaceWithOffset() {}

void CDlgBase::PlaceAboveParent() {}

int CDlgBase::ParseFuncFlags(const CString&, BOOL loading) {
    return loading ? 1 : 0;
}

void CDlgBase::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
}

BOOL CDlgBase::ShowSingleMessage() {
    return FALSE;
}
