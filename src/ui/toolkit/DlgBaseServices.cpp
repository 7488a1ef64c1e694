// The tray icon's reactions, files dropped on a dialog, dragging a function
// button onto a page or into a window of its own, and the dialog's layout
// state as JSON.

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/file/FileSystem.h"
#include "platform/string/Encoding.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Input.h"
#include "platform/window/Metrics.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgBaseInternal.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiIpcMessage.h"
#include "ui/toolkit/DuiStateValue.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Pixels the pointer must travel before a pressed function button drags.
constexpr int kDragThreshold = 3;

// Tray clicks reach the handlers as events of this virtual control.
constexpr UINT kTrayIconId = 800;
constexpr wchar_t kTrayIconName[] = L"tray.icon";

}  // namespace

// ---- Tray icon ----------------------------------------------------------------------------------

LRESULT CDlgBase::OnTrayNotify(WPARAM, LPARAM lParam) {
    // lParam holds the mouse message itself. A double click begins with its own WM_LBUTTONDOWN, so
    // the single-click task is already queued by the time WM_LBUTTONDBLCLK gets here.
    switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONDOWN:
            // Handled later, on this thread, through the action-task queue.
            DuiSystem::AddDuiActionTask(kTrayIconId, MSG_BUTTON_UP, 0, 0, kTrayIconName, CString(), this);
            break;
        case WM_LBUTTONDBLCLK:
            // With "1" the handlers decide what a double click does, through a queued
            // MSG_BUTTON_DOWN; with another value the window is restored here at once.
            if (DuiSystem::Instance()->GetConfig(L"trayDbClickMsg") == L"1") {
                DuiSystem::AddDuiActionTask(kTrayIconId, MSG_BUTTON_DOWN, 0, 0, kTrayIconName, CString(),
                                            this);
            } else {
                RestoreFromTray();
            }
            break;
        case WM_RBUTTONUP:
            ShowTrayMenu();
            break;
        default:
            break;
    }
    return 0;
}

// SW_SHOWNORMAL brings a minimised window back to its normal size and place, and UpdateWindow
// paints it before it is raised above the others.
void CDlgBase::RestoreFromTray() {
    SetForegroundWindow();
    ShowWindow(SW_SHOWNORMAL);
    ShowWindow(SW_SHOW);
    UpdateWindow();
    BringWindowToTop();
}

// The menu is loaded first, because its height and width are needed to place it, then moved,
// shown, and only then allowed to close itself.
void CDlgBase::ShowTrayMenu() {
    const CString menuName = m_strTrayMenuXml.IsEmpty() ? CString(L"menu_tray") : m_strTrayMenuXml;
    // The dialog comes to the foreground first: a menu opened from the tray otherwise gets no
    // deactivation when the user clicks elsewhere, and would stay open.
    SetForegroundWindow();
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    // Ours until its window exists; a menu that got none is deleted there.
    auto owned = std::make_unique<CDuiMenu>(DuiSystem::GetDefaultFont(CString()), 14, 0);
    // Off until the menu stands in its place, so that a change of activation during loading and
    // moving does not close it; the last line of the method turns it on.
    owned->SetAutoClose(FALSE);
    owned->SetParent(this);
    if (m_pTrayHandler != nullptr) {
        owned->SetDuiHandler(m_pTrayHandler);
    }
    CDuiMenu* menu = CDlgPopup::GiveToWindow(std::move(owned), [&](CDuiMenu& made) {
        return made.LoadXmlFile(menuName, this, cursor.x, cursor.y, MSG_POPUP_MENU);
    });
    if (menu == nullptr) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"Tray menu %s could not be opened", menuName.GetString());
        return;
    }
    // Above the cursor, kept on the screen.
    CRect rc;
    // A 200 by 120 menu with its corner at (1800, 1000) moves up to top 880. On a screen 1920 wide
    // its right edge, 2000, is too far, so it moves left by its own width to 1600.
    menu->GetWindowRect(&rc);
    rc.OffsetRect(0, -rc.Height());
    if (rc.right > GetSystemMetrics(SM_CXSCREEN)) {
        rc.OffsetRect(-rc.Width(), 0);
    }
    // Moves the top to 10 whatever it was: a top of -30 is shifted by 40.
    if (rc.top < 0) {
        rc.OffsetRect(0, 10 - rc.top);
    }
    menu->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoClose(TRUE);
}

