// CDuiTabCtrl painting: the strip rendered once into three state bands
// (normal, hover, selected) plus a clean copy for the tab buttons, composed
// with three copies per paint; the images of custom-shaped tabs; the slide
// of the content panels while a switch animates.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageDecoder.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiClipScope.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/ScratchPicture.h"

namespace {

void Remove(CString& text, wchar_t character) {
    CString result;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] != character) {
            result += text[i];
        }
    }
    text = result;
}

CString Trimmed(const CString& text) {
    int begin = 0;
    int end = text.GetLength();
    while (begin < end && (text[begin] == L' ' || text[begin] == L'\t')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == L' ' || text[end - 1] == L'\t')) {
        --end;
    }
    return text.Mid(begin, end - begin);
}

}  // namespace

// ---- Custom tab images -----------------------------------------------------------------------

int CDuiTabCtrl::SetPresetColors(CString& colorList) {
    if (colorList.IsEmpty() || colorList == L"0") {
        colorList = L"<#5B6164, #000000>, <#2DB6FF, #000000>, <#0C8BCF, #0C8BCF>";
    } else if (colorList == L"1") {
        colorList = L"<#5B6164, #000000>, <#2DB6FF, #000000>, <#006D9D, #006D9D>";
    } else if (colorList == L"2") {
        colorList = L"<#5B6164, #1A2125>, <#2DB6FF, #1A2125>, <#0C8BCF, #0C8BCF>";
    }
    return 0;
}

bool CDuiTabCtrl::ParseColorList(TabItemInfo& item) {
    if (item.strCustomColor.IsEmpty() || item.customType == TAB_CUSTOM_NONE) {
        return false;
    }
    CString list = item.strCustomColor;
    Remove(list, L'<');
    Remove(list, L'>');
    if (list.Find(L"key") < 0) {
        Remove(list, L'#');
    }
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        const int comma = list.Find(L',', start);
        if (comma < 0) {
            parts.push_back(list.Mid(start));
            break;
        }
        parts.push_back(list.Mid(start, comma - start));
        start = comma + 1;
    }
    if (parts.size() != 6) {
        return false;
    }
    CColor colours[6];
    for (size_t i = 0; i < 6; ++i) {
        colours[i] = ParseColor(Trimmed(parts[i]), 0xFF000000);
    }
    const int width = item.nCustomWidth;
    const int height = m_nTabHeight;
    item.pImage.reset();
    item.pCustomImage.reset();
    if (width <= 0 || height <= 0) {
        return false;
    }
    // What the nine-grid mode reads as its source size.
    m_sizeImage.cx = width;
    m_sizeImage.cy = height;
    // Frames larger together than a picture may be make no picture, and
    // the tab draws none, as before.
    if (std::int64_t{3} * width > platform::gdiplus::kMaxPictureSide ||
        height > platform::gdiplus::kMaxPictureSide) {
        return true;
    }
    auto image = std::make_unique<TabCustomImage>();
    image->type = item.customType;
    for (int frame = 0; frame < 3; ++frame) {
        image->border[frame] = colours[frame * 2].GetColor();
        image->fill[frame] = colours[frame * 2 + 1].GetColor();
    }
    image->frameWidth = width;
    image->height = height;
    item.pCustomImage = std::move(image);
    KeepCustomImage(item);
    return true;
}

namespace {

// The three frames of a custom tab side by side, frame f at x = f x width,
// as its image holds them.
void DrawCustomShapes(Gdiplus::Graphics& graphics, const TabCustomImage& image) {
    const int width = image.frameWidth;
    const int height = image.height;
    for (int frame = 0; frame < 3; ++frame) {
        const float x = static_cast<float>(frame * width);
        Gdiplus::Pen pen(Gdiplus::Color(image.border[frame]), 1.0f);
        Gdiplus::SolidBrush brush(Gdiplus::Color(image.fill[frame]));
        const float w = static_cast<float>(width - 1);
        const float h = static_cast<float>(height);
        switch (image.type) {
            case TAB_CUSTOM_TOP_ROUND:
                DrawRoundRect(graphics, Gdiplus::RectF(x, 0, w, h), 3.0f, &brush, &pen,
                              ParseCornerFlags(L"topleft|topright"));
                break;
            case TAB_CUSTOM_ROUND_CORNER:
                DrawRoundRect(graphics, Gdiplus::RectF(x, 0, w, h - 1), 3.0f, &brush, &pen);
                break;
            case TAB_CUSTOM_RC_EDGE:
                graphics.FillRectangle(&brush, Gdiplus::RectF(x + 0.5f, 0, w, h - 1));
                graphics.DrawRectangle(&pen, Gdiplus::RectF(x + 0.5f, 0, w, h - 1));
                break;
            case TAB_CUSTOM_RC_EDGE_OFF_BOTTOM:
                graphics.FillRectangle(&brush, Gdiplus::RectF(x + 0.5f, 0, w, h));
                graphics.DrawLine(&pen, x + 0.5f, 0.0f, x + 0.5f + w, 0.0f);
                graphics.DrawLine(&pen, x + 0.5f, 0.0f, x + 0.5f, h);
                graphics.DrawLine(&pen, x + 0.5f + w, 0.0f, x + 0.5f + w, h);
                break;
            default:
                break;
        }
    }
}

}  // namespace

