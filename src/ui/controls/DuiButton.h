#pragma once
// CDuiButton ("button"): the toolkit's push button. It is drawn from an image
// strip with one frame per state (normal, hover, pressed, disabled), with an
// optional title, an optional small icon ("img-btn"), a dotted focus frame
// and an optional fade from the normal to the hover frame. All state frames
// and fade frames are rendered in one pass into the control's memory DC, so a
// state change only copies another frame to the screen. It reports a press
// (message 1) and a click (message 2) to its parent. The scroll bars build
// their arrows from it and the styled buttons derive from it. UI thread only.

#include "core/color/Color.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "ui/toolkit/ControlBaseFont.h"

namespace Gdiplus {
class Graphics;
class Image;
}  // namespace Gdiplus

enum enumButtonState {
    enBSNormal = 0,
    enBSHover = 1,
    enBSDown = 2,
    enBSDisable = 3,
};

class CDuiButton : public CControlBaseFont {
public:
    CDuiButton(HWND hWnd, CDuiObject* parent);
    // The scroll bars' arrows: response on, default face, 12 pixels, plain.
    CDuiButton(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, const CString& title = CString(),
               BOOL visible = TRUE, BOOL disabled = FALSE);
    ~CDuiButton() override;

    static LPCTSTR GetClassNameStatic() { return L"button"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"button"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisable(BOOL disabled) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnControlTimer() override;

    // The ARGB text colour of a cached frame: grey for the disabled frame,
    // the "crtext" colour for every other one. Styled buttons override it.
    virtual Gdiplus::ARGB GetStateTextColor(int state);

    // The icon loader of "img-btn": "skin:" names, resource ids (PNG, then
    // BMP) and file names. 1 while loading, else 0; E_FAIL on failure.
    HRESULT SetButtonImage(const CString& value, BOOL loading);
    BOOL LoadButtonImageResource(UINT resourceId, const CString& resourceType);

    // Owners mark the chosen button of a group with it: the pressed frame shows.
    void SetSelected(BOOL selected);
    BOOL GetSelected() const { return m_bSelected; }
    int GetButtonState() const { return m_enButtonState; }
    // Owners put the button back to another state (its cached frame shows).
    void SetButtonState(int state);
    int GetFadeIndex() const { return m_nIndex; }
    int GetFadeSteps() const { return m_nMaxIndex; }
    // The fade frames the cache holds: the fade steps, fewer when the
    // button is too wide or large for all of them to fit one bitmap.
    int GetFadeFrames() const { return m_nFadeFrames; }
    static int FadeFramesThatFit(int steps, int width, int height);
    BOOL IsFadeOn() const { return m_bTimer; }
    BOOL IsAnimating() const { return m_bRunTime; }
    BOOL IsShowFocus() const { return m_bShowFocus; }
    BOOL HasFocusFrame() const { return m_bIsFocus; }
    int GetFrameSide() const { return m_nImgFrameSide; }
    int GetButtonType() const { return m_nBtnType; }
    CColor& GetTextColor() { return m_clrText; }
    CColor& GetButtonColor() { return m_clrBtn; }
    CColor& GetHoverBackground() { return m_clrHoverBack; }
    CColor& GetPressedBackground() { return m_clrFocusBack; }
    const CString& GetPopupName() const { return m_strPopXml; }
    const CString& GetPopupTarget() const { return m_strPopItem; }
    Gdiplus::Image* GetButtonImage() const { return m_pImageBtn; }
    SIZE GetButtonImageSize() const { return m_sizeBtnImage; }
    // The frame of the cache that the screen shows now.
    int GetShownFrame() const;
    // Opens the value list named by "pop_xml" ("dlg_vol:" + layout) beside
    // the button; any other "pop_xml" does nothing.
    void OpenPopup();

protected:
    // Renders frames first..last of the cache, each cut to the shown part of
    // the button: into its own place of the strip, or, when the window keeps
    // no strip for the button, the one frame into the cache's only place.
    // The styled buttons make the picture the frames are drawn from here.
    virtual void RenderFrames(CDC& dc, int first, int last, bool strip, const CRect& shown);
    // Rendering steps of one frame whose whole-button place starts at x, in order.
    void RenderStateFrame(Gdiplus::Graphics& graphics, int frame, int width, int height, BOOL focus);
    void RenderFadeFrame(Gdiplus::Graphics& graphics, int frame, int width, int height);
    void RenderIcon(Gdiplus::Graphics& graphics, int frame, int width, int height);
    // Repaints by copying another frame of the cache.
    void RepaintFromCache() { UpdateControl(FALSE); }
    // Repaints after the cache is rendered again.
    void RepaintRendered();
    void TakeButtonImage(Gdiplus::Image* image);

    int m_enButtonState = enBSNormal;
    CColor m_clrText{0xFF000000};
    int m_nIndex = 0;        // fade position, 0 .. m_nMaxIndex
    int m_nMaxIndex = 0;     // fade steps, 0 .. 255 ("maxindex")
    int m_nFadeFrames = -1;  // fade frames the cache holds after the four state frames; -1 before a draw
    BOOL m_bTimer = FALSE;   // the fade is on ("animate")
    BOOL m_bIsFocus = FALSE;
    BOOL m_bShowFocus = TRUE;
    BOOL m_bSelected = FALSE;
    int m_nImgFrameSide = 4;
    int m_nBtnType = 0;
    CColor m_clrBtn;
    CString m_strPopXml;
    CString m_strPopItem;
    CColor m_clrHoverBack{0xFF000000};  // 0xFF000000: no background
    CColor m_clrFocusBack{0xFF000000};
    Gdiplus::Image* m_pImageBtn = nullptr;  // owned
    SIZE m_sizeBtnImage{0, 0};
    // The running state of the fade on the dialog's animation timer.
    BOOL m_bRunTime = FALSE;

private:
    // The icon loader behind SetButtonImage, without the repaint.
    HRESULT LoadButtonImage(const CString& value, BOOL loading);
    // The part of the button the cache was rendered for, in its own
    // coordinates, and the frames it was rendered with.
    CRect m_rcCachedPart{0, 0, 0, 0};
    CSize m_sizeCachedFor{0, 0};
    int m_nCachedFrameCount = 0;
    // The one frame the cache holds while the window keeps no strip for
    // the button; -1 while it holds them all.
    int m_nCachedFrame = -1;
    // The focus frame as the cache was rendered with it: a press sets the
    // focus flag without rendering again, and a frame drawn alone later
    // must look as the strip would.
    BOOL m_bFocusRendered = FALSE;
};
