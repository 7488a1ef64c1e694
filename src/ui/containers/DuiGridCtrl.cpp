// CDuiGridCtrl: records, attributes, XML loading, the operations that build
// and change the content, and the layout of columns, rows and cells.

#include "ui/containers/DuiGridCtrl.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/containers/DuiRowXml.h"
#include "ui/containers/PopupPageNum.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/DuiXmlInclude.h"

using namespace DuiRowXml;

namespace {

DuiControlRegistration<CDuiGridCtrl> g_gridSlot(DuiControlTable::Builtin);

// Row records are copied when they are inserted, and their copies share one picture; the deleter
// runs when the last holder lets go.
GridImagePtr ShareImage(Gdiplus::Image* image) {
    return GridImagePtr(image, [](Gdiplus::Image* owned) { delete owned; });
}

// Left is 0, a valid result, so an unknown or missing word must be reported by a separate value
// that the caller supplies. ParseVerticalWord follows the same rule for top.
int ParseHorizontalWord(const CString& value, int otherwise) {
    if (value == L"left") {
        return 0;
    }
    if (value == L"center") {
        return 0x4000;
    }
    if (value == L"right") {
        return 0x8000;
    }
    return otherwise;
}

int ParseVerticalWord(const CString& value, int otherwise) {
    if (value == L"top") {
        return 0;
    }
    if (value == L"middle") {
        return 0x1000;
    }
    if (value == L"bottom") {
        return 0x2000;
    }
    return otherwise;
}

// "A, B ,C" -> "C,B,A", "C,B", "C"; cutting stops at the first empty piece.
std::vector<CString> GroupKeys(const CString& text) {
    std::vector<CString> pieces;
    if (text.IsEmpty()) {
        return {};
    }
    int start = 0;
    // After a trailing comma start equals the length. The piece is then empty and ends the loop,
    // so "A," yields the single piece "A".
    while (start <= text.GetLength()) {
        int comma = text.Find(L',', start);
        if (comma < 0) {
            comma = text.GetLength();
        }
        CString piece = text.Mid(start, comma - start);
        piece.Trim();
        if (piece.IsEmpty()) {
            break;
        }
        pieces.push_back(piece);
        start = comma + 1;
    }
    std::vector<CString> built;
    CString key;
    // Works from the last piece to the first: "A,B,C" builds "C", then "C,B", then "C,B,A". The
    // reversal below puts the longest key in front.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        key = key.IsEmpty() ? *it : key + L"," + *it;
        built.push_back(key);
    }
    std::reverse(built.begin(), built.end());
    return built;
}

}  // namespace

CDuiGridCtrl::CDuiGridCtrl(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {
    m_strFontTitle = DuiSystem::GetDefaultFont(CString());
    // Both bars start hidden; the layout shows them once the content is larger than the grid.
    m_pVScroll->SetVisible(FALSE);
    m_pHScroll->SetVisible(FALSE);
    CreateFonts();
}

CDuiGridCtrl::~CDuiGridCtrl() {
    if (m_pPagePicker != nullptr) {
        // The page picker is a window of its own that refers back to the grid, so it is told
        // before the grid is gone.
        m_pPagePicker->ForgetGrid();
        m_pPagePicker = nullptr;
    }
    ReleaseImages();
}

BOOL CDuiGridCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"gridctrl") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

// ---- Attributes ------------------------------------------------------------------------------

HRESULT CDuiGridCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // Row height, paging and the bar width shape the row layout: the next
    // row added lays out all of them again.
    m_bRowsLaidOut = FALSE;
    // The panel is asked first, and any success code ends the call. Only names it refuses are
    // compared below.
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const auto boolean = [&value]() -> BOOL { return ParseBoolValue(value) ? TRUE : FALSE; };
    const auto colour = [&value](CColor& target) {
        // The present colour is passed as the second argument, the place of the default, rather
        // than a fixed one.
        target = ParseColor(value, target.GetColor());
        return 1;
    };
    if (name == L"valign-header") {
        const int parsed = ParseVerticalWord(value, -1);
        // The parser's values are 0 or greater, so -1 marks an unknown word. The attribute is
        // refused and the old alignment stays.
        if (parsed < 0) {
            return E_FAIL;
        }
        m_uVAlignmentHeader = parsed;
        return 1;
    }
    if (name == L"align-header") {
        const int parsed = ParseHorizontalWord(value, -1);
        if (parsed < 0) {
            return E_FAIL;
        }
        m_uAlignmentHeader = parsed;
        return 1;
    }
    static const struct {
        const wchar_t* name;
        ImageSlot slot;
    } kImages[] = {{L"img-header", ImgHeader}, {L"img-header-sort", ImgHeaderSort},
                   {L"img-colsep", ImgColSep}, {L"img-sep", ImgSep},
                   {L"img-check", ImgCheck},   {L"img-colsep-data", ImgColSepData}};
    for (const auto& image : kImages) {
        if (name == image.name) {
            return SetImageSlot(image.slot, value);
        }
    }
    if (name == L"font-title") {
        // The fonts are made again only when the title font was read; the attribute counts as
        // handled either way.
        if (ReadTitleFont(value, m_strFontTitle, m_nFontTitleWidth, m_fontTitleStyle)) {
            CreateFonts();
        }
        return 1;
    }
    if (name == L"crheader")
        return colour(m_clrHeader);
    if (name == L"crheader-bk") {
        // Remembers that a header background was given explicitly, which the colour value alone
        // cannot show.
        m_bHeaderBackColorSet = TRUE;
        return colour(m_clrHeaderBack);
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
    if (name == L"bk-color")
        return colour(m_clrBk);
    if (name == L"data-column-sep-color")
        return colour(m_clrDataColumnSep);
    if (name == L"header-column-sep-color")
        return colour(m_clrHeaderColumnSep);
    if (name == L"rowcrsep") {
        m_clrRowSeperator = ParseColor(value, m_clrRowSeperator).GetColor();
        return 1;
    }
    if (name == L"rowodd") {
        m_clrRowOdd = ParseColor(value, m_clrRowOdd).GetColor();
        return 1;
    }
    if (name == L"roweven") {
        m_clrRowEven = ParseColor(value, m_clrRowEven).GetColor();
        return 1;
    }
    static const struct {
        const wchar_t* name;
        // Pointers to members let one loop serve these attributes. A new integer attribute needs
        // only a line in the table, provided its value may pass through ParseLayoutNumber.
        int CDuiGridCtrl::*field;
    } kIntegers[] = {{L"row-height", &CDuiGridCtrl::m_nRowHeight},
                     {L"header-height", &CDuiGridCtrl::m_nHeaderHeight},
                     {L"header-check", &CDuiGridCtrl::m_nHeaderCheck},
                     {L"left-pos", &CDuiGridCtrl::m_nLeftPos},
                     {L"bk-transparent", &CDuiGridCtrl::m_nBkTransparent},
                     {L"page-row-size", &CDuiGridCtrl::m_nPageRowSize},
                     {L"fixed-column-count", &CDuiGridCtrl::m_nFixedColumnCount},
                     {L"left-padding", &CDuiGridCtrl::m_nLeftPadding},
                     {L"right-padding", &CDuiGridCtrl::m_nRightPadding}};
    for (const auto& entry : kIntegers) {
        if (name == entry.name) {
            // Held within the bounds of a position, so sums of a few fit.
            this->*entry.field = ParseLayoutNumber(value);
            return 1;
        }
    }
    static const struct {
        const wchar_t* name;
        BOOL CDuiGridCtrl::*field;
    } kSwitches[] = {{L"wrap", &CDuiGridCtrl::m_bEnableWrap},
                     {L"down-row", &CDuiGridCtrl::m_bEnableDownRow},
                     {L"grid-tip", &CDuiGridCtrl::m_bGridTooltip},
                     {L"column-sep", &CDuiGridCtrl::m_bColumnSep},
                     {L"data-column-sep", &CDuiGridCtrl::m_bDataColumnSep},
                     {L"header-column-sep", &CDuiGridCtrl::m_bHeaderColumnSep},
                     {L"modify-column-width", &CDuiGridCtrl::m_bModifyColumnWidth},
                     {L"sort-click", &CDuiGridCtrl::m_bSortClick},
                     {L"use-header-aligh", &CDuiGridCtrl::m_bUseHeaderAlign},
                     {L"single-check", &CDuiGridCtrl::m_bSingleCheck},
                     {L"header-row-sep", &CDuiGridCtrl::m_bHeaderRowSep},
                     {L"grid-edge", &CDuiGridCtrl::m_bGridEdge},
                     {L"enable-grid-row-color", &CDuiGridCtrl::m_bEnableRowColor},
                     {L"grid-header-edge", &CDuiGridCtrl::m_bGridHeaderEdge}};
    for (const auto& entry : kSwitches) {
        if (name == entry.name) {
            this->*entry.field = boolean();
            return 1;
        }
    }
    return E_FAIL;
}

