/*
 * Runs a small layered window that tells a click from a drag and keeps itself inside an area of
 * its owner. A press records the point and the companion open at that moment; a move with the
 * button down hands the window to the system's move loop, while a release without one closes the
 * companion or posts the open request. Each move, and the end of the loop, goes through
 * PlaceInsideOwner, which corrects the position and brings the companion along. Painting skips the
 * usual screen drawing and replaces the window's whole picture with its alpha.
 */
#include "mainwnd/AiBotDlg.h"

#include <memory>

#include "core/log/Log_File.h"
#include "mainwnd/OpenUIInfos.h"
#include "mainwnd/PluginContract.h"
#include "platform/gdi/DC.h"
#include "platform/mfc/WinApp.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiDrawUtil.h"
#include "ui/toolkit/DuiFrameUtil.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr wchar_t kCompanionName[] = L"dlg_aibot_small";
constexpr wchar_t kOwnerArea[] = L"layout_full";

}  // namespace

CAiBotDlg::CAiBotDlg(UINT templateId, CWnd* parent, int activate, int width, int height)
    : CDlgBase(templateId, parent, activate), m_nWidth0(width), m_nHeight0(height) {
    m_strClassName = L"aibot_dlg";
    SetRootName(L"aibot_dlg");
}

CAiBotDlg::~CAiBotDlg() = default;

bool CAiBotDlg::PostOpenRequest() {
    // The unique_ptr owns the descriptor until the post succeeds. With no main window, or when the
    // post fails, it is freed here.
    auto descriptor = std::make_unique<COpenAIBotInfo>();
    descriptor->m_nValue = 1;
    CWnd* mainWindow = AfxGetMainWnd();
    HWND target = mainWindow != nullptr ? mainWindow->GetSafeHwnd() : nullptr;
    if (target != nullptr && ::PostMessageW(target, WM_OPEN_UI_MANAGER_EXECUTE, kFunctionId,
                                            reinterpret_cast<LPARAM>(descriptor.get()))) {
        descriptor.release();  // the receiver's now
        return true;
    }
    WriteLog(L"[AIBOT] OpenAIBotDlg : WM_OPEN_UI_MANAGER_EXECUTE failed.", LogError);
    return false;
}

// ---- Creation and painting -----------------------------------------------------------

int CAiBotDlg::OnCreate(LPCREATESTRUCT) {
    // Takes the place of the dialog base's creation step.
    ModifyStyleEx(0, WS_EX_LAYERED);
    // Has to precede SetWindowPos, which uses both values.
    TakePendingDialogSize(m_nWidth0, m_nHeight0);
    SetWindowPos(nullptr, 0, 0, m_nWidth0, m_nHeight0, SWP_SHOWWINDOW);
    return 1;
}

void CAiBotDlg::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    // Calls CDialog's step directly, passing over the one of CDlgBase; the frameless client area
    // is then worked out on its result.
    CDialog::OnNcCalcSize(calcValidRects, params);
    DuiFramelessClientArea(m_hWnd, calcValidRects, params);
}

void CAiBotDlg::OnPaint() {
    PAINTSTRUCT paint{};
    // BeginPaint also marks the area as painted. Without the pair, WM_PAINT would keep coming even
    // though the picture reaches the screen another way.
    HDC paintDc = BeginPaint(m_hWnd, &paint);
    if (paintDc != nullptr) {
        DrawLayered(paintDc);
    }
    EndPaint(m_hWnd, &paint);
}

void CAiBotDlg::DrawLayered(HDC paintDc) {
    // Draws the full client area whatever part was invalid, because the layered update is made
    // from the whole canvas.
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) {
        return;
    }
    const CDrawingBudget::PaintPass pass(m_hWnd, true);
    CLayeredCanvas canvas(*CDC::FromHandle(paintDc), client);
    if (!canvas.Ready()) {
        return;
    }
    DrawControl(canvas.Dc(), client);
    UpdateLayeredWindowFrom(m_hWnd, paintDc, canvas.Dc().GetSafeHdc());
}

