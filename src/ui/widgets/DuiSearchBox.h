#pragma once
// CDuiSearchBox ("search_box"): a one-line search field built from five
// children it creates itself: a rounded background, an edit, a cancel button
// that clears the text, a thin divider and a search button. It shows a
// default text while empty, may submit by itself once enough characters are
// typed, and reports a submitted search to its handlers as control message
// 29 with the text. The chat box derives from it. UI thread only.

#include "platform/gdiplus/GdiplusTypes.h"
#include "ui/toolkit/ControlBaseFont.h"

class CDuiEdit;
class CRectangle;

// A submitted search: wParam 0, lParam the text (a wide string valid during
// the call).
constexpr UINT MSG_SEARCH_SUBMIT = 29;

class CDuiSearchBox : public CControlBaseFont {
public:
    CDuiSearchBox(HWND hWnd, CDuiObject* parent);
    ~CDuiSearchBox() override;

    static LPCTSTR GetClassNameStatic() { return L"search_box"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"search_box"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int Load(DuiXmlNode element) override;
    int OnInit() override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTitle(const CString& title) override;
    HRESULT SetFontByName(const CString& fontName, BOOL loading) override;

    virtual void OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnCancelMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void SubmitSearch();

    void RestoreDefaultText();
    void AutoSearch();
    void UpdateCancelButton();

    CDuiEdit* GetEdit() const { return m_pEdit; }
    CControlBase* GetCancelButton() const { return m_pCancelButton; }
    CControlBase* GetSearchButton() const { return m_pSearchButton; }
    const CString& GetDefaultText() const { return m_strDefaultText; }
    // The edit's text; empty while it shows the default text.
    CString GetSearchText();

protected:
    // The name of a part of the box a layout child may restyle; null when
    // the name is no part's.
    virtual CControlBase* FindPart(const CString& name);
    // The edit's text as it stands (the native edit's while one exists).
    CString GetEditText();
    void SetEditText(const CString& text);
    // Sends an event to the handlers on behalf of a child.
    static void CallHandlerOf(CControlBase* child, UINT message, WPARAM wParam, LPARAM lParam);

    Gdiplus::ARGB m_clrFrame = 0xFF000000;
    Gdiplus::ARGB m_clrText = 0xFF000000;
    Gdiplus::ARGB m_clrBack = 0xFF000000;
    CString m_strDefaultText;
    CRectangle* m_pBackground = nullptr;  // children, owned by the child list
    UINT m_uBackgroundId = 0;
    CDuiEdit* m_pEdit = nullptr;
    UINT m_uEditId = 0;
    CControlBase* m_pCancelButton = nullptr;
    UINT m_uCancelButtonId = 0;
    CRectangle* m_pDivider = nullptr;
    CControlBase* m_pSearchButton = nullptr;
    UINT m_uSearchButtonId = 0;
    int m_nAutoSearch = -1;
    CString m_strFontName;
    BOOL m_bCancelButton = TRUE;
    bool m_bLoaded = false;
};