// Dropping files is on unless the setting is exactly "0". OnDropFiles reads the same setting again
// to choose who gets the files.
void CDlgBase::PreSubclassWindow() {
    if (DuiSystem::Instance()->GetConfig(L"enableDragFile") != L"0") {
        DragAcceptFiles(TRUE);
    }
    CDialog::PreSubclassWindow();
}

void CDlgBase::OnDropFiles(HDROP drop) {
    const CString mode = DuiSystem::Instance()->GetConfig(L"enableDragFile");
    POINT point{};
    // DragQueryPoint gives zero for a drop outside the client area. The files are then not offered
    // to the current control but may still become the background.
    const bool toControls = DragQueryPoint(drop, &point) && m_pControl != nullptr;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t buffer[MAX_PATH] = {};
        DragQueryFileW(drop, i, buffer, MAX_PATH);
        const CString path(buffer);
        const DWORD attributes = GetFileAttributesW(path);
        // Folders are skipped. A path whose attributes can't be read is not taken for a folder and
        // goes on.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            continue;
        }
        // Mode "2" leaves the control out and mode "1" leaves the background out. With another
        // value the control is asked first, and a picture it declines becomes the background.
        if (mode != L"2" && toControls && m_pControl->OnDropFile(CPoint(point), path)) {
            continue;
        }
        // One picture is enough: the loop ends here, and files after it are not looked at, not
        // even for the control. The break still reaches DragFinish, which frees the drop's memory.
        if (mode != L"1" && HasPictureExtension(path)) {
            LoadBackgroundFile(path);
            DuiSystem::SetSkinSetting(2, 0, 0, path);
            DuiSystem::ResetAllDialogSkins();
            break;
        }
    }
    DragFinish(drop);
}

// ---- Function-button drag ------------------------------------------------------------------------

void CDlgBase::BeginDragControl(CControlBase* control, const CString& windowXml, const CString& page,
                                const CString& mode, const CString& extra) {
    // This only arms the drag. TrackItemDrag starts it once the pointer has moved far enough, and
    // OnEndDragControl uses the strings kept here to load the page or open the window.
    m_pDragControl = control;
    m_bDragPending = TRUE;
    m_strDragWindowXml = windowXml;
    m_strDragPage = page;
    m_strDragMode = mode;
    m_strDragExtra = extra;
    // With the capture, moves and the release keep coming here when the pointer leaves the window.
    if (GetCapture() != this) {
        SetCapture();
    }
}

void CDlgBase::TrackItemDrag(UINT flags, CPoint point) {
    // Either axis is enough, and the distance must exceed the threshold: after a press at (100,
    // 100), (103, 103) still waits while (104, 100) starts the drag.
    if (m_bDragPending && (std::abs(point.x - m_ptPress.x) > kDragThreshold ||
                           std::abs(point.y - m_ptPress.y) > kDragThreshold)) {
        m_bItemDragging = TRUE;
        m_bDragPending = FALSE;
        m_bVisibleRectPending = 1;
    }
    if (!m_bItemDragging) {
        // No drag yet: a drop ended in this state is tested at (-1, -1), not at a point left from
        // an earlier drag.
        m_ptDrag = CPoint(-1, -1);
        return;
    }
    m_ptDrag = point;
    for (CControlBase* control : m_vecControl) {
        if (control->GetName() != L"layout_full") {
            continue;
        }
        // Sent once per drag, when the pointer first enters a layout_full control; the flag is set
        // again when the next drag starts.
        if (m_bVisibleRectPending && control->PtInRect(point)) {
            DuiSystem::CallDuiHandler(0, L"visibleRect", 0, 0, 0);
            control->UpdateControl(TRUE);
            m_bVisibleRectPending = 0;
        }
        control->OnMouseHover(flags, point);
    }
}

void CDlgBase::EndItemDragOnCaptureLoss() {
    // A pending drag ends here as well as a running one. FinishItemDrag clears m_pDragControl and
    // both flags, so a capture loss after the end does nothing.
    if ((m_bItemDragging || m_bDragPending) && m_pDragControl != nullptr) {
        SetCursor(nullptr);
        OnEndDragControl();
    }
}