HRESULT CDuiGridCtrl::SetImageSlot(ImageSlot slot, const CString& value) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString reference;
    // Up to here a bad value leaves the old picture in place. Past this test the slot is emptied
    // first, so a picture that then fails to load leaves none.
    if (!DuiSystem::ResolveImageReference(value, reference) || reference.IsEmpty()) {
        return E_FAIL;
    }
    GridImageSlot& target = m_images[slot];
    delete target.image;
    target = GridImageSlot{};
    Gdiplus::Image* image = nullptr;
    BOOL loaded = FALSE;
    if (reference.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(reference.GetString()));
        // A number is looked up as a PNG resource first and as a BMP only when that fails.
        loaded = LoadImageFromResource(id, L"PNG", m_nImageEcm, image) ||
                 LoadImageFromResource(id, L"BMP", m_nImageEcm, image);
    } else {
        loaded = DuiSystem::Instance()->LoadImageFile(reference, m_nImageEcm, image);
    }
    if (!loaded || image == nullptr) {
        // A loader may report failure and still have set the pointer; deleting a null pointer does
        // nothing.
        delete image;
        return E_FAIL;
    }
    // The check and sort pictures hold their states side by side, 6 and 8 of them. A check picture
    // 96 pixels wide gives frames of 16; the other slots hold one frame as wide as the picture.
    const int frames = slot == ImgCheck ? 6 : slot == ImgHeaderSort ? 8 : 1;
    target.image = image;
    target.frameWidth = static_cast<int>(image->GetWidth()) / frames;
    target.height = static_cast<int>(image->GetHeight());
    return 1;
}

void CDuiGridCtrl::ReleaseImages() {
    for (GridImageSlot& slot : m_images) {
        delete slot.image;
        // The slot is reset together with the delete, so that a second call finds no pointer to
        // delete again.
        slot = GridImageSlot{};
    }
}

// ---- Fonts -----------------------------------------------------------------------------------

void CDuiGridCtrl::CreateFonts() {
    m_fontTitle = std::make_unique<Gdiplus::Font>(DuiSystem::GetDefaultFont(m_strFontTitle).GetString(),
                                                  static_cast<Gdiplus::REAL>(m_nFontTitleWidth),
                                                  m_fontTitleStyle, Gdiplus::UnitPixel);
    m_fontBody = std::make_unique<Gdiplus::Font>(DuiSystem::GetDefaultFont(m_strFont).GetString(),
                                                 static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle,
                                                 Gdiplus::UnitPixel);
    // Counts each making of the fonts, so a text size measured with earlier ones can be told from
    // a current one. PrepareCell sets a cell's own number to -1 to say that it has no measurement.
    ++m_nFontGeneration;
}

void CDuiGridCtrl::SetFont(const CString& face, int size, int style) {
    // The base stores face, size and style, and CreateFonts reads them from the members; the order
    // cannot be turned round.
    CDuiPanel::SetFont(face, size, style);
    CreateFonts();
    // Made again from the face and size stored, which the base may have
    // found unchanged while the fonts drawn so far were others.
    RepaintIfVisible();
}

HRESULT CDuiGridCtrl::SetFontByName(const CString& fontName, BOOL loading) {
    const HRESULT hr = CDuiPanel::SetFontByName(fontName, loading);
    CreateFonts();
    return hr;
}

// ---- XML -------------------------------------------------------------------------------------

int CDuiGridCtrl::Load(DuiXmlNode element) {
    // The children, the columns and the rows are one load, whoever loads
    // the grid.
    const CDuiXmlLoad load;
    // The panel's load leads to LoadChildren, which only collects the column and row nodes. They
    // are turned into records below.
    CDuiPanel::Load(element);
    if (!element.IsValid()) {
        return 1;
    }
    // The walk over the grid's children kept its columns and rows; all the
    // columns go in before the first row, as the cells of a row take the
    // columns there are. A layout the grid includes ("xml") loaded its own.
    const std::vector<DuiXmlNode> columns = std::exchange(m_vecColumnNodes, {});
    const std::vector<DuiXmlNode> rows = std::exchange(m_vecRowNodes, {});
    for (const DuiXmlNode& node : columns) {
        LoadColumnNode(node);
    }
    {
        // A row's cells are read as the level below the row.
        const DuiSystem::CXmlChildDepthScope depth(m_nRowNodeDepth);
        for (const DuiXmlNode& node : rows) {
            LoadRowNode(node);
        }
    }
    // Comes before CalcPages, which adds the height of a visible horizontal bar to the vertical
    // scroll range.
    UpdateHorizontalBar();
    CalcPages();
    return 1;
}

