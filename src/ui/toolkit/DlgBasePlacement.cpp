// Placement by gravity and cascade, the "func" flags, the window limits
// checked when a dialog is shown, and bringing an open dialog forward.

#include <algorithm>
#include <map>
#include <string>

#include "core/text/StringUtil.h"
#include "platform/window/Metrics.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgBaseInternal.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr UINT kPlaceFlags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
constexpr int kCascadeStep = 25;
constexpr int kCascadeSteps = 6;

const wchar_t kLimitCaption[] = L"訊息通知";
const wchar_t kAmountLimitText[] = L"外開視窗數量已到達上限，請減少外開視窗數量。";
const wchar_t kTitleLimitFormat[] = L"%s外開視窗數量已到達上限，請減少外開視窗數量。";
// MB_ICONWARNING with MB_OK, as wide as a sentence.
constexpr UINT kLimitBoxType = 0x30;
constexpr int kLimitBoxWidth = 450;

const std::map<std::wstring, int>& FuncTable() {
    static const std::map<std::wstring, int> table = {
        {L"auto_offset", DLG_FUNC_AUTO_OFFSET},
        {L"only_one", DLG_FUNC_ONLY_ONE},
        {L"custom_save", DLG_FUNC_CUSTOM_SAVE},
        {L"amount_limit", DLG_FUNC_AMOUNT_LIMIT},
        {L"each_amount_limit", DLG_FUNC_EACH_AMOUNT_LIMIT},
        {L"function_dlg", DLG_FUNC_FUNCTION_DLG},
    };
    return table;
}

// The rectangles a placement works from: the window, the work area and the
// reference (the owner's window, else the work area).
struct PlacementFrame {
    CRect window;
    CRect work;
    CRect reference;
    int width = 0;
    int height = 0;
    // The reference starts at the screen's origin: the parent's rectangle is
    // then taken as it is, without the reference's offset.
    bool ReferenceAtOrigin() const { return reference.left == 0 && reference.top == 0; }
};

PlacementFrame FrameOf(HWND hwnd) {
    PlacementFrame frame;
    ::GetWindowRect(hwnd, &frame.window);
    frame.width = frame.window.Width();
    frame.height = frame.window.Height();
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    frame.work = work;
    frame.reference = frame.work;
    if (HWND owner = ::GetWindow(hwnd, GW_OWNER)) {
        ::GetWindowRect(owner, &frame.reference);
    }
    return frame;
}

// Gravities 1 and 2: kept on the work area horizontally and below its top.
CPoint KeepOnWorkArea(const PlacementFrame& frame, int x, int y) {
    if (x < frame.work.left) {
        x = frame.work.left;
    } else if (x + frame.width > frame.work.right) {
        x = frame.work.right - frame.width;
    }
    if (y < frame.work.top) {
        y = frame.work.top;
    }
    return CPoint(x, y);
}

// The nearest panel above the object; null when none holds it.
CDuiPanel* HoldingPanel(CDuiObject* object) {
    for (CDuiObject* above = object->GetParent(); above != nullptr; above = above->GetParent()) {
        if (auto* panel = dynamic_cast<CDuiPanel*>(above)) {
            return panel;
        }
    }
    return nullptr;
}

}  // namespace

void CDlgBase::ApplyGravity() {
    if (m_hWnd == nullptr) {
        return;
    }
    const PlacementFrame frame = FrameOf(m_hWnd);
    const int w = frame.width;
    const int h = frame.height;
    const CRect& R = frame.reference;
    const CRect& W = frame.window;
    auto moveTo = [this](CPoint point) { SetWindowPos(nullptr, point.x, point.y, 0, 0, kPlaceFlags); };

    // Gravities next to the parent object need one; a dialog without one is
    // centred instead.
    CDuiObject* parent = CDuiObject::GetParent();
    int gravity = m_nGravity;
    if (gravity >= GRAVITY_BESIDE_PARENT && gravity <= GRAVITY_BELOW_PARENT && parent == nullptr) {
        gravity = GRAVITY_CENTER;
    }
    const CRect P = parent != nullptr ? CRect(parent->GetRect()) : CRect();

    switch (gravity) {
        case GRAVITY_BOTTOM_OF_OWNER:
            moveTo(KeepOnWorkArea(frame, (R.left + R.right) / 2 - w / 2, R.bottom - h));
            break;
        case GRAVITY_TOP_OF_OWNER:
            moveTo(KeepOnWorkArea(frame, (R.left + R.right) / 2 - w / 2, R.top - h));
            break;
        case GRAVITY_BESIDE_PARENT: {
            int y = frame.ReferenceAtOrigin() ? (P.top + P.bottom) / 2 - h / 2 : R.top + P.bottom - h / 2;
            if (y + h / 2 > frame.work.bottom) {
                y = R.bottom - h;
            }
            moveTo(CPoint(W.left + P.left, y));
            break;
        }
        case GRAVITY_ABOVE_PARENT:
            PlaceAboveParent();
            break;
        case GRAVITY_ABOVE_PARENT_RIGHT:
            moveTo(CPoint(W.left + P.right - w, frame.ReferenceAtOrigin() ? P.top - h : R.top + P.top - h));
            break;
        case GRAVITY_BELOW_PARENT:
            moveTo(CPoint(W.left + P.left, P.bottom));
            break;
        case GRAVITY_OFFSET:
            PlaceWithOffset();
            break;
        case GRAVITY_CUSTOM:
            if (m_placementCallback) {
                m_placementCallback();
            } else {
                CenterWindow();
            }
            break;
        default:
            CenterWindow();
            break;
    }
}