void CDuiTabCtrl::KeepCustomImage(TabItemInfo& item) {
    if (item.pCustomImage == nullptr || item.pImage != nullptr) {
        return;
    }
    TabCustomImage& custom = *item.pCustomImage;
    RECT client{0, 0, 0, 0};
    if (m_hWnd == nullptr || !::GetClientRect(m_hWnd, &client)) {
        client = RECT{0, 0, 0, 0};
    }
    const std::int64_t shown = std::int64_t{client.right - client.left} * (client.bottom - client.top);
    custom.kept = CDrawingBudget::Take(CDrawingBudget::ForWindow(m_hWnd),
                                       std::int64_t{3} * custom.frameWidth * custom.height, shown);
    if (!custom.kept.IsHeld()) {
        return;
    }
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(3 * custom.frameWidth, custom.height,
                                                    Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(bitmap.get());
        DrawCustomShapes(graphics, custom);
    }
    item.pImage = std::move(bitmap);
}

// The part of the frame that shows is drawn as a piece of the whole image
// would hold it (neighbouring frames included, as their edges reach over),
// then laid where the image would have been; a stretched frame is drawn
// across its whole width, so that its columns blend as they did.
void CDuiTabCtrl::DrawCustomFrame(Gdiplus::Graphics& graphics, const TabCustomImage& image, int frame,
                                  const Gdiplus::Rect& target, const CRect& shown) {
    const CRect whole(target.X, target.Y, target.X + target.Width, target.Y + target.Height);
    CRect part;
    if (!part.IntersectRect(&whole, &shown)) {
        return;
    }
    const bool stretched = target.Width != image.frameWidth;
    const int pieceWidth = stretched ? image.frameWidth : part.Width();
    const int pieceLeft = frame * image.frameWidth + (stretched ? 0 : part.left - whole.left);
    // Made at every draw: over scratch memory taken clear, as a new
    // bitmap starts.
    CScratchPicture scratch;  // outlives the bitmap over it
    std::optional<Gdiplus::Bitmap> over;
    if (BYTE* pixels = scratch.TakeClear(pieceWidth, part.Height(), CScratchPicture::kMostHeldPixels)) {
        over.emplace(pieceWidth, part.Height(), 4 * pieceWidth, Gdiplus::PixelFormat32bppPARGB, pixels);
    } else {
        over.emplace(pieceWidth, part.Height(), Gdiplus::PixelFormat32bppARGB);
    }
    Gdiplus::Bitmap& piece = *over;
    {
        Gdiplus::Graphics pieceGraphics(&piece);
        pieceGraphics.TranslateTransform(static_cast<Gdiplus::REAL>(-pieceLeft),
                                         static_cast<Gdiplus::REAL>(whole.top - part.top));
        DrawCustomShapes(pieceGraphics, image);
    }
    const Gdiplus::Rect laid = stretched ? Gdiplus::Rect(whole.left, part.top, whole.Width(), part.Height())
                                         : Gdiplus::Rect(part.left, part.top, part.Width(), part.Height());
    graphics.DrawImage(&piece, laid, 0, 0, pieceWidth, part.Height(), Gdiplus::UnitPixel);
}

// ---- The strip -------------------------------------------------------------------------------

CPoint CDuiTabCtrl::BandStart(int band) const {
    return Horizontal() ? CPoint(0, band * m_nTabHeight) : CPoint(band * m_nTabWidth, 0);
}

CPoint CDuiTabCtrl::BandPlace(int band) const {
    return Horizontal() ? CPoint(0, band * m_rcShownBand.Height()) : CPoint(band * m_rcShownBand.Width(), 0);
}

CRect CDuiTabCtrl::ShownBand(int band) const {
    CRect shown = m_rcShownBand;
    shown.OffsetRect(BandStart(band));
    return shown;
}

CRect CDuiTabCtrl::WholeCache() const {
    return Horizontal() ? CRect(0, 0, m_sizeBandsFor.cx, 6 * m_sizeBandsFor.cy)
                        : CRect(0, 0, 6 * m_sizeBandsFor.cx, m_sizeBandsFor.cy);
}

bool CDuiTabCtrl::WholeStripShown() const {
    return m_rcShownBand == CRect(CPoint(0, 0), m_sizeBandsFor);
}

