// CDuiListCtrl: rows, attributes, XML, layout, painting and input.

#include "ui/containers/DuiListCtrl.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/containers/DuiImageValue.h"
#include "ui/containers/DuiRowLink.h"
#include "ui/containers/DuiRowPaint.h"
#include "ui/containers/DuiRowScroll.h"
#include "ui/containers/DuiRowXml.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/DuiXmlInclude.h"

using namespace DuiRowPaint;
using namespace DuiRowXml;

namespace {

DuiControlRegistration<CDuiListCtrl> g_listSlot(DuiControlTable::Builtin);

// The fraction is cut off, so 41.7 becomes 41; callers add a few pixels of their own before they
// draw into the result.
SIZE MeasureInFormat(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                     const Gdiplus::StringFormat& format, const CString& text) {
    Gdiplus::RectF bounds;
    graphics.MeasureString(text.GetString(), text.GetLength(), &font, Gdiplus::PointF(0, 0), &format,
                           &bounds);
    return SIZE{static_cast<LONG>(bounds.Width), static_cast<LONG>(bounds.Height)};
}

}  // namespace

CDuiListCtrl::CDuiListCtrl(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {
    m_strFontTitle = DuiSystem::GetDefaultFont(CString());
    m_bDblClk = TRUE;
    m_pVScroll->SetVisible(FALSE);
    m_pHScroll->SetVisible(FALSE);
}

CDuiListCtrl::~CDuiListCtrl() = default;

BOOL CDuiListCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"listctrl") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

// The pointer reaches into m_vecItems and is good only until a row is inserted, since that can
// move the whole vector.
const ListRowInfo* CDuiListCtrl::GetItemInfo(int row) const {
    if (row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    return &m_vecItems[row];
}

void CDuiListCtrl::ListHitRects(int row) {
    ListRowInfo& record = m_vecItems[row];
    // The flag keeps a row from being listed twice, however often it is drawn between two layouts.
    if (!record.bHitRectsListed) {
        record.bHitRectsListed = TRUE;
        m_vecRowsWithHitRects.push_back(row);
    }
}

void CDuiListCtrl::EmptyListedHitRects() {
    // Costs as much as the rows drawn since the last layout, not the whole list. An index past the
    // end is passed over, so the list may outlive its rows.
    for (const int index : m_vecRowsWithHitRects) {
        if (index < GetItemCount()) {
            ListRowInfo& row = m_vecItems[index];
            row.rcCheck.SetRectEmpty();
            row.rcLink1.SetRectEmpty();
            row.rcLink2.SetRectEmpty();
            row.bHitRectsListed = FALSE;
        }
    }
    m_vecRowsWithHitRects.clear();
}

// ---- Attributes ------------------------------------------------------------------------------

HRESULT CDuiListCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // Any result that is not a failure ends the search; the names below are tried only when the
    // panel has refused them.
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const auto colour = [&value](CColor& target) {
        // DrawRow treats a colour of 0 as not set for crrowhover, crrowcurrent and crsep and
        // leaves out that fill.
        target = ParseColor(value, 0);
        return 1;
    };
    if (name == L"img-sep") {
        return SetSepImage(value, loading);
    }
    if (name == L"img-check") {
        return SetCheckImage(value, loading);
    }
    if (name == L"font-title") {
        if (!ReadTitleFont(value, m_strFontTitle, m_nFontTitleWidth, m_fontTitleStyle)) {
            return E_FAIL;
        }
        return loading ? 1 : 0;
    }
    if (name == L"crtext")
        return colour(m_clrText);
    if (name == L"crhover")
        return colour(m_clrTextHover);
    if (name == L"crpush")
        return colour(m_clrTextDown);
    if (name == L"crtitle")
        return colour(m_clrTitle);
    if (name == L"crsep")
        return colour(m_clrSeperator);
    if (name == L"crrowhover")
        return colour(m_clrRowHover);
    if (name == L"crrowcurrent")
        return colour(m_clrRowCurrent);
    if (name == L"single-check") {
        m_bSingleCheck = (value == L"true" || _wtoi(value.GetString()) > 0) ? TRUE : FALSE;
        return 0;
    }
    // Names mapped to the int members they set. A new whole-number attribute needs only a row
    // here, provided its member is an int or a BOOL, which is the same type.
    static const struct {
        const wchar_t* name;
        int CDuiListCtrl::*field;
    } kIntegers[] = {{L"row-height", &CDuiListCtrl::m_nRowHeight},
                     {L"bk-transparent", &CDuiListCtrl::m_nBkTransparent},
                     {L"wrap", &CDuiListCtrl::m_bTextWrap},
                     {L"down-row", &CDuiListCtrl::m_bEnableDownRow},
                     {L"row-tip", &CDuiListCtrl::m_bRowTooltip}};
    for (const auto& entry : kIntegers) {
        if (name == entry.name) {
            // Held within the bounds of a position, as the row height is.
            this->*entry.field = ParseLayoutNumber(value);
            return 1;
        }
    }
    return E_FAIL;
}

HRESULT CDuiListCtrl::SetCheckImage(const CString& value, BOOL loading) {
    SIZE size{0, 0};
    m_sizeCheck = SIZE{0, 0};
    if (!LoadDuiImageValue(value, m_nImageEcm, m_pImageCheckBox, size)) {
        return MarkAfterLoad(E_FAIL, loading);
    }
    // The check image holds six frames side by side: 96 by 16 pixels gives frames of 16 by 16.
    // DrawRow picks a frame by its number.
    m_sizeCheck = SIZE{size.cx / 6, size.cy};
    return MarkAfterLoad(loading, loading);
}

