/*
 * Draws a grid of pictures or colour swatches and turns pointer moves and clicks into a hover cell
 * and a selected cell. Attributes and items fill the counts and the vectors; GetGeometry derives
 * the cell sizes from them for both the mouse handlers and the painting, so hit test and picture
 * agree. DrawControl renders the layers when its cache no longer fits, then copies the plain layer
 * and at most two cells on top. A click relies on the hover cell that an earlier mouse move
 * stored.
 */
#include "ui/controls/SelectBox.h"

#include <algorithm>
#include <cstdint>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiBoundLog.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CSelectBox> g_selectBoxSlot(DuiControlTable::Builtin);

constexpr int kLayers = 3;  // plain, tinted, outlined
constexpr int kTintedLayer = 1;
constexpr int kOutlinedLayer = 2;
// Stands for "no cell" in both m_ptHover and m_ptSelect; real cells count from (0, 0).
const CPoint kNoCell(-1, -1);

}  // namespace

CSelectBox::CSelectBox(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

CSelectBox::~CSelectBox() = default;

BOOL CSelectBox::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"selectbox") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CSelectBox::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    // The base class gets the first try, and only a name it refuses with a negative result reaches
    // the grid's own names below.
    if (hr >= 0) {
        return hr;
    }
    if (name == L"image") {
        m_nImageMode = StrToIntW(value.GetString());
    } else if (name == L"crframe") {
        m_clrFrame = ParseColor(value, m_clrFrame.GetColor());
    } else if (name == L"crhover") {
        m_clrHover = ParseColor(value, m_clrHover.GetColor());
    } else if (name == L"crselect") {
        m_clrSelect = ParseColor(value, m_clrSelect.GetColor());
    } else if (name == L"col") {
        // The given counts are kept apart from the cut ones, so "col" and "row" can arrive in
        // either order. BoundCells starts from the given pair each time and never from a pair that
        // was already cut.
        m_nColumnsGiven = ParseLayoutNumber(value);
        BoundCells();
    } else if (name == L"row") {
        m_nRowsGiven = ParseLayoutNumber(value);
        BoundCells();
    } else {
        return E_FAIL;
    }
    return 1;
}

int CSelectBox::Load(DuiXmlNode element) {
    // The items are read after the base load, and a zero result from it ends the load before any
    // item. LoadItem asks Capacity for room, so the column and row counts must be in place by
    // then.
    const int result = CControlBase::Load(element);
    if (!result) {
        return result;
    }
    DuiSystem::ForEachXmlChildNamed(element, L"item", [this](DuiXmlNode item) { LoadItem(item); });
    return result;
}

void CSelectBox::LoadItem(DuiXmlNode item) {
    const DuiXmlNode imageAttribute = item.Attribute(L"image");
    CString image = imageAttribute.IsValid() ? CString(imageAttribute.Value()) : CString();
    // An image wins over a colour: an item that has both never gets its colour read.
    if (!image.IsEmpty()) {
        // The skin name is replaced before the test for a dot, so a skin entry can lead to a file
        // as well as to a resource number.
        if (image.Left(5) == L"skin:") {
            image = DuiSystem::Instance()->GetSkin(image);
        }
        // A value without a dot is taken as a resource number and tried as PNG first, then as BMP.
        // One with a dot, such as "a.png", is a path.
        if (image.Find(L'.') < 0) {
            const UINT id = static_cast<UINT>(_wtoi(image.GetString()));
            if (!SetItemImageResource(id, -1, L"PNG")) {
                SetItemImageResource(id, -1, L"BMP");
            }
        } else {
            SetItemImage(image, -1);
        }
        m_nImageMode = 1;
        return;
    }
    const DuiXmlNode colorAttribute = item.Attribute(L"color");
    const CString color = colorAttribute.IsValid() ? CString(colorAttribute.Value()) : CString();
    if (color.IsEmpty()) {
        return;
    }
    // A colour beyond the grid's cells is left out.
    if (static_cast<int>(m_vecColor.size()) < Capacity()) {
        m_vecColor.emplace_back(ParseColor(color, 0xFF000000).GetColor());
        UpdateControl(TRUE);
    }
}

// ---- Items ---------------------------------------------------------------------------------------

