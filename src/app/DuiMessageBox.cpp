/*
 * Shows a message box built from the resource dialog "dlg_msgbox": it creates the dialog by name,
 * sets text, position, title, button row, icon and width as control values, then runs it modally.
 * The values have to be set before DoModal, and the dialog is removed right after it, so nothing
 * may touch it once the end code has been read.
 */
#include "app/DuiMessageBox.h"

#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiShownText.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Only bits 4 to 7 count: MB_YESNO | MB_ICONWARNING is 0x34, which masks to 0x30 and gives the
// warning icon. Plain MB_YESNO masks to 0 and gets the check mark.
const wchar_t* IconOfType(UINT type) {
    switch (type & 0xF0) {
        case 0x10:
            return L"skin:IDB_ICON_ERROR";
        case 0x20:
            return L"skin:IDB_ICON_QUESTION";
        case 0x30:
            return L"skin:IDB_ICON_WARN";
        case 0x40:
            return L"skin:IDB_ICON_INFO";
        default:
            return L"skin:IDB_ICON_CHECK";
    }
}

}  // namespace

int DuiMessageBox(const CString& text, const CString& title, UINT type, int width, const CString& position) {
    CDlgBase* box = DuiSystem::CreateDuiDialog(L"dlg_msgbox", nullptr, CString(), TRUE, 0, TRUE);
    if (box == nullptr) {
        return 0;
    }
    box->SetControlValue(L"msgbox.text", L"title", BoundShownText(text));
    if (!position.IsEmpty()) {
        box->SetControlValue(L"msgbox.text", L"pos", position);
    }
    if (!title.IsEmpty()) {
        box->SetControlValue(L"msgbox.title", L"title", title);
    }
    // All ten rows are written, so the rows not chosen are hidden: for 0x34 the low bits are 4,
    // and only "msgbox.type.4" gets "1".
    for (UINT row = 0; row <= 9; ++row) {
        CString name;
        name.Format(L"msgbox.type.%u", row);
        box->SetControlValue(name, L"show", row == (type & 0xF) ? L"1" : L"0");
    }
    box->SetControlValue(L"msgbox.icon", L"image", IconOfType(type));
    if (width != 0) {
        CString value;
        value.Format(L"%d", width);
        box->SetControlValue(CString(), L"width", value);
    }
    const int result = static_cast<int>(box->DoModal());
    DuiSystem::RemoveDuiDialog(box);
    return result;
}