void CDuiTabCtrl::AimAtBand(Gdiplus::Graphics& graphics, int band) const {
    // A whole strip is drawn where it lies, as it always was.
    if (WholeStripShown()) {
        return;
    }
    const CRect shown = ShownBand(band);
    const CPoint place = BandPlace(band);
    graphics.ResetClip();
    graphics.ResetTransform();
    graphics.TranslateTransform(static_cast<Gdiplus::REAL>(place.x - shown.left),
                                static_cast<Gdiplus::REAL>(place.y - shown.top));
    graphics.SetClip(Gdiplus::Rect(shown.left, shown.top, shown.Width(), shown.Height()));
}

void CDuiTabCtrl::KeepCustomImages() {
    for (TabItemInfo& item : m_vecItemInfo) {
        if (item.bVisible) {
            KeepCustomImage(item);
        }
    }
}

void CDuiTabCtrl::SetUpTitles(Gdiplus::Graphics& graphics, Gdiplus::StringFormat& format) const {
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    format.SetAlignment(ToStringAlignment(m_uAlignment, 0x4000, 0x8000));
    format.SetLineAlignment(ToStringAlignment(m_uVAlignment, 0x1000, 0x2000));
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

void CDuiTabCtrl::DrawBandTabs(Gdiplus::Graphics& graphics, Gdiplus::Font& font,
                               Gdiplus::StringFormat& format, int band, const CRect& shownBand) {
    const bool horizontal = Horizontal();
    const int count = GetItemCount();
    const int bandX = horizontal ? 0 : band * m_nTabWidth;
    const int bandY = horizontal ? band * m_nTabHeight : 0;
    int x = bandX + m_nTabLeftPading;
    int y = bandY + m_nTabTopPading;
    for (int i = 0; i < count; ++i) {
        TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(i)];
        if (!item.bVisible) {
            continue;
        }
        const bool fixedSize = horizontal ? (m_nItemWidth != 0 || m_nItemWidthMin != 0)
                                          : (m_nItemHeight != 0 || m_nItemHeightMin != 0);
        const int cellWidth = horizontal ? (fixedSize ? m_nTabItemWidth : item.rc.Width()) : m_nTabWidth;
        const int cellHeight = horizontal ? m_nTabHeight : (fixedSize ? m_nTabItemHeight : item.rc.Height());
        POINT offset{0, 0};
        GetAlignOffset(offset, cellWidth, cellHeight, item.nFrameWidth, item.nImageHeight,
                       static_cast<UINT>(ToHorzAlignIndex(m_uAlignment)),
                       static_cast<UINT>(ToVertAlignFlag(m_uVAlignment)));
        if (!item.strText.IsEmpty()) {
            if (horizontal) {
                offset.y = 0;
            } else {
                offset.x = 0;
            }
        }
        if (item.pImage != nullptr || item.pCustomImage != nullptr) {
            const int frame = item.nImageCount == 1 ? 0 : band;
            const Gdiplus::Rect target =
                horizontal && m_nTabImageMode == TAB_IMAGE_EXTRUDE
                    ? Gdiplus::Rect(x, y + offset.y, m_nTabItemWidth, item.nImageHeight)
                    : Gdiplus::Rect(x + offset.x, y + offset.y, item.nFrameWidth, item.nImageHeight);
            if (item.pImage != nullptr) {
                graphics.DrawImage(item.pImage.get(), target, frame * item.nFrameWidth, 0, item.nFrameWidth,
                                   item.nImageHeight, Gdiplus::UnitPixel);
            } else {
                // The window keeps no image for this tab: its frame is drawn now.
                DrawCustomFrame(graphics, *item.pCustomImage, frame, target, shownBand);
            }
        } else if (m_pImage != nullptr && item.nImageIndex != -1) {
            const int frameWidth = m_sizeImage.cx;
            const int imageHeight = m_sizeImage.cy;
            // An "img-index" so far out that its frame's place passes
            // the integer range names no frame of any image: nothing
            // is drawn.
            const std::int64_t frameLeft = std::int64_t{item.nImageIndex} * frameWidth;
            const bool frameInRange =
                frameLeft >= std::numeric_limits<int>::min() && frameLeft <= std::numeric_limits<int>::max();
            if (m_nTabImageMode == TAB_IMAGE_NORMAL && frameInRange) {
                graphics.DrawImage(
                    m_pImage, Gdiplus::Rect(x + offset.x, y + offset.y, frameWidth, imageHeight),
                    static_cast<int>(frameLeft), 0, frameWidth, imageHeight, Gdiplus::UnitPixel);
            } else if (m_nTabImageMode == TAB_IMAGE_MID) {
                const RECT target = horizontal ? RECT{x, y, x + m_nTabItemWidth, y + m_nTabHeight}
                                               : RECT{x, y, x + m_nTabWidth, y + m_nTabItemHeight};
                DrawImageNineGridEx(graphics, m_pImage, target, band * frameWidth, 0, frameWidth, imageHeight,
                                    m_nWLT, m_nHLT, m_nWRB, m_nHRB);
            }
        }
        if (band > 0 && m_pImageHover != nullptr) {
            if (horizontal) {
                graphics.DrawImage(m_pImageHover.get(),
                                   Gdiplus::Rect(x + std::max(0, (item.rc.Width() - m_sizeHover.cx) / 2), y,
                                                 m_sizeHover.cx, m_sizeHover.cy),
                                   (band - 1) * m_sizeHover.cx, 0, m_sizeHover.cx, m_sizeHover.cy,
                                   Gdiplus::UnitPixel);
            } else {
                graphics.DrawImage(m_pImageHover.get(),
                                   Gdiplus::Rect(x, y + std::max(0, (item.rc.Height() - m_sizeHover.cy) / 2),
                                                 m_sizeHover.cx, m_sizeHover.cy),
                                   (band - 1) * m_sizeHover.cx, 0, m_sizeHover.cx, m_sizeHover.cy,
                                   Gdiplus::UnitPixel);
            }
        }
        if (!item.strText.IsEmpty()) {
            DWORD colour = m_clrText.GetColor();
            if (i == m_nHoverItem && m_clrTextHover.GetColor() != 0) {
                colour = m_clrTextHover.GetColor();
            } else if (i == m_nDownItem && m_clrTextDown.GetColor() != 0) {
                colour = m_clrTextDown.GetColor();
            }
            Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
            Gdiplus::RectF textRect;
            if (horizontal) {
                const float textWidth =
                    static_cast<float>(item.rc.Width() - (m_pImageTabBtn != nullptr ? m_sizeTabBtn.cx : 0));
                if (item.nImageHeight >= m_nTabHeight) {
                    textRect = Gdiplus::RectF(static_cast<float>(x), static_cast<float>(y), textWidth,
                                              static_cast<float>(m_nTabHeight));
                } else {
                    textRect =
                        Gdiplus::RectF(static_cast<float>(x), static_cast<float>(y + item.nImageHeight + 1),
                                       textWidth, static_cast<float>(m_nTabHeight - item.nImageHeight - 1));
                }
            } else {
                const float textHeight =
                    static_cast<float>(item.rc.Height() - (m_pImageTabBtn != nullptr ? m_sizeTabBtn.cy : 0));
                if (item.nFrameWidth >= m_nTabWidth) {
                    textRect = Gdiplus::RectF(static_cast<float>(x), static_cast<float>(y),
                                              static_cast<float>(m_nTabWidth), textHeight);
                } else {
                    textRect =
                        Gdiplus::RectF(static_cast<float>(x + item.nFrameWidth + 1), static_cast<float>(y),
                                       static_cast<float>(m_nTabWidth - item.nFrameWidth - 1), textHeight);
                }
            }
            SIZE measured{0, 0};
            MeasureStringNoWrap(measured, font, item.strText);
            item.bNeedTip = static_cast<float>(measured.cx) > textRect.Width ? 1 : 0;
            graphics.DrawString(item.strText.GetString(), item.strText.GetLength(), &font, textRect, &format,
                                &brush);
        }
        if (horizontal) {
            x = ClampPosCoordinate(std::int64_t{x} + item.rc.Width());
        } else {
            y = ClampPosCoordinate(std::int64_t{y} + item.rc.Height());
        }
        if (i != count - 1) {
            if (m_pImageSeperator != nullptr) {
                if (horizontal) {
                    const int drawWidth = m_nSepWidth == -1 ? m_sizeSeperator.cx : m_nSepWidth;
                    graphics.DrawImage(m_pImageSeperator.get(),
                                       Gdiplus::Rect(x, y, drawWidth, item.rc.Height()), 0, 0,
                                       m_sizeSeperator.cx, m_sizeSeperator.cy, Gdiplus::UnitPixel);
                    x = ClampPosCoordinate(std::int64_t{x} + m_sizeSeperator.cx);
                } else {
                    const int drawHeight = m_nSepWidth == -1 ? m_sizeSeperator.cy : m_nSepWidth;
                    graphics.DrawImage(m_pImageSeperator.get(),
                                       Gdiplus::Rect(x, y, item.rc.Width(), drawHeight), 0, 0,
                                       m_sizeSeperator.cx, m_sizeSeperator.cy, Gdiplus::UnitPixel);
                    y = ClampPosCoordinate(std::int64_t{y} + m_sizeSeperator.cy);
                }
            } else if (m_nSpace > 0) {
                if (horizontal) {
                    x = ClampPosCoordinate(std::int64_t{x} + m_nSpace);
                } else {
                    y = ClampPosCoordinate(std::int64_t{y} + m_nSpace);
                }
            }
        }
    }
}

