/*
 * Draws a block of text, plain, coloured by tags or with one found part marked, and scrolls it
 * with a vertical bar of its own when it is taller than the control. SetTitleText splits the tags
 * off; painting then measures the text, works out which rows show, renders those with a margin
 * into the memory DC and copies them. Laid-out text is kept between paints, each kind with the
 * LayoutKey it was made for, so whatever changes a layout has to be part of its key. Bar and mouse
 * events only change state and ask for a new paint.
 */
#include "ui/controls/DuiText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <boost/regex.hpp>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/StringLayout.h"
#include "platform/string/Numeric.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawString.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"

namespace {

DuiControlRegistration<CDuiText> g_textSlot(DuiControlTable::Builtin);

constexpr UINT kTextScrollBarId = 1;
constexpr INT kWrappingFlags = 0x4800;    // no clipping, trailing spaces measured
constexpr INT kSingleLineFlags = 0x5800;  // and no wrapping
constexpr int kAdaptiveMinimumSize = 12;

// A tag with the text it colours: up to the next "#" or "key:" tag, or to
// the end of the line or of the title. Built on first use; kept to the end.
const boost::wregex& MarkupPattern() {
    // Group 1 is the "#", 2 the code after it, 3 a whole "key:" name and 4 the text.
    // "<#ff0000>Red<key:a>More" gives "ff0000" with "Red", then "key:a" with "More". The lookahead
    // leaves the next tag unread, so that the next match can begin with it.
    static const boost::wregex pattern(L"<(?:(#)([a-zA-Z0-9]+)|(key:[^>]+))>(.*?(?=<(?:#|key:)|$))");
    return pattern;
}

std::vector<CDuiText::Segment> ParseMarkup(const CString& title) {
    std::vector<CDuiText::Segment> segments;
    const std::wstring text(title.GetString());
    try {
        for (boost::wsregex_iterator it(text.begin(), text.end(), MarkupPattern()), end; it != end; ++it) {
            const boost::wsmatch& match = *it;
            const std::wstring color = match[1].matched ? match.str(2) : match.str(3);
            segments.push_back(CDuiText::Segment{CString(color.c_str()), CString(match.str(4).c_str())});
        }
    } catch (const std::exception&) {
        // A title too complex to match is shown as plain text.
        segments.clear();
    }
    return segments;
}

Gdiplus::Color ArgbOf(CColor color) {
    return Gdiplus::Color(color.GetColor());
}

}  // namespace

CDuiText::CDuiText(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    m_nImagePicCount = 1;
    // Made whether or not scrolling is enabled, so the other methods use m_pScrollV without a null
    // check. The rectangle is a placeholder: SetControlRect places the bar while m_bEnableScroll
    // is set.
    m_pScrollV = new CDuiScrollVertical(hWnd, this, kTextScrollBarId, CRect(-8, 0, 0, 0), TRUE);
    AddControl(m_pScrollV);
}

CDuiText::~CDuiText() = default;

BOOL CDuiText::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"text") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

// The flag tells the painter that a colour was given at all. An empty value changes neither colour
// nor flag.
HRESULT CDuiText::SetFlaggedColor(CColor& color, BOOL& flag, const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    color = ParseColor(value, color.GetColor());
    flag = TRUE;
    return loading ? 1 : 0;
}