void CSelectBox::BoundCells() {
    // The larger count is cut first, down to what the smaller leaves room
    // for; a smaller count past the square root of the bound leaves none,
    // and both become that root.
    m_nXCount = m_nColumnsGiven;
    m_nYCount = m_nRowsGiven;
    // The product is taken in 64 bits because two int counts can overflow 32: 70000 x 70000 is 4.9
    // billion. Counts of zero or less pass uncut; Capacity then gives 0 and GetGeometry returns no
    // cells.
    if (m_nXCount <= 0 || m_nYCount <= 0 || std::int64_t{m_nXCount} * m_nYCount <= kMaxCells) {
        return;
    }
    // Both names are references to the members, so the assignments below change the grid itself.
    // For 1000 columns and 100 rows, 100 x 100 fits, and the columns become 65536 / 100 = 655. For
    // 300 x 400, 300 x 300 = 90000 is already too many, and both become 256.
    int& smaller = m_nXCount <= m_nYCount ? m_nXCount : m_nYCount;
    int& larger = &smaller == &m_nXCount ? m_nYCount : m_nXCount;
    if (std::int64_t{smaller} * smaller <= kMaxCells) {
        larger = kMaxCells / smaller;
    } else {
        smaller = kMaxCellsSide;
        larger = kMaxCellsSide;
    }
    CDuiBoundLog::Cut(DuiLogger::LevelError, L"select box cells",
                      L"Select box %s: %d x %d cells cut to %d x %d; a select box holds at most %d cells",
                      GetName(), m_nRowsGiven, m_nColumnsGiven, m_nYCount, m_nXCount, kMaxCells);
}

int CSelectBox::Capacity() const {
    // The product cannot overflow, since BoundCells has kept it within kMaxCells.
    return m_nXCount > 0 && m_nYCount > 0 ? m_nXCount * m_nYCount : 0;
}

bool CSelectBox::PlacePicture(Gdiplus::Image* loaded, int index) {
    // Takes ownership of the picture at once; it must not be null, as its size is read next. The
    // picture and its size go into two vectors that must stay equally long, because RenderLayers
    // reads both with the same index.
    std::unique_ptr<Gdiplus::Image> image(loaded);
    const SIZE size{static_cast<LONG>(image->GetWidth()), static_cast<LONG>(image->GetHeight())};
    if (index >= 0 && index < GetPictureCount()) {
        m_vecImage[static_cast<std::size_t>(index)] = std::move(image);
        m_vecImageSize[static_cast<std::size_t>(index)] = size;
    } else {
        m_vecImage.push_back(std::move(image));
        m_vecImageSize.push_back(size);
    }
    UpdateControl(TRUE);
    return true;
}

bool CSelectBox::SetItemImageResource(UINT resourceId, int index, const CString& resourceType) {
    // The index and the free room are checked before loading, so a refused call loads nothing.
    // Index 0 in an empty grid is refused too: there is no picture to replace, and only -1
    // appends.
    const bool replace = index >= 0 && index < GetPictureCount();
    if (!replace && !(index == -1 && GetPictureCount() < Capacity())) {
        return false;
    }
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_nImageEcm, image) || image == nullptr) {
        return false;
    }
    return PlacePicture(image, index);
}

bool CSelectBox::SetItemImage(const CString& path, int index) {
    const bool replace = index >= 0 && index < GetPictureCount();
    if (!replace && !(index == -1 && GetPictureCount() < Capacity())) {
        return false;
    }
    Gdiplus::Image* image = nullptr;
    if (!DuiSystem::Instance()->LoadImageFile(path, m_nImageEcm, image) || image == nullptr) {
        return false;
    }
    return PlacePicture(image, index);
}

// ---- Mouse -------------------------------------------------------------------------------------------

CSelectBox::Geometry CSelectBox::GetGeometry() const {
    Geometry geometry;
    if (m_nXCount <= 0 || m_nYCount <= 0) {
        return geometry;  // no cells
    }
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // Cells are whole pixels, and what the division leaves over is split into margins. A width of
    // 107 with 10 columns gives cells of 10 and a left margin of 7 / 2 = 3. With more columns than
    // pixels the cell width is 0, which Empty() reports. The margins are relative to the control,
    // not to the window.
    geometry.cellWidth = width / m_nXCount;
    geometry.cellHeight = height / m_nYCount;
    geometry.left = (width - m_nXCount * geometry.cellWidth) / 2;
    geometry.top = (height - m_nYCount * geometry.cellHeight) / 2;
    return geometry;
}

