/*
 * Renders the badges once into two strips of four cells, then paints a scrolled view by copying
 * cells out of them. The mouse handlers only change a badge's state and ask for a redraw;
 * DrawControl later picks the cell that matches the state. DrawControl must paint before
 * DrawSubControls, which picks up the finished background with its badges, lays the children over
 * it and copies the result back. The vertical offset comes from the owner and serves painting and
 * hit testing alike, while the horizontal one comes from the base panel.
 */
#include "ui/widgets/DuiOptionCallPutSearch.h"

#include <algorithm>
#include <cstdint>

#include "platform/gdi/GdiObject.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/widgets/ShownContentDC.h"
#include "ui/widgets/WidgetFont.h"

namespace {

DuiControlRegistration<CDuiOptionCallPutSearch> g_optionSearchSlot(DuiControlTable::Application);

// Background and text of each state, for the buy and the sell badge.
struct BadgeLook {
    DWORD buyBack, buyText, sellBack, sellText;
};
// Indexed by OptionBadge::nState, colours as ARGB. Hover and disabled repeat the normal colours at
// lower alpha (0xCC is 80 %, 0x66 is 40 %), so over the black panel they look darker; selected
// swaps back and text.
constexpr BadgeLook kLooks[4] = {
    {0xFFE1E1E1, 0xFFFF0000, 0xFFE1E1E1, 0xFF008400},
    {0xCCE1E1E1, 0xCCFF0000, 0xCCE1E1E1, 0xCC008400},
    {0xFFFF0000, 0xFFE1E1E1, 0xFF008400, 0xFFE1E1E1},
    {0x66E1E1E1, 0x66FF0000, 0x66E1E1E1, 0x66008400},
};

}  // namespace

// The badge size has its member initialisers by the time this body runs, so the strips can be
// built here. A wheel setting of 0 would make OnControlScroll refuse every turn.
CDuiOptionCallPutSearch::CDuiOptionCallPutSearch(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {
    m_nWheelScroll = 1;
    BuildBadgeImages();
}

// Defined here because the header only forward-declares Gdiplus::Bitmap, and the unique_ptr
// members need the full type to delete it.
CDuiOptionCallPutSearch::~CDuiOptionCallPutSearch() = default;

BOOL CDuiOptionCallPutSearch::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"option_search_panel") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

Gdiplus::Bitmap* CDuiOptionCallPutSearch::GetBadgeStrip(int image) const {
    // Null for an index other than 0 or 1, and for both indexes when the strips could not be
    // built; callers must check.
    return image == 0 ? m_pBuyStrip.get() : (image == 1 ? m_pSellStrip.get() : nullptr);
}

void CDuiOptionCallPutSearch::BuildBadgeImages() {
    SetFontByName(L"big-14-bold", TRUE);
    const int b = m_nBadgeWidth;
    const int c = m_nBadgeHeight;
    // One cell per state, side by side: with 24-pixel badges the strip is 96 by 24 and state 2
    // starts at x = 48.
    m_pBuyStrip = std::make_unique<Gdiplus::Bitmap>(4 * b, c, Gdiplus::PixelFormat32bppARGB);
    m_pSellStrip = std::make_unique<Gdiplus::Bitmap>(4 * b, c, Gdiplus::PixelFormat32bppARGB);
    // Both strips go if either fails, so there is never a buy badge without its sell partner.
    if (m_pBuyStrip->GetLastStatus() != Gdiplus::Ok || m_pSellStrip->GetLastStatus() != Gdiplus::Ok) {
        m_pBuyStrip.reset();
        m_pSellStrip.reset();
        return;
    }
    const std::unique_ptr<Gdiplus::Font> font = MakeWidgetFont(m_strFont, m_nFontWidth, m_fontStyle);
    Gdiplus::StringFormat format(0x5800);
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    struct Side {
        Gdiplus::Bitmap* strip;
        const wchar_t* text;
        const wchar_t* corners;
        bool buy;
    };
    // Buy is rounded on its left and sell on its right, so a pair placed side by side reads as one
    // rounded shape.
    for (const Side& side : {Side{m_pBuyStrip.get(), L"買", L"topleft|bottomleft", true},
                             Side{m_pSellStrip.get(), L"賣", L"topright|bottomright", false}}) {
        Gdiplus::Graphics graphics(side.strip);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        for (int state = 0; state < 4; ++state) {
            const BadgeLook& look = kLooks[state];
            // Half a pixel is left free on each side so that smoothed edges stay in their own
            // cell: state 2 covers 48.5 to 71.5 of the cell 48 to 72.
            const Gdiplus::RectF rect(static_cast<float>(state * b) + 0.5f, 0.0f, static_cast<float>(b - 1),
                                      static_cast<float>(c));
            Gdiplus::SolidBrush back{Gdiplus::Color(side.buy ? look.buyBack : look.sellBack)};
            DrawRoundRect(graphics, rect, 6.0f, &back, nullptr, ParseCornerFlags(side.corners));
            Gdiplus::SolidBrush text{Gdiplus::Color(side.buy ? look.buyText : look.sellText)};
            graphics.DrawString(side.text, 1, font.get(), rect, &format, &text);
        }
    }
}