void CDlgBase::OnEndDragControl() {
    // Zero means that no control took the page, and it opens as a window of its own. This must
    // come before FinishItemDrag, which empties the page and the mode.
    if (DropOnControl(m_ptDrag.x, m_ptDrag.y, m_strDragPage, m_strDragMode) == 0) {
        DuiSystem::ShowDuiDialog(m_strDragWindowXml, this, CString(), FALSE);
    }
    FinishItemDrag();
}

void CDlgBase::FinishItemDrag() {
    if (m_pDragControl != nullptr) {
        const RECT rect = m_pDragControl->GetRect();
        m_pDragControl->SetRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    m_bItemDragging = FALSE;
    m_bDragPending = FALSE;
    m_pDragControl = nullptr;
    m_strDragPage.Empty();
    m_strDragMode.Empty();
    m_strDragExtra.Empty();
    // A copy, so that a control added or removed from within OnDragEnd does not break the loop.
    const std::vector<CControlBase*> controls = m_vecControl;
    for (CControlBase* control : controls) {
        control->OnDragEnd();
        control->UpdateControl(TRUE);
    }
}

// The first control in the list that holds the point and is not a "rect" settles the drop: its
// result is returned even when it is zero, and later controls are not asked.
LRESULT CDlgBase::DropOnControl(int x, int y, const CString& page, const CString& mode) {
    const CPoint point(x, y);
    for (CControlBase* control : m_vecControl) {
        if (control->IsClassName(L"rect") || !control->PtInRect(point)) {
            continue;
        }
        return control->IsDropTarget() ? control->LoadSplitPage(page, mode)
                                       : control->DropOnSplitTarget(point, page, mode);
    }
    return 0;
}

// ---- Layout state --------------------------------------------------------------------------------

void CDlgBase::SaveLayoutState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    if (!value.IsObject()) {
        value.SetObject();
    }
    // The controls write their members straight into this object, beside "xml". The handler's
    // state goes into an object of its own, so its member names can't clash with theirs.
    value.AddMember("xml", StateText(m_strXmlFile, allocator), allocator);
    for (CControlBase* control : m_vecControl) {
        control->SaveState(value, allocator);
    }
    if (m_pDuiHandler != nullptr) {
        rapidjson::Value handler;
        m_pDuiHandler->SaveState(handler, allocator);
        if (handler.IsObject()) {
            value.AddMember("handler", handler, allocator);
        }
    }
}

void CDlgBase::LoadLayoutState(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return;
    }
    // Each control finds its own member: by a table made once, not one by one.
    const DuiStateLookup lookup(value);
    // lookup is not passed on; it has to stay in scope while the controls read their state.
    for (CControlBase* control : m_vecControl) {
        control->LoadState(value);
    }
    if (m_pDuiHandler != nullptr) {
        // State saved without a handler object leaves the handler as it is.
        const auto handler = value.FindMember("handler");
        if (handler != value.MemberEnd() && handler->value.IsObject()) {
            m_pDuiHandler->LoadState(handler->value);
        }
    }
}

// ---- Single-instance hand-off -----------------------------------------------------------------

LRESULT CDlgBase::OnIpcMessage(WPARAM wParam, LPARAM) {
    DuiSystem* ui = DuiSystem::Instance();
    // Only the dialog at index 0 answers, and only to this application's id. Both are tested
    // before TakeIpcMessage, so other messages leave the block where it is.
    if (DuiSystem::GetDuiDialog(0) != this || wParam != ui->GetAppResourceId()) {
        return 0;
    }
    DuiIpcMessage block{};
    if (!ui->TakeIpcMessage(block)) {
        return 0;
    }
    const CString appName(platform::FromUtf16(std::u16string_view(block.szAppName)).c_str());
    if (appName != ui->GetConfig(L"appMutex")) {
        return 0;
    }
    const CString controlName(platform::FromUtf16(std::u16string_view(block.szControlName)).c_str());
    // The last argument points to the local block and holds only until this method returns; a
    // handler that needs the data later must copy it.
    DuiSystem::CallDuiHandler(static_cast<UINT>(block.nControlId), controlName, static_cast<UINT>(block.uMsg),
                              static_cast<WPARAM>(block.wParam), reinterpret_cast<LPARAM>(&block));
    return 1;
}
