#pragma once
// CSelectBox ("selectbox"): a grid of "row" x "col" choices, pictures or
// colour swatches, given as <item image="..."/> or <item color="..."/>
// children. The cell under the pointer is tinted, the chosen cell
// outlined, and a click reports the choice to the parent as message 1 with
// a SelectBoxChoice. The plain, tinted and outlined grids are rendered once
// into three layers of the memory DC; hover and selection only copy single
// cells over the plain layer. A grid holds at most kMaxCells cells: larger
// "row" x "col" counts are cut (and logged), and a grid whose cells would be
// smaller than a pixel shows no cells. UI thread only.

#include <memory>
#include <vector>

#include "core/color/Color.h"
#include "ui/toolkit/ControlBase.h"

namespace Gdiplus {
class Image;
}

// The lParam of the select box's message 1, valid during the call.
struct SelectBoxChoice {
    int kind;          // 0 picture, 1 colour
    int argb;          // the colour; 0xFF000000 for a picture
    int pictureIndex;  // pictures only
};

class CSelectBox : public CControlBase {
public:
    // As many cells as a person can pick from, 256 x 256.
    static constexpr int kMaxCellsSide = 256;
    static constexpr int kMaxCells = kMaxCellsSide * kMaxCellsSide;

    CSelectBox(HWND hWnd, CDuiObject* parent);
    ~CSelectBox() override;

    static LPCTSTR GetClassNameStatic() { return L"selectbox"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"selectbox"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int Load(DuiXmlNode element) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;

    // Replace the picture at index, or append one with index -1 while the
    // grid has room; false for another index, a full grid or a failed load.
    bool SetItemImageResource(UINT resourceId, int index, const CString& resourceType);
    bool SetItemImage(const CString& path, int index);

    bool IsImageGrid() const { return m_nImageMode != 0; }
    int GetPictureCount() const { return static_cast<int>(m_vecImage.size()); }
    int GetColorCount() const { return static_cast<int>(m_vecColor.size()); }
    // The columns and rows the grid has, within kMaxCells.
    int GetColumnCount() const { return m_nXCount; }
    int GetRowCount() const { return m_nYCount; }
    CPoint GetHoverCell() const { return m_ptHover; }
    CPoint GetSelectedCell() const { return m_ptSelect; }
    int GetSelectedPicture() const { return m_nSelectedPicture; }
    CColor GetSelectedColor() const { return m_clrSelected; }

private:
    struct Geometry {
        int cellWidth = 0;
        int cellHeight = 0;
        int left = 0;  // margins
        int top = 0;
        bool Empty() const { return cellWidth <= 0 || cellHeight <= 0; }
    };
    Geometry GetGeometry() const;
    int Capacity() const;
    // The columns and rows from the ones given, cut to kMaxCells cells.
    void BoundCells();
    bool PlacePicture(Gdiplus::Image* image, int index);
    void LoadItem(DuiXmlNode item);
    // The cells a band of the control from `low` to `high` (along one axis)
    // touches, with the lines on either side.
    struct CellSpan {
        int first = 0;
        int last = -1;
    };
    static CellSpan CellsAcross(int low, int high, int origin, int cell, int count);
    void RenderLayers(CDC& dc, const CRect& shown);
    // Points the memory DC's origin at a layer, so that drawing placed in
    // the control's coordinates (layer n at y + n x H) lands in its part.
    void AimAtLayer(int layer, const CRect& shown);
    void CopyCell(CDC& dc, CPoint cell, int layer, const Geometry& geometry);

    int m_nImageMode = 0;
    std::vector<std::unique_ptr<Gdiplus::Image>> m_vecImage;
    std::vector<SIZE> m_vecImageSize;
    std::vector<CColor> m_vecColor;
    int m_nColumnsGiven = 1;  // "col"
    int m_nRowsGiven = 1;     // "row"
    int m_nXCount = 1;        // columns
    int m_nYCount = 1;        // rows
    CColor m_clrFrame{0xFE000000};
    CColor m_clrHover{0x80000000};
    CColor m_clrSelect{0xFEFFFFFF};
    CPoint m_ptHover{-1, -1};
    CPoint m_ptSelect{-1, -1};
    int m_nSelectedPicture = -1;
    CColor m_clrSelected{0};
    // What the layers were rendered for: the control's size and the part
    // of it the target showed (each layer holds only that part).
    CSize m_sizeCachedFor{0, 0};
    CRect m_rcCachedPart{0, 0, 0, 0};
};