HRESULT CDuiText::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const HRESULT done = loading ? 1 : 0;
    if (name == L"img-scroll") {
        return SetScrollImage(value, loading);
    }
    if (name == L"scroll-width") {
        m_nScrollWidth = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"single-line") {
        m_nSingleLine = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"crtext") {
        m_clrText = ParseColor(value, m_clrText.GetColor());
        return 1;
    }
    if (name == L"crhover") {
        return SetFlaggedColor(m_clrHover, m_bHoverColorSet, value, loading);
    }
    if (name == L"crshadow") {
        return SetFlaggedColor(m_clrShadow, m_bShadowColorSet, value, loading);
    }
    if (name == L"crback") {
        return SetFlaggedColor(m_clrBack, m_bBackColorSet, value, loading);
    }
    if (name == L"crmark") {
        m_clrMark = ParseColor(value, m_clrMark.GetColor());
        return 1;
    }
    if (name == L"mask") {
        m_strMask = value;
        ParseDuiString(m_strMask);
        return 1;
    }
    if (name == L"bk-transparent") {
        m_nBkTransparent = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"normal_scroll_skin") {
        if (_wtoi(value.GetString()) != 0) {
            SetScrollImage(L"skin:IDB_SCROLL_V_NORMAL", loading);
            m_pScrollV->SetArrowUpImage(L"skin:IDB_SCROLL_ARROW_UP", loading);
            m_pScrollV->SetArrowDownImage(L"skin:IDB_SCROLL_ARROW_DOWN", loading);
            // Replaces a scroll-width read earlier; one read after this attribute wins. A value of
            // 0 changes nothing but still counts as taken.
            m_nScrollWidth = 10;
        }
        return done;
    }
    if (name == L"adaptive-size") {
        m_bAdaptiveSize = ParseBoolValue(value);
        return 1;
    }
    return E_FAIL;
}

HRESULT CDuiText::SetScrollImage(const CString& value, BOOL loading) {
    return MarkAfterLoad(TakeScrollImage(value, loading), loading);
}

HRESULT CDuiText::TakeScrollImage(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString file;
    if (!DuiSystem::ResolveImageReference(value, file)) {
        return E_FAIL;
    }
    BOOL loaded = FALSE;
    // A reference without a dot is taken as a resource number and tried as PNG, then as BMP: "120"
    // is resource 120, while "bar.png" is a file.
    if (file.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(file.GetString()));
        loaded = m_pScrollV->SetImageResource(id, L"PNG") || m_pScrollV->SetImageResource(id, L"BMP");
    } else {
        loaded = m_pScrollV->SetImage(file);
    }
    if (!loaded) {
        return E_FAIL;
    }
    // Reached only with a loaded image, so a failed load does not switch scrolling on.
    m_bEnableScroll = TRUE;
    return loading ? 1 : 0;
}

// Keeps the title twice. "<#ff0000>Red<#00ff00>Green" is stored raw with its tags, and as
// "RedGreen" in m_strTitle, which measuring, layout and the mask search use. The segments, joined
// in order, give exactly m_strTitle. Without a segment both strings are the same.
void CDuiText::SetTitleText(const CString& title) {
    m_vecSegments = ParseMarkup(title);
    if (m_vecSegments.empty()) {
        m_strTitle = title;
    } else {
        CString joined;
        for (const Segment& segment : m_vecSegments) {
            joined += segment.text;
        }
        m_strTitle = joined;
    }
    m_strRawTitle = title;
}

void CDuiText::SetTitle(const CString& title) {
    // Compared with the raw title, since the joined one has lost its tags: the same words in new
    // colours must still count as a change.
    if (title == m_strRawTitle) {
        return;
    }
    SetTitleText(title);
    UpdateControl(TRUE);
}

void CDuiText::SetControlRect(int left, int top, int right, int bottom) {
    StoreRect(RECT{left, top, right, bottom});
    if (m_bEnableScroll) {
        m_pScrollV->SetRect(right - m_nScrollWidth, top, right, bottom);
    }
}