void CDuiGridCtrl::LoadChildren(const CRect&, DuiXmlNode node) {
    // One walk reads every child, so that each counts once towards the
    // load's elements and what passes its bound is left out; the columns
    // and rows wait for Load, the other children are controls.
    if (node.IsValid()) {
        // Columns and rows stand right under the grid, not in a
        // "version_ctrl".
        m_nRowNodeDepth = DuiSystem::GetXmlChildDepth() + 1;
        DuiSystem::ForEachXmlChild(node, [this](DuiXmlNode child) {
            const CString tag = child.Name();
            const bool own = DuiSystem::GetXmlChildDepth() == m_nRowNodeDepth;
            if (own && tag == L"column") {
                m_vecColumnNodes.push_back(child);
            } else if (own && tag == L"row") {
                m_vecRowNodes.push_back(child);
            } else {
                LoadChildNode(child);
            }
        });
        UpdateScrollBars();
    }
    // Set even without a valid node: from now on OnControlUpdate looks for children that overlap
    // the one reporting.
    m_bChildrenLoaded = TRUE;
}

void CDuiGridCtrl::LoadColumnNode(DuiXmlNode node) {
    const CString width = Attr(node, L"width");
    const int align = ParseHorizontalWord(Attr(node, L"align"), kGridAlignUnset);
    const int valign = ParseVerticalWord(Attr(node, L"valign"), kGridAlignUnset);
    const CString headerAlignWord = Attr(node, L"align-header");
    // Only "left" and "right" are read from the column. Without either of them it takes the header
    // alignment of the grid as set so far, so the grid's attribute must be read before its
    // columns.
    const int headerAlign = headerAlignWord == L"left"    ? 0
                            : headerAlignWord == L"right" ? 0x8000
                                                          : m_uAlignmentHeader;
    const CString headerVAlignWord = Attr(node, L"valign-header");
    const int headerVAlign = headerVAlignWord == L"top"      ? 0
                             : headerVAlignWord == L"bottom" ? 0x2000
                                                             : m_uVAlignmentHeader;
    // A missing width becomes -1, which InsertColumn replaces by the width of the title if there
    // is one. Otherwise the column takes the width left over.
    InsertColumn(-1, Substituted(Attr(node, L"title")), width.IsEmpty() ? -1 : ParseLayoutNumber(width),
                 ArgbAttribute(node, L"crtext"), align, valign, Attr(node, L"hdgroup"),
                 Attr(node, L"clumnsepdraw"), Attr(node, L"controlSort") == L"1", headerAlign, headerVAlign);
}

void CDuiGridCtrl::LoadRowNode(DuiXmlNode node) {
    const CString check = Attr(node, L"check");
    GridRowInfo row;
    row.id = Attr(node, L"id");
    // -1 stands for a row without the "check" attribute, as 0 is a value it may have.
    row.check = check.IsEmpty() ? -1 : _wtoi(check.GetString());
    LoadCellImage(Attr(node, L"image"), row.leftImageIndex, row.leftImage, row.leftImageWidth,
                  row.leftImageHeight);
    LoadCellImage(Attr(node, L"right-img"), row.rightImageIndex, row.rightImage, row.rightImageWidth,
                  row.rightImageHeight);
    row.textColor = ArgbAttribute(node, L"crtext");
    // Colour 0 means "not given", so a row cannot ask for it; the flag tells the painting whether
    // the row's own colour counts.
    row.useTextColor = row.textColor != 0;
    row.backColor = ArgbAttribute(node, L"crback");
    row.useBackColor = row.backColor != 0;
    // The record goes in before its cells, as LoadItemNode fills them through the row index.
    const int index = InsertRowRecord(-1, row);
    int column = 0;
    // The column number advances for each item, also when its cell was refused, so an item beyond
    // the last column does not shift the others.
    DuiSystem::ForEachXmlChildNamed(
        node, L"item", [this, index, &column](DuiXmlNode item) { LoadItemNode(index, column++, item); });
}

void CDuiGridCtrl::LoadItemNode(int index, int column, DuiXmlNode item) {
    const CString link = Substituted(Attr(item, L"link"));
    const DWORD textColor = ArgbAttribute(item, L"crtext");
    int imageIndex = -1;
    CString imageFile;
    CString image = Attr(item, L"image");
    if (!image.IsEmpty() && DuiSystem::ResolveImageReference(image, image)) {
        // A reference with a dot is a file of the cell's own; one without is an index into the
        // grid's shared image strip.
        if (image.Find(L'.') >= 0) {
            imageFile = image;
        } else {
            imageIndex = _wtoi(image.GetString());
        }
    }
    BOOL set = FALSE;
    // A link takes the place of title and content: with one present, those two attributes are not
    // read.
    if (!link.IsEmpty()) {
        set = SetSubItemLink(index, column, link, Substituted(Attr(item, L"linkaction")), imageIndex,
                             textColor, imageFile);
    } else {
        set =
            SetSubItem(index, column, Substituted(Attr(item, L"title")), Substituted(Attr(item, L"content")),
                       Attr(item, L"font-title") == L"1", imageIndex, textColor, imageFile, 0);
    }
    // Success shows that row and column exist, so the cell may be indexed. Without this test an
    // item beyond the last column would reach outside the vector.
    if (set) {
        LoadItemControls(item, m_vecRowInfo[index].items[column]);
    }
}

void CDuiGridCtrl::LoadItemControls(DuiXmlNode node, GridItemInfo& item) {
    DuiSystem::ForEachXmlChild(node, [this, &item](DuiXmlNode child) {
        CControlBase* control = CreateChildControl(child.Name());
        // A tag that makes no control is passed over, and the cell's other children are still
        // loaded.
        if (control == nullptr) {
            return;
        }
        // Not among the children yet: what it repaints while it loads
        // covers none of them (OnControlUpdate).
        CControlBase* const outer = std::exchange(m_pLoadingCellControl, control);
        control->Load(child);
        control->SetVisible(FALSE);  // shown by the paint that places it
        m_pLoadingCellControl = outer;
        AddControl(control);
        // The control now stands in two lists: among the grid's children, through which it is
        // drawn and deleted, and in its cell, which places it. The counter lets ForgetCellControl
        // skip its search when no cell has one.
        item.controls.push_back(control);
        ++m_nCellControlCount;
    });
}