HRESULT CDuiListCtrl::SetSepImage(const CString& value, BOOL loading) {
    m_sizeSeperator = SIZE{0, 0};
    if (!LoadDuiImageValue(value, m_nImageEcm, m_pImageSeperator, m_sizeSeperator)) {
        return MarkAfterLoad(E_FAIL, loading);
    }
    return MarkAfterLoad(loading, loading);
}

bool CDuiListCtrl::SetImageResource(std::unique_ptr<Gdiplus::Image>& target, SIZE& size, int frames,
                                    UINT resourceId, const CString& resourceType) {
    // The old image goes first and does not come back when the load fails.
    target.reset();
    size = SIZE{0, 0};
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_nImageEcm, image) || image == nullptr) {
        delete image;
        return false;
    }
    target.reset(image);
    size = SIZE{static_cast<LONG>(image->GetWidth()) / frames, static_cast<LONG>(image->GetHeight())};
    return true;
}

bool CDuiListCtrl::SetCheckImageResource(UINT resourceId, const CString& resourceType) {
    return MarkAfterLoad(SetImageResource(m_pImageCheckBox, m_sizeCheck, 6, resourceId, resourceType));
}

bool CDuiListCtrl::SetSepImageResource(UINT resourceId, const CString& resourceType) {
    return MarkAfterLoad(SetImageResource(m_pImageSeperator, m_sizeSeperator, 1, resourceId, resourceType));
}

// ---- XML -------------------------------------------------------------------------------------

int CDuiListCtrl::Load(DuiXmlNode element) {
    // The children and the rows are one load, whoever loads the list.
    const CDuiXmlLoad load;
    if (!CDuiPanel::Load(element)) {
        return FALSE;
    }
    // The walk over the list's children kept its rows (LoadChildren); a
    // layout the list includes ("xml") loaded its own.
    const std::vector<DuiXmlNode> rows = std::exchange(m_vecRowNodes, {});
    // The exchange emptied m_vecRowNodes, so a later load does not insert the same rows again.
    if (element.IsValid()) {
        // One layout at the end instead of one per row.
        m_bLoadingRows = TRUE;
        for (const DuiXmlNode& node : rows) {
            LoadRowNode(node);
        }
        // While the flag stands InsertItem neither lays out nor repaints, so it has to be cleared
        // before rows are added one by one again.
        m_bLoadingRows = FALSE;
    }
    LayoutRows();
    return TRUE;
}

void CDuiListCtrl::LoadChildren(const CRect&, DuiXmlNode node) {
    // One walk reads every child, so that each counts once towards the
    // load's elements and what passes its bound is left out; the rows, right
    // under the list and not in a "version_ctrl", wait for Load.
    if (node.IsValid()) {
        // A row directly under the list is seen one level below the current depth; a "row" found
        // deeper goes to LoadChildNode like any other element.
        const int rowDepth = DuiSystem::GetXmlChildDepth() + 1;
        DuiSystem::ForEachXmlChild(node, [this, rowDepth](DuiXmlNode child) {
            if (DuiSystem::GetXmlChildDepth() == rowDepth && CString(child.Name()) == L"row") {
                m_vecRowNodes.push_back(child);
            } else {
                LoadChildNode(child);
            }
        });
        UpdateScrollBars();
    }
    m_bChildrenLoaded = TRUE;
}

void CDuiListCtrl::LoadRowNode(DuiXmlNode node) {
    // An absent "check" becomes -1, a row without a box; "0" is an empty box and "1" a ticked one.
    const CString check = Attr(node, L"check");
    CString imageFile;
    int imageIndex = -1;
    SplitRowImage(Attr(node, L"image"), imageFile, imageIndex);
    CString rightFile;
    int rightIndex = -1;
    SplitRowImage(Attr(node, L"right-img"), rightFile, rightIndex);
    // Index -1 appends, so the rows keep the order they have in the XML.
    InsertItem(-1, Attr(node, L"id"), Substituted(Attr(node, L"title")), Substituted(Attr(node, L"content")),
               Attr(node, L"time"), imageIndex, ArgbAttribute(node, L"crtext"), imageFile, rightIndex,
               rightFile, Attr(node, L"link1"), Attr(node, L"linkaction1"), Attr(node, L"link2"),
               Attr(node, L"linkaction2"), check.IsEmpty() ? -1 : _wtoi(check.GetString()),
               ArgbAttribute(node, L"crback"));
}

// ---- Content ---------------------------------------------------------------------------------

void CDuiListCtrl::LoadRowImage(const CString& file, int index, ListImagePtr& image, SIZE& size) {
    image.reset();
    size = SIZE{0, 0};
    // A file name wins over an index. With an index the row holds no image of its own, only the
    // size of a frame of the shared m_pImage, and DrawRow draws from that image.
    if (!file.IsEmpty()) {
        Gdiplus::Image* loaded = nullptr;
        if (DuiSystem::Instance()->LoadImageFile(file, m_nImageEcm, loaded) && loaded != nullptr) {
            image.reset(loaded);
            size = SIZE{static_cast<LONG>(loaded->GetWidth()), static_cast<LONG>(loaded->GetHeight())};
        } else {
            delete loaded;
        }
    } else if (index != -1 && m_pImage != nullptr && m_pImage->GetLastStatus() == Gdiplus::Ok) {
        size = m_sizeImage;
    }
}

