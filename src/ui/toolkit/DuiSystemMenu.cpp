// The toolkit's one-call popup menu under a control.

#include <memory>
#include <utility>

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
    // Ours until its window exists; a menu that got none is deleted there.
    auto owned = std::make_unique<CDuiMenu>(GetDefaultFont(CString()), 14, 0);
    // Not closed by losing activation while it is being set up.
    owned->SetAutoClose(FALSE);
    owned->SetParent(control);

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

    CDuiMenu* menu = CDlgPopup::GiveToWindow(std::move(owned), [&](CDuiMenu& made) -> BOOL {
        if (!layout.IsEmpty()) {
            return made.LoadXmlFile(layout, owner, point.x, point.y, MSG_POPUP_MENU, CString());
        }
        if (!made.Create(owner, point.x, point.y, MSG_POPUP_MENU)) {
            return FALSE;
        }
        made.SetFrameSize(frameSize);
        made.SetFrameWidth(frameWidth);
        made.SetMenuWidth(menuWidth);
        made.SetItemHeight(itemHeight);
        made.SetLeftMargin(leftMargin);
        made.SetBackImage(L"skin:IDB_MENU_BACK");
        return TRUE;
    });
    if (menu == nullptr) {
        // Nobody would ever close or delete a menu without a window.
        LogEvent(4, L"Popup menu %s could not be opened", layout.GetString());
        return nullptr;
    }
    if (initialiser) {
        initialiser(menu);
    }
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoClose(TRUE);
    return menu;
}