BOOL CSelectBox::OnControlMouseMove(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    const Geometry geometry = GetGeometry();
    // Starting from no cell means that a pointer in the margins or outside the grid clears the old
    // hover.
    CPoint hover = kNoCell;
    if (!geometry.Empty()) {
        const int left = m_rc.left + geometry.left;
        const int top = m_rc.top + geometry.top;
        if (point.x >= left && point.x < left + m_nXCount * geometry.cellWidth && point.y >= top &&
            point.y < top + m_nYCount * geometry.cellHeight) {
            hover = CPoint((point.x - left) / geometry.cellWidth, (point.y - top) / geometry.cellHeight);
        }
    }
    // The selected cell takes no hover: DrawControl copies the hover cell last, so the tint would
    // cover the outline.
    if (hover == m_ptSelect) {
        hover = kNoCell;
    }
    if (hover == m_ptHover) {
        return FALSE;
    }
    m_ptHover = hover;
    UpdateControl(FALSE);
    return TRUE;
}

BOOL CSelectBox::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !PtInRect(point)) {
        return FALSE;
    }
    const CPoint oldHover = m_ptHover;
    const CPoint oldSelect = m_ptSelect;
    // The cell comes from the last mouse move, not from `point`. A press on the selected cell
    // finds no hover there, so it changes nothing and sends no message.
    if (m_ptHover != kNoCell) {
        const int index = m_ptHover.x + m_ptHover.y * m_nXCount;
        // A colour grid's cell without a colour has nothing to choose.
        const bool emptyColorCell = !IsImageGrid() && index >= GetColorCount();
        if (!emptyColorCell) {
            m_ptSelect = m_ptHover;
        }
        m_ptHover = kNoCell;
    }
    if (m_ptSelect != oldSelect) {
        // Cells are numbered row by row: column 2 of row 1 in a grid of 5 columns is 2 + 1 x 5 =
        // 7. The colour lookup below stays in range because a cell without a colour was refused
        // above.
        const int index = m_ptSelect.x + m_ptSelect.y * m_nXCount;
        SelectBoxChoice choice{};
        if (IsImageGrid()) {
            m_nSelectedPicture = index;
            choice = SelectBoxChoice{0, static_cast<int>(0xFF000000u), index};
        } else {
            m_clrSelected = CColor(m_vecColor[static_cast<std::size_t>(index)].GetColor());
            choice = SelectBoxChoice{1, static_cast<int>(m_clrSelected.GetColor()), 0};
        }
        // The selection members are set before this call, so a parent that asks for them while
        // handling the message gets the new choice.
        SendMessage(MSG_BUTTON_DOWN, 0, reinterpret_cast<LPARAM>(&choice));
    }
    if (m_ptHover != oldHover || m_ptSelect != oldSelect) {
        UpdateControl(FALSE);
        return TRUE;
    }
    return FALSE;
}

// ---- Painting ------------------------------------------------------------------------------------

CSelectBox::CellSpan CSelectBox::CellsAcross(int low, int high, int origin, int cell, int count) {
    CellSpan span;
    // The default span runs from 0 to -1, so the caller's loops do not run at all.
    if (cell <= 0 || count <= 0) {
        return span;
    }
    // One cell more on either side: the lines and outlines reach a pixel over.
    const auto index = [&](int position) {
        const std::int64_t offset = std::int64_t{position} - origin;
        // Integer division rounds toward zero, so positions before the origin are rounded down by
        // hand: offset -1 with cells of 10 gives -((1 + 9) / 10) = -1, not 0. The clamp then
        // brings the result back into int range.
        const std::int64_t floor = offset >= 0 ? offset / cell : -((-offset + cell - 1) / cell);
        return static_cast<int>(std::clamp<std::int64_t>(floor, -1, count));
    };
    // With origin 0 and ten cells of 10, a band from 25 to 42 touches cells 2 to 4 and gives the
    // span 1 to 5.
    span.first = std::max(0, index(low) - 1);
    span.last = std::min(count - 1, index(high) + 1);
    return span;
}