void CDlgBase::PlaceWithOffset() {
    if (m_hWnd == nullptr) {
        return;
    }
    const PlacementFrame frame = FrameOf(m_hWnd);
    const int h = frame.height;
    const CRect& R = frame.reference;
    CRect P;
    if (CDuiObject* parent = CDuiObject::GetParent()) {
        P = parent->GetRect();
    } else {
        P = R;
        P.top = frame.window.top;
        P.bottom = frame.window.bottom;
    }
    int y = frame.ReferenceAtOrigin() ? (P.top + P.bottom) / 2 - h / 2
                                      : R.top + P.top + (P.bottom - P.top) / 2 - h / 2;
    if (y + h / 2 > frame.work.bottom) {
        y = R.bottom - h;
    }
    SetWindowPos(nullptr, frame.window.left + P.left + m_nCascadeOffset, y + m_nCascadeOffset, 0, 0,
                 kPlaceFlags);
}

void CDlgBase::PlaceAboveParent() {
    if (m_hWnd == nullptr) {
        return;
    }
    CDuiObject* parent = CDuiObject::GetParent();
    if (parent == nullptr) {
        CenterWindow();
        return;
    }
    const PlacementFrame frame = FrameOf(m_hWnd);
    const CRect& R = frame.reference;
    // Where the control is shown: its laid-out rectangle less the scroll
    // offsets of the panel that holds it.
    CRect P(parent->GetRect());
    if (CDuiPanel* panel = HoldingPanel(parent)) {
        P.OffsetRect(-std::max(panel->GetScrollOffsetX(), 0), -std::max(panel->GetScrollOffsetY(), 0));
    }
    const int y = frame.ReferenceAtOrigin() ? P.top - frame.height : R.top + P.top - frame.height;
    SetWindowPos(nullptr, frame.window.left + P.left, y, 0, 0, kPlaceFlags);
}

// ---- Functions -----------------------------------------------------------------------

int CDlgBase::ParseFuncFlags(const CString& value, BOOL loading) {
    const auto& table = FuncTable();
    for (const CString& part : SplitCString(value, L"|", 0)) {
        const auto found = table.find(std::wstring(part.GetString()));
        if (found != table.end()) {
            m_nFuncFlags |= found->second;
        }
    }
    return loading ? 1 : 0;
}

// ---- Shown and hidden ----------------------------------------------------------------------

void CDlgBase::OnShowWindow(BOOL show, UINT status) {
    if (!show) {
        DuiSystem::UnregisterShownWindow(this);
        CDialog::OnShowWindow(show, status);
        return;
    }
    // A refused show explains itself, then ends the dialog as cancelled. The
    // box runs its own message loop, in which this dialog may go.
    const HWND hwnd = m_hWnd;
    auto refuse = [this, hwnd](const CString& text) {
        DuiMessageBox(nullptr, text, kLimitCaption, kLimitBoxType, kLimitBoxWidth, 0);
        if (OwnsWindow(this, hwnd)) {
            DoCancel();
        }
    };
    if (HasFunc(DLG_FUNC_AMOUNT_LIMIT) && DuiSystem::GetAmountLimitCount() >= kDialogAmountLimit) {
        refuse(kAmountLimitText);
        return;
    }
    if (HasFunc(DLG_FUNC_EACH_AMOUNT_LIMIT) &&
        DuiSystem::GetNamedDialogCount(m_strTitle) >= kDialogAmountLimit) {
        CString text;
        text.Format(kTitleLimitFormat, m_strTitle.GetString());
        refuse(text);
        return;
    }
    if (HasFunc(DLG_FUNC_AUTO_OFFSET)) {
        // Counted before this dialog joins the set: the first one is not moved.
        const int shown = static_cast<int>(DuiSystem::GetAutoOffsetWindows().size());
        m_nCascadeOffset = (shown % kCascadeSteps) * kCascadeStep;
        PlaceWithOffset();
    }
    DuiSystem::RegisterShownWindow(this);
    CDialog::OnShowWindow(show, status);
}

BOOL CDlgBase::ShowSingleMessage() {
    if (!m_strSingleMessage.IsEmpty()) {
        const HWND hwnd = m_hWnd;
        DuiMessageBox(CDuiObject::GetParent(), m_strSingleMessage, kLimitCaption, kLimitBoxType,
                      kLimitBoxWidth, 0);
        // The box runs its own message loop: this dialog may have ended and
        // gone meanwhile.
        if (!OwnsWindow(this, hwnd)) {
            return FALSE;
        }
    }
    ShowWindow(SW_SHOWNORMAL);
    return SetFocus() != nullptr ? TRUE : FALSE;
}
