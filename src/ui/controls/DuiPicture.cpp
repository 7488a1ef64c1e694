#include "ui/controls/DuiPicture.h"

#include <algorithm>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/TextureBrush.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"

namespace {

DuiControlRegistration<CDuiPicture> g_pictureSlot(DuiControlTable::Builtin);

struct ModeName {
    const wchar_t* name;
    PictureDrawMode mode;
};

constexpr ModeName kModeNames[] = {
    {L"normal", PictureModeNormal}, {L"tile", PictureModeTile}, {L"extrude", PictureModeExtrude},
    {L"frame", PictureModeFrame},   {L"mid", PictureModeMid},   {L"ratioextrude", PictureModeRatioExtrude},
};

void DrawCell(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int x, int y, int width, int height,
              int sourceX, int sourceY, int sourceWidth, int sourceHeight) {
    graphics.DrawImage(image, Gdiplus::Rect(x, y, width, height), sourceX, sourceY, sourceWidth, sourceHeight,
                       Gdiplus::UnitPixel, nullptr);
}

}  // namespace

CDuiPicture::CDuiPicture(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    SetImageCount(1);
}

CDuiPicture::CDuiPicture(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, BOOL visible)
    : CControlBaseFont(hWnd, parent, id, rc.left, rc.top, rc.right, rc.bottom, CString(), visible) {
    SetImageCount(1);
}

BOOL CDuiPicture::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"img") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CDuiPicture::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"framesize") {
        m_nFrameSize = ParseLayoutNumber(value);
        return 1;
    }
    int* corner = name == L"width-lt"    ? &m_nWLT
                  : name == L"height-lt" ? &m_nHLT
                  : name == L"width-rb"  ? &m_nWRB
                  : name == L"height-rb" ? &m_nHRB
                                         : nullptr;
    if (corner != nullptr) {
        *corner = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"mode") {
        for (const ModeName& entry : kModeNames) {
            if (value == entry.name) {
                m_enDrawMode = entry.mode;
                return 0;
            }
        }
        return E_FAIL;
    }
    return E_FAIL;
}

void CDuiPicture::Rerender() {
    SetUpdate(FALSE);
    UpdateControl(TRUE);
}

int CDuiPicture::SetShowMode(PictureDrawMode mode, int frameSize) {
    if (mode == m_enDrawMode && (mode != PictureModeFrame || frameSize == m_nFrameSize)) {
        return 0;
    }
    m_enDrawMode = mode;
    m_nFrameSize = frameSize;
    Rerender();
    return 1;
}

int CDuiPicture::SetFrameCorners(int widthLeftTop, int heightLeftTop, int widthRightBottom,
                                 int heightRightBottom) {
    m_nWLT = widthLeftTop;
    m_nHLT = heightLeftTop;
    m_nWRB = widthRightBottom;
    m_nHRB = heightRightBottom;
    m_enDrawMode = PictureModeMid;
    Rerender();
    return 1;
}

void CDuiPicture::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // A stretched image samples from the corner of what it is drawn on:
    // drawn straight into the paint away from its corner it showed other
    // bytes than the picture, so only an image at its own size (or tiled)
    // draws straight past the budget; a stretched one draws a one-draw
    // picture.
    if (m_pImage == nullptr || m_enDrawMode == PictureModeNormal || m_enDrawMode == PictureModeTile) {
        DrawFrameStraightPastBudget(0);
    }
    if (PrepareShownFrames(dc)) {
        // Transparent parts of the image show what lies behind the control.
        CopyShownBackground(dc, 0);
        SelectShownFrame(0);
        if (m_pImage != nullptr) {
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            DrawImageByMode(graphics, width, height);
        }
    }
    DrawShownFrame(dc, 0);
}

CPoint CDuiPicture::NormalPlace(int width, int height) const {
    const int frameWidth = m_sizeImage.cx;
    const int imageHeight = m_sizeImage.cy;
    const int x =
        m_uAlignment == 0 ? 0 : (m_uAlignment == 0x8000 ? width - frameWidth : (width - frameWidth) / 2);
    const int y = m_uVAlignment == 0
                      ? 0
                      : (m_uVAlignment == 0x2000 ? height - imageHeight : (height - imageHeight) / 2);
    return CPoint(x, y);
}

