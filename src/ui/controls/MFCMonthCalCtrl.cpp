/*
 * Turns window messages of the calendar into events for the control that owns it. WindowProc
 * reports creation and every second capture change, and OnChildNotify reports a picked day. Both
 * end in NotifyOwnerOf, which picks the call that suits the owner's class and passes the address
 * of its own point, so the owner must read it before returning.
 */
#include "ui/controls/MFCMonthCalCtrl.h"

#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"

namespace {

// The event that takes the picked day into the field.
constexpr int kDayPickedEvent = 6;

}  // namespace

CMFCMonthCalCtrl::~CMFCMonthCalCtrl() {
    // Cleared first, because DestroyWindow sends messages that WindowProc could otherwise pass to
    // an owner already being destroyed.
    m_pOwner = nullptr;
    if (::IsWindow(m_hWnd)) {
        DestroyWindow();
    }
}

POINT CMFCMonthCalCtrl::PointerInOwnerWindow() const {
    POINT point{0, 0};
    ::GetCursorPos(&point);
    // Without a parent the point stays in screen coordinates.
    if (HWND parent = ::GetParent(m_hWnd)) {
        ::ScreenToClient(parent, &point);
    }
    return point;
}

void CMFCMonthCalCtrl::NotifyOwner(int controlId, int x, int y) {
    NotifyOwnerOf(m_nEventId, controlId, POINT{x, y});
}

void CMFCMonthCalCtrl::NotifyOwnerOf(int eventId, int controlId, POINT point) {
    if (m_pOwner == nullptr) {
        return;
    }
    const auto wParam = static_cast<WPARAM>(controlId);
    const auto lParam = reinterpret_cast<LPARAM>(&point);
    // Dialogs and popups get the event through OnControlEventById, other owners directly. If the
    // class name matches but the cast fails, the event is dropped.
    if (m_pOwner->IsClassName(L"dlg")) {
        if (auto* dialog = dynamic_cast<CDlgBase*>(m_pOwner)) {
            dialog->OnControlEventById(static_cast<UINT>(m_nOwnerControlId), static_cast<UINT>(eventId),
                                       wParam, lParam);
        }
    } else if (m_pOwner->IsClassName(L"popup")) {
        if (auto* popup = dynamic_cast<CDlgPopup*>(m_pOwner)) {
            popup->OnControlEventById(static_cast<UINT>(m_nOwnerControlId), static_cast<UINT>(eventId),
                                      wParam, lParam);
        }
    } else {
        m_pOwner->OnControlEvent(static_cast<UINT>(m_nOwnerControlId), static_cast<UINT>(eventId), wParam,
                                 lParam);
    }
}

LRESULT CMFCMonthCalCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Swallowed here, so the native calendar sees neither double clicks nor pointer movement.
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
            return 0;
        case WM_NCCREATE: {
            // Replaces the id given to the constructor before the first event goes out. Picks are
            // not affected, since they use kDayPickedEvent.
            m_nEventId = 7;
            const POINT point = PointerInOwnerWindow();
            NotifyOwner(m_nOwnerControlId, point.x, point.y);
            break;
        }
        case WM_CAPTURECHANGED: {
            const bool wasClear = !m_bCaptureToggle;
            // Flipped before the owner is told, so a capture change caused by the owner sees the
            // new value. The first and third changes are reported, the second is not.
            m_bCaptureToggle = !m_bCaptureToggle;
            if (wasClear) {
                const POINT point = PointerInOwnerWindow();
                NotifyOwner(m_nOwnerControlId, point.x, point.y);
            }
            break;
        }
        default:
            break;
    }
    return CMonthCalCtrl::WindowProc(message, wParam, lParam);
}

BOOL CMFCMonthCalCtrl::OnChildNotify(const NMHDR& header) {
    if (header.code != MCN_SELECT) {
        return FALSE;
    }
    // A picked day goes into the field: the owner takes the calendar's
    // selection when the event carries its own id and a point in the calendar.
    NotifyOwnerOf(kDayPickedEvent, m_nOwnerControlId, PickPointInOwnerWindow());
    return TRUE;
}

POINT CMFCMonthCalCtrl::PickPointInOwnerWindow() const {
    // A day picked with Enter has no pointer on it: the calendar's middle
    // stands for the place of the pick then.
    RECT place{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &place);
    POINT pointer{0, 0};
    ::GetCursorPos(&pointer);
    // All values here are screen coordinates. For a calendar at (100, 200, 310, 368) with the
    // pointer outside, the point is (205, 284), which passes the owner's test against its calendar
    // rectangle once converted.
    POINT point = ::PtInRect(&place, pointer)
                      ? pointer
                      : POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    if (HWND parent = ::GetParent(m_hWnd)) {
        ::ScreenToClient(parent, &point);
    }
    return point;
}