void CDuiTabCtrl::RenderBands(CDC& dc) {
    const bool horizontal = Horizontal();
    // Each band holds only the part of the strip that the target shows.
    const int bandWidth = m_rcShownBand.Width();
    const int bandHeight = m_rcShownBand.Height();
    if (horizontal) {
        PrepareMemDC(dc, bandWidth, 6 * bandHeight);
    } else {
        PrepareMemDC(dc, 6 * bandWidth, bandHeight);
    }
    KeepCustomImages();
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    Gdiplus::FontFamily family(m_strFont.GetString());
    Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    SetUpTitles(graphics, format);
    for (int band = 0; band < 3; ++band) {
        const CPoint place = BandPlace(band);
        m_memDC.BitBlt(place.x, place.y, bandWidth, bandHeight, &dc, m_rc.left + m_rcShownBand.left,
                       m_rc.top + m_rcShownBand.top, SRCCOPY);
        AimAtBand(graphics, band);
        // A whole strip's custom frames reach wherever a kept image of them
        // would, past their band too; a cut one's are clipped to it.
        DrawBandTabs(graphics, font, format, band, WholeStripShown() ? WholeCache() : ShownBand(band));
    }
    // Bands 3 to 5: the clean strip that the tab buttons are drawn over.
    if (horizontal) {
        m_memDC.BitBlt(0, 3 * bandHeight, bandWidth, 3 * bandHeight, &m_memDC, 0, 0, SRCCOPY);
    } else {
        m_memDC.BitBlt(3 * bandWidth, 0, 3 * bandWidth, bandHeight, &m_memDC, 0, 0, SRCCOPY);
    }
}

