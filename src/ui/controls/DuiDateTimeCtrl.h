#pragma once
// CDuiDateTimeCtrl ("datetimectrl"): a date-time picker window hosted at
// the control's place. It can start blank ("default_empty") and report the
// keys pressed in the picker to its handler ("notify_duimsg", message 13).
// UI thread only.

#include "ui/controls/DuiNativeWnd.h"

class CDateTimeCtrlDui;

class CDuiDateTimeCtrl : public CDuiNativeWnd {
public:
    CDuiDateTimeCtrl(HWND hWnd, CDuiObject* parent);
    ~CDuiDateTimeCtrl() override;

    static LPCTSTR GetClassNameStatic() { return L"datetimectrl"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"datetimectrl"; }
    LPCTSTR GetBaseClassName() override { return L"nativewnd"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int OnInit() override;

    // The picker, null before initialisation or when it could not be made.
    CDateTimeCtrlDui* GetPicker() const;
    bool IsNotify() const { return m_bNotify; }
    bool IsDefaultEmpty() const { return m_bDefaultEmpty; }

private:
    HFONT m_hPickerFont = nullptr;  // owned
    bool m_bNotify = false;
    bool m_bDefaultEmpty = false;
};
