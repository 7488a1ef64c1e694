/*
 * Builds dialog windows from registered or directly supplied templates and runs them modal or
 * modeless. Create and DoModal each choose an owner and then share CreateFromTemplate, which makes
 * the window hidden, sends WM_INITDIALOG and only then shows it. EndDialog stores the result and
 * stops the modal loop; DoModal, waiting on that loop, restores the owner and destroys the window.
 * The handlers may end or destroy the dialog at any of these points, so the state is tested again
 * after each one.
 */
#include "platform/mfc/Dialog.h"

#include <map>
#include <mutex>

#include "platform/display/Display.h"
#include "platform/mfc/WinApp.h"

namespace {

// The program's dialog templates. Held in a function so that a template can
// be registered from any static initialiser.
struct TemplateTable {
    std::mutex lock;
    std::map<UINT, DialogTemplate> templates;  // guarded by lock
};

TemplateTable& Templates() {
    static TemplateTable* table = new TemplateTable();  // lives until the process ends
    return *table;
}

// Dialog units to pixels at the screen's DPI.
int UnitsToPixelsX(int units, int dpi) {
    // Multiplies before dividing to keep the fraction: 320 units are 480 pixels at 96 DPI and 720
    // at 144.
    return units * 6 * dpi / (4 * 96);
}
int UnitsToPixelsY(int units, int dpi) {
    return units * 13 * dpi / (8 * 96);
}

}  // namespace

void AfxRegisterDialogTemplate(UINT id, const DialogTemplate& dialogTemplate) {
    TemplateTable& table = Templates();
    std::lock_guard lock(table.lock);
    table.templates[id] = dialogTemplate;
}

// Returns a copy, so the caller can use it after the lock is released, even if the id is
// registered again.
DialogTemplate AfxFindDialogTemplate(UINT id) {
    TemplateTable& table = Templates();
    std::lock_guard lock(table.lock);
    const auto found = table.templates.find(id);
    return found == table.templates.end() ? DialogTemplate{} : found->second;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    // An id of 0 keeps the one given to the constructor.
    m_templateId = templateId ? templateId : m_templateId;
    if (parent) {
        m_pParentWnd = parent;
    }
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // The dialog may itself be the main window, and it must not become its own owner.
    if (!owner && AfxGetMainWnd() && AfxGetMainWnd() != this) {
        owner = AfxGetMainWnd()->m_hWnd;
    }
    return CreateFromTemplate(owner);
}

BOOL CDialog::InitModalIndirect(const DialogTemplate& dialogTemplate, CWnd* parent) {
    m_indirectTemplate = dialogTemplate;
    if (parent) {
        m_pParentWnd = parent;
    }
    return TRUE;
}

BOOL CDialog::CreateFromTemplate(HWND owner) {
    // A template given to InitModalIndirect stays in the dialog and takes precedence over any id
    // on later runs too.
    const DialogTemplate dialogTemplate =
        m_indirectTemplate ? *m_indirectTemplate : AfxFindDialogTemplate(m_templateId);
    const int dpi = platform::CurrentDisplay().Screen().dpi;
    POINT position{UnitsToPixelsX(dialogTemplate.x, dpi), UnitsToPixelsY(dialogTemplate.y, dpi)};
    if (owner && !(dialogTemplate.style & DS_ABSALIGN)) {
        ::ClientToScreen(owner, &position);
    }
    // The window is made hidden; WM_INITDIALOG runs before it is shown.
    if (!CreateEx(dialogTemplate.exStyle, L"#32770", dialogTemplate.caption.c_str(),
                  dialogTemplate.style & ~WS_VISIBLE, position.x, position.y,
                  UnitsToPixelsX(dialogTemplate.cx, dpi), UnitsToPixelsY(dialogTemplate.cy, dpi), owner,
                  nullptr)) {
        return FALSE;
    }
    // OnInitDialog may destroy the window, so the steps after it work from this local handle and
    // the local template.
    const HWND hwnd = m_hWnd;
    const LRESULT takeFocus = ::SendMessageW(hwnd, WM_INITDIALOG, 0, 0);
    if (!::IsWindow(hwnd)) {
        return FALSE;  // ended and destroyed inside OnInitDialog
    }
    // Skipped when OnInitDialog has already shown the dialog or ended it; an ended dialog must not
    // flash up.
    if ((dialogTemplate.style & WS_VISIBLE) && !::IsWindowVisible(hwnd) &&
        !platform::GetDialogEndResult(hwnd, nullptr)) {
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    // A nonzero answer to WM_INITDIALOG asks for the focus to be set; OnInitDialog answers FALSE
    // when it has placed the focus itself.
    if (takeFocus && ::IsWindowVisible(hwnd) && ::GetActiveWindow() == hwnd) {
        ::SetFocus(hwnd);
    }
    return TRUE;
}

HWND CDialog::ModalOwner() const {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner && AfxGetMainWnd() && AfxGetMainWnd() != this) {
        owner = AfxGetMainWnd()->m_hWnd;
    }
    if (owner && !::IsWindow(owner)) {
        owner = nullptr;
    }
    // The owner of a modal dialog is a top-level window.
    return owner ? GetAncestor(owner, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal() {
    const HWND owner = ModalOwner();
    // Records whether this run disabled the owner. An owner already disabled, for example by an
    // outer dialog, is left disabled at the end.
    bool enableOwner = false;
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        enableOwner = true;
    }
    // This is what DoModal returns when the window cannot be made.
    m_nModalResult = -1;
    // Set before the window exists, so that an EndDialog from within OnInitDialog can clear it and
    // the loop is never entered.
    m_nFlags |= WF_CONTINUEMODAL;
    if (CreateFromTemplate(owner) && (m_nFlags & WF_CONTINUEMODAL)) {
        const DWORD flags = MLF_SHOWONIDLE | ((GetStyle() & DS_NOIDLEMSG) ? MLF_NOIDLEMSG : 0);
        RunModalLoop(flags);
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The owner must be enabled before the dialog is destroyed; otherwise the system passes the
    // activation to some other window, as a disabled one cannot take it.
    if (enableOwner && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
    }
    if (owner && ::IsWindow(owner) && m_hWnd && ::GetActiveWindow() == m_hWnd) {
        ::SetActiveWindow(owner);
    }
    if (m_hWnd) {
        DestroyWindow();
    }
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    // Covers both a running loop and a dialog still being created. The window is only hidden
    // below; DoModal destroys it once the loop has returned.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
        EndModalLoop(result);
    }
    if (m_hWnd) {
        ::EndDialog(m_hWnd, result);
    }
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

// An override that does not call this keeps the dialog open, for example when the input is not
// valid.
void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    // The low word is the id of the button or command. An override of OnCommand must pass on IDOK
    // and IDCANCEL for OnOK and OnCancel to run.
    switch (LOWORD(wParam)) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        default:
            return FALSE;
    }
}