// The height of the title wrapped at the control's width, less a strip for the bar when scrolling
// is enabled. The key is compared before a font is built, so a paint with nothing changed lays out
// nothing. The layout stays in m_pHeightLayout for TitleLayout to place again.
int CDuiText::GetTextHeight() {
    const int width = (m_rc.right - m_rc.left) - (m_bEnableScroll ? 8 : 0);
    LayoutKey key;
    key.title = m_strTitle;
    key.face = m_strFont;
    key.size = m_nFontWidth;
    key.style = m_fontStyle;
    key.align = m_uAlignment;
    key.valign = m_uVAlignment;
    key.controlWidth = width;
    if (m_bHeightKnown && key == m_heightKey) {
        return m_nLaidOutHeight;
    }
    const Gdiplus::FontFamily family(m_strFont.GetString());
    const Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                             Gdiplus::UnitPixel);
    Gdiplus::StringFormat format(kWrappingFlags);
    format.SetAlignment(ToStringAlignment(m_uAlignment, 0x4000, 0x8000));
    format.SetLineAlignment(ToStringAlignment(m_uVAlignment, 0x1000, 0x2000));
    // Laid out once: the paint places these same lines in its rectangle.
    m_pHeightLayout = std::make_unique<Gdiplus::StringLayout>(
        m_strTitle.GetString(), m_strTitle.GetLength(), &font,
        Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width), 0), &format);
    m_nLaidOutHeight = MeasureLaidOutHeightInWidth(*m_pHeightLayout, font);
    // Rounded up, so 18.4 becomes 19. The bounds keep it at 1 or more when the font gives no
    // height, and keep the cast within an int.
    m_nLineHeight = static_cast<int>(std::clamp<double>(std::ceil(font.GetHeight(0.0f)), 1, 32767));
    m_heightKey = std::move(key);
    m_bHeightKnown = true;
    return m_nLaidOutHeight;
}

// Answers the text's own height, while m_nTextHeight is never less than the control's, so a short
// text still has a picture that fills the control. The bar's range is the whole text height, not
// the hidden part; DrawControl scales for that.
int CDuiText::MeasureForPaint() {
    const int height = GetTextHeight();
    const int controlHeight = m_rc.bottom - m_rc.top;
    // Only the flag: the bar is drawn right after the text in this same pass.
    m_pScrollV->SetVisible(controlHeight < height);
    m_pScrollV->SetScrollMaxRange(height);
    m_nTextHeight = std::max(height, controlHeight);
    return height;
}

void CDuiText::DrawControl(CDC& dc, CRect) {
    if (!m_bIsVisible) {
        return;
    }
    const int width = m_rc.right - m_rc.left;
    const int controlHeight = m_rc.bottom - m_rc.top;
    if (width <= 0 || controlHeight <= 0) {
        return;
    }
    const int textHeight = MeasureForPaint();
    const bool scrolled = m_bEnableScroll && textHeight > controlHeight;
    const int drawHeight = scrolled ? textHeight : controlHeight;
    int offset = 0;
    const int maximum = m_pScrollV->GetScrollMaxRange();
    if (scrolled && maximum >= 1) {
        // Maps the bar's range onto the hidden rows. A text of 500 in a control of 200 with a
        // range of 500 hides 300 rows: position 250 gives offset 150, and position 500 gives 300,
        // the last rows. The product is taken in 64 bits because two large ints could overflow.
        offset = static_cast<int>(static_cast<long long>(textHeight - controlHeight) *
                                  m_pScrollV->GetScrollCurrentPos() / maximum);
        // A position set from outside may lie beyond the range.
        offset = std::clamp(offset, 0, textHeight - controlHeight);
    }
    // The rows of the label the target shows, and a few lines around them
    // so that no line reaching into them is cut by the picture's edge; the
    // picture reaches no further right or down than the target shows.
    const CSize reach = PictureShownOn(dc, CSize(width, m_nTextHeight), offset);
    const CRect shown = GetShownPart(dc);
    const int copied = std::min(controlHeight, reach.cy - offset);
    const int firstRow = std::max<int>(0, shown.top);
    const int lastRow = std::min<int>(copied, shown.bottom);
    if (lastRow <= firstRow) {
        return;
    }
    const std::int64_t margin = 3 * std::int64_t{m_nLineHeight} + 8;
    const int top = static_cast<int>(std::max<std::int64_t>(0, std::int64_t{offset} + firstRow - margin));
    const int bottom =
        static_cast<int>(std::min<std::int64_t>(reach.cy, std::int64_t{offset} + lastRow + margin));
    // The top is tested as well as the size, because two offsets can need pictures of equal
    // height: in the example above, 150 and 160 both need 336 rows, but from row 82 and from row
    // 92.
    if (!m_bUpdate || m_nDCWidth != reach.cx || m_nDCHeight != bottom - top || m_nPictureTop != top) {
        PrepareMemDC(dc, reach.cx, bottom - top);
        m_nPictureTop = top;
        // Drawn in the label's own rows, as if the picture began at its top.
        m_memDC.SetViewportOrg(0, -top);
        DrawBackground(dc, drawHeight, offset, top, bottom);
        // Only the rows copied to the window below can show.
        DrawTitle(drawHeight, offset, offset + controlHeight);
        // The copy below subtracts the top itself and also runs when this block is skipped, so the
        // origin must not stay shifted.
        m_memDC.SetViewportOrg(0, 0);
    }
    // From text rows to picture rows: offset 150 with the picture's top at 82 copies from row 68.
    dc.BitBlt(m_rc.left, m_rc.top + firstRow, reach.cx, lastRow - firstRow, &m_memDC, 0,
              offset + firstRow - top, SRCCOPY);
}

