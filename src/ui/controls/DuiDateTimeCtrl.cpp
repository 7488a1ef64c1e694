/*
 * Creates a native date-time picker, gives it a font and hands it to the native window host it
 * derives from. The attributes only set flags, which OnInit reads while it builds the picker, so
 * they have to be set before it runs.
 */
#include "ui/controls/DuiDateTimeCtrl.h"

#include <memory>

#include "platform/gdi/WinGdi.h"
#include "ui/controls/DateTimeCtrlDui.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CDuiDateTimeCtrl> g_dateTimeCtrlSlot(DuiControlTable::Application);

constexpr DWORD kPickerStyle = 0x50000000;  // child and visible, default picker styles

}  // namespace

CDuiDateTimeCtrl::CDuiDateTimeCtrl(HWND hWnd, CDuiObject* parent) : CDuiNativeWnd(hWnd, parent) {}

CDuiDateTimeCtrl::~CDuiDateTimeCtrl() {
    // The picker goes before the font it draws with.
    DestroyNativeWnd();
    if (m_hPickerFont != nullptr) {
        DeleteObject(m_hPickerFont);
    }
}

BOOL CDuiDateTimeCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"datetimectrl") {
        return TRUE;
    }
    return CDuiNativeWnd::IsClassName(className);
}

HRESULT CDuiDateTimeCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiNativeWnd::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"notify_duimsg") {
        m_bNotify = ParseBoolValue(value);
        return 1;
    }
    if (name == L"default_empty") {
        m_bDefaultEmpty = ParseBoolValue(value);
        return 1;
    }
    return E_FAIL;
}

// Returns 1 on each path, also when no picker could be made; GetPicker tells the two apart.
int CDuiDateTimeCtrl::OnInit() {
    auto picker = std::make_unique<CDateTimeCtrlDui>(this, m_bNotify);
    if (!picker->Create(kPickerStyle, CRect(0, 0, 0, 0), GetParentDialogWnd(), GetID())) {
        return 1;
    }
    if (m_hPickerFont == nullptr) {
        // Made once and kept in the member, because WM_SETFONT does not pass ownership: the picker
        // goes on using this handle until it is destroyed.
        m_hPickerFont =
            CreateFontW(18, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                        CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微軟正黑體");
    }
    picker->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hPickerFont), TRUE);
    if (m_bDefaultEmpty) {
        // A format of one space makes the picker show nothing, although the native control still
        // holds a date.
        picker->SetFormat(L" ");
        picker->SetBlank(true);
    }
    // Ownership is released only after the host accepts the window; if it refuses, the unique_ptr
    // still deletes the picker.
    if (SetNativeWnd(picker.get())) {
        picker.release();  // the host owns it now
    }
    return 1;
}

CDateTimeCtrlDui* CDuiDateTimeCtrl::GetPicker() const {
    return dynamic_cast<CDateTimeCtrlDui*>(GetNativeWnd());
}
