#pragma once
// MFC's CDialog: a window of the dialog class "#32770" made from a dialog
// template, shown modal (DoModal) or modeless (Create).
//
// Creation order: WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
// WM_INITDIALOG (OnInitDialog); then, when the template has WS_VISIBLE and
// the dialog did not show itself, it is shown (SW_SHOWNORMAL).
// DoModal disables the owner (the parent's top-level window, else the main
// window), runs the modal loop until EndDialog, enables the owner again,
// gives it back the activation, destroys the window and returns the result.
// Timers, posted messages and messages sent from other threads keep flowing
// in the loop, and in loops nested in it.

#include <optional>
#include <string>

#include "platform/mfc/Wnd.h"

// A dialog template: styles, position and size in dialog units (a unit is
// a quarter of the average character width, 6 pixels, and an eighth of the
// character height, 13 pixels, at 96 DPI), caption. Without DS_ABSALIGN the
// position is relative to the owner's client area.
struct DialogTemplate {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 320;
    short cy = 200;
    std::wstring caption;
};

// The program's dialog resources: the template of an id. An id without a
// template gets the default one above.
void AfxRegisterDialogTemplate(UINT id, const DialogTemplate& dialogTemplate);
DialogTemplate AfxFindDialogTemplate(UINT id);

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    using CWnd::Create;
    // Modeless: makes the window (from `templateId`, or the constructor's).
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    // Makes the next DoModal or Create build the window from this template
    // held by the dialog instead of a registered one.
    BOOL InitModalIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    // Ends a modal run with the result (the run's DoModal returns it) and
    // hides the dialog; a modeless dialog is only hidden.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    UINT m_templateId = 0;

private:
    std::optional<DialogTemplate> m_indirectTemplate;

    BOOL CreateFromTemplate(HWND owner);
    HWND ModalOwner() const;
};