void CSelectBox::AimAtLayer(int layer, const CRect& shown) {
    const int height = m_rc.bottom - m_rc.top;
    // The origin is added to each drawing coordinate. With a control height of 100, a shown part
    // from 20 to 50 and layer 1, it is 30 - 20 - 100 = -90, so y = 120, the first shown row of
    // that layer, lands on bitmap row 30, right below layer 0.
    m_memDC.SetViewportOrg(-shown.left, layer * shown.Height() - shown.top - layer * height);
}

void CSelectBox::RenderLayers(CDC& dc, const CRect& shown) {
    const int height = m_rc.bottom - m_rc.top;
    const int shownWidth = shown.Width();
    const int shownHeight = shown.Height();
    PrepareMemDC(dc, shownWidth, kLayers * shownHeight);
    // What the target holds now becomes the background of the layers, so this must run before
    // DrawControl copies anything into the target.
    m_memDC.BitBlt(0, 0, shownWidth, shownHeight, &dc, m_rc.left + shown.left, m_rc.top + shown.top, SRCCOPY);
    const Geometry geometry = GetGeometry();
    if (geometry.Empty()) {
        // Without cells the other two layers are plain background as well.
        m_memDC.BitBlt(0, shownHeight, shownWidth, shownHeight, &m_memDC, 0, 0, SRCCOPY);
        m_memDC.BitBlt(0, 2 * shownHeight, shownWidth, shownHeight, &m_memDC, 0, 0, SRCCOPY);
        return;
    }
    const int cw = geometry.cellWidth;
    const int ch = geometry.cellHeight;
    const int x0 = geometry.left;
    const int y0 = geometry.top;
    // Only the cells that reach into the shown part are drawn.
    const CellSpan columns = CellsAcross(shown.left, shown.right, x0, cw, m_nXCount);
    const CellSpan rows = CellsAcross(shown.top, shown.bottom, y0, ch, m_nYCount);
    // Counts may change after items were added, so the item count is held to the cells the grid
    // has now. Cells past it keep their grid lines but get no fill.
    const int items = std::min(IsImageGrid() ? GetPictureCount() : GetColorCount(), Capacity());
    const auto clipToLayer = [&](Gdiplus::Graphics& graphics, int layer) {
        // The layers touch each other in the bitmap; without the clip, a line or cell that reaches
        // past the shown part would be drawn into the next layer.
        graphics.SetClip(Gdiplus::Rect(shown.left, layer * height + shown.top, shownWidth, shownHeight));
    };
    {
        AimAtLayer(0, shown);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        clipToLayer(graphics, 0);
        const Gdiplus::Pen grid(Gdiplus::Color(m_clrFrame.GetColor()), 1.0f);
        // A run of cells has one line more than it has cells, hence last + 1. The second test lets
        // k reach m_nYCount, the bottom edge of the grid, but not go past it.
        for (int k = rows.first; k <= rows.last + 1 && k <= m_nYCount; ++k) {
            graphics.DrawLine(&grid, x0, y0 + k * ch, x0 + m_nXCount * cw, y0 + k * ch);
        }
        for (int k = columns.first; k <= columns.last + 1 && k <= m_nXCount; ++k) {
            graphics.DrawLine(&grid, x0 + k * cw, y0, x0 + k * cw, y0 + m_nYCount * ch);
        }
        for (int row = rows.first; row <= rows.last; ++row) {
            for (int column = columns.first; column <= columns.last; ++column) {
                const int i = row * m_nXCount + column;
                if (i >= items) {
                    continue;
                }
                // The fill leaves the grid lines free: in a cell of 20 pixels at 0 it covers 1 to
                // 19, between the lines at 0 and 20.
                const Gdiplus::Rect cell(x0 + column * cw + 1, y0 + row * ch + 1, cw - 1, ch - 1);
                if (IsImageGrid()) {
                    const SIZE size = m_vecImageSize[static_cast<std::size_t>(i)];
                    graphics.DrawImage(m_vecImage[static_cast<std::size_t>(i)].get(), cell, 0, 0, size.cx,
                                       size.cy, Gdiplus::UnitPixel);
                } else {
                    const Gdiplus::SolidBrush fill{
                        Gdiplus::Color(m_vecColor[static_cast<std::size_t>(i)].GetColor())};
                    graphics.FillRectangle(&fill, cell);
                }
            }
        }
    }
    // BitBlt also goes through the origin, so it must be back at zero before whole layers are
    // copied. Both copies need the finished plain layer and must come before either one is drawn
    // on.
    m_memDC.SetViewportOrg(0, 0);
    m_memDC.BitBlt(0, shownHeight, shownWidth, shownHeight, &m_memDC, 0, 0, SRCCOPY);
    m_memDC.BitBlt(0, 2 * shownHeight, shownWidth, shownHeight, &m_memDC, 0, 0, SRCCOPY);
    {
        AimAtLayer(kTintedLayer, shown);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        clipToLayer(graphics, kTintedLayer);
        const Gdiplus::SolidBrush tint{Gdiplus::Color(m_clrHover.GetColor())};
        for (int row = rows.first; row <= rows.last; ++row) {
            for (int column = columns.first; column <= columns.last; ++column) {
                // Cells without an item stay untinted, so hovering over one copies pixels equal to
                // the plain layer.
                if (row * m_nXCount + column < items) {
                    graphics.FillRectangle(&tint, x0 + column * cw + 1, height + y0 + row * ch + 1, cw - 1,
                                           ch - 1);
                }
            }
        }
    }
    {
        AimAtLayer(kOutlinedLayer, shown);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        clipToLayer(graphics, kOutlinedLayer);
        const int penWidth = IsImageGrid() ? 2 : 1;
        const Gdiplus::Pen outline(Gdiplus::Color(m_clrSelect.GetColor()), static_cast<Gdiplus::REAL>(penWidth));
        for (int row = rows.first; row <= rows.last; ++row) {
            for (int column = columns.first; column <= columns.last; ++column) {
                // The outline lies inside its cell because CopyCell takes nothing beyond the
                // cell's rectangle. For a cell of 20 and a pen of 2 it runs from 2 to 19, for a
                // pen of 1 from 1 to 19. Cells without an item are outlined as well.
                graphics.DrawRectangle(&outline, x0 + penWidth + column * cw,
                                       2 * height + y0 + penWidth + row * ch, cw - penWidth - 1,
                                       ch - penWidth - 1);
            }
        }
    }
    m_memDC.SetViewportOrg(0, 0);
}