void CDuiOptionCallPutSearch::OnScrollBarMoved(CControlBase* bar) {
    // Always drawn through its content picture, overflowing or not.
    CDuiPanel::OnScrollBarMoved(bar);
    UpdateControl(TRUE);
    InvalidateRect(&m_rc);
}

LRESULT CDuiOptionCallPutSearch::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    // The offset sent is the one recorded by the last DrawSubControls. The message then still goes
    // on to the base panel.
    if (message == MSG_SCROLL_CHANGE) {
        InvalidateRect(&m_rc);
        SendMessage(MSG_SCROLL_CHANGE, 0, static_cast<LPARAM>(m_nDrawnOffsetX));
    }
    return CDuiPanel::OnMessage(childId, message, wParam, lParam);
}

// Every failure code becomes E_FAIL; success codes pass through unchanged.
HRESULT CDuiOptionCallPutSearch::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    return hr < 0 ? E_FAIL : hr;
}

// ---- Drawing ----------------------------------------------------------------------------

void CDuiOptionCallPutSearch::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    const int imageWidth = std::max(m_nVirtualWidth, width);
    // Each line takes the badge height plus 6, with 3 more at the end: ten lines of 24-pixel
    // badges need 30 * 10 + 3 = 303. If that exceeds the panel, the image also gets room for a
    // scroll bar; otherwise it is as high as the panel.
    const int contentHeight = (m_nBadgeHeight + 6) * m_nLineCount + 3;
    const int imageHeight = contentHeight <= height ? height : contentHeight + m_nScrollWidth;
    const int offsetX = CDuiPanel::GetScrollOffsetX();
    // The image keeps only the part of it that shows; another part is drawn
    // when it comes into view.
    const CRect held = CShownContentDC::HeldPart(dc, *this, CSize(width, height),
                                                 CPoint(offsetX - m_rc.left, m_nDrawnOffsetY - m_rc.top),
                                                 CShownContentDC::Extent(imageWidth, imageHeight));
    // The picture is kept between paints and drawn again only when an update is due or scrolling
    // has brought another part into view.
    if (!m_bUpdate || held != m_rcImageHeld) {
        PrepareMemDC(dc, held.Width(), held.Height());
        // Shifts the origin so that drawing and the final copy both use whole-image coordinates:
        // with held.top at 300, a badge at y = 310 lands in row 10 of the bitmap.
        m_memDC.SetViewportOrg(-held.left, -held.top);
        m_rcImageHeld = held;
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        Gdiplus::SolidBrush black{Gdiplus::Color(0xFF000000)};
        graphics.FillRectangle(&black, 0, 0, imageWidth, imageHeight);
        for (const OptionBadge& badge : m_vecBadges) {
            Gdiplus::Bitmap* strip = GetBadgeStrip(badge.nImage);
            // A badge stays hidden until bDrawn is set, by the owner or by a mouse handler. The
            // state check keeps the source cell inside the strip.
            if (!badge.bDrawn || strip == nullptr || badge.nState < 0 || badge.nState > 3) {
                continue;
            }
            // Only the corner of rc counts here, the size being fixed, while hit testing uses the
            // whole rc; the owner should give rc the badge's size.
            const Gdiplus::Rect target(badge.rc.left, badge.rc.top, m_nBadgeWidth, m_nBadgeHeight);
            graphics.DrawImage(strip, target, badge.nState * m_nBadgeWidth, 0, m_nBadgeWidth, m_nBadgeHeight,
                               Gdiplus::UnitPixel);
        }
    }
    dc.BitBlt(m_rc.left, m_rc.top, width, height, &m_memDC, offsetX, m_nDrawnOffsetY, SRCCOPY);
}

