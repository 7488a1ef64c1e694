#pragma once
// CDuiMediaPlayer ("mediaplayer"): the media player class in a layout. The
// class is not among the components this system provides, so the control
// stays empty and Navigate does nothing. UI thread only.

#include "ui/controls/DuiActiveX.h"

class CDuiMediaPlayer : public CDuiActiveX {
public:
    CDuiMediaPlayer(HWND hWnd, CDuiObject* parent) : CDuiActiveX(hWnd, parent) {}

    static LPCTSTR GetClassNameStatic() { return L"mediaplayer"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"mediaplayer"; }
    LPCTSTR GetBaseClassName() override { return L"activex"; }
    void InitClsid() override { SetClsid(CLSID_WindowsMediaPlayer); }
    int Navigate(const CString& url) override;
};