int CDuiListCtrl::InsertItem(int index, const CString& id, const CString& title, const CString& content,
                             const CString& time, int imageIndex, DWORD textColor, const CString& imageFile,
                             int rightImageIndex, const CString& rightImageFile, const CString& link1,
                             const CString& linkAction1, const CString& link2, const CString& linkAction2,
                             int check, DWORD backColor) {
    ListRowInfo row;
    row.strId = id;
    row.strTitle = title;
    row.strContent = content;
    row.strTime = time;
    row.nCheck = check;
    row.nImageIndex = imageIndex;
    row.nRightImageIndex = rightImageIndex;
    row.strLink1 = link1;
    row.strLinkAction1 = linkAction1;
    row.strLink2 = link2;
    row.strLinkAction2 = linkAction2;
    // One row with content turns the whole list to two lines, the title in the upper half of each
    // row and the content in the lower. Nothing here turns it back.
    if (!content.IsEmpty()) {
        m_bSingleLine = FALSE;
    }
    // 0 means that the row has no colour of its own, and DrawRow then uses the list's.
    if (textColor != 0) {
        row.bRowColor = TRUE;
        row.clrText = textColor;
    }
    if (backColor != 0) {
        row.bRowBackColor = TRUE;
        row.clrBack = backColor;
    }
    LoadRowImage(imageFile, imageIndex, row.pImage, row.sizeImage);
    LoadRowImage(rightImageFile, rightImageIndex, row.pRightImage, row.sizeRightImage);

    // An index outside the list appends: with 5 rows, 9 and -1 both give row 5, which is what
    // comes back to the caller.
    const bool append = index < 0 || index >= GetItemCount();
    if (append) {
        index = GetItemCount();
        m_vecItems.push_back(std::move(row));
    } else {
        m_vecItems.insert(m_vecItems.begin() + index, std::move(row));
        // The rows after it moved down by one.
        if (m_nDownRow >= index) {
            // With row 3 current, an insertion at 2 or 3 makes it 4 and one at 4 leaves it. The
            // unset -1 is below each index and stays.
            ++m_nDownRow;
        }
        if (m_nHoverRow >= index) {
            ++m_nHoverRow;
        }
    }
    if (!m_bLoadingRows) {
        // Only an appended row may take the short way; an insertion shifts the rows after it, so
        // all of them are placed again.
        if (!append || !LayoutAppendedRow(index)) {
            LayoutRows();
        }
        UpdateControl(TRUE);
    }
    return index;
}

// ---- Layout ----------------------------------------------------------------------------------

int CDuiListCtrl::RowHeight() const {
    // A zero or negative row height would leave nothing to divide by.
    return std::max(1, m_nRowHeight);
}

int CDuiListCtrl::RowTop(int row) const {
    // Multiplied in 64 bits before the clamp: 100000 rows of 50000 pixels make 5000000000, more
    // than an int holds.
    return ClampPosCoordinate(std::int64_t{row} * RowHeight());
}

int CDuiListCtrl::ContentWidth() const {
    // The bar's width is always taken off, whether the bar shows or not, so the rows do not change
    // width when it appears.
    return (m_rc.right - m_rc.left) - m_nScrollWidth;
}

void CDuiListCtrl::LayoutRowRects(BOOL clearHitRects) {
    // Rows are placed in content coordinates, with 0 at the top of the first row. The drawing and
    // the hit tests subtract m_nVirtualTop, so scrolling needs no new layout.
    const int width = ContentWidth();
    for (int i = 0; i < GetItemCount(); ++i) {
        PlaceRow(i, width);
        if (clearHitRects) {
            ListRowInfo& row = m_vecItems[i];
            row.rcCheck.SetRectEmpty();
            row.rcLink1.SetRectEmpty();
            row.rcLink2.SetRectEmpty();
            // The flag and the list are cleared together; a flag left set would keep the row from
            // being listed again.
            row.bHitRectsListed = FALSE;
        }
    }
    if (clearHitRects) {
        m_vecRowsWithHitRects.clear();
    }
    m_rowsLaidOut = RowsLaidOut{GetItemCount(), width, RowHeight()};
    PlaceBar();
}

void CDuiListCtrl::PlaceRow(int index, int width) {
    ListRowInfo& row = m_vecItems[index];
    // Each row ends where the next begins: at a height of 40, row 2 spans 80 to 120.
    row.rcRow = CRect(0, RowTop(index), width, RowTop(index + 1));
}

void CDuiListCtrl::PlaceBar() {
    const int total = RowTop(GetItemCount());
    // Ten rows of 40 make 400, so a view of 300 shows the bar; a view of exactly 400 does not.
    m_pVScroll->SetControlVisible(total > m_rc.bottom - m_rc.top ? TRUE : FALSE);
    // The range is the full content height, not the part that can scroll, which is why
    // EnsureVisible and ComputeOffsets have to convert.
    m_pVScroll->SetScrollMaxRange(total);
}

BOOL CDuiListCtrl::LayoutAppendedRow(int index) {
    // The rows before it keep their places while the width and the row
    // height they were laid out for hold, so adding a row costs one row.
    // Their check and link rectangles go empty as a whole layout leaves
    // them: those of the rows drawn since the last layout, the others are.
    const RowsLaidOut now{index, ContentWidth(), RowHeight()};
    // index equals the number of rows before the new one, so it must match the count last laid
    // out. On any difference the caller falls back to LayoutRows.
    if (m_rowsLaidOut.rows != now.rows || m_rowsLaidOut.width != now.width ||
        m_rowsLaidOut.rowHeight != now.rowHeight) {
        return FALSE;
    }
    EmptyListedHitRects();
    PlaceRow(index, now.width);
    m_rowsLaidOut.rows = index + 1;
    PlaceBar();
    return TRUE;
}