BOOL CDuiOptionCallPutSearch::DrawSubControls(CDC& dc, CRect rcUpdate) {
    // The children always go through a content bitmap, drawn over the
    // badges. The owner keeps the vertical offset, which may reach past the
    // panel's virtual height, so the bitmap covers the offset view too.
    const int offsetY = m_nDrawnOffsetY;
    const int offsetX = CDuiPanel::GetScrollOffsetX();
    const int left = m_rc.left;
    const int top = m_rc.top;
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // A bar for one direction takes room from the other: when the content is too wide, the
    // horizontal bar shortens the visible height.
    const int horizontalBar = width < m_nVirtualWidth ? m_nScrollWidth : 0;
    const int verticalBar = height < m_nVirtualHeight ? m_nScrollWidth : 0;
    const int visibleWidth = width - verticalBar;
    const int visibleHeight = height - horizontalBar;
    // Only what shows of that content is drawn.
    CShownContentDC content(
        dc, *this, CSize(visibleWidth, visibleHeight), CPoint(offsetX, offsetY),
        CShownContentDC::Extent(
            std::max(std::int64_t{left} + offsetX + width, std::int64_t{left} + m_nVirtualWidth),
            std::max(std::int64_t{top} + offsetY + height, std::int64_t{top} + m_nVirtualHeight)));
    CDC& memory = content.Dc();
    // The window's present pixels, badges included, go to their scrolled place in the content, so
    // children can draw at their unscrolled layout positions. With left at 10 and an offset of 40,
    // they land at x = 50.
    memory.BitBlt(left + offsetX, top + offsetY, visibleWidth, visibleHeight, &dc, left, top, SRCCOPY);
    const CRect windowUpdate = rcUpdate;  // the bars lie in the window
    rcUpdate.OffsetRect(offsetX, offsetY);
    // A copy, so that a child whose Draw changes the control list does not upset the loop.
    const std::vector<CControlBase*> children = m_vecControl;
    for (CControlBase* child : children) {
        // Bars do not scroll with the content, so they are left out here and drawn straight to the
        // window below.
        if (child == m_pVScroll || child == m_pHScroll || !child->IsControlVisible()) {
            continue;
        }
        child->Draw(memory, rcUpdate);
    }
    for (CControlBase* bar :
         {static_cast<CControlBase*>(m_pVScroll), static_cast<CControlBase*>(m_pHScroll)}) {
        if (bar != nullptr) {
            bar->Draw(dc, windowUpdate);
        }
    }
    m_nDrawnOffsetX = offsetX;
    // Leaves out the strips taken by the bars, which are already on the window and would otherwise
    // be painted over.
    dc.BitBlt(left, top, visibleWidth, visibleHeight, &memory, left + offsetX, top + offsetY, SRCCOPY);
    return TRUE;
}

// ---- Mouse and wheel --------------------------------------------------------------------

CPoint CDuiOptionCallPutSearch::HitPosition(CPoint point) const {
    // For the height, with the panel's top at 100 and an offset of 60, a mouse y of 130 becomes
    // content y 90.
    return CPoint(point.x - m_rc.left, point.y - m_rc.top + m_nDrawnOffsetY);
}

// The first badge under the point takes the click. A selected badge returns to its base state, a
// disabled one swallows the click, and others become selected. Other selections are not cleared
// here; the select callback gets the whole list and can do that. No badge is touched after a
// callback, so the owner may rebuild the list inside it.
BOOL CDuiOptionCallPutSearch::OnControlLButtonDown(UINT, CPoint point) {
    const CPoint hit = HitPosition(point);
    for (OptionBadge& badge : m_vecBadges) {
        if (!::PtInRect(&badge.rc, hit)) {
            continue;
        }
        if (badge.nState == 2) {
            badge.nState = badge.nBaseState;
            badge.bDrawn = true;
            if (m_fnDeselect) {
                m_fnDeselect();
            }
        } else if (badge.nState != 3) {
            badge.nState = 2;
            badge.bDrawn = true;
            if (m_fnSelect) {
                m_fnSelect(&m_vecBadges);
            }
        }
        UpdateControl(TRUE, FALSE);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiOptionCallPutSearch::OnControlMouseMove(UINT, CPoint point) {
    if (!::PtInRect(&m_rc, point)) {
        return FALSE;
    }
    const CPoint hit = HitPosition(point);
    bool changed = false;
    for (OptionBadge& badge : m_vecBadges) {
        const bool inside = ::PtInRect(&badge.rc, hit) != FALSE;
        // Only a normal badge turns to hover, so selected and disabled ones keep their look under
        // the mouse.
        if (inside && badge.nState == 0) {
            badge.nState = 1;
        } else if (!inside && badge.nState == 1) {
            badge.nState = badge.nBaseState;
        } else {
            continue;
        }
        badge.bDrawn = true;
        changed = true;
    }
    if (!changed) {
        return FALSE;
    }
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

// The wheel moves the horizontal bar, whatever direction flag comes in. Once the content is at
// least as wide as the panel the turn counts as handled, even with the bar already at its end.
BOOL CDuiOptionCallPutSearch::OnControlScroll(BOOL, UINT direction, CPoint, UINT) {
    if (m_nWheelScroll == 0 || m_nVirtualWidth < m_rc.right - m_rc.left) {
        return FALSE;
    }
    if (m_pHScroll != nullptr) {
        const int before = m_pHScroll->GetScrollCurrentPos();
        m_pHScroll->ScrollRows(direction == 1 ? m_nWheelStep : -m_nWheelStep);
        // At either end the position does not change, and no message or redraw follows.
        if (m_pHScroll->GetScrollCurrentPos() != before) {
            m_pHScroll->UpdateControl(TRUE, FALSE);
            SendMessage(MSG_SCROLL_CHANGE, 0, static_cast<LPARAM>(m_nDrawnOffsetX));
            InvalidateRect(&m_rc);
        }
    }
    return TRUE;
}
