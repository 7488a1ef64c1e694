/*
 * A dialog that does not end itself: OK, Cancel, Yes, No and Close all become a message to
 * m_pOwner, which decides what happens. It paints through a memory picture and leaves uncovered
 * parts in a key colour. When it loses activation with the pointer outside it, it asks the owner
 * to cancel, provided the owner closes automatically.
 */
#include "mainwnd/ChildDlgBase.h"

#include "mainwnd/RgnDlgBase.h"
#include "platform/gdi/DC.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiOcclusion.h"
#include "ui/toolkit/ScratchPicture.h"

CChildDlgBase::CChildDlgBase(UINT templateId, CWnd* parent, int activate)
    : CQXDlg(templateId, parent, activate) {
    m_strClassName = L"rgn_dlg";
    SetRootName(L"rgn_dlg");
}

CDlgBase* CChildDlgBase::GetCompanionOwner() {
    return m_pOwner;
}

// ---- Ends: the owner's ------------------------------------------------------------------------

void CChildDlgBase::PostToOwner(UINT command) {
    // Without an owner window the request is dropped and the dialog stays. It is posted, not sent,
    // so the calling handler finishes before the owner acts on it.
    if (m_pOwner != nullptr && m_pOwner->GetSafeHwnd() != nullptr) {
        m_pOwner->PostMessage(MSG_DLG_END_DIALOG, command, 0);
    }
}

void CChildDlgBase::DoOK() {
    PostToOwner(DUI_DIALOG_OK);
}

void CChildDlgBase::DoCancel() {
    PostToOwner(DUI_DIALOG_CANCEL);
}

void CChildDlgBase::DoClose() {
    // The same command as DoCancel: the owner cannot tell the two apart.
    PostToOwner(DUI_DIALOG_CANCEL);
}

void CChildDlgBase::DoYes() {
    PostToOwner(DUI_DIALOG_YES);
}

void CChildDlgBase::DoNo() {
    PostToOwner(DUI_DIALOG_NO);
}

// ---- Painting ----------------------------------------------------------------------------------

void CChildDlgBase::DrawControl(CDC& dc, const CRect& rcUpdate) {
    CDuiOcclusion::DrawUncovered({&m_vecArea, &m_vecControl}, dc, rcUpdate);
}

void CChildDlgBase::OnPaint() {
    PAINTSTRUCT paint{};
    HDC paintDc = BeginPaint(m_hWnd, &paint);
    if (paintDc == nullptr) {
        EndPaint(m_hWnd, &paint);
        return;
    }
    const CRect update = PaintAreaFor(CRect(paint.rcPaint));
    CRect client;
    GetClientRect(&client);
    CDC* target = CDC::FromHandle(paintDc);
    CRect whole;
    // True only when the update covers the whole client area: for a client of 300 by 200, an
    // update of 320 by 200 counts, one of 100 by 200 does not.
    const CDrawingBudget::PaintPass pass(m_hWnd, whole.IntersectRect(&update, &client) && whole == client);
    // Made at every paint: drawn over scratch memory reused from paint to
    // paint (given back after the bitmap).
    CScratchPicture scratch;
    CDC memory;
    memory.CreateCompatibleDC(target);
    CBitmap bitmap;
    // As large as the client area even for a small update, so controls draw at their usual
    // coordinates without an offset.
    scratch.MakeBitmap(bitmap, *target, client.Width(), client.Height());
    CBitmap* previous = memory.SelectObject(&bitmap);
    // What no control covers stays in the key colour: the region dialog
    // shows through.
    memory.FillSolidRect(&update, kChildDialogColorKey);
    // Must follow the fill: the reused memory may still hold an earlier picture.
    DrawControl(memory, update);
    target->BitBlt(update.left, update.top, update.Width(), update.Height(), &memory, update.left, update.top,
                   SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back before
    // the locals are destroyed.
    memory.SelectObject(previous);
    EndPaint(m_hWnd, &paint);
}

// ---- Activation ---------------------------------------------------------------------------------

BOOL CChildDlgBase::OnNcActivate(BOOL active) {
    if (active) {
        return FALSE;
    }
    // The companion's own auto-close flag is off: the dialog base only ends
    // the pointer state and tells where the pointer went.
    CDlgBase::OnNcActivate(FALSE);
    if (m_pOwner != nullptr && m_pOwner->IsAutoClose() && m_pOwner->IsInit()) {
        // Cursor and window rectangle are both in screen coordinates. Losing activation with the
        // pointer still over the dialog, as by a key press, leaves it open.
        CPoint cursor;
        GetCursorPos(&cursor);
        CRect window;
        GetWindowRect(&window);
        if (!window.PtInRect(cursor)) {
            DoClose();
        }
    }
    InvalidateRect(nullptr, TRUE);
    // For a deactivation, TRUE lets the change go ahead; FALSE would hold it back.
    return TRUE;
}
