#pragma once
// CDuiRichEdit ("richedit"): text entry without a window of its own. The
// platform's windowless text services run against a CTxtWinHost: they paint
// into the dialog's DC inside the control's text rectangle and take the
// control's keys as window messages. Around the text the control paints its
// background strip, a left image and a small image like the edit. A panel,
// so it keeps a panel's attributes and children. The flags take effect when
// the text services are made (at initialisation). UI thread only.

#include <memory>
#include <vector>

#include "core/color/Color.h"
#include "platform/window/EditControl.h"
#include "ui/toolkit/DuiPanel.h"

class CTxtWinHost;

namespace Gdiplus {
class Image;
}

class CDuiRichEdit : public CDuiPanel {
public:
    CDuiRichEdit(HWND hWnd, CDuiObject* parent);
    ~CDuiRichEdit() override;

    static LPCTSTR GetClassNameStatic() { return L"richedit"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"richedit"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    // The panel's loading, then the initialisation that makes the text
    // services (a panel's loading alone never initialises).
    int Load(DuiXmlNode element) override;
    int OnInit() override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL HitTestRightImage(CPoint point) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    void SetWindowVisible(BOOL) override {}
    void SetDisable(BOOL disable) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    // Composed text: the input method's messages and characters that no key
    // of this control gave.
    BOOL OnControlTextInput(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTitleText(const CString& title) override;

    virtual HRESULT SendTextMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL RedrawOnViewChange() { return TRUE; }
    virtual void OnTxNotify(DWORD code, void* data);

    HRESULT SetLeftImage(const CString& value, BOOL loading);
    HRESULT SetSmallImage(const CString& value, BOOL loading);

    // ---- What the host and tests read --------------------------------------------
    CTxtWinHost* GetHost() const { return m_pTwh; }
    CString GetText() const;
    BOOL IsRichText() const { return m_bRich; }
    COLORREF GetTextColorRef();
    int GetMaxChar() const { return m_nMaxChar; }
    const RECT& GetTextRect() const { return m_rcText; }
    int GetImageState() const { return m_enImageState; }
    bool IsActive() const { return m_bIsActive; }

private:
    void CreateTextHost();
    // Step 7: the "file" attribute's text, read with its length.
    void LoadTextFile();
    CRect SmallImageRect() const;
    bool ChangeStates(int imageState, int controlState);
    // The mouse handlers' end: stores the states; a change repaints with
    // re-rendering and answers TRUE.
    BOOL RepaintOnStateChange(int imageState, int controlState);
    DWORD StyleBits() const;
    // Drops the character the window's message loop translated from the key
    // just taken: that key's character was already typed from its code.
    void DropKeyTranslation();

    Gdiplus::Image* m_pLeftImage = nullptr;
    SIZE m_sizeLeftImage{0, 0};
    int m_nLeftImageCount = 0;
    Gdiplus::Image* m_pSmallImage = nullptr;
    SIZE m_sizeSmallImage{0, 0};
    bool m_bIsSmallImage = false;
    int m_nSmallImageCount = 0;
    bool m_bIsActive = false;
    bool m_bDown = false;
    int m_enImageState = 0;
    int m_enControlState = 0;
    RECT m_rcText{0, 0, 0, 0};
    CString m_strFile;
    // The file's bytes, held so that every rich edit naming that version of
    // the file shares one read, however large.
    std::shared_ptr<const std::vector<BYTE>> m_pFileData;
    CTxtWinHost* m_pTwh = nullptr;  // one reference held
    BOOL m_bPassword = FALSE;
    BOOL m_bMultiLine = FALSE;
    BOOL m_bWantReturn = TRUE;
    BOOL m_bWantCtrlReturn = TRUE;
    BOOL m_bHScrollBar = FALSE;
    BOOL m_bVScrollBar = FALSE;
    BOOL m_bAutoHScroll = FALSE;
    BOOL m_bAutoVScroll = FALSE;
    BOOL m_bReadOnly = FALSE;
    BOOL m_bNumber = FALSE;
    BOOL m_bRich = TRUE;
    BOOL m_bWordWrap = FALSE;
    CColor m_clrText{static_cast<DWORD>(0xFF000000)};
    int m_nMaxChar = 0x7FFF;
    int m_nStartChar = -1;
    int m_nEndChar = -1;
    DWORD m_dwStyle = ES_MULTILINE;
    bool m_bInited = false;
    bool m_bForwardingKey = false;  // while F5 goes to the window as a character
};