// ---- Content ---------------------------------------------------------------------------------

int CDuiGridCtrl::InsertColumn(int index, const CString& title, int width, DWORD textColor, int align,
                               int valign, const CString& groups, const CString& separatorMark, BOOL sortable,
                               int headerAlign, int headerVAlign) {
    GridColumnInfo column;
    column.title = title;
    column.textColor = textColor;
    column.width = ClampPosCoordinate(std::int64_t{width});
    column.align = align;
    column.valign = valign;
    column.sortable = sortable;
    column.headerAlign = headerAlign;
    column.headerVAlign = headerVAlign;
    column.autoWidth = column.width <= 0 ? TRUE : FALSE;
    // A column without a positive width is sized by its title: one measured at 60 pixels gives 85.
    // Without a title the width stays as given, and -1 then means the rest of the grid.
    if (column.autoWidth && !title.IsEmpty() && m_fontTitle != nullptr) {
        SIZE size{0, 0};
        MeasureStringNoWrap(size, *m_fontTitle, title);
        column.width = size.cx + 25;
    }
    if (!separatorMark.IsEmpty()) {
        column.separatorMark = separatorMark;
    }
    column.groupKeys = GroupKeys(groups);
    // Any index outside the present columns appends, negative ones included.
    const bool append = index < 0 || index >= GetColumnCount();
    if (append) {
        m_vecColumnInfo.push_back(std::move(column));
    } else {
        m_vecColumnInfo.insert(m_vecColumnInfo.begin() + index, std::move(column));
    }
    if (append && LayoutAppendedColumn()) {
        // With the layout still valid, the right edge of the last column is the total width, so
        // the columns need not be summed again for each one added.
        UpdateHorizontalBar(m_vecColumnInfo.back().rc.right);
    } else {
        LayoutColumns();
        UpdateHorizontalBar();
    }
    UpdateControl(TRUE);
    // The result is always 1 and not the position of the new column.
    return 1;
}

int CDuiGridCtrl::ResolvedColumnWidth(int column, int x) const {
    const int width = m_vecColumnInfo[column].width;
    if (width != -1) {
        return width;
    }
    const int rest = (m_rc.right - m_rc.left) - x;
    // In a grid 500 wide a column starting at 320 gets 180. One that starts beyond the right edge,
    // where nothing is left, gets 100 so that it can still be scrolled to.
    return rest < 0 ? 100 : rest;
}

int CDuiGridCtrl::PlaceColumn(int column, int x) {
    // Added in 64 bits and then clamped, so that large widths cannot overflow. The clamped edge is
    // returned as the start of the next column.
    const int right = ClampPosCoordinate(std::int64_t{x} + ResolvedColumnWidth(column, x));
    m_vecColumnInfo[column].rc = CRect(x, 0, right, m_nHeaderHeight);
    return right;
}

void CDuiGridCtrl::LayoutColumns() {
    int x = 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        x = PlaceColumn(i, x);
    }
    m_bColumnsLaidOut = TRUE;
    // The grid width and header height used here are kept, so that LayoutAppendedColumn can tell
    // whether the placed columns still hold.
    m_nColumnsLaidWidth = m_rc.right - m_rc.left;
    m_nColumnsLaidHeader = m_nHeaderHeight;
    // The cells of the rows follow the columns at the next row layout.
    m_bRowsLaidOut = FALSE;
}

BOOL CDuiGridCtrl::LayoutAppendedColumn() {
    if (!m_bColumnsLaidOut || m_nColumnsLaidWidth != m_rc.right - m_rc.left ||
        m_nColumnsLaidHeader != m_nHeaderHeight) {
        return FALSE;
    }
    // The columns before it keep their places (a column that takes the
    // width left over only looks at the columns before it), and so do the
    // cells of the rows: none of them reaches the new column yet.
    const int last = GetColumnCount() - 1;
    PlaceColumn(last, last > 0 ? m_vecColumnInfo[last - 1].rc.right : 0);
    return TRUE;
}

void CDuiGridCtrl::UpdateHorizontalBar() {
    UpdateHorizontalBar(GetTotalColumnsWidth());
}

void CDuiGridCtrl::UpdateHorizontalBar(int total) {
    const int width = m_rc.right - m_rc.left;
    const BOOL visible = total > width ? TRUE : FALSE;
    m_pHScroll->SetVisible(visible);
    // The range is set even while the bar is hidden, so that it is right when the bar is shown.
    m_pHScroll->SetScrollMaxRange(total);
    if (visible) {
        // Ends one bar width before the right edge, which leaves the corner free for the vertical
        // bar.
        m_pHScroll->SetRect(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth,
                            m_rc.bottom);
    }
}

int CDuiGridCtrl::InsertRow(int index, const CString& id, int leftImageIndex, DWORD textColor,
                            const CString& leftImageFile, int rightImageIndex, const CString& rightImageFile,
                            int check, DWORD backColor) {
    GridRowInfo row;
    row.id = id;
    row.check = check;
    row.textColor = textColor;
    row.useTextColor = textColor != 0;
    row.backColor = backColor;
    row.useBackColor = backColor != 0;
    row.leftImageIndex = leftImageIndex;
    row.rightImageIndex = rightImageIndex;
    // A file name takes precedence over the index. Without one the size comes from the shared
    // strip, or is 0 for index -1.
    if (!leftImageFile.IsEmpty()) {
        LoadCellImage(leftImageFile, row.leftImageIndex, row.leftImage, row.leftImageWidth,
                      row.leftImageHeight);
    } else {
        SizeFromStrip(leftImageIndex, row.leftImage, row.leftImageWidth, row.leftImageHeight);
    }
    if (!rightImageFile.IsEmpty()) {
        LoadCellImage(rightImageFile, row.rightImageIndex, row.rightImage, row.rightImageWidth,
                      row.rightImageHeight);
    } else {
        SizeFromStrip(rightImageIndex, row.rightImage, row.rightImageWidth, row.rightImageHeight);
    }
    return InsertRowRecord(index, row);
}