void CDuiListCtrl::LayoutRows() {
    LayoutRowRects(TRUE);
}

void CDuiListCtrl::SetControlRect(int left, int top, int right, int bottom) {
    CControlBase::SetControlRect(left, top, right, bottom);
    for (CControlBase* child : m_vecControl) {
        if (static_cast<UINT>(child->GetID()) == kVerticalBarId) {
            child->SetRect(right - m_nScrollWidth, top, right, bottom);
        }
    }
    LayoutRowRects(FALSE);
}

int CDuiListCtrl::EnsureVisible(int row, BOOL) {
    if (row < 0 || row >= GetItemCount()) {
        return 1;
    }
    const int h = RowHeight();
    const int controlHeight = m_rc.bottom - m_rc.top;
    // The bar may have moved since the last drawing, so the first and last rows in view are worked
    // out anew before they are compared.
    ComputeOffsets();
    // A row above the view is put at its top. For a row below, with rows of 40 and a view of 300,
    // row 20 gives 20 - 7 + 2 = 15, a top of 600; the view then ends at 900, past the row's end at
    // 840.
    int position = -1;
    if (row < m_nFirstViewRow) {
        position = RowTop(row);
    } else if (row > m_nLastViewRow || RowTop(row + 1) > std::int64_t{m_nVirtualTop} + controlHeight) {
        // The last row counted in view may start at the bottom edge or run
        // past it: a row must end inside the view to count as visible.
        position = RowTop(std::max(0, row - controlHeight / h + 2));
    }
    if (position < 0) {
        return 1;
    }
    // The bar's range maps onto the scrollable height (rows less the view),
    // not onto pixels: convert, so that the row really comes into view.
    const int range = m_pVScroll->GetScrollMaxRange();
    const int scrollable = RowTop(GetItemCount()) - controlHeight;
    // The inverse of the sum in ComputeOffsets: with 20 rows of 40 and a view of 300, a top of 200
    // needs a bar position of 200 * 800 / 500 = 320.
    position = ScaleToScrollRange(position, range, scrollable);
    m_pVScroll->SetScrollCurrentPos(position);
    UpdateControl(TRUE);
    return 1;
}

// ---- Painting --------------------------------------------------------------------------------

void CDuiListCtrl::ComputeOffsets() {
    const int h = RowHeight();
    const int n = GetItemCount();
    const int controlHeight = m_rc.bottom - m_rc.top;
    const int range = m_pVScroll->GetScrollMaxRange();
    m_nVirtualTop = 0;
    // A bar with no range leaves the view at the top and spares the division by zero.
    if (range >= 1) {
        // Bar position to pixels: a range of 800 with 500 pixels to scroll turns position 320 into
        // 500 * 320 / 800 = 200.
        const double top =
            static_cast<double>(RowTop(n) - controlHeight) * m_pVScroll->GetScrollCurrentPos() / range;
        m_nVirtualTop = ClampPosCoordinate(top);
        // Content shorter than the view gives a negative top; the bar is set back as well, so that
        // both agree on the start.
        if (m_nVirtualTop < 0) {
            m_nVirtualTop = 0;
            m_pVScroll->SetScrollCurrentPos(0);
        }
    }
    // At a top of 200 with rows of 40 and a view of 300, rows 5 to 12 are in view, the last one in
    // part.
    m_nFirstViewRow = m_nVirtualTop / h;
    // Held at 0 for an empty list, where n - 1 is -1; the drawing loop checks the row count again
    // for that reason.
    m_nLastViewRow = std::max(0, std::min((m_nVirtualTop + controlHeight) / h, n - 1));
}

