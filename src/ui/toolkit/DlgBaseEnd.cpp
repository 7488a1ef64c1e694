// System buttons, WM_CLOSE, minimise and maximise, the ends of a dialog
// (message 1029), the animation and named timers, tasks run on the dialog's
// thread, and the dialog's message box.

#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgBaseInternal.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiShownText.h"
#include "ui/toolkit/DuiSystem.h"

#include "ui/toolkit/DuiTaskQueue.h"

namespace {

// Nothing on this desktop announces a task bar that hides itself, so a
// maximised window never has to leave it a row of pixels.
bool IsTaskbarAutoHide() {
    return false;
}

// Gives the maximise button one of its two looks.
void SetMaxButtonLook(CControlBase* button, const CString& tooltip, const CString& skin, int imageChange) {
    button->SetAttribute(L"tip", tooltip, FALSE);
    if (auto* withImage = dynamic_cast<CControlBaseFont*>(button)) {
        withImage->SetImageCount(4);
    }
    button->SetAttribute(L"skin", skin, FALSE);
    button->UpdateControl(TRUE);
    CString state;
    state.Format(L"%d", imageChange);
    button->SetAttribute(L"img-change", state, FALSE);
}

}  // namespace

// ---- Control events ----------------------------------------------------------------

LRESULT CDlgBase::OnMessage(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    CControlBase* base = GetBaseControlById(id);
    if (base == nullptr) {
        if (GetControlById(id) != nullptr) {
            OnControlEventById(id, message, wParam, lParam);
        }
        return 0;
    }

    const bool click = message == MSG_BUTTON_UP;
    if (base->IsThisObject(ID_BUTTON_MIN, L"button.min")) {
        if (click) {
            OnMinimize();
        }
    } else if (base->IsThisObject(ID_BUTTON_MAX, L"button.max")) {
        if (click) {
            OnMaximize();
        }
    } else if (base->IsThisObject(ID_BUTTON_MAX, L"button.max.lite")) {
        if (click) {
            OnMaximizeLite();
        }
    } else if (base->IsThisObject(ID_BUTTON_CLOSE, L"button.close")) {
        const CString& action = base->GetAction();
        if (action == L"hide-window") {
            ShowWindow(SW_HIDE);
        } else if (action == L"close-check-window") {
            if (m_pDuiHandler != nullptr) {
                m_pDuiHandler->OnCloseCheck();
            }
            if (click) {
                const HWND hwnd = m_hWnd;
                const int answer = DuiSystem::ShowDuiDialog(L"dlg_CloseWindow", nullptr, CString(), TRUE);
                if (answer == DUI_DIALOG_OK && OwnsWindow(this, hwnd)) {
                    DoNo();
                }
            }
        } else if (click) {
            DoClose();
        }
    } else if (base->IsThisObject(ID_BUTTON_SKIN, L"button.skin")) {
        if (click) {
            OnSkinButton();
        }
    } else {
        // By index: a control event may add or remove base controls.
        for (size_t i = 0; i < m_vecBaseControl.size(); ++i) {
            CControlBase* control = m_vecBaseControl[i];
            if (static_cast<UINT>(control->GetID()) == id) {
                control->OnControlEvent(id, message, wParam, lParam);
            }
        }
    }
    return 0;
}

LRESULT CDlgBase::OnControlEventById(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    for (CControlBase* control : m_vecControl) {
        if (static_cast<UINT>(control->GetID()) == id) {
            control->OnControlEvent(id, message, wParam, lParam);
            break;
        }
    }
    return 0;
}

// ---- Close, minimise, maximise ---------------------------------------------------------

void CDlgBase::OnClose() {
    if (CControlBase* close = GetBaseControl(L"button.close")) {
        if (close->GetAction() == L"hide-window") {
            ShowWindow(SW_HIDE);
        } else {
            DoClose();
        }
        return;
    }
    if (CControlBase* close = GetBaseControl(L"compositequotes.close")) {
        close->SendMessage(MSG_BUTTON_UP, 0, 0);
    }
}

LRESULT CDlgBase::OnMinimize() {
    ShowWindow(SW_MINIMIZE);
    return ShowOwnedPopups(TRUE);
}

LRESULT CDlgBase::OnMaximize() {
    if (IsZoomed()) {
        ShowWindow(SW_RESTORE);
        return 0;
    }
    ShowWindow(SW_SHOWMAXIMIZED);
    NudgeForAutoHideTaskbar();
    return 1;
}

void CDlgBase::OnNcLButtonDblClk(UINT hitTest, CPoint point) {
    CDialog::OnNcLButtonDblClk(hitTest, point);
    if (hitTest == static_cast<UINT>(HTCAPTION) && m_hWnd != nullptr && IsZoomed()) {
        NudgeForAutoHideTaskbar();
    }
}

