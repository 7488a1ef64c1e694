// The toolkit's one-call popup menu under a control.

#include "platform/mfc/Wnd.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"

CDuiMenu* DuiSystem::ShowPopupMenu(const CString& layout, CControlBase* control, int posCount,
                                   const DuiPosItem* posItems, int frameSize, int frameWidth, int menuWidth,
                                   int itemHeight, int leftMargin,
                                   const std::function<void(CDuiMenu*)>& initialiser) {
    if (control == nullptr) {
        return nullptr;
    }
    auto* menu = new CDuiMenu(GetDefaultFont(CString()), 14, 0);
    // Not closed by losing activation while it is being set up.
    menu->SetAutoClose(FALSE);
    menu->SetParent(control);

    const RECT rc = control->GetRect();
    POINT point;
    if (posCount >= 2 && posItems != nullptr) {
        point.x = ResolvePosItem(posItems[0], rc.left, rc.right);
        point.y = ResolvePosItem(posItems[1], rc.top, rc.bottom);
    } else {
        point.x = rc.left + (rc.right - rc.left) / 2;
        point.y = rc.bottom;
    }
    control->ClientToScreen(point);
    HWND ownerHwnd = nullptr;
    if (IDuiDialog* dialog = control->GetParentDialog(TRUE)) {
        ownerHwnd = dialog->GetDialogHWND();
    }
    if (ownerHwnd == nullptr) {
        // A control outside any dialog: its own window owns the menu.
        ownerHwnd = control->GetHWND();
    }
    CWnd* owner = ownerHwnd != nullptr ? CWnd::FromHandle(ownerHwnd) : nullptr;

    BOOL made = FALSE;
    if (!layout.IsEmpty()) {
        made = menu->LoadXmlFile(layout, owner, point.x, point.y, MSG_POPUP_MENU, CString());
    } else {
        made = menu->Create(owner, point.x, point.y, MSG_POPUP_MENU);
        if (made) {
            menu->SetFrameSize(frameSize);
            menu->SetFrameWidth(frameWidth);
            menu->SetMenuWidth(menuWidth);
            menu->SetItemHeight(itemHeight);
            menu->SetLeftMargin(leftMargin);
            menu->SetBackImage(L"skin:IDB_MENU_BACK");
        }
    }
    if (!made || menu->GetSafeHwnd() == nullptr) {
        // Nobody would ever close or delete a menu without a window.
        LogEvent(4, L"Popup menu %s could not be opened", layout.GetString());
        if (menu->GetSafeHwnd() != nullptr) {
            menu->DestroyWindow();
        } else {
            delete menu;
        }
        return nullptr;
    }
    if (initialiser) {
        initialiser(menu);
    }
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoClose(TRUE);
    return menu;
}