void CSelectBox::CopyCell(CDC& dc, CPoint cell, int layer, const Geometry& geometry) {
    const CRect whole(geometry.left + cell.x * geometry.cellWidth, geometry.top + cell.y * geometry.cellHeight,
                      geometry.left + (cell.x + 1) * geometry.cellWidth,
                      geometry.top + (cell.y + 1) * geometry.cellHeight);
    CRect part;
    // The layers hold only the cached part, so a cell is cut to it and one wholly outside is
    // skipped. For a part from 20 to 50 and a cell starting at 40, the outlined layer is read from
    // row 2 x 30 + 40 - 20 = 80.
    if (!part.IntersectRect(&whole, &m_rcCachedPart)) {
        return;
    }
    dc.BitBlt(m_rc.left + part.left, m_rc.top + part.top, part.Width(), part.Height(), &m_memDC,
              part.left - m_rcCachedPart.left, layer * m_rcCachedPart.Height() + part.top - m_rcCachedPart.top,
              SRCCOPY);
}

void CSelectBox::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // The layers hold only the part of the box the target shows.
    const CRect shown = GetShownPart(dc);
    if (shown.IsRectEmpty()) {
        return;
    }
    // The full size is compared besides the shown part, because cell sizes follow the whole
    // control: a resize can leave the shown part equal and still move each line. The new part is
    // stored first, since CopyCell finds its pixels by it.
    if (!m_bUpdate || shown != m_rcCachedPart || m_sizeCachedFor != CSize(width, height)) {
        m_rcCachedPart = shown;
        m_sizeCachedFor = CSize(width, height);
        RenderLayers(dc, shown);
    }
    // Copying the whole plain layer first wipes the old tint and outline, so no earlier cell has
    // to be restored.
    dc.BitBlt(m_rc.left + shown.left, m_rc.top + shown.top, shown.Width(), shown.Height(), &m_memDC, 0, 0,
              SRCCOPY);
    const Geometry geometry = GetGeometry();
    if (geometry.Empty()) {
        return;
    }
    if (m_ptSelect != kNoCell) {
        CopyCell(dc, m_ptSelect, kOutlinedLayer, geometry);
    }
    if (m_ptHover != kNoCell) {
        CopyCell(dc, m_ptHover, kTintedLayer, geometry);
    }
}