void CDuiText::DrawBackground(CDC& dc, int drawHeight, int offset, int top, int bottom) {
    const int width = m_rc.right - m_rc.left;
    const int controlHeight = m_rc.bottom - m_rc.top;
    if (m_bBackColorSet) {
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        // Copying replaces the pixels, alpha included, so a translucent back colour does not blend
        // with what an earlier paint left.
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        const Gdiplus::SolidBrush brush(ArgbOf(m_clrBack));
        // The rows copied to the window; the others never show.
        const int shown = std::min(drawHeight, offset + controlHeight) - offset;
        graphics.FillRectangle(&brush, 0, offset, width, shown);
        return;
    }
    // The parent's pixels; the rows shown after scrolling take them once
    // more, at the control's transparency. What lies beneath is the opaque
    // black of a new bitmap, whatever an earlier paint left in the picture.
    m_memDC.FillSolidRect(0, top, m_nDCWidth, bottom - top, RGB(0, 0, 0));
    m_memDC.BitBlt(0, 0, width, controlHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    AlphaGradientV(m_memDC.GetSafeHdc(), dc.GetSafeHdc(), RECT{0, offset, width, offset + controlHeight},
                   POINT{m_rc.left, m_rc.top}, m_nBkTransparent, m_nBkTransparent);
}

// Works in text rows; the band is the part that will be copied to the window. The first case that
// applies decides: a mask found in the title, then the hover colour, then plain text, then the
// coloured segments. A shadow is drawn before the text, so it lies beneath.
void CDuiText::DrawTitle(int drawHeight, int bandTop, int bandBottom) {
    const int width = m_rc.right - m_rc.left;
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    const Gdiplus::FontFamily family(m_strFont.GetString());
    const Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                             Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush textBrush(ArgbOf(m_clrText));
    const Gdiplus::SolidBrush shadowBrush(ArgbOf(m_clrShadow));
    const INT flags = m_nSingleLine != 0 ? kSingleLineFlags : kWrappingFlags;
    Gdiplus::StringFormat format(flags);
    format.SetAlignment(ToStringAlignment(m_uAlignment, 0x4000, 0x8000));
    format.SetLineAlignment(ToStringAlignment(m_uVAlignment, 0x1000, 0x2000));
    if (m_bEllipsis) {
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    }
    // Parts placed one by one are laid out from their own point.
    const Gdiplus::StringFormat pointFormat(flags);

    int x = 0;
    if (m_pImage != nullptr) {
        // The icon is centred over the drawn height and pushes the text right: 16 pixels wide, it
        // makes the text start at x = 21.
        const Gdiplus::Rect icon(0, (drawHeight - m_sizeImage.cy) / 2, m_sizeImage.cx, m_sizeImage.cy);
        graphics.DrawImage(m_pImage, icon, 0, 0, m_sizeImage.cx, m_sizeImage.cy, Gdiplus::UnitPixel);
        x = m_sizeImage.cx + 5;
    }

    // -1 stands both for no mask and for a mask not found, and leads to the normal drawing below.
    // Only the first match from m_nMaskStart is marked: in "red green red" with "red" and a start
    // of 1, that is 10.
    const int maskAt = m_strMask.IsEmpty() ? -1 : m_strTitle.Find(m_strMask, m_nMaskStart);
    if (maskAt >= 0) {
        LayoutKey maskKey = KeyOf(flags, false, Gdiplus::RectF(0, 0, 0, 0));
        // The three parts are laid out from their own points, so tags, alignment and control width
        // do not affect them. Blanking these fields lets the parts survive a resize or a new
        // alignment.
        maskKey.rawTitle.Empty();
        maskKey.align = 0;
        maskKey.valign = 0;
        maskKey.controlWidth = 0;
        maskKey.mask = m_strMask;
        maskKey.maskAt = maskAt;
        LayOutMaskParts(maskKey, font, pointFormat, maskAt);
        // Two pixels are left on each side of the marked part: widths of 40 and 30 after x = 0 put
        // the parts at 0, 42 and 74.
        const float lefts[3] = {static_cast<float>(x), x + m_fMaskFirstWidth + 2,
                                x + m_fMaskFirstWidth + m_fMaskWidth + 4};
        const Gdiplus::SolidBrush markBrush(ArgbOf(m_clrMark));
        const Gdiplus::Brush* brushes[3] = {&textBrush, &markBrush, &textBrush};
        for (int i = 0; i < 3; ++i) {
            if (m_bShadowColorSet) {
                graphics.DrawStringLayout(m_pMaskParts[i].get(), Gdiplus::PointF(lefts[i] + 1, 1),
                                          &shadowBrush);
            }
            graphics.DrawStringLayout(m_pMaskParts[i].get(), Gdiplus::PointF(lefts[i], 0), brushes[i]);
        }
        return;
    }

    const float layoutWidth = static_cast<float>(width - x - (m_bEnableScroll ? m_nScrollWidth : 0));
    const float layoutHeight = m_bAutoChangeLine ? 10000.0f : static_cast<float>(drawHeight);
    const Gdiplus::RectF layout(static_cast<float>(x), 0, layoutWidth, layoutHeight);
    const LayoutKey key = KeyOf(flags, m_bEllipsis, layout);
    const Gdiplus::RectF band(0, static_cast<float>(bandTop), static_cast<float>(width),
                              static_cast<float>(bandBottom - bandTop));
    // Draws the whole title in one brush. Normally the shift moves one shared layout, so shadow
    // and text use the same lines. Adaptive text moves its rectangle instead, and gets a layout
    // for each shift. The band lets the normal path leave out lines that will not be copied.
    auto drawPlain = [&](const Gdiplus::PointF& shift, const Gdiplus::Brush& brush) {
        if (m_bAdaptiveSize) {
            const Gdiplus::RectF rect(layout.X + shift.X, shift.Y, layout.Width, layout.Height);
            if (const Gdiplus::StringLayout* fitted =
                    FittedLayout(key, shift, graphics, rect, font, format)) {
                graphics.DrawStringLayout(fitted, Gdiplus::PointF(0, 0), &brush);
            } else {
                DrawTextLayout(graphics, rect, m_strTitle, &font, &format, &brush, kAdaptiveMinimumSize);
            }
        } else {
            graphics.DrawStringLayout(&TitleLayout(key, font, format, layout), shift, &brush, &band);
        }
    };
    if (m_bShadowColorSet) {
        drawPlain(Gdiplus::PointF(1, 1), shadowBrush);
    }
    // Only state 1 takes the hover colour; while pressed (2) the text goes back to its normal
    // colours. The return means that hover also covers the segments' colours.
    if (m_nHoverState == 1 && m_bHoverColorSet) {
        drawPlain(Gdiplus::PointF(0, 0), Gdiplus::SolidBrush(ArgbOf(m_clrHover)));
        return;
    }
    if (m_vecSegments.empty()) {
        drawPlain(Gdiplus::PointF(0, 0), textBrush);
        return;
    }
    // The plain layout is used here for its box alone, so coloured text starts where the aligned
    // plain title would.
    PlaceSegments(key, font, pointFormat, TitleLayout(key, font, format, layout).GetBounds());
    DrawSegments(graphics, bandTop, bandBottom);
}

// Holds what the title's layouts depend on. A new setting that changes lines or positions must be
// added here, or the stored layout would go on being drawn after it changes. Colours stay out, as
// the brush is chosen at drawing time.
CDuiText::LayoutKey CDuiText::KeyOf(int flags, bool ellipsis, const Gdiplus::RectF& layout) const {
    LayoutKey key;
    key.rawTitle = m_strRawTitle;
    key.title = m_strTitle;
    key.face = m_strFont;
    key.size = m_nFontWidth;
    key.style = m_fontStyle;
    key.align = m_uAlignment;
    key.valign = m_uVAlignment;
    key.flags = flags;
    key.ellipsis = ellipsis;
    key.left = layout.X;
    key.width = layout.Width;
    key.height = layout.Height;
    key.controlWidth = m_rc.right - m_rc.left;
    return key;
}

// The reference is to the stored layout, and holds until a call with another key replaces it.
const Gdiplus::StringLayout& CDuiText::TitleLayout(const LayoutKey& key, const Gdiplus::Font& font,
                                                   const Gdiplus::StringFormat& format,
                                                   const Gdiplus::RectF& layout) {
    if (m_pTitleLayout == nullptr || !(key == m_titleKey)) {
        // The measured title, when it was measured in this text and font,
        // is placed again (laid out anew only when its lines would differ).
        const bool measured = m_pHeightLayout != nullptr && m_bHeightKnown &&
                              m_heightKey.title == key.title && m_heightKey.face == key.face &&
                              m_heightKey.size == key.size && m_heightKey.style == key.style;
        if (measured) {
            m_pTitleLayout = std::make_unique<Gdiplus::StringLayout>(*m_pHeightLayout, layout, &format);
        } else {
            m_pTitleLayout = std::make_unique<Gdiplus::StringLayout>(
                m_strTitle.GetString(), m_strTitle.GetLength(), &font, layout, &format);
        }
        m_titleKey = key;
    }
    return *m_pTitleLayout;
}

void CDuiText::LayOutMaskParts(const LayoutKey& key, const Gdiplus::Font& font,
                               const Gdiplus::StringFormat& pointFormat, int maskAt) {
    if (m_bMaskLaidOut && key == m_maskKey) {
        return;
    }
    // maskAt comes from a search in this same title, so the cuts are in range. "red green red"
    // with "red" at 10 gives "red green ", "red" and an empty last part.
    const CString parts[3] = {m_strTitle.Left(maskAt), m_strMask,
                              m_strTitle.Mid(maskAt + m_strMask.GetLength())};
    for (int i = 0; i < 3; ++i) {
        m_pMaskParts[i] = std::make_unique<Gdiplus::StringLayout>(
            parts[i].GetString(), parts[i].GetLength(), &font, Gdiplus::RectF(0, 0, 0, 0), &pointFormat);
    }
    // Each part's measured width, as measuring it from (0, 0) gives it.
    m_fMaskFirstWidth = m_pMaskParts[0]->GetBounds().Width;
    m_fMaskWidth = m_pMaskParts[1]->GetBounds().Width;
    m_maskKey = key;
    m_bMaskLaidOut = true;
}

// Keeps one layout for each shift, so a title with a shadow holds two, for (1, 1) and (0, 0); a
// new key drops them all. Answers null when the font's family cannot be read, and the caller then
// draws through DrawTextLayout. The layouts stay owned by m_vecFitted, so the pointer is good
// until the key changes.
const Gdiplus::StringLayout* CDuiText::FittedLayout(const LayoutKey& key, const Gdiplus::PointF& shift,
                                                    Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect,
                                                    const Gdiplus::Font& font,
                                                    const Gdiplus::StringFormat& format) {
    if (!(key == m_fittedKey)) {
        m_vecFitted.clear();
        m_fittedKey = key;
    }
    for (const FittedTitle& fitted : m_vecFitted) {
        if (fitted.shiftX == shift.X && fitted.shiftY == shift.Y) {
            return fitted.layout.get();
        }
    }
    Gdiplus::FontFamily family;
    if (font.GetFamily(&family) != Gdiplus::Ok) {
        return nullptr;
    }
    // The size and the layout DrawTextLayout would choose for this rectangle.
    const Gdiplus::StringFormat fitFormat = TextLayoutFitFormat(&format);
    const int size = FitTextLayoutSize(graphics, rect, m_strTitle, family, font.GetStyle(),
                                       static_cast<int>(font.GetSize()), fitFormat, kAdaptiveMinimumSize);
    const Gdiplus::Font sized(&family, static_cast<Gdiplus::REAL>(size), font.GetStyle(), Gdiplus::UnitPixel);
    FittedTitle fitted;
    fitted.shiftX = shift.X;
    fitted.shiftY = shift.Y;
    fitted.layout = std::make_unique<Gdiplus::StringLayout>(m_strTitle.GetString(), m_strTitle.GetLength(),
                                                            &sized, rect, &fitFormat);
    m_vecFitted.push_back(std::move(fitted));
    return m_vecFitted.back().layout.get();
}

// Lays a character out at its first use and then finds it by the character alone. That works
// because the map holds a single font and set of flags at a time: PlaceSegments empties it when
// they change. Colour plays no part, so segments share the entries.
const CDuiText::CharacterLayout& CDuiText::Character(wchar_t character, const Gdiplus::Font& font,
                                                     const Gdiplus::StringFormat& pointFormat) {
    auto found = m_mapCharacters.find(character);
    if (found != m_mapCharacters.end()) {
        return found->second;
    }
    CharacterLayout made;
    made.layout = std::make_unique<Gdiplus::StringLayout>(&character, 1, &font, Gdiplus::RectF(0, 0, 0, 0),
                                                          &pointFormat);
    made.width = made.layout->GetBounds().Width;
    made.height = made.layout->GetBounds().Height;
    return m_mapCharacters.emplace(character, std::move(made)).first->second;
}

void CDuiText::PlaceSegments(const LayoutKey& key, const Gdiplus::Font& font,
                             const Gdiplus::StringFormat& pointFormat, const Gdiplus::RectF& box) {
    if (m_bSegmentsPlaced && key == m_segmentKey) {
        return;
    }
    // Font and flags only: a new title or width places the characters again but reuses those
    // already measured.
    LayoutKey fontKey;
    fontKey.face = key.face;
    fontKey.size = key.size;
    fontKey.style = key.style;
    fontKey.flags = key.flags;
    if (!(fontKey == m_characterKey)) {
        m_mapCharacters.clear();
        m_characterKey = fontKey;
    }
    // Character by character from the top-left corner of the whole title's
    // box, wrapping at the control's width. A measured character's width is
    // its advance here (no padding around a measured string), so the next
    // one starts where it ends.
    const int width = m_rc.right - m_rc.left;
    m_vecPlaced.clear();
    m_fTallestCharacter = 0;
    float left = box.X;
    float top = box.Y;
    for (std::size_t segment = 0; segment < m_vecSegments.size(); ++segment) {
        const CString& text = m_vecSegments[segment].text;
        for (int i = 0; i < text.GetLength(); ++i) {
            const wchar_t character = text[i];
            const CharacterLayout& glyph = Character(character, font, pointFormat);
            // In a width of 100 from x = 0, characters 30 wide stand at 0, 30 and 60; the fourth
            // would end at 120, so it starts the next row. Tops therefore never decrease along the
            // list, which the search in DrawSegments depends on.
            if (left + glyph.width > width) {
                left = box.X;
                top += glyph.height;
            }
            // Keeps the segment's number instead of a colour, so that DrawSegments can look the
            // colour up at each paint.
            m_vecPlaced.push_back(PlacedCharacter{left, top, character, static_cast<int>(segment)});
            m_fTallestCharacter = std::max(m_fTallestCharacter, glyph.height);
            left += glyph.width;
        }
    }
    m_segmentKey = key;
    m_bSegmentsPlaced = true;
}

void CDuiText::DrawSegments(Gdiplus::Graphics& graphics, int bandTop, int bandBottom) {
    // A character's ink may reach a line's height beyond its own box.
    const float reach = 2 * m_fTallestCharacter + 2;
    // With a tallest character of 20 the reach is 42, so a band from 150 to 350 draws the
    // characters whose top lies from 108 up to, but not including, 392. The first is found by
    // binary search and the loop stops at the end of that range, so a long text costs little more
    // than its visible part.
    const float first = static_cast<float>(bandTop) - reach;
    const float last = static_cast<float>(bandBottom) + reach;
    auto placed = std::lower_bound(m_vecPlaced.begin(), m_vecPlaced.end(), first,
                                   [](const PlacedCharacter& c, float row) { return c.top < row; });
    int brushSegment = -1;
    std::unique_ptr<Gdiplus::SolidBrush> brush;
    for (; placed != m_vecPlaced.end() && placed->top < last; ++placed) {
        if (placed->segment != brushSegment) {
            // Colours resolve at paint time: a design token follows the theme.
            brushSegment = placed->segment;
            brush = std::make_unique<Gdiplus::SolidBrush>(ArgbOf(ParseColor(
                m_vecSegments[static_cast<std::size_t>(brushSegment)].color, m_clrText.GetColor())));
        }
        // The entry exists: PlaceSegments adds each character before placing it, and empties the
        // map only in a call that also fills the placed list anew.
        const CharacterLayout& glyph = m_mapCharacters.at(placed->character);
        graphics.DrawStringLayout(glyph.layout.get(), Gdiplus::PointF(placed->left, placed->top),
                                  brush.get());
    }
}

// States are 0 for away, 1 for over and 2 for pressed. Redraws and answers TRUE only on a change,
// so repeated mouse moves cost no paint.
BOOL CDuiText::SetHoverState(int state) {
    if (state == m_nHoverState) {
        return FALSE;
    }
    m_nHoverState = state;
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiText::OnControlMouseMove(UINT, CPoint point) {
    // While pressed, moves are ignored; the release works out the state again from its own point.
    if (m_bIsDisable || m_nHoverState == 2) {
        return FALSE;
    }
    return SetHoverState(PtInRect(point) ? 1 : 0);
}

BOOL CDuiText::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !PtInRect(point)) {
        return FALSE;
    }
    return SetHoverState(2);
}

BOOL CDuiText::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    return SetHoverState(PtInRect(point) ? 1 : 0);
}

BOOL CDuiText::OnControlScroll(BOOL, UINT direction, CPoint, UINT) {
    if (!m_pScrollV->GetVisible()) {
        return FALSE;
    }
    // Direction 1 moves one row forward, and any other value one row back. The event counts as
    // handled while the bar shows, even when it cannot move further.
    if (m_pScrollV->ScrollRows(direction == 1 ? 1 : -1)) {
        UpdateControl(TRUE);
    }
    return TRUE;
}

LRESULT CDuiText::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    return OnControlEvent(childId, message, wParam, lParam);
}

LRESULT CDuiText::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    // The new position is not passed on here: the next DrawControl reads it from the bar. The base
    // still gets the message.
    if (id == kTextScrollBarId && message == MSG_SCROLL_CHANGE) {
        UpdateControl(TRUE);
    }
    return CControlBase::OnControlEvent(id, message, wParam, lParam);
}
