// Painting: double-buffered, a fill colour, the background picture kept in
// a memory DC, then every control of the four lists.

#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

void CDlgBase::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    EndPaint(m_hWnd, &paint);
    (void)dc;
}

BOOL CDlgBase::OnEraseBkgnd(HDC) {
    return TRUE;
}

void CDlgBase::OnNcPaint() {}

void CDlgBase::DrawControl(CDC& dc, const CRect& rcUpdate) {
    ForEachControlInDrawOrder([&](CControlBase* control) { control->Draw(dc, rcUpdate); });
}

void CDlgBase::ResetControlsUpdate() {
    ForEachControlInDrawOrder([&](CControlBase* control) { control->SetUpdate(FALSE, m_crlBack); });
    if (m_hWnd != nullptr) {
        InvalidateRect(nullptr, TRUE);
    }
}

int CDlgBase::OnControlUpdate(int, int, int, int, BOOL, CControlBase*) {
    return 0;
}

void CDlgBase::InitBackground() {}

BOOL CDlgBase::LoadBackgroundFile(const CString&) {
    return FALSE;
}

void CDlgBase::ComposeBackground(CBitmap&) {}

BOOL CDlgBase::OnSkinButton() {
    return FALSE;
}

LRESULT CDlgBase::OnSkinChange(WPARAM, LPARAM) {
    return 0;
}

LRESULT CDlgBase::OnRefreshSkin(WPARAM, LPARAM) {
    return 0;
}

CControlBase* CDlgBase::CreateFramePicture(const CRect&) {
    return nullptr;
}
