#pragma once
// CTextButton ("textbtn"): a button that is only its title, drawn in one
// colour per state (normal, hover, pressed, disabled), optionally with a
// marker bar in the line colour at its left and a bold hover look. The four
// looks are rendered together into the control's memory DC; hover and press
// only switch the frame shown. It reports a press (message 1) and a click
// (message 2) to its parent. The base of the background and hashtag text
// buttons and of the function button. UI thread only.

#include "core/color/Color.h"
#include "ui/controls/DuiButton.h"
#include "ui/toolkit/ControlBaseFont.h"

namespace Gdiplus {
class GraphicsPath;
}

class CTextButton : public CControlBaseFont {
public:
    CTextButton(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"textbtn"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"textbtn"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

    enum Mode { ModeNormal = 0, ModeHoverBold = 1 };

    int GetButtonState() const { return m_enButtonState; }
    int GetMode() const { return m_nMode; }
    BOOL HasMarker() const { return m_bTextType; }
    Gdiplus::ARGB GetLineColor() const { return m_clrLine; }
    // The text colour of a state (0 normal .. 3 disabled).
    CColor& GetStateColor(int state) { return m_clrText[state & 3]; }

protected:
    // Draws the cached frames of the current size while the rendering is
    // stale, then copies the frame of the current state to the target.
    void DrawCachedFrames(CDC& dc);
    // Renders the four frames into the memory DC, over the backgrounds;
    // only the frame DrawCachedFrames aims at (RendersFrame), the others
    // falling outside the clip.
    virtual void RenderFrames(int width, int height);
    bool RendersFrame(int frame) const { return m_nRenderedFrame < 0 || frame == m_nRenderedFrame; }
    void CopyBackgrounds(CDC& dc);
    // The four text colours resolved now, in state order.
    void ResolveTextColors(Gdiplus::ARGB (&colors)[4]);
    // The rounded outline of the background shapes: top edge, top-right
    // arc, right edge, bottom-right arc, bottom edge, bottom-left arc, left
    // edge, top-left arc.
    static void AddRoundedOutline(Gdiplus::GraphicsPath& path, float x, float y, float width, float height,
                                  float radiusX, float radiusY);
    // The state after a mouse event, with a repaint from the cache when it
    // changed; whether it changed.
    BOOL ChangeState(int state);

    Gdiplus::ARGB m_clrLine = 0xFF000000;  // resolved when read
    BOOL m_bTextType = FALSE;              // marker bar
    int m_nMode = ModeNormal;
    CColor m_clrText[4] = {CColor(0xFF2786E6), CColor(0xFF5DA9F2), CColor(0xFF1570EB), CColor(0xFF808080)};
    int m_enButtonState = enBSNormal;

private:
    int m_nRenderedFrame = -1;  // the frame the memory DC is aimed at, -1 all
};