void CDuiListCtrl::DrawControl(CDC& dc, CRect) {
    const int width = ContentWidth();
    const int controlHeight = m_rc.bottom - m_rc.top;
    if (width <= 0 || controlHeight <= 0) {
        return;
    }
    ComputeOffsets();
    // The picture holds what the view shows, from the view's top down to its
    // bottom or to the end of the last row in view (the first row's place when
    // there are no rows), so that a row far taller than the view costs no more
    // to paint than the view.
    const std::int64_t shownBottom = RowTop(std::max(m_nLastViewRow, m_nFirstViewRow) + 1);
    // A top of 200 and a last row ending at 520 give 320, cut to a view of 300; two rows of 40
    // give a picture 80 high. The floor of 1 keeps the bitmap from being empty.
    const int pictureHeight =
        static_cast<int>(std::clamp<std::int64_t>(shownBottom - m_nVirtualTop, 1, controlHeight));

    // Only the part of the picture that the target shows is drawn and kept:
    // the picture's origin is moved so that the rows draw where they did.
    CRect shown = GetShownPart(dc, CSize(width, pictureHeight));
    if (shown.IsRectEmpty()) {
        // Nothing shows, but the rows are still drawn for what the drawing
        // records (hit rectangles, cut titles): one pixel is enough.
        shown = CRect(0, 0, 1, 1);
    }
    // The kept picture is copied again unless something marked it stale, the view scrolled, or
    // another part shows.
    if (!m_bUpdate || m_nPaintedTop != m_nVirtualTop || shown != m_rcPaintedPart) {
        m_nPaintedTop = m_nVirtualTop;
        m_rcPaintedPart = shown;
        PrepareMemDC(dc, shown.Width(), shown.Height());
        // With the origin moved, the drawing below keeps using picture coordinates although the
        // bitmap holds only the shown part. The final copy names its source by shown.left and
        // shown.top for the same reason.
        m_memDC.SetViewportOrg(-shown.left, -shown.top);
        {
            // The block ends this Graphics before AlphaGradientV draws on the same device context,
            // as GDI calls must not be mixed with a Graphics still attached to it.
            Gdiplus::Graphics fill(m_memDC.GetSafeHdc());
            fill.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            FillArgb(fill, 0xFFFFFFFFu, shown.left, shown.top, shown.Width(), shown.Height());
        }
        // Blended over the shown part only: a strip reaching past the
        // target would read nothing and leave the whole strip unblended.
        AlphaGradientV(
            m_memDC.GetSafeHdc(), dc.GetSafeHdc(), RECT{shown.left, shown.top, shown.right, shown.bottom},
            POINT{m_rc.left + shown.left, m_rc.top + shown.top}, m_nBkTransparent, m_nBkTransparent);

        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        const Gdiplus::Font titleFont(DuiSystem::GetDefaultFont(m_strFontTitle).GetString(),
                                      static_cast<Gdiplus::REAL>(m_nFontTitleWidth), m_fontTitleStyle,
                                      Gdiplus::UnitPixel);
        const Gdiplus::Font textFont(DuiSystem::GetDefaultFont(m_strFont).GetString(),
                                     static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                                     Gdiplus::UnitPixel);
        Gdiplus::StringFormat mainFormat(m_bTextWrap ? 0 : kNoWrapFlags);
        mainFormat.SetAlignment(HorizontalOf(m_uAlignment));
        mainFormat.SetLineAlignment(VerticalOf(m_uVAlignment));
        mainFormat.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
        Gdiplus::StringFormat rightFormat(m_bTextWrap ? 0 : Gdiplus::StringFormatFlagsNoWrap);
        rightFormat.SetAlignment(Gdiplus::StringAlignmentFar);
        rightFormat.SetLineAlignment(VerticalOf(m_uVAlignment));
        // The third argument is the row's place in the picture: row 5 at 200 with a virtual top of
        // 200 draws at 0, and a row cut by the view's top starts at a negative value.
        for (int i = m_nFirstViewRow; i <= m_nLastViewRow && i < GetItemCount(); ++i) {
            DrawRow(graphics, i, RowTop(i) - m_nVirtualTop, titleFont, textFont, mainFormat, rightFormat);
        }
    }
    // Below the rows the window's own background stays.
    dc.BitBlt(m_rc.left + shown.left, m_rc.top + shown.top, shown.Width(), shown.Height(), &m_memDC,
              shown.left, shown.top, SRCCOPY);
}