void CDuiTabCtrl::DrawTabButtons() {
    const bool horizontal = Horizontal();
    const int bandWidth = m_rcShownBand.Width();
    const int bandHeight = m_rcShownBand.Height();
    if (horizontal) {
        m_memDC.BitBlt(0, 0, bandWidth, 3 * bandHeight, &m_memDC, 0, 3 * bandHeight, SRCCOPY);
    } else {
        m_memDC.BitBlt(0, 0, 3 * bandWidth, bandHeight, &m_memDC, 3 * bandWidth, 0, SRCCOPY);
    }
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    for (int band = 0; band < 3; ++band) {
        AimAtBand(graphics, band);
        DrawBandTabButtons(graphics, band);
    }
}

void CDuiTabCtrl::DrawBandTabButtons(Gdiplus::Graphics& graphics, int band) {
    const bool horizontal = Horizontal();
    const int dx = horizontal ? 0 : band * m_nTabWidth;
    const int dy = horizontal ? band * m_nTabHeight : 0;
    for (const TabItemInfo& item : m_vecItemInfo) {
        if (!item.bVisible || item.rcButton.IsRectEmpty()) {
            continue;
        }
        const int state = std::clamp(item.buttonState, 0, 3);
        graphics.DrawImage(
            m_pImageTabBtn.get(),
            Gdiplus::Rect(item.rcButton.left + dx, item.rcButton.top + dy, m_sizeTabBtn.cx, m_sizeTabBtn.cy),
            state * m_sizeTabBtn.cx, 0, m_sizeTabBtn.cx, m_sizeTabBtn.cy, Gdiplus::UnitPixel);
    }
}

void CDuiTabCtrl::DrawControl(CDC& dc, CRect) {
    const bool horizontal = Horizontal();
    if (!horizontal && m_nTabType != TAB_TYPE_VERTICAL) {
        return;
    }
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // Nothing to render into while a strip has no size.
    if (width <= 0 || height <= 0 || (horizontal ? m_nTabHeight : m_nTabWidth) <= 0) {
        return;
    }
    const CSize strip = horizontal ? CSize(width, m_nTabHeight) : CSize(m_nTabWidth, height);
    const CRect shown = GetShownPart(dc, strip);
    if (shown.IsRectEmpty()) {
        return;
    }
    const bool render = !m_bUpdate || shown != m_rcShownBand || strip != m_sizeBandsFor;
    if (render && DrawShownStrip(dc, shown, strip)) {
        return;
    }
    if (render) {
        m_rcShownBand = shown;
        m_sizeBandsFor = strip;
        RenderBands(dc);
    }
    if (m_pImageTabBtn != nullptr) {
        DrawTabButtons();
    }
    // Tabs wider together than the control are cut at its edge.
    const CDuiClipScope within(dc, m_rc);
    const bool whole = WholeStripShown();
    dc.BitBlt(m_rc.left + shown.left, m_rc.top + shown.top, shown.Width(), shown.Height(), &m_memDC, 0, 0,
              SRCCOPY);
    for (const auto& [index, band] : {std::pair{m_nHoverItem, 1}, std::pair{m_nDownItem, 2}}) {
        if (!ValidIndex(index)) {
            continue;
        }
        CRect tab = m_vecItemInfo[static_cast<size_t>(index)].rc;
        tab.OffsetRect(-m_rc.left, -m_rc.top);
        // A whole strip copies the tab's rectangle as it lies; a cut one only
        // what of it the band holds.
        CRect part = tab;
        if (!whole && !part.IntersectRect(&tab, &shown)) {
            continue;
        }
        const CPoint place = BandPlace(band);
        dc.BitBlt(m_rc.left + part.left, m_rc.top + part.top, part.Width(), part.Height(), &m_memDC,
                  place.x + part.left - shown.left, place.y + part.top - shown.top, SRCCOPY);
    }
}

