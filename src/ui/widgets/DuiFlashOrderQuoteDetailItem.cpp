/*
 * Draws a row of five equal zones (buy order, buy quantity, price, sell quantity, sell order) and
 * reports mouse actions by zone number, 0 to 4 from the left. DrawControl paints the row into a
 * memory picture when that needs redrawing, refreshes the hit zones and copies the picture to the
 * target. The mouse handlers look points up in those zones, so no zone is found before the first
 * draw. A click needs its press and release in the same zone, and both mouse buttons share that
 * logic through Press and ReleaseWith.
 */
#include "ui/widgets/DuiFlashOrderQuoteDetailItem.h"

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiFontInfo.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/WidgetFont.h"

namespace {

DuiControlRegistration<CDuiFlashOrderQuoteDetailItem> g_flashOrderRowSlot(DuiControlTable::Application);

constexpr int kNoWrapFlags = 0x5800;  // no wrap, no clip, trailing spaces measured
constexpr int kWrapFlags = 0x4800;    // no clip, trailing spaces measured

// Coordinates are relative to the row's own picture, so the top is 0 whatever the place of the row
// in the window.
Gdiplus::RectF ZoneRect(int left, int right, int height) {
    return Gdiplus::RectF(static_cast<float>(left), 0.0f, static_cast<float>(right - left),
                          static_cast<float>(height));
}

}  // namespace

CDuiFlashOrderQuoteDetailItem::CDuiFlashOrderQuoteDetailItem(HWND hWnd, CDuiObject* parent)
    : CControlBaseFont(hWnd, parent) {
    m_bDblClk = TRUE;
}

BOOL CDuiFlashOrderQuoteDetailItem::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"flashorder_quotedetail_item") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

LRESULT CDuiFlashOrderQuoteDetailItem::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    return OnControlEvent(childId, message, wParam, lParam);
}