// ---- Pointer ------------------------------------------------------------------------------

CDlgBase* CAiBotDlg::FindCompanion() {
    // Looked up by name at each use, since the companion can close at any time between two
    // messages.
    return DuiSystem::GetDuiDialogByName(kCompanionName);
}

void CAiBotDlg::OnLButtonDown(UINT, CPoint point) {
    m_bDoubleClick = false;
    m_ptPress = point;
    m_pCompanion = FindCompanion();
    // With the capture, the release reaches this window even if the pointer has left its small
    // area.
    SetCapture();
}

void CAiBotDlg::OnMouseMove(UINT flags, CPoint point) {
    // Windows can send a move message without any real movement, so an unchanged point is ignored.
    // Any other point, even one pixel away, starts the drag.
    if ((flags & MK_LBUTTON) == 0 || point == m_ptPress) {
        return;
    }
    // Once the pointer moves with the button down, the system moves the
    // window, and the button's release is no click.
    ReleaseCapture();
    // Non-client messages carry screen coordinates. The WORD casts keep the low 16 bits, so -5 on
    // a monitor to the left travels as 0xFFFB and is read back as -5.
    CPoint screen = point;
    ClientToScreen(&screen);
    PostMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION),
                MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
}

void CAiBotDlg::OnLButtonDblClk(UINT, CPoint) {
    // A double click arrives as press, release, double click, release. The first release has
    // already closed an open companion and cleared m_pCompanion, so the second one posts the open
    // request.
    m_bDoubleClick = true;
}

void CAiBotDlg::OnLButtonUp(UINT, CPoint) {
    // Taken into a local and cleared before anything is closed, so the member does not keep a
    // pointer to a closed dialog.
    CDlgBase* companion = m_pCompanion;
    m_pCompanion = nullptr;
    // The companion found at the press is used only if it is still there.
    if (companion != nullptr && companion == FindCompanion() && !m_bDoubleClick) {
        companion->DoClose();
    } else {
        PostOpenRequest();
    }
    ReleaseCapture();
}

// ---- Placement ------------------------------------------------------------------------------

void CAiBotDlg::OnEnterSizeMove() {
    // Hidden as the move loop starts; PlaceInsideOwner shows it again.
    if (CDlgBase* companion = FindCompanion()) {
        companion->ShowWindow(SW_HIDE);
    }
}

void CAiBotDlg::OnMove(int x, int y) {
    CDlgBase::OnMove(x, y);
    PlaceInsideOwner();
}

void CAiBotDlg::OnExitSizeMove() {
    PlaceInsideOwner();
}

void CAiBotDlg::PlaceInsideOwner() {
    if (m_hWnd == nullptr) {
        return;
    }
    // If the parent is not a dialog, or its window is gone, the position is left alone and only
    // the companion is handled.
    auto* owner = dynamic_cast<CDlgBase*>(CDuiObject::GetParent());
    if (owner != nullptr && ::IsWindow(owner->GetSafeHwnd())) {
        if (CControlBase* area = owner->GetControl(kOwnerArea)) {
            // The area is in the owner's client coordinates and GetWindowRect gives screen
            // coordinates, so a copy of the area is converted before the two are compared.
            CRect bounds = area->GetRect();
            owner->ClientToScreen(&bounds);
            CRect window;
            GetWindowRect(&window);
            const CRect before = window;
            MoveRectInside(window, bounds);
            // SetWindowPos raises another move message and so re-enters this method through
            // OnMove. The test ends that chain once the position needs no correction.
            if (window.TopLeft() != before.TopLeft()) {
                SetWindowPos(nullptr, window.left, window.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    // Comes last, so that the companion is placed after the launcher has its corrected position.
    if (CDlgBase* companion = FindCompanion()) {
        companion->ApplyGravity();
        companion->ShowWindow(SW_SHOW);
    }
}