void CDlgBase::NudgeForAutoHideTaskbar() {
    if (!IsTaskbarAutoHide()) {
        return;
    }
    // A task bar that hides itself shows again only when the pointer reaches
    // the screen edge, which a maximised window would cover.
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, rect.left, rect.top - 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgBase::UpdateMaxButton() {
    CControlBase* button = GetBaseControl(L"button.max");
    if (button == nullptr) {
        return;
    }
    if (IsZoomed()) {
        // A maximised window that already shows the restore look keeps it
        // through further size changes.
        if (button->GetImageChange() == 1 && !button->GetSkin2().IsEmpty()) {
            SetMaxButtonLook(button, L"還原", button->GetSkin2(), 0);
        }
    } else if (!button->GetSkin1().IsEmpty()) {
        SetMaxButtonLook(button, L"最大化", button->GetSkin1(), 1);
    }
}

// ---- Ends ------------------------------------------------------------------------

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
    const int code = static_cast<int>(wParam);
    // A handler that refuses the OK keeps the dialog as it is: open, with its
    // timers running, and (modeless) alive.
    if (code == DUI_DIALOG_OK && m_pDuiHandler != nullptr && !m_pDuiHandler->CheckState()) {
        return 0;
    }
    KillAllTimers();
    if (code == DUI_DIALOG_OK) {
        OnOK();
    } else if (code == DUI_DIALOG_CANCEL) {
        OnCancel();
    } else {
        EndDialog(code);
    }
    // Ending hides the window without WM_SHOWWINDOW: it leaves the shown
    // windows here.
    if (m_hWnd == nullptr || !IsWindowVisible()) {
        DuiSystem::UnregisterShownWindow(this);
    }
    if (m_bModeless) {
        CDuiHandler* handler = m_pDuiHandler;
        // Deletes this dialog: nothing of it may be touched after the call.
        DuiSystem::RemoveDuiDialog(this);
        if (handler != nullptr) {
            DuiSystem::RemoveDuiHandler(handler);
        }
        return 0;
    }
    return 0;
}

// ---- Timers and tasks ----------------------------------------------------------------

void CDlgBase::OnTimer(UINT timerId) {
    if (timerId != 0 && timerId == m_uTimerShown) {
        // One-shot: a derived dialog that waits for it has seen it first.
        KillTimer(m_uTimerShown);
        m_uTimerShown = 0;
        return;
    }
    if (timerId == 0 || timerId != m_uTimerAnimation) {
        return;
    }
    // By index, the length read again each time: a tick may change a list.
    for (size_t i = 0; i < m_vecBaseControl.size(); ++i) {
        m_vecBaseControl[i]->OnTimer();
    }
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        m_vecControl[i]->OnTimer();
    }
}

void CDlgBase::OnNamedTimer(UINT timerId, CString name) {
    DuiSystem::CallDuiHandlerTimer(timerId, name);
}

LRESULT CDlgBase::OnRunTask(WPARAM wParam, LPARAM lParam) {
    return RunPostedTask(wParam, lParam);
}

// ---- Message box ----------------------------------------------------------------------

int CDlgBase::DuiMessageBox(CDuiObject* parent, const CString& text, const CString& caption, UINT type,
                            int width, int height) {
    return DuiMessageBoxAt(parent, text, caption, type, width, height, CString(), CString(), CString());
}

int CDlgBase::DuiMessageBoxAt(CDuiObject* parent, const CString& text, const CString& caption, UINT type,
                              int width, int height, const CString& textPos, const CString& textVAlign,
                              const CString& textAlign) {
    CDlgBase* box =
        DuiSystem::CreateDuiDialog(L"dlg_msgbox", parent, CString(), TRUE, 0, TRUE, 1, 0, CString());
    if (box == nullptr) {
        return 0;
    }
    box->SetControlValue(L"msgbox.text", L"title", BoundShownText(text));
    const std::pair<const wchar_t*, const CString*> placement[] = {
        {L"pos", &textPos}, {L"valign", &textVAlign}, {L"align", &textAlign}};
    for (const auto& [attribute, value] : placement) {
        if (!value->IsEmpty()) {
            box->SetControlValue(L"msgbox.text", attribute, *value);
        }
    }
    if (!caption.IsEmpty()) {
        box->SetControlValue(L"msgbox.title", L"title", caption);
    }
    // One row of buttons per message-box type; only the type's row shows.
    const UINT buttons = type & 0xF;
    for (UINT row = 0; row <= 9; ++row) {
        CString name;
        name.Format(L"msgbox.type.%u", row);
        box->SetControlValue(name, L"show", row == buttons ? L"1" : L"0");
    }
    const wchar_t* icon = L"skin:IDB_ICON_CHECK";
    switch (type & 0xF0) {
        case 0x40:
            icon = L"skin:IDB_ICON_INFO";
            break;
        case 0x20:
            icon = L"skin:IDB_ICON_QUESTION";
            break;
        case 0x30:
            icon = L"skin:IDB_ICON_WARN";
            break;
        case 0x10:
            icon = L"skin:IDB_ICON_ERROR";
            break;
        default:
            break;
    }
    box->SetControlValue(L"msgbox.icon", L"image", icon);
    if (width != 0) {
        CString value;
        value.Format(L"%d", width);
        box->SetControlValue(CString(), L"width", value);
    }
    if (height != 0) {
        CString value;
        value.Format(L"%d", height);
        box->SetControlValue(CString(), L"height", value);
    }
    const int result = static_cast<int>(box->DoModal());
    DuiSystem::RemoveDuiDialog(box);
    return result;
}
