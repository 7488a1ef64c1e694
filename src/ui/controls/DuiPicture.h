#pragma once
// CDuiPicture ("img"): one image painted in the control's rectangle in one of
// six placement modes. The dialog base shows its background frame picture
// with it (modes "frame" and "mid"). UI thread only.

#include "ui/toolkit/ControlBaseFont.h"

namespace Gdiplus {
class Graphics;
}

// The "mode" attribute.
enum PictureDrawMode {
    PictureModeNormal = 0,
    PictureModeTile = 1,
    PictureModeExtrude = 2,
    PictureModeFrame = 3,
    PictureModeMid = 4,
    PictureModeRatioExtrude = 5,
};

class CDuiPicture : public CControlBaseFont {
public:
    CDuiPicture(HWND hWnd, CDuiObject* parent);
    CDuiPicture(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, BOOL visible = TRUE);
    ~CDuiPicture() override = default;

    static LPCTSTR GetClassNameStatic() { return L"img"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"img"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    // A picture known opaque, drawn at its size over the whole control or
    // tiled over it, covers it; a plain picture may go undrawn under one.
    bool CoversItsRectangle() const override;
    bool MayGoUndrawnUnderCover() const override;

    // Stores the mode and the corner size of mode 3 and repaints; 0 when
    // nothing changed, else 1.
    int SetShowMode(PictureDrawMode mode, int frameSize);
    // The four margins of mode 4; switches to that mode and repaints.
    int SetFrameCorners(int widthLeftTop, int heightLeftTop, int widthRightBottom, int heightRightBottom);

    PictureDrawMode GetShowMode() const { return m_enDrawMode; }
    int GetFrameSize() const { return m_nFrameSize; }

private:
    // Where mode "normal" puts the picture in a control of the size.
    CPoint NormalPlace(int width, int height) const;
    void DrawImageByMode(Gdiplus::Graphics& graphics, int width, int height);
    void DrawTiles(Gdiplus::Graphics& graphics, int width, int height);
    void DrawRatioExtruded(Gdiplus::Graphics& graphics, int width, int height);
    void Rerender();

    PictureDrawMode m_enDrawMode = PictureModeNormal;
    int m_nFrameSize = 3;
    int m_nWLT = 0;
    int m_nHLT = 0;
    int m_nWRB = 0;
    int m_nHRB = 0;
};