namespace {

// The bounds of what is left of `whole` once `cut` is taken out of it.
CRect BoundsOfRest(const CRect& whole, const CRect& cut) {
    CRect overlap;
    if (!overlap.IntersectRect(&whole, &cut)) {
        return whole;
    }
    CRect rest = whole;
    // A cut across the whole width or height takes a side off.
    if (overlap.left == whole.left && overlap.right == whole.right) {
        if (overlap.top == whole.top) {
            rest.top = overlap.bottom;
        } else if (overlap.bottom == whole.bottom) {
            rest.bottom = overlap.top;
        }
    } else if (overlap.top == whole.top && overlap.bottom == whole.bottom) {
        if (overlap.left == whole.left) {
            rest.left = overlap.right;
        } else if (overlap.right == whole.right) {
            rest.right = overlap.left;
        }
    }
    if (rest.left >= rest.right || rest.top >= rest.bottom) {
        return CRect(0, 0, 0, 0);
    }
    return rest;
}

}  // namespace

bool CDuiTabCtrl::KeepsBands(CDC& dc, const CRect& shown) {
    const std::int64_t band = std::int64_t{shown.Width()} * shown.Height();
    const CSize cache =
        Horizontal() ? CSize(shown.Width(), 6 * shown.Height()) : CSize(6 * shown.Width(), shown.Height());
    // Bands kept at this size are drawn again where they are.
    if (m_hasMemDC && !m_bTransientPicture && !m_bStraight && cache == CSize(m_nDCWidth, m_nDCHeight)) {
        return true;
    }
    if (!m_bDrawingOwnPicture) {
        return true;
    }
    // Stale bands go first, as they would to make room for the new ones.
    ReleaseMemDC();
    return AdmitsToKeep(dc, 6 * band);
}

bool CDuiTabCtrl::DrawShownStrip(CDC& dc, const CRect& shown, const CSize& strip) {
    if (KeepsBands(dc, shown)) {
        return false;
    }
    // What each band gives the target: band 0 what shows, bands 1 and 2 the
    // hovered and the selected tab, the later over the earlier.
    const bool whole = shown == CRect(CPoint(0, 0), strip);
    CRect parts[3] = {shown, CRect(0, 0, 0, 0), CRect(0, 0, 0, 0)};
    for (const auto& [index, band] : {std::pair{m_nHoverItem, 1}, std::pair{m_nDownItem, 2}}) {
        if (!ValidIndex(index)) {
            continue;
        }
        CRect tab = m_vecItemInfo[static_cast<size_t>(index)].rc;
        tab.OffsetRect(-m_rc.left, -m_rc.top);
        // Where a tab reaches past the strip within the control, the bands
        // show what lies beyond its band there: only they show that.
        CRect inControl;
        CRect inStrip;
        if (inControl.IntersectRect(&tab, CRect(0, 0, m_rc.right - m_rc.left, m_rc.bottom - m_rc.top)) &&
            (!inStrip.IntersectRect(&inControl, CRect(CPoint(0, 0), strip)) || inStrip != inControl)) {
            return false;
        }
        if (!parts[band].IntersectRect(&tab, &shown)) {
            parts[band].SetRectEmpty();
        }
    }
    // Drawn for this draw only: a picture of what shows, over scratch memory.
    CScratchPicture scratch;  // outlives the bitmap over it
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    scratch.MakeBitmap(bitmap, dc, shown.Width(), shown.Height());
    CGdiObject* previous = memory.SelectObject(static_cast<CGdiObject*>(&bitmap));
    memory.BitBlt(0, 0, shown.Width(), shown.Height(), &dc, m_rc.left + shown.left, m_rc.top + shown.top,
                  SRCCOPY);
    KeepCustomImages();
    {
        Gdiplus::Graphics graphics(memory.GetSafeHdc());
        Gdiplus::FontFamily family(m_strFont.GetString());
        Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                           Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        SetUpTitles(graphics, format);
        for (int band = 0; band < 3; ++band) {
            if (parts[band].IsRectEmpty()) {
                continue;
            }
            // The band's part in the coordinates its tabs are drawn in, no
            // larger than what the later bands leave of it.
            const CPoint start = BandStart(band);
            CRect part = parts[band];
            for (int later = band + 1; later < 3; ++later) {
                part = BoundsOfRest(part, parts[later]);
            }
            if (part.IsRectEmpty()) {
                continue;
            }
            part.OffsetRect(start);
            const auto aim = [&] {
                graphics.ResetClip();
                graphics.ResetTransform();
                graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-start.x - shown.left),
                                            static_cast<Gdiplus::REAL>(-start.y - shown.top));
                graphics.SetClip(Gdiplus::Rect(part.left, part.top, part.Width(), part.Height()));
                for (int later = band + 1; later < 3; ++later) {
                    if (!parts[later].IsRectEmpty()) {
                        CRect over = parts[later];
                        over.OffsetRect(start);
                        graphics.ExcludeClip(Gdiplus::Rect(over.left, over.top, over.Width(), over.Height()));
                    }
                }
            };
            aim();
            // A whole strip's bands were drawn unclipped one after another,
            // each from a copy of the background: what a later band drew
            // reaching back over this one stayed in it; a cut strip's bands
            // were each clipped to their own part.
            for (int drawn = band; drawn < (whole ? 3 : band + 1); ++drawn) {
                DrawBandTabs(graphics, font, format, drawn, part);
            }
            if (m_pImageTabBtn != nullptr) {
                // Tab buttons were drawn over the clean bands after them all.
                for (int drawn = whole ? 0 : band; drawn < (whole ? 3 : band + 1); ++drawn) {
                    DrawBandTabButtons(graphics, drawn);
                }
            }
        }
    }
    {
        // Tabs wider together than the control are cut at its edge.
        const CDuiClipScope within(dc, m_rc);
        dc.BitBlt(m_rc.left + shown.left, m_rc.top + shown.top, shown.Width(), shown.Height(), &memory, 0, 0,
                  SRCCOPY);
    }
    memory.SelectObject(previous);
    memory.DeleteDC();
    bitmap.DeleteObject();
    return true;
}