// The base class is asked first, and the names below are tried when it returns E_FAIL. A name
// unknown here too is refused the same way.
HRESULT CDuiFlashOrderQuoteDetailItem::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    CColor* colour = name == L"bo_textcolor"    ? &m_clrBuyOrderText
                     : name == L"bq_bkcolor"    ? &m_clrBuyQuantityBk
                     : name == L"bq_textcolor"  ? &m_clrBuyQuantityText
                     : name == L"price_bkcolor" ? &m_clrPriceBk
                     : name == L"sq_bkcolor"    ? &m_clrSellQuantityBk
                     : name == L"sq_textcolor"  ? &m_clrSellQuantityText
                     : name == L"so_textcolor"  ? &m_clrSellOrderText
                     : name == L"line_color"    ? &m_clrLine
                                                : nullptr;
    if (colour != nullptr) {
        *colour = ParseColor(value, 0);
    } else if (name == L"single-line") {
        m_nSingleLine = StrToIntW(value.GetString());
    } else if (name == L"crback") {
        // An empty value is refused and leaves the background as it was. Once a colour has been
        // set, nothing here goes back to copying the background from behind the row.
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_clrBackground = ParseColor(value, 0);
        m_bBackgroundSet = true;
    } else if (name == L"bk-transparent") {
        m_nBkTransparent = StrToIntW(value.GetString());
    } else if (name == L"line_height") {
        m_nLineHeight = ParseLayoutNumber(value);
    } else if (name == L"mark_font") {
        DuiFontInfo info;
        DuiSystem* system = DuiSystem::Instance();
        // The font is looked up before a field is written, so a failed lookup keeps the former
        // mark font whole.
        if (value.IsEmpty() || system == nullptr || !system->GetFontInfo(value, info)) {
            return E_FAIL;
        }
        m_strMarkFont = info.strFont;
        m_nMarkFontSize = info.nSize;
        m_nMarkFontStyle = info.nStyle;
    } else {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

// Gives the right edges of the first four zones; the fifth runs on to the full width and takes up
// the rounding. A width of 333 gives 66, 133, 199 and 266, so the zones are 66, 67, 66, 67 and 67
// wide.
void CDuiFlashOrderQuoteDetailItem::ZoneEdges(int width, int edges[4]) {
    for (int i = 0; i < 4; ++i) {
        edges[i] = static_cast<int>(width * (0.2 * (i + 1)));
    }
}

// ---- Drawing ----------------------------------------------------------------------------

void CDuiFlashOrderQuoteDetailItem::DrawControl(CDC& dc, CRect) {
    if (!m_bIsVisible) {
        return;
    }
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // The picture holds only what the target shows of the row.
    // A background colour of its own is drawn over a new picture's black.
    if (!m_bBackgroundSet) {
        DrawFrameStraightPastBudget(0);
    }
    // When this returns false the picture from an earlier draw is still good, and the code below
    // only refreshes the zones and copies it.
    if (PrepareShownFrames(dc)) {
        if (!m_bBackgroundSet) {
            CopyShownBackground(dc, 0);
        }
        SelectShownFrame(0);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        const std::unique_ptr<Gdiplus::Font> font = MakeWidgetFont(m_strFont, m_nFontWidth, m_fontStyle);
        if (m_bBackgroundSet) {
            // A picture kept from the last draw starts cleared, as a new one
            // does: a translucent colour blended over the last draw's would
            // darken at every draw.
            graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            Gdiplus::SolidBrush clear{Gdiplus::Color(0, 0, 0, 0)};
            graphics.FillRectangle(&clear, 0, 0, width, height);
            graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
            Gdiplus::SolidBrush background{Gdiplus::Color(m_clrBackground.GetColor())};
            graphics.FillRectangle(&background, 0, 0, width, height);
        }
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        Gdiplus::StringFormat format(m_nSingleLine != 0 ? kNoWrapFlags : kWrapFlags);
        format.SetAlignment(ToStringAlignment(m_uAlignment, 0x4000, 0x8000));
        format.SetLineAlignment(ToStringAlignment(m_uVAlignment, 0x1000, 0x2000));
        if (m_bEllipsis) {
            format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
        }
        // Keeps the separator strip free of text and fills: a height of 30 with a line of 1 leaves
        // 29 for the zones, and the line is painted at y 29.
        const int textHeight = m_nLineHeight >= 1 ? height - m_nLineHeight : height;
        int edges[4];
        ZoneEdges(width, edges);

        DrawZoneText(graphics, *font, format, m_strBuyOrder, m_clrBuyOrderText, 0, edges[0], textHeight);
        Gdiplus::SolidBrush buyBk{Gdiplus::Color(m_clrBuyQuantityBk.GetColor())};
        // Each fill has to come before the text of its zone, or it would cover it. The two outer
        // zones have no fill of their own and show the row's background.
        graphics.FillRectangle(&buyBk, ZoneRect(edges[0], edges[1], textHeight));
        DrawZoneText(graphics, *font, format, m_strBuyQuantity, m_clrBuyQuantityText, edges[0], edges[1],
                     textHeight);
        Gdiplus::SolidBrush priceBk{Gdiplus::Color(m_clrPriceBk.GetColor())};
        graphics.FillRectangle(&priceBk, ZoneRect(edges[1], edges[2], textHeight));
        DrawZoneText(graphics, *font, format, m_strPrice, m_clrPriceText, edges[1], edges[2], textHeight);
        // Drawn after the price and its fill, so the marks lie on top of both.
        DrawMarks(graphics, edges[1], edges[2], textHeight);
        Gdiplus::SolidBrush sellBk{Gdiplus::Color(m_clrSellQuantityBk.GetColor())};
        graphics.FillRectangle(&sellBk, ZoneRect(edges[2], edges[3], textHeight));
        DrawZoneText(graphics, *font, format, m_strSellQuantity, m_clrSellQuantityText, edges[2], edges[3],
                     textHeight);
        DrawZoneText(graphics, *font, format, m_strSellOrder, m_clrSellOrderText, edges[3], width,
                     textHeight);
        if (m_nLineHeight > 0) {
            Gdiplus::SolidBrush line{Gdiplus::Color(m_clrLine.GetColor())};
            graphics.FillRectangle(&line, 0, height - m_nLineHeight, width, m_nLineHeight);
        }
    }
    // Runs also when the picture was kept: the row may have moved without a change of content, and
    // the hit zones have to follow it.
    RebuildZones();
    DrawShownFrame(dc, 0);
}

void CDuiFlashOrderQuoteDetailItem::DrawZoneText(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                                                 const Gdiplus::StringFormat& format, const CString& text,
                                                 CColor& colour, int left, int right, int height) {
    if (text.IsEmpty()) {
        return;
    }
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour.GetColor())};
    graphics.DrawString(text.GetString(), text.GetLength(), &font, ZoneRect(left, right, height), &format,
                        &brush);
}

