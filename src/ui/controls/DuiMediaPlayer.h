#pragma once
// CDuiMediaPlayer ("mediaplayer"): the media player class in a layout,
// playing its "url" (a file of the program folder, "skin:" name or an
// http(s) address) through the web engine's media playback. Hidden, the
// player is made invisible; shown, it shows in full. UI thread only.

#include "ui/controls/DuiActiveX.h"

class CDuiMediaPlayer : public CDuiActiveX {
public:
    CDuiMediaPlayer(HWND hWnd, CDuiObject* parent) : CDuiActiveX(hWnd, parent) {}

    static LPCTSTR GetClassNameStatic() { return L"mediaplayer"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"mediaplayer"; }
    LPCTSTR GetBaseClassName() override { return L"activex"; }
    void SetWindowVisible(BOOL show) override;
    void InitClsid() override { SetClsid(CLSID_WindowsMediaPlayer); }
    int Navigate(const CString& url) override;

    // The control's object as a player; null without one.
    IMediaPlayer* GetPlayer() const { return dynamic_cast<IMediaPlayer*>(GetObject()); }
};