bool CDuiPicture::CoversItsRectangle() const {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // Only what is certain: every pixel of the picture decoded opaque, and
    // the frame drawn lying within the picture.
    if (!m_bIsVisible || width <= 0 || height <= 0 || m_pImage == nullptr || !m_pImage->IsKnownOpaque() ||
        m_sizeImage.cx <= 0 || m_sizeImage.cy <= 0 ||
        static_cast<UINT>(m_sizeImage.cx) > m_pImage->GetWidth() ||
        static_cast<UINT>(m_sizeImage.cy) > m_pImage->GetHeight()) {
        return false;
    }
    if (m_enDrawMode == PictureModeTile) {
        return true;
    }
    // Stretched modes sample and cut the picture's edges: left to draw.
    if (m_enDrawMode != PictureModeNormal) {
        return false;
    }
    const CPoint at = NormalPlace(width, height);
    return at.x <= 0 && at.y <= 0 && at.x + m_sizeImage.cx >= width && at.y + m_sizeImage.cy >= height;
}

bool CDuiPicture::MayGoUndrawnUnderCover() const {
    // Drawn within its rectangle, keeping nothing of a draw but its own
    // picture; controls inside it are left to draw.
    return GetControls().empty() && GetAreaControls().empty();
}

void CDuiPicture::DrawImageByMode(Gdiplus::Graphics& graphics, int width, int height) {
    const int frameWidth = m_sizeImage.cx;
    const int imageHeight = m_sizeImage.cy;
    switch (m_enDrawMode) {
        case PictureModeNormal: {
            const CPoint at = NormalPlace(width, height);
            DrawCell(graphics, m_pImage, at.x, at.y, frameWidth, imageHeight, 0, 0, frameWidth, imageHeight);
            break;
        }
        case PictureModeTile:
            DrawTiles(graphics, width, height);
            break;
        case PictureModeExtrude:
            DrawCell(graphics, m_pImage, 0, 0, width, height, 0, 0, frameWidth, imageHeight);
            break;
        case PictureModeFrame:
            DrawImageNineGrid(graphics, m_pImage, RECT{0, 0, width, height}, 0, 0, frameWidth, imageHeight,
                              m_nFrameSize);
            break;
        case PictureModeMid:
            DrawImageNineGridEx(graphics, m_pImage, RECT{0, 0, width, height}, 0, 0, frameWidth, imageHeight,
                                m_nWLT, m_nHLT, m_nWRB, m_nHRB);
            break;
        case PictureModeRatioExtrude:
            DrawRatioExtruded(graphics, width, height);
            break;
    }
}

void CDuiPicture::DrawTiles(Gdiplus::Graphics& graphics, int width, int height) {
    const int frameWidth = m_sizeImage.cx;
    const int imageHeight = m_sizeImage.cy;
    if (frameWidth <= 0 || imageHeight <= 0 || width <= 0 || height <= 0) {
        return;
    }
    // The first frame repeated from the control's corner in one fill, the
    // last cells cut at the control's edges: drawn cell by cell, a small
    // picture over a large control cost a draw per cell at every paint (a
    // 1 x 1 picture over a full screen, two million).
    const Gdiplus::TextureBrush tiles(m_pImage, Gdiplus::WrapModeTile, 0, 0, frameWidth, imageHeight);
    graphics.FillRectangle(&tiles, 0, 0, width, height);
}

void CDuiPicture::DrawRatioExtruded(Gdiplus::Graphics& graphics, int width, int height) {
    const int frameWidth = m_sizeImage.cx;
    const int imageHeight = m_sizeImage.cy;
    if (frameWidth <= 0 || imageHeight <= 0) {
        return;
    }
    const float scale = frameWidth > imageHeight
                            ? static_cast<float>(width) / static_cast<float>(frameWidth)
                            : static_cast<float>(height) / static_cast<float>(imageHeight);
    const int drawnWidth = static_cast<int>(static_cast<float>(frameWidth) * scale);
    const int drawnHeight = static_cast<int>(static_cast<float>(imageHeight) * scale);
    const int x = drawnWidth < width ? (width - drawnWidth) / 2 : 0;
    const int y = drawnHeight < height ? (height - drawnHeight) / 2 : 0;
    DrawCell(graphics, m_pImage, x, y, drawnWidth, drawnHeight, 0, 0, frameWidth, imageHeight);
}