void CDuiFlashOrderQuoteDetailItem::DrawMarks(Gdiplus::Graphics& graphics, int left, int right, int height) {
    // Without a mark font the marks are left out.
    if (m_nMarkFontSize <= 0) {
        return;
    }
    const std::unique_ptr<Gdiplus::Font> font =
        MakeWidgetFont(m_strMarkFont, m_nMarkFontSize, m_nMarkFontStyle);
    // The marks use a format of their own, so the row's alignment and trimming do not affect them.
    // Both sit at the right edge of the price zone, one at the top and one at the bottom; only the
    // line alignment changes between the two calls.
    Gdiplus::StringFormat format(kNoWrapFlags);
    format.SetAlignment(Gdiplus::StringAlignmentFar);
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    DrawZoneText(graphics, *font, format, m_strUpperMark, m_clrUpperMark, left, right, height);
    format.SetLineAlignment(Gdiplus::StringAlignmentFar);
    DrawZoneText(graphics, *font, format, m_strLowerMark, m_clrLowerMark, left, right, height);
}

// Uses the same edges as the drawing, shifted to where the row is displayed. A row from x 100 to
// 433 gets zones starting at 100, 166, 233, 299 and 366. Each zone begins where the last one
// ended, so there are no gaps.
void CDuiFlashOrderQuoteDetailItem::RebuildZones() {
    const CRect place = GetDisplayRect();
    int edges[4];
    ZoneEdges(place.Width(), edges);
    m_vecZone.clear();
    int left = place.left;
    for (int zone = 0; zone < 5; ++zone) {
        const int right = zone < 4 ? place.left + edges[zone] : place.right;
        m_vecZone.push_back(FlashOrderZone{zone, RECT{left, place.top, right, place.bottom}});
        left = right;
    }
}

// ---- Mouse ------------------------------------------------------------------------------

int CDuiFlashOrderQuoteDetailItem::ZoneAt(CPoint point) const {
    // PtInRect leaves out the right and bottom edges, so a point on a shared edge belongs to the
    // zone on its right alone.
    for (const FlashOrderZone& zone : m_vecZone) {
        if (::PtInRect(&zone.rc, point)) {
            return zone.nZone;
        }
    }
    // The point lies outside the row, or the row has not been drawn yet.
    return -1;
}

// Remembers the zone for ReleaseWith. Left and right button write the same two fields, so only the
// latest press is known.
bool CDuiFlashOrderQuoteDetailItem::Press(CPoint point) {
    if (m_bIsDisable || !DuiPtInRect(this, point)) {
        return false;
    }
    m_nPressed = 2;
    const int zone = ZoneAt(point);
    if (zone < 0) {
        return false;
    }
    m_nPressedZone = zone;
    return true;
}

// Sends the message, with the zone in wParam, when the release falls in the zone of the press. A
// press in zone 2 released in zone 3 sends nothing, yet the result is TRUE because a press was
// pending.
BOOL CDuiFlashOrderQuoteDetailItem::ReleaseWith(CPoint point, UINT message) {
    if (m_bIsDisable || !DuiPtInRect(this, point)) {
        return FALSE;
    }
    // Saved because the field is cleared before the result is formed.
    const int wasPressed = m_nPressed;
    const int zone = ZoneAt(point);
    if (m_nPressed == 2 && zone >= 0 && zone == m_nPressedZone) {
        SendMessage(message, static_cast<WPARAM>(zone), 0);
    }
    m_nPressed = 0;
    return wasPressed != 0 ? TRUE : FALSE;
}

BOOL CDuiFlashOrderQuoteDetailItem::OnControlLButtonDown(UINT, CPoint point) {
    return Press(point) ? TRUE : FALSE;
}

BOOL CDuiFlashOrderQuoteDetailItem::OnControlLButtonUp(UINT, CPoint point) {
    return ReleaseWith(point, MSG_BUTTON_UP);
}

// Windows sends this in place of the second button-down, so no press is recorded and the release
// that follows sends no MSG_BUTTON_UP. A double click thus reports one button-up and one double
// click.
BOOL CDuiFlashOrderQuoteDetailItem::OnControlLButtonDblClk(UINT, CPoint point) {
    if (m_bIsDisable || !DuiPtInRect(this, point)) {
        return FALSE;
    }
    const int zone = ZoneAt(point);
    if (zone >= 0) {
        SendMessage(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(zone), 0);
    }
    return TRUE;
}

// The press is recorded for the release, but the event is returned as not handled, unlike a left
// press on a zone.
BOOL CDuiFlashOrderQuoteDetailItem::OnControlRButtonDown(UINT, CPoint point) {
    Press(point);
    return FALSE;
}

BOOL CDuiFlashOrderQuoteDetailItem::OnControlRButtonUp(UINT, CPoint point) {
    return ReleaseWith(point, MSG_MOUSE_RUP);
}