int CDuiGridCtrl::InsertRowRecord(int index, const GridRowInfo& row) {
    const bool append = index < 0 || index >= GetRowCount();
    if (append) {
        // The index becomes the real position here, because the steps below and the caller, who
        // receives it, use it to reach the record.
        index = GetRowCount();
        m_vecRowInfo.push_back(row);
    } else {
        m_vecRowInfo.insert(m_vecRowInfo.begin() + index, row);
        // The rows after it moved down by one.
        if (m_nDownRow >= index) {
            ++m_nDownRow;
        }
        if (m_nHoverRow >= index) {
            ++m_nHoverRow;
        }
    }
    GridRowInfo& inserted = m_vecRowInfo[index];
    inserted.height = row.height;
    inserted.hoverItem = -1;
    // A copied record's check rectangle is listed as the grid's own.
    inserted.checkListed = false;
    if (!inserted.rcCheck.IsRectEmpty()) {
        ListCheckRect(index);
    }
    // A copied record's controls belong to the row it was copied from.
    for (GridItemInfo& item : inserted.items) {
        item.controls.clear();
    }
    // Only an appended row can use the short layout, and only when the rows before it are laid
    // out; otherwise the whole grid is laid out.
    if (!append || !LayoutAppendedRow(index)) {
        CalcPages();
    }
    UpdateControl(TRUE);
    return index;
}

void CDuiGridCtrl::DeleteRowControls(GridRowInfo& row) {
    for (GridItemInfo& item : row.items) {
        // The cell's list is emptied before the controls are removed. RemoveControl goes through
        // ForgetCellControl, which would otherwise find each control in the list, change the list
        // during the loop and count it down a second time.
        const std::vector<CControlBase*> controls = std::exchange(item.controls, {});
        for (CControlBase* control : controls) {
            RemoveControl(control);
            --m_nCellControlCount;
        }
    }
}

void CDuiGridCtrl::ForgetCellControl(CControlBase* control) {
    m_cellPlaces.erase(control);
    // Without cell controls the walk over the rows is spared, which matters when other children
    // are removed from a long grid.
    if (m_nCellControlCount == 0) {
        return;
    }
    // A cell that kept it would place and draw it at the next paint.
    for (GridRowInfo& row : m_vecRowInfo) {
        for (GridItemInfo& item : row.items) {
            if (std::erase(item.controls, control) > 0) {
                --m_nCellControlCount;
                // A control belongs to one cell, so the search ends at the first hit.
                return;
            }
        }
    }
}

int CDuiGridCtrl::RemoveControl(CControlBase* control) {
    // Done before the base call, after which the control may no longer exist.
    ForgetCellControl(control);
    return CDuiPanel::RemoveControl(control);
}

bool CDuiGridCtrl::DetachControl(CControlBase* control) {
    ForgetCellControl(control);
    return CDuiPanel::DetachControl(control);
}

BOOL CDuiGridCtrl::DeleteRow(int row) {
    if (row < 0 || row >= GetRowCount()) {
        return FALSE;
    }
    HideCellTip();
    // The controls go while the record still names them. Once it is erased, they would remain
    // children of the grid with no cell to place them.
    DeleteRowControls(m_vecRowInfo[row]);
    m_vecRowInfo.erase(m_vecRowInfo.begin() + row);
    // Keeps an index on its row: when row 3 is deleted, 3 becomes -1, 5 becomes 4 and 2 stays.
    const auto follow = [row](int& index) {
        if (index == row) {
            index = -1;
        } else if (index > row) {
            --index;
        }
    };
    follow(m_nDownRow);
    follow(m_nHoverRow);
    const int pages = GetPageCount();
    // The last page may have vanished: 21 rows at 10 to a page make 3 pages, and after one
    // deletion 2, so page 3 becomes page 2. The page is corrected before the layout, which depends
    // on it.
    if (m_nCurPage > pages) {
        m_nCurPage = std::max(1, pages);
    }
    CalcPages();
    UpdateControl(TRUE);
    return TRUE;
}

void CDuiGridCtrl::DeleteAllRows() {
    HideCellTip();
    // Every cell control leaves the children in one pass: removing them one
    // at a time would search and close up the children for each.
    std::vector<CControlBase*> cells;
    for (GridRowInfo& row : m_vecRowInfo) {
        for (GridItemInfo& item : row.items) {
            cells.insert(cells.end(), item.controls.begin(), item.controls.end());
            item.controls.clear();
        }
    }
    // The records go before the controls are deleted, so no cell refers to a control that no
    // longer exists.
    m_vecRowInfo.clear();
    if (!cells.empty()) {
        std::unordered_set<CControlBase*> leaving(cells.begin(), cells.end());
        std::unordered_set<CControlBase*> children;
        // Takes the leaving controls out of the child list in one pass and notes which were really
        // found there; only those are deleted below.
        std::erase_if(m_vecControl, [&leaving, &children](CControlBase* child) {
            return leaving.count(child) > 0 && children.insert(child).second;
        });
        for (CControlBase* control : cells) {
            if (children.count(control) == 0) {
                continue;  // not a child: not the grid's to delete
            }
            // Focus, current control and hover control may point to this one and are released
            // before the delete.
            ClearDialogFocusIf(control);
            if (m_pControl == control) {
                m_pControl = nullptr;
            }
            if (m_pHoverControl == control) {
                m_pHoverControl = nullptr;
            }
            delete control;
            --m_nCellControlCount;
        }
    }
    // No cell holds a control now: where the paint put them is forgotten,
    // so that a control made later at one's address is not taken for it.
    m_cellPlaces.clear();
    m_nDownRow = -1;
    m_nHoverRow = -1;
    // Pages count from 1, so this is the first page even in an empty grid.
    m_nCurPage = 1;
    m_pVScroll->SetScrollCurrentPos(0);
    CalcPages();
    UpdateControl(TRUE);
}

void CDuiGridCtrl::SizeFromStrip(int index, GridImagePtr& image, int& width, int& height) {
    // A cell that uses the strip holds no picture of its own, only the size of one strip image.
    // The size stays 0 for index -1 or when the grid has no strip.
    image.reset();
    width = 0;
    height = 0;
    if (index != -1 && m_pImage != nullptr) {
        width = m_sizeImage.cx;
        height = m_sizeImage.cy;
    }
}

void CDuiGridCtrl::LoadCellImage(const CString& value, int& index, GridImagePtr& image, int& width,
                                 int& height) {
    // Cleared first, so that an empty or failing reference leaves no old picture or size behind.
    // The index is changed only by a reference that is a number.
    image.reset();
    width = 0;
    height = 0;
    if (value.IsEmpty()) {
        return;
    }
    CString reference;
    if (!DuiSystem::ResolveImageReference(value, reference) || reference.IsEmpty()) {
        return;
    }
    if (reference.Find(L'.') < 0) {
        index = _wtoi(reference.GetString());
        SizeFromStrip(index, image, width, height);
        return;
    }
    Gdiplus::Image* loaded = nullptr;
    if (DuiSystem::Instance()->LoadImageFile(reference, m_nImageEcm, loaded) && loaded != nullptr) {
        // From here the shared pointer owns the picture. The raw pointer remains usable for the
        // two lines below because that owner is still alive.
        image = ShareImage(loaded);
        width = static_cast<int>(loaded->GetWidth());
        height = static_cast<int>(loaded->GetHeight());
    } else {
        delete loaded;
    }
}