void CDuiListCtrl::DrawRow(Gdiplus::Graphics& graphics, int i, int top, const Gdiplus::Font& titleFont,
                           const Gdiplus::Font& textFont, const Gdiplus::StringFormat& mainFormat,
                           const Gdiplus::StringFormat& rightFormat) {
    ListHitRects(i);
    ListRowInfo& row = m_vecItems[i];
    const int h = RowHeight();
    const int width = ContentWidth();
    // The hover look outranks the current row's, which outranks the row's own background. A look
    // whose colour is 0 drops out, so a hovered row without a hover colour may still show its own.
    const bool hover = i == m_nHoverRow;
    const bool current = i == m_nDownRow;
    const bool middle = m_uVAlignment == 0x1000;

    // 1. Background.
    if (hover && m_clrRowHover.GetColor() != 0) {
        FillArgb(graphics, m_clrRowHover.GetColor(), 0, top, width, h);
    } else if (current && m_clrRowCurrent.GetColor() != 0) {
        FillArgb(graphics, m_clrRowCurrent.GetColor(), 0, top, width, h);
    } else if (row.bRowBackColor) {
        FillArgb(graphics, row.clrBack, 0, top, width, h);
    }

    // 3. Check box.
    int x = 0;
    if (row.nCheck != -1 && m_pImageCheckBox != nullptr) {
        const int y = ImageTop(h, m_sizeCheck.cy, middle);
        // Anything but 1 counts as unticked here. Unticked uses frame 0 and under the pointer 1;
        // ticked uses 2 and under the pointer 4.
        const int frame = row.nCheck == 1 ? (hover ? 4 : 2) : (hover ? 1 : 0);
        DrawFrame(graphics, m_pImageCheckBox.get(), frame, m_sizeCheck.cx, m_sizeCheck.cy, 0, top + y);
        // Drawn at top + y in the picture but stored from RowTop(i), in content coordinates, which
        // is what PtInRowCheck expects.
        row.rcCheck = CRect(0, RowTop(i) + y, m_sizeCheck.cx, RowTop(i) + y + m_sizeCheck.cy);
        // Whatever stands left pushes the rest along by its width and 3 pixels: a 16 pixel box
        // puts the image at 19.
        x = m_sizeCheck.cx + 3;
    }

    // 4. Left image.
    if (row.pImage != nullptr) {
        const int y = ImageTop(h, row.sizeImage.cy, middle);
        graphics.DrawImage(row.pImage.get(), x, top + y, static_cast<int>(row.sizeImage.cx),
                           static_cast<int>(row.sizeImage.cy));
        x += row.sizeImage.cx + 3;
    } else if (row.nImageIndex != -1 && m_pImage != nullptr) {
        const int y = ImageTop(h, m_sizeImage.cy, middle);
        DrawFrame(graphics, m_pImage, row.nImageIndex, m_sizeImage.cx, m_sizeImage.cy, x, top + y);
        x += m_sizeImage.cx + 3;
    }

    // 5. Right image.
    int rightMargin = 0;
    if (row.pRightImage != nullptr) {
        const int y = ImageTop(h, row.sizeRightImage.cy, middle);
        graphics.DrawImage(row.pRightImage.get(), width - row.sizeRightImage.cx - 1, top + y,
                           static_cast<int>(row.sizeRightImage.cx), static_cast<int>(row.sizeRightImage.cy));
        rightMargin = row.sizeRightImage.cx + 1;
    } else if (row.nRightImageIndex != -1 && m_pImage != nullptr) {
        const int y = ImageTop(h, m_sizeImage.cy, middle);
        DrawFrame(graphics, m_pImage, row.nRightImageIndex, m_sizeImage.cx, m_sizeImage.cy,
                  width - m_sizeImage.cx - 1, top + y);
        rightMargin = m_sizeImage.cx + 1;
    }

    // 6, 7. Title box, less the time.
    const int lineHeight = m_bSingleLine ? h : h / 2;
    CRect titleBox(x, top + 1, x + width - 20, top + 1 + lineHeight - 2);
    if (!row.strTime.IsEmpty()) {
        titleBox.right -= PlainWidth(textFont, row.strTime) + 5;
    }

    // 8. Links, the second first, from the right.
    const DWORD hoverColour = m_clrTextHover.GetColor();
    const DWORD textColour = m_clrText.GetColor();
    int linksWidth = 0;
    // Places links from the right edge leftwards, linksWidth growing with each. At a width of 400,
    // with no right image, a second link of 40 starts at 350 and a first link of 30 then at 310.
    // An empty text takes no room.
    const auto drawLink = [&](const CString& text, int linkIndex, CRect& stored) {
        if (text.IsEmpty()) {
            return;
        }
        const SIZE size = MeasureInFormat(graphics, textFont, rightFormat, text);
        linksWidth += size.cx + 10;
        const int left = width - linksWidth - rightMargin;
        const int linkTop = top + (h - size.cy) / 2;
        // nHoverLink stays in the row after the pointer has left, so it counts only while the row
        // is hovered or current.
        const bool hovered = (hover || current) && row.nHoverLink == linkIndex;
        DrawString(graphics, text, &textFont,
                   Gdiplus::RectF(static_cast<float>(left), static_cast<float>(linkTop),
                                  static_cast<float>(size.cx + 8), static_cast<float>(size.cy)),
                   rightFormat, hovered ? hoverColour : textColour);
        stored = CRect(left, linkTop, left + size.cx, linkTop + size.cy);
        stored.OffsetRect(0, m_nVirtualTop);
    };
    drawLink(row.strLink2, 1, row.rcLink2);
    drawLink(row.strLink1, 0, row.rcLink1);

    // 9, 10. The title box loses the links; cut flags.
    titleBox.right -= linksWidth;
    // Known only from the drawing, since the room depends on the time and the links; UpdateRowTip
    // reads both flags later.
    row.bTitleCut = PlainWidth(textFont, row.strTitle) > titleBox.Width() ? TRUE : FALSE;
    row.bContentCut = PlainWidth(textFont, row.strContent) > titleBox.Width() ? TRUE : FALSE;

    // 11. Time box.
    const SIZE timeSize = MeasureInFormat(graphics, textFont, rightFormat, row.strTime);
    // The links lie to the right of the time: at a width of 400, with links of 90, a time of 50
    // and no right image, the box starts at 400 - 60 - 90 - 2 = 248.
    const Gdiplus::RectF timeBox(
        static_cast<float>(width - (timeSize.cx + 10) - linksWidth - rightMargin - 2),
        static_cast<float>(top + 1), static_cast<float>(timeSize.cx + 10), static_cast<float>(lineHeight));

    // 12. Texts.
    DWORD titleColour = 0;
    DWORD otherColour = 0;
    // A row's own text colour shows only while it is neither hovered nor current.
    if (hover) {
        titleColour = otherColour = hoverColour;
    } else if (current) {
        titleColour = otherColour = m_clrTextDown.GetColor();
    } else {
        titleColour = row.bRowColor ? row.clrText : m_clrTitle.GetColor();
        otherColour = row.bRowColor ? row.clrText : textColour;
    }
    const Gdiplus::RectF titleRect(static_cast<float>(titleBox.left), static_cast<float>(titleBox.top),
                                   static_cast<float>(titleBox.Width()),
                                   static_cast<float>(titleBox.Height()));
    DrawString(graphics, row.strTitle, &titleFont, titleRect, mainFormat, titleColour);
    DrawString(graphics, row.strTime, &textFont, timeBox, rightFormat, otherColour);
    if (!m_bSingleLine) {
        const Gdiplus::RectF contentRect(static_cast<float>(titleBox.left),
                                         static_cast<float>(titleBox.top + h * 0.5 + 2),
                                         static_cast<float>(width - 20), static_cast<float>(h * 0.5 - 4));
        DrawString(graphics, row.strContent, &textFont, contentRect, mainFormat, otherColour);
    }

    // 13. Separator on the first line below the row.
    if (m_pImageSeperator != nullptr) {
        graphics.DrawImage(m_pImageSeperator.get(),
                           Gdiplus::Rect(0, top + h, width - 2, static_cast<int>(m_sizeSeperator.cy)), 0, 0,
                           static_cast<int>(m_sizeSeperator.cx), static_cast<int>(m_sizeSeperator.cy),
                           Gdiplus::UnitPixel);
    } else if (m_clrSeperator.GetColor() != 0) {
        FillArgb(graphics, m_clrSeperator.GetColor(), 0, top + h, width - 2, 1);
    }
}

