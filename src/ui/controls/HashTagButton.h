#pragma once
// CHashTagButton ("tagbtn"): a text button on a fixed amber-and-black pill.
// Sized to its title, it leaves room for the pill's rounded ends. UI thread
// only.

#include "ui/controls/TextButton.h"

class CHashTagButton : public CTextButton {
public:
    CHashTagButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"tagbtn"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"tagbtn"; }
    LPCTSTR GetBaseClassName() override { return L"textbtn"; }
    // The size of "__" + title + "__" ("___" after a two-character title).
    SIZE MeasureTitle() override;
    // The text MeasureTitle measures.
    CString GetPaddedTitle() const;

protected:
    void RenderFrames(int width, int height) override;
};