GridItemInfo* CDuiGridCtrl::PrepareCell(int row, int column, BOOL titleFont) {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) {
        return nullptr;
    }
    GridRowInfo& record = m_vecRowInfo[row];
    if (record.items.capacity() < m_vecColumnInfo.size()) {
        // Rows usually fill every column: one allocation, no slack.
        record.items.reserve(m_vecColumnInfo.size());
    }
    // The cells before the wanted one are made as well, so that a cell's position is its column:
    // setting column 3 of an empty row makes cells 0 to 3.
    while (static_cast<int>(record.items.size()) <= column) {
        const GridColumnInfo& info = m_vecColumnInfo[record.items.size()];
        GridItemInfo item;
        item.titleFont = titleFont;
        item.rc = CRect(info.rc.left, record.rc.top, info.rc.right, record.rc.bottom);
        record.items.push_back(std::move(item));
    }
    GridItemInfo& item = record.items[column];
    const GridColumnInfo& info = m_vecColumnInfo[column];
    // Set again for a cell that existed before too, since the columns or the row may have moved
    // since it was made.
    item.rc = CRect(info.rc.left, record.rc.top, info.rc.right, record.rc.bottom);
    // The content is about to change, so the text size measured for it no longer holds.
    item.measuredFontGeneration = -1;
    return &item;
}

BOOL CDuiGridCtrl::SetSubItem(int row, int column, const CString& title, const CString& content,
                              BOOL titleFont, int imageIndex, DWORD textColor, const CString& imageFile,
                              int underline) {
    GridItemInfo* item = PrepareCell(row, column, titleFont);
    if (item == nullptr) {
        return FALSE;
    }
    // Only the record changes here; no repaint is requested, in contrast to InsertRowRecord. The
    // same holds for SetSubItemLink.
    item->title = title;
    item->content = content;
    item->imageIndex = imageIndex;
    item->textColor = textColor;
    item->titleFont = titleFont;
    item->underline = underline;
    if (!imageFile.IsEmpty()) {
        LoadCellImage(imageFile, item->imageIndex, item->image, item->imageWidth, item->imageHeight);
    } else {
        SizeFromStrip(imageIndex, item->image, item->imageWidth, item->imageHeight);
    }
    return TRUE;
}

BOOL CDuiGridCtrl::SetSubItemLink(int row, int column, const CString& link, const CString& linkAction,
                                  int imageIndex, DWORD textColor, const CString& imageFile) {
    GridItemInfo* item = PrepareCell(row, column, FALSE);
    if (item == nullptr) {
        return FALSE;
    }
    // Title and content of the cell are left as they are; only the link, its action, the picture
    // and the colour are replaced.
    item->link = link;
    item->linkAction = linkAction;
    item->imageIndex = imageIndex;
    item->textColor = textColor;
    if (!imageFile.IsEmpty()) {
        LoadCellImage(imageFile, item->imageIndex, item->image, item->imageWidth, item->imageHeight);
    } else {
        SizeFromStrip(imageIndex, item->image, item->imageWidth, item->imageHeight);
    }
    return TRUE;
}

GridItemInfo* CDuiGridCtrl::GetSubItem(int row, int column) {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) {
        return nullptr;
    }
    GridRowInfo& record = m_vecRowInfo[row];
    // A row holds cells only up to the last one that was set, so an existing column may have no
    // cell here yet. The pointer returned below holds only until cells or rows are added or
    // removed.
    if (column >= static_cast<int>(record.items.size())) {
        return nullptr;
    }
    return &record.items[column];
}

GridRowInfo* CDuiGridCtrl::GetRowInfo(int row) {
    if (row < 0 || row >= GetRowCount()) {
        return nullptr;
    }
    // The owner may set the check rectangle through the pointer.
    ListCheckRect(row);
    return &m_vecRowInfo[row];
}

void CDuiGridCtrl::ListCheckRect(int row) {
    GridRowInfo& record = m_vecRowInfo[row];
    // The flag keeps a row from being listed twice, however often its record is asked for.
    if (!record.checkListed) {
        record.checkListed = true;
        m_vecRowsWithCheckRect.push_back(row);
    }
}

void CDuiGridCtrl::EmptyListedCheckRects() {
    for (const int index : m_vecRowsWithCheckRect) {
        // While the layout is locked, deleting rows does not clear the list, so an index in it may
        // lie beyond the rows left.
        if (index < GetRowCount()) {
            m_vecRowInfo[index].rcCheck.SetRectEmpty();
            m_vecRowInfo[index].checkListed = false;
        }
    }
    m_vecRowsWithCheckRect.clear();
}

const GridColumnInfo* CDuiGridCtrl::GetColumnInfo(int column) const {
    if (column < 0 || column >= GetColumnCount()) {
        return nullptr;
    }
    return &m_vecColumnInfo[column];
}

int CDuiGridCtrl::GetRowHeight(const GridRowInfo& row) const {
    // A height of 0 or less means that the row has none of its own and takes the grid's row
    // height.
    return row.height > 0 ? ClampPosCoordinate(std::int64_t{row.height}) : m_nRowHeight;
}

int CDuiGridCtrl::GetTotalColumnsWidth() const {
    int total = 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        // Passes the running total as the start of the column, as LayoutColumns does, so that the
        // sum equals the right edge of the last column even when a column takes the width left
        // over.
        total = ClampPosCoordinate(std::int64_t{total} + ResolvedColumnWidth(i, total));
    }
    return total;
}

BOOL CDuiGridCtrl::IsPaging() const {
    // A grid that just fills one page does not page: with a size of 10, paging starts at the
    // eleventh row.
    return m_nPageRowSize > 0 && GetRowCount() > m_nPageRowSize ? TRUE : FALSE;
}

int CDuiGridCtrl::GetPageCount() const {
    if (m_nPageRowSize <= 0) {
        return 1;
    }
    // Rounds up: 21 rows at 10 to a page give (21 + 9) / 10 = 3. An empty grid still has one page.
    return std::max(1, (GetRowCount() + m_nPageRowSize - 1) / m_nPageRowSize);
}

int CDuiGridCtrl::PageFirstRow() const {
    if (!IsPaging()) {
        return 0;
    }
    // Page 2 at 10 rows to a page starts at index 10. PageEndRow gives the index after the last
    // row, 20 here or the row count if that is smaller.
    return std::min(GetRowCount(), (m_nCurPage - 1) * m_nPageRowSize);
}