// ---- Hit tests -------------------------------------------------------------------------------

BOOL CDuiListCtrl::PtInRow(CPoint point, const ListRowInfo& row) const {
    CRect rect = row.rcRow;
    // Content to window coordinates: with the list's top at 50 and a virtual top of 200, row 5 at
    // 200 to 240 is tested at 50 to 90.
    rect.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
    return rect.PtInRect(point);
}

BOOL CDuiListCtrl::PtInRowCheck(CPoint point, const ListRowInfo& row) const {
    // A row without a box, or one whose rectangles were emptied and that was not drawn since, has
    // an empty rectangle, which holds no point.
    CRect rect = row.rcCheck;
    rect.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
    return rect.PtInRect(point);
}

int CDuiListCtrl::GetRowLinkAt(CPoint point, const ListRowInfo& row) const {
    CRect link1 = row.rcLink1;
    link1.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
    if (link1.PtInRect(point)) {
        return 0;
    }
    CRect link2 = row.rcLink2;
    link2.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
    return link2.PtInRect(point) ? 1 : -1;
}

// ---- Mouse -----------------------------------------------------------------------------------

BOOL CDuiListCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (m_vecItems.empty()) {
        return FALSE;
    }
    const int previousHover = m_nHoverRow;
    if (!DuiPtInRect(this, point)) {
        m_nHoverRow = -1;
        if (previousHover != -1) {
            UpdateControl(TRUE);
            return TRUE;
        }
        return FALSE;
    }
    // The row already under the pointer is tried first, so moves within one row need no walk over
    // the list.
    if (m_nHoverRow >= 0 && m_nHoverRow < GetItemCount()) {
        ListRowInfo& row = m_vecItems[m_nHoverRow];
        if (PtInRow(point, row)) {
            UpdateRowTip(m_nHoverRow);
            const int link = GetRowLinkAt(point, row);
            if (link != row.nHoverLink) {
                row.nHoverLink = link;
                UpdateControl(TRUE);
            }
            return FALSE;
        }
        m_nHoverRow = -1;
    }
    // A pointer over the current row leaves no hover row: its pointer state lives in nHoverLink
    // alone and m_nHoverRow goes to -1.
    if (m_nDownRow >= 0 && m_nDownRow < GetItemCount()) {
        ListRowInfo& row = m_vecItems[m_nDownRow];
        if (PtInRow(point, row)) {
            UpdateRowTip(m_nDownRow);
            const int link = GetRowLinkAt(point, row);
            // m_nHoverRow is -1 by now, so the second test asks whether another row was hovered
            // before.
            const bool changed = link != row.nHoverLink || previousHover != m_nHoverRow;
            row.nHoverLink = link;
            m_nHoverRow = -1;
            if (changed) {
                UpdateControl(TRUE);
            }
            return changed ? TRUE : FALSE;
        }
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        ListRowInfo& row = m_vecItems[i];
        if (PtInRow(point, row)) {
            const int link = GetRowLinkAt(point, row);
            const bool changed = i != previousHover || link != row.nHoverLink;
            m_nHoverRow = i;
            row.nHoverLink = link;
            if (changed) {
                UpdateControl(TRUE);
            }
            return changed ? TRUE : FALSE;
        }
    }
    // Reached when the pointer is in the list but on no row, for example below the last one.
    if (previousHover != m_nHoverRow) {
        UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiListCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (m_vecItems.empty()) {
        return FALSE;
    }
    SetWindowFocus();
    if (m_nHoverRow >= 0 && m_nHoverRow < GetItemCount()) {
        ListRowInfo& row = m_vecItems[m_nHoverRow];
        // A press on the check box is left to OnControlLButtonUp, which ticks it on release.
        if (!PtInRow(point, row) || PtInRowCheck(point, row)) {
            return FALSE;
        }
        row.nHoverLink = GetRowLinkAt(point, row);
        if (m_nDownRow == m_nHoverRow) {
            return FALSE;
        }
        const int link = row.nHoverLink;
        int reported = m_nHoverRow;
        // With "down-row" on, the hovered row becomes the current one and stops being hovered;
        // otherwise the press is only reported.
        if (m_bEnableDownRow) {
            m_nDownRow = m_nHoverRow;
            m_nHoverRow = -1;
            reported = m_nDownRow;
            m_vecItems[m_nDownRow].nHoverLink = link;
        }
        // Sent as plain numbers, with no row reference read afterwards, as a handler may insert
        // rows and so move the vector.
        SendMessage(MSG_BUTTON_DOWN, static_cast<WPARAM>(reported), static_cast<LPARAM>(link));
        UpdateControl(TRUE);
        return TRUE;
    }
    if (m_nDownRow >= 0 && m_nDownRow < GetItemCount()) {
        ListRowInfo& row = m_vecItems[m_nDownRow];
        // The row is already current, so nothing needs repainting, but each press is reported so
        // that its links work again and again.
        if (PtInRow(point, row) && !PtInRowCheck(point, row)) {
            row.nHoverLink = GetRowLinkAt(point, row);
            SendMessage(MSG_BUTTON_DOWN, static_cast<WPARAM>(m_nDownRow),
                        static_cast<LPARAM>(row.nHoverLink));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDuiListCtrl::OnControlLButtonUp(UINT, CPoint point) {
    int tested = -1;
    // With no row hovered the current one is tested, because moving the pointer over it sets
    // m_nHoverRow to -1.
    if (m_nHoverRow >= 0 && m_nHoverRow < GetItemCount()) {
        tested = m_nHoverRow;
    } else if (m_nDownRow >= 0 && m_nDownRow < GetItemCount()) {
        tested = m_nDownRow;
    }
    if (tested < 0) {
        return FALSE;
    }
    ListRowInfo& row = m_vecItems[tested];
    if (!PtInRow(point, row) || !PtInRowCheck(point, row)) {
        return FALSE;
    }
    if (m_bSingleCheck) {
        // Single check works like radio buttons: rows with a box lose their tick, rows without one
        // keep -1, and the clicked row ends ticked even if it was before.
        for (ListRowInfo& other : m_vecItems) {
            if (other.nCheck != -1) {
                other.nCheck = 0;
            }
        }
        row.nCheck = 1;
    } else {
        row.nCheck = row.nCheck == 1 ? 0 : 1;
    }
    SendMessage(kMsgRowCheckChange, static_cast<WPARAM>(tested), static_cast<LPARAM>(row.nCheck));
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiListCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    if (!DuiPtInRect(this, point)) {
        return FALSE;
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        if (PtInRow(point, m_vecItems[i])) {
            SendMessage(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(i), static_cast<LPARAM>(-1));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDuiListCtrl::OnControlScrollStep(UINT, UINT direction, CPoint) {
    // Rows that fit leave the step unused; otherwise it counts as handled even when the bar is
    // already at its end.
    if (RowTop(GetItemCount()) <= m_rc.bottom - m_rc.top) {
        return FALSE;
    }
    if (m_pVScroll->ScrollRows(direction == 1 ? 1 : -1)) {
        UpdateControl(TRUE);
    }
    return TRUE;
}

BOOL CDuiListCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
    if ((key == VK_UP || key == VK_DOWN) && IsFocusControl() && m_bEnableDownRow && modifier == 0) {
        if (key == VK_UP && m_nDownRow > 0) {
            --m_nDownRow;
        } else if (key == VK_DOWN && m_nDownRow < GetItemCount() - 1) {
            // From -1, with no current row, the first press goes to row 0; in an empty list -1 is
            // not below -1 and nothing moves.
            ++m_nDownRow;
        } else {
            return TRUE;
        }
        EnsureVisible(m_nDownRow);
        UpdateControl(TRUE);
        return TRUE;
    }
    return CDuiPanel::OnControlKeyDown(key, repeat, modifier);
}

// ---- Tooltips --------------------------------------------------------------------------------

void CDuiListCtrl::UpdateRowTip(int row) {
    if (!m_bRowTooltip) {
        return;
    }
    const ListRowInfo& info = m_vecItems[row];
    if (info.bTitleCut) {
        ShowRowTip(row, info.strTitle);
    } else if (info.bContentCut) {
        ShowRowTip(row, info.strContent);
    } else {
        HideRowTip();
    }
}

void CDuiListCtrl::ShowRowTip(int row, const CString& text) {
    // The same row at the same scroll position keeps its tip; after scrolling the row's rectangle
    // has moved and the tip is shown anew.
    if (row < 0 || row >= GetItemCount() || (row == m_nTipItem && m_nVirtualTop == m_nTipVirtualTop)) {
        return;
    }
    const ListRowInfo& info = m_vecItems[row];
    if (info.bTitleCut || info.bContentCut) {
        CRect rect = info.rcRow;
        rect.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
        ShowTooltip(this, text, rect, FALSE, rect.Width());
    }
    m_nTipItem = row;
    m_nTipVirtualTop = m_nVirtualTop;
}

void CDuiListCtrl::HideRowTip() {
    if (IDuiDialog* dialog = GetParentDialog(TRUE)) {
        dialog->ClearTooltip();
    } else if (IDuiHostWnd* host = GetHostWnd()) {
        host->ClearTooltip();
    }
    m_nTipItem = -1;
    m_nTipVirtualTop = 0;
}

// ---- Events ----------------------------------------------------------------------------------

LRESULT CDuiListCtrl::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if (id == kVerticalBarId && message == MSG_SCROLL_CHANGE) {
        // A repaint is enough, since DrawControl works out the offsets from the bar.
        UpdateControl(TRUE);
    } else if (id == static_cast<UINT>(GetID()) && message == MSG_BUTTON_DOWN &&
               static_cast<int>(lParam) != -1) {
        // Null when the number names no row, so a message with a stale index past the end starts
        // no action.
        const ListRowInfo* row = GetItemInfo(static_cast<int>(wParam));
        if (row != nullptr) {
            if (lParam == 0 || lParam == 1) {
                QueueRowLinkAction(*this, wParam, lParam,
                                   lParam == 0 ? row->strLinkAction1 : row->strLinkAction2);
            }
        }
    }
    return CDuiPanel::OnControlEvent(id, message, wParam, lParam);
}
