#pragma once
// CFunctionButton ("funcbtn"): a toolbar text button that stands for one
// window of the application. It carries the window's layout (a window name
// or the text of a layout file), a division key and a type; it shows a red
// new-item badge until the user has pressed it once, remembers that press
// in USER\UPDATE\User_Instructions.Ini, and starts a drag of itself when
// pressed, so that the window can be dropped onto a panel of the dialog.
// It keeps the text button's state colours, mouse handling and messages and
// draws a marker bar at its left. UI thread only.

#include <memory>

#include "core/color/Color.h"
#include "ui/controls/TextButton.h"

class CFunctionButton : public CTextButton {
public:
    CFunctionButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"funcbtn"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"funcbtn"; }
    LPCTSTR GetBaseClassName() override { return L"textbtn"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnLButtonDown(UINT flags, CPoint point) override;

    // "win:" + a window name stores the name; any other value names a
    // layout resource whose text is stored.
    void SetWindowXml(const CString& value);

    const CString& GetWindowXml() const { return m_pLayoutText ? *m_pLayoutText : m_strXml; }
    const CString& GetDivision() const { return m_strDiv; }
    const CString& GetType() const { return m_strType; }
    BOOL IsNew() const { return m_bIsNew; }

    // The badge file: "<exe folder>\USER\UPDATE\User_Instructions.Ini".
    static CString GetBadgeFilePath();

protected:
    void RenderFrames(int width, int height) override;

private:
    void ReadBadge();
    void SubstituteLayoutValues();

    CColor m_clrLineColor;  // "crline", opaque white
    CString m_strXml;
    // A layout file's text, shared by the buttons that name the file, until
    // a press fills its values in (then m_strXml holds the button's copy).
    std::shared_ptr<const CString> m_pLayoutText;
    CString m_strDiv;
    CString m_strType;
    BOOL m_bIsNew = TRUE;
};