int CDuiGridCtrl::PageEndRow() const {
    if (!IsPaging()) {
        return GetRowCount();
    }
    return std::min(GetRowCount(), m_nCurPage * m_nPageRowSize);
}

int CDuiGridCtrl::GetPageStartOffset() const {
    // Rows are laid out one below the other across the pages, so a page starts at the summed
    // height of the rows before it. On page 1 there are none and the result is 0.
    const int count = std::min(GetRowCount(), (m_nCurPage - 1) * m_nPageRowSize);
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        offset += GetRowHeight(m_vecRowInfo[i]);
    }
    return offset;
}

int CDuiGridCtrl::VisibleWidth() const {
    // The width of the vertical bar is taken off whether or not the bar is shown, as LayoutRow
    // does.
    return (m_rc.right - m_rc.left) - m_nScrollWidth;
}

int CDuiGridCtrl::SetColumnWidth(int column, int width, int nextWidth) {
    if (column < 0 || column >= GetColumnCount()) {
        return 0;
    }
    m_vecColumnInfo[column].width = ClampPosCoordinate(std::int64_t{width});
    // -1 leaves the neighbour alone; any other value sets both widths in one step, with a single
    // layout for the two.
    if (nextWidth != -1 && column + 1 < GetColumnCount()) {
        m_vecColumnInfo[column + 1].width = ClampPosCoordinate(std::int64_t{nextWidth});
    }
    // The order matters: CalcPages takes the cell edges from the columns and the extra scroll
    // range from the horizontal bar.
    LayoutColumns();
    UpdateHorizontalBar();
    CalcPages();
    UpdateControl(TRUE);
    return width;
}

// ---- Layout ----------------------------------------------------------------------------------

void CDuiGridCtrl::LayoutRow(GridRowInfo& row, int y) {
    const int bottom = ClampPosCoordinate(std::int64_t{y} + GetRowHeight(row));
    // Row positions count from the top of the first row, without header or scroll position.
    row.rc = CRect(0, y, (m_rc.right - m_rc.left) - m_nScrollWidth, bottom);
    // A row may have fewer cells than there are columns, so the loop ends at the shorter of the
    // two.
    const std::size_t cells = std::min(row.items.size(), m_vecColumnInfo.size());
    for (std::size_t j = 0; j < cells; ++j) {
        row.items[j].rc = CRect(m_vecColumnInfo[j].rc.left, y, m_vecColumnInfo[j].rc.right, bottom);
    }
}

void CDuiGridCtrl::CalcPages() {
    if (m_bLayoutLock) {
        // Under the lock nothing is placed. The mark makes LayoutAppendedRow refuse its short way
        // until a full layout has run.
        m_bRowsLaidOut = FALSE;
        return;
    }
    int y = 0;
    for (GridRowInfo& row : m_vecRowInfo) {
        LayoutRow(row, y);
        row.rcCheck.SetRectEmpty();
        row.checkListed = false;
        y = row.rc.bottom;
    }
    m_vecRowsWithCheckRect.clear();
    m_bRowsLaidOut = TRUE;
    m_nPageRowsHeight = IsPaging() ? SumPageRowsHeight() : 0;
    PlaceVerticalBarAndPager(y, FALSE);
}

BOOL CDuiGridCtrl::LayoutAppendedRow(int index) {
    // The short way needs a laid-out row before the new one to take its bottom edge from, so the
    // first row gets a whole layout.
    if (m_bLayoutLock || !m_bRowsLaidOut || index == 0) {
        return FALSE;
    }
    // The rows before it keep their places and the current page keeps its
    // rows unless the new row joins it, so adding a row costs one row. Their
    // check rectangles go empty as a whole layout leaves them: those of the
    // rows listed since the last layout, the others are.
    EmptyListedCheckRects();
    GridRowInfo& row = m_vecRowInfo[index];
    LayoutRow(row, m_vecRowInfo[index - 1].rc.bottom);
    if (IsPaging()) {
        // With 10 rows to a page this is index 10, the eleventh row. Until then the page height
        // was held as 0, so it has to be summed once for the whole page.
        if (index == m_nPageRowSize) {
            // The row that starts paging.
            m_nPageRowsHeight = SumPageRowsHeight();
        } else if (index >= PageFirstRow() && index < PageEndRow()) {
            m_nPageRowsHeight = ClampPosCoordinate(std::int64_t{m_nPageRowsHeight} + GetRowHeight(row));
        }
    }
    PlaceVerticalBarAndPager(row.rc.bottom, TRUE);
    return TRUE;
}

int CDuiGridCtrl::SumPageRowsHeight() const {
    int height = 0;
    for (int i = PageFirstRow(); i < PageEndRow(); ++i) {
        height = ClampPosCoordinate(std::int64_t{height} + GetRowHeight(m_vecRowInfo[i]));
    }
    return height;
}