// ---- Content and the slide -------------------------------------------------------------------

void CDuiTabCtrl::SetUpdate(BOOL update, COLORREF unused) {
    // Only drawing the content clears a mark (DrawSubControls below), so
    // content marked once stays marked until it is drawn.
    if (!update && m_bContentMarked) {
        m_bUpdate = FALSE;
        return;
    }
    CControlBaseFont::SetUpdate(update, unused);
    m_bContentMarked = !update;
}

BOOL CDuiTabCtrl::DrawSubControls(CDC& dc, CRect rcUpdate) {
    m_bContentMarked = false;
    if (!m_bRunTime) {
        return CControlBase::DrawSubControls(dc, rcUpdate);
    }
    if (!ValidIndex(m_nOldItem) || !ValidIndex(m_nDownItem)) {
        return FALSE;
    }
    CControlBase* oldPanel = m_vecItemInfo[static_cast<size_t>(m_nOldItem)].pControl;
    CControlBase* newPanel = m_vecItemInfo[static_cast<size_t>(m_nDownItem)].pControl;
    if (oldPanel == nullptr || newPanel == nullptr) {
        return FALSE;
    }
    const int right = m_rc.right;
    const int bottom = m_rc.bottom;
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    const CRect oldRect(oldPanel->GetRect());
    const CRect newRect(newPanel->GetRect());
    // Where each panel goes this step and where in the window its picture
    // comes from (window coordinates): the old panel moves out by the offset
    // and the new one comes in behind it.
    CRect oldDest;
    CRect newDest;
    CPoint oldSource;
    CPoint newSource;
    // No further than the control is wide (or high): a control made smaller
    // while it slides shows the new page whole, and takes no picture from
    // beyond its own place, which a paint of it alone leaves unpainted.
    const auto travelled = [](int offset, int extent) {
        return std::clamp(offset, -std::max(0, extent), std::max(0, extent));
    };
    if (Horizontal()) {
        const int o = travelled(m_nCurXPos, width);
        const int top = oldRect.top;
        const int newTop = newRect.top;
        if (o < 1) {
            oldDest = CRect(m_rc.left, top, m_rc.left + width + o, bottom);
            oldSource = CPoint(m_rc.left - o, top);
            newDest = CRect(right + o, newTop, right, bottom);
            newSource = CPoint(m_rc.left, newTop);
        } else {
            oldDest = CRect(m_rc.left + o, top, m_rc.left + width, bottom);
            oldSource = CPoint(m_rc.left, top);
            newDest = CRect(m_rc.left, newTop, m_rc.left + o, bottom);
            newSource = CPoint(right - o, newTop);
        }
    } else {
        const int o = travelled(m_nCurYPos, height);
        const int left = oldRect.left;
        const int newLeft = newRect.left;
        if (o < 1) {
            oldDest = CRect(left, m_rc.top, right, m_rc.top + height + o);
            oldSource = CPoint(left, m_rc.top - o);
            newDest = CRect(newLeft, bottom + o, right, bottom);
            newSource = CPoint(newLeft, m_rc.top);
        } else {
            oldDest = CRect(left, m_rc.top + o, right, m_rc.top + height);
            oldSource = CPoint(left, m_rc.top);
            newDest = CRect(newLeft, m_rc.top, right, m_rc.top + o);
            newSource = CPoint(newLeft, bottom - o);
        }
    }
    // Each panel is drawn only where its picture shows after the move: the
    // part of its place the target can show, moved back by the offset.
    CRect visible;
    const int clip = dc.GetClipBox(&visible);
    if (clip == ERROR) {
        visible = CRect(0, 0, right, bottom);
    } else if (clip == NULLREGION) {
        visible = CRect(0, 0, 0, 0);
    }
    // Nor past the paint's own rectangle: beyond it the target holds no
    // background a picture could keep.
    if (!visible.IntersectRect(&visible, &rcUpdate)) {
        visible = CRect(0, 0, 0, 0);
    }
    struct SlidePicture {
        CScratchPicture scratch;  // outlives the bitmap over it
        CRect dest;               // what of the panel's place shows
        CRect drawn;              // the window's part the picture holds
        CDC dc;
        CBitmap bitmap;
        CGdiObject* selected = nullptr;
    };
    const auto prepare = [&dc, &visible](SlidePicture& picture, const CRect& dest, CPoint source) {
        CRect shown;
        if (dest.left < dest.right && dest.top < dest.bottom) {
            shown.IntersectRect(&dest, &visible);
        }
        picture.dest = shown;
        picture.drawn = shown;
        picture.drawn.OffsetRect(source.x - dest.left, source.y - dest.top);
        if (picture.drawn.IsRectEmpty()) {
            // Nothing of it shows; the panel is still drawn, as every step draws it.
            picture.drawn = CRect(source, CSize(1, 1));
        }
        picture.dc.CreateCompatibleDC(&dc);
        // Made at every step of the slide: over scratch memory.
        picture.scratch.MakeBitmap(picture.bitmap, dc, picture.drawn.Width(), picture.drawn.Height());
        picture.selected = picture.dc.SelectObject(static_cast<CGdiObject*>(&picture.bitmap));
        picture.dc.SetViewportOrg(-picture.drawn.left, -picture.drawn.top);
        picture.dc.BitBlt(picture.drawn.left, picture.drawn.top, picture.drawn.Width(),
                          picture.drawn.Height(), &dc, picture.drawn.left, picture.drawn.top, SRCCOPY);
    };
    const auto place = [&dc](SlidePicture& picture, const CRect& dest, CPoint source) {
        if (picture.dest.IsRectEmpty()) {
            return;
        }
        dc.BitBlt(picture.dest.left, picture.dest.top, picture.dest.Width(), picture.dest.Height(),
                  &picture.dc, source.x + picture.dest.left - dest.left,
                  source.y + picture.dest.top - dest.top, SRCCOPY);
    };
    // A panel draws what its picture holds, which is what will show once
    // moved, though its place may lie outside the window (beyond the
    // window's edge, say) while the panel slides in from there.
    const auto panelUpdate = [&rcUpdate](const SlidePicture& picture) {
        return picture.dest.IsRectEmpty() ? rcUpdate : picture.drawn;
    };
    SlidePicture oldPicture;
    SlidePicture newPicture;
    prepare(oldPicture, oldDest, oldSource);
    prepare(newPicture, newDest, newSource);

    // Each panel is drawn shown and the other hidden, by their flags alone:
    // showing or hiding them runs their content's layouts, whose requests
    // (passed on while the slide runs) would have every step's paint ask for
    // another, for ever. The panels are left as the selection settled them.
    const BOOL oldShown = oldPanel->GetVisible();
    const BOOL newShown = newPanel->GetVisible();
    oldPanel->SetVisibleForDrawing(TRUE);
    newPanel->SetVisibleForDrawing(FALSE);
    oldPanel->Draw(oldPicture.dc, panelUpdate(oldPicture));
    place(oldPicture, oldDest, oldSource);
    oldPanel->SetVisibleForDrawing(FALSE);
    newPanel->SetVisibleForDrawing(TRUE);
    newPanel->Draw(newPicture.dc, panelUpdate(newPicture));
    place(newPicture, newDest, newSource);
    newPanel->SetVisibleForDrawing(newShown);
    oldPanel->SetVisibleForDrawing(oldShown);
    oldPicture.dc.SelectObject(oldPicture.selected);
    newPicture.dc.SelectObject(newPicture.selected);
    return TRUE;
}