void CDuiGridCtrl::PlaceVerticalBarAndPager(int y, BOOL appended) {
    const int controlHeight = m_rc.bottom - m_rc.top;
    const int barWidth = m_nScrollWidth;
    const BOOL paging = IsPaging();
    CRect bar(m_rc.right - barWidth, m_rc.top + m_nHeaderHeight, m_rc.right, m_rc.bottom);
    int raisedBottom = bar.bottom;
    if (paging) {
        // The bar ends above the pager: two buttons and the page number,
        // one line per digit and one for the page word.
        CString pageText;
        pageText.Format(L"%d", m_nCurPage);
        // On page 12 the pager takes three lines, two for the digits and one for the word, besides
        // its two buttons. The bar therefore gets shorter as the page number gains a digit.
        raisedBottom = m_rc.bottom -
                       ((pageText.GetLength() + 1) * m_nPagerLine + m_nPagerTopButton + m_nPagerBottomButton);
    }
    // After a row added at the end the bar is usually in place already and
    // only its thumb moves: moving it to where it is would go over every
    // cell control for each row added.
    const BOOL inPlace =
        appended && CRect(m_pVScroll->GetRect()) == CRect(bar.left, bar.top, bar.right, raisedBottom);
    if (inPlace) {
        // The bar is not moved, so it has to be marked for drawing here to show its new thumb.
        m_pVScroll->SetUpdate(FALSE);
    } else {
        m_pVScroll->SetRect(bar.left, bar.top, bar.right, bar.bottom);
    }
    // The rows have only the height below the header to themselves, so the bar appears as soon as
    // they exceed it.
    m_pVScroll->SetVisible(y > controlHeight - m_nHeaderHeight ? TRUE : FALSE);
    // The added bar width lets the last row scroll clear of the horizontal bar, which would
    // otherwise cover it.
    m_pVScroll->SetScrollMaxRange(y + (m_pHScroll->GetVisible() ? m_nScrollWidth : 0));
    for (CRect& button : m_rcPageButtons) {
        // Emptied even when not paging, so that no button area is left from a time when the grid
        // had pages.
        button.SetRectEmpty();
    }
    if (!paging) {
        return;
    }
    if (!inPlace) {
        m_pVScroll->SetRect(bar.left, bar.top, bar.right, raisedBottom);
    }
    m_rcPageButtons[0] = CRect(bar.left, raisedBottom, bar.right, raisedBottom + m_nPagerTopButton);
    m_rcPageButtons[1] =
        CRect(bar.left, raisedBottom + m_nPagerTopButton, bar.right, m_rc.bottom - m_nPagerBottomButton);
    m_rcPageButtons[2] = CRect(bar.left, m_rc.bottom - m_nPagerBottomButton, bar.right, m_rc.bottom);
    m_pVScroll->SetVisible(TRUE);
    const int pageHeight = m_nPageRowsHeight;
    if (pageHeight > controlHeight - m_nHeaderHeight) {
        // Replaces the range set above for the whole grid: with pages, only the height of the
        // current page scrolls.
        m_pVScroll->SetScrollMaxRange(pageHeight);
        // A shorter page may end before the old position, which is then pulled back to its end.
        if (m_pVScroll->GetScrollCurrentPos() > pageHeight) {
            m_pVScroll->SetScrollCurrentPos(pageHeight);
        }
    } else {
        // The page fits, so there is nothing to scroll. The bar stays visible above the pager but
        // is set to its start.
        m_pVScroll->SetScrollMaxRange(0);
        m_pVScroll->SetScrollCurrentPos(0);
    }
}

void CDuiGridCtrl::SetControlRect(int left, int top, int right, int bottom) {
    CControlBase::SetControlRect(left, top, right, bottom);
    for (CControlBase* child : m_vecControl) {
        if (static_cast<UINT>(child->GetID()) == kVerticalBarId) {
            child->SetRect(right - m_nScrollWidth, top + m_nHeaderHeight, right, bottom);
        } else if (static_cast<UINT>(child->GetID()) == kHorizontalBarId &&
                   GetTotalColumnsWidth() > right - left) {
            child->SetRect(left, bottom - m_nScrollWidth, right - m_nScrollWidth, bottom);
        }
    }
    // Columns first, since bar and rows build on them; a new width changes each column without a
    // fixed one and with it the cells.
    LayoutColumns();
    UpdateHorizontalBar();
    CalcPages();
}

void CDuiGridCtrl::SetUpdate(BOOL update, COLORREF unused) {
    // Only drawing the children clears their marks (DrawSubControls), so
    // children marked once stay marked until they are drawn: marking them
    // again would go over every cell control for each row added.
    if (!update && m_bChildrenMarked) {
        m_bUpdate = FALSE;
        return;
    }
    CDuiPanel::SetUpdate(update, unused);
    m_bChildrenMarked = !update;
}

int CDuiGridCtrl::OnControlUpdate(int left, int top, int right, int bottom, BOOL update,
                                  CControlBase* child) {
    if (child == nullptr) {
        return 0;
    }
    if (update) {
        child->SetUpdate(FALSE);
    }
    // While the children are being loaded, and for a cell control still loading, the search for
    // overlapping children is left out.
    if (m_bChildrenLoaded && child != m_pLoadingCellControl) {
        MarkDrawnOver(child, RECT{left, top, right, bottom});
        if (!m_bDrawingOwnPicture && LeftItsCellPlace(child)) {
            // Moved or shown by anyone but the grid's own paint, a cell
            // control is placed back in its cell by that paint only: the
            // picture is made again, which places it.
            m_bUpdate = FALSE;
        }
    }
    // The grid draws its children through its own image: all of it again.
    return ReportChildArea(m_rc);
}

bool CDuiGridCtrl::LeftItsCellPlace(CControlBase* child) const {
    const auto found = m_cellPlaces.find(child);
    if (found == m_cellPlaces.end()) {
        return false;  // not yet placed: the first paint of its row places it
    }
    const RECT rect = child->GetRect();
    const RECT& place = found->second.rect;
    // Visibility is a BOOL and may be any non-zero number, so it is reduced to a bool before the
    // comparison.
    return (child->GetVisible() != FALSE) != found->second.shown || rect.left != place.left ||
           rect.top != place.top || rect.right != place.right || rect.bottom != place.bottom;
}

void CDuiGridCtrl::MarkDrawnOver(CControlBase* child, const RECT& given) {
    // The grid draws its area controls, then its children, the bars last
    // (ForEachChildInDrawingOrder): whatever comes after the reporting one
    // over it renders again. The rectangle is tested before the visibility,
    // which walks the parents.
    const bool reporterLast = IsDrawnLast(child);
    const auto mark = [&](CControlBase* other) {
        RECT overlap{};
        const RECT rect = other->GetRect();
        if (other != child && ::IntersectRect(&overlap, &rect, &given) && other->IsControlVisible()) {
            other->SetUpdate(FALSE);
        }
    };
    const auto markFrom = [&](auto later, auto end) {
        for (; later != end; ++later) {
            if (!reporterLast || IsDrawnLast(*later)) {
                mark(*later);
            }
        }
    };
    if (const auto area = std::find(m_vecArea.begin(), m_vecArea.end(), child); area != m_vecArea.end()) {
        // Every child is drawn after the areas.
        markFrom(std::next(area), m_vecArea.end());
        markFrom(m_vecControl.begin(), m_vecControl.end());
        return;
    }
    // Only the cells after the reporting one can lie over it, and the bars:
    // it is looked for from the end, where cells are added (every report
    // walked all the grid's cells: n * n for a round of n).
    const auto found = std::find(m_vecControl.rbegin(), m_vecControl.rend(), child);
    if (found == m_vecControl.rend()) {
        return;
    }
    // base() of a reverse iterator points to the element after the one found, so marking starts
    // with the next child and leaves out the reporting one.
    markFrom(found.base(), m_vecControl.end());
    // The forward pass starts behind the reporting child and so misses bars that stand before it;
    // they are marked on their own.
    if (!reporterLast) {
        // The grid's own bars come first in the list and are drawn last.
        for (CControlBase* bar :
             {static_cast<CControlBase*>(m_pVScroll), static_cast<CControlBase*>(m_pHScroll)}) {
            if (bar != nullptr) {
                mark(bar);
            }
        }
    }
}
