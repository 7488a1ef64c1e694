// Pens, brushes, fills, lines and shapes. GDI draws without anti-aliasing;
// an outline is centred on the pixel centres of the shape's edge, and
// LineTo leaves the last pixel of a line to the next segment.

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/WinGdi.h"

using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::GdiBrush;
using platform::gdi::GdiPen;
using platform::gdi::ObjectKind;
using platform::gdi::SetOpaqueColor;

namespace {

GdiBrush* BrushFromHandle(HBRUSH brush) {
    return platform::gdi::Lookup<GdiBrush>(brush, ObjectKind::Brush);
}

// Sets the colour, width and dash pattern for the next stroke. Dash lengths are multiples of the
// pen width, so a PS_DASH pen of width 2 draws 12 units and skips 4, and a wider pen keeps the
// same proportions.
void ApplyPen(cairo_t* cr, const GdiPen& pen) {
    SetOpaqueColor(cr, pen.Color());
    double width = pen.Width();
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    std::vector<double> dashes;
    switch (pen.Style()) {
        case PS_DASH:
            dashes = {6 * width, 2 * width};
            break;
        case PS_DOT:
            dashes = {width, width};
            break;
        case PS_DASHDOT:
            dashes = {6 * width, 2 * width, width, 2 * width};
            break;
        case PS_DASHDOTDOT:
            dashes = {6 * width, 2 * width, width, 2 * width, width, 2 * width};
            break;
        // Solid, inside-frame and other styles leave the list empty. Passing zero dashes to cairo
        // switches dashing off, so a pattern set earlier on the context cannot leak into this
        // stroke.
        default:
            break;
    }
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
}

// One GDI drawing operation: the DC's context without anti-aliasing.
class Drawing {
public:
    // m_dc has to stay declared before m_cr, because members are initialised in declaration order
    // and BeginDraw is called through m_dc. An unknown handle leaves both null.
    explicit Drawing(HDC hdc) : m_dc(DcFromHandle(hdc)), m_cr(m_dc ? m_dc->BeginDraw() : nullptr) {
        if (m_cr)
            cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    }
    // EndDraw runs only when BeginDraw returned a context, which keeps the two calls paired on
    // every return path of the drawing functions.
    ~Drawing() {
        if (m_cr)
            m_dc->EndDraw();
    }
    // A copy would call EndDraw a second time for a single BeginDraw.
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Has to be checked before Cr, Dc or the paint methods are used, since those assume a valid
    // context.
    explicit operator bool() const { return m_cr != nullptr; }
    cairo_t* Cr() const { return m_cr; }
    DeviceContext& Dc() const { return *m_dc; }

    // Fills the current path with the selected brush (keeping the path).
    void FillWithBrush(cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING) {
        // A null brush returns with the path intact, so the outline can still be stroked
        // afterwards.
        const GdiBrush& brush = *m_dc->Current().brush;
        if (brush.IsNull())
            return;
        SetOpaqueColor(m_cr, brush.Color());
        cairo_set_fill_rule(m_cr, rule);
        cairo_fill_preserve(m_cr);
    }
    // Strokes the current path with the selected pen and clears the path.
    void StrokeWithPen() {
        const GdiPen& pen = *m_dc->Current().pen;
        if (!pen.IsNull()) {
            ApplyPen(m_cr, pen);
            cairo_stroke(m_cr);
        }
        // cairo_stroke already empties the path, but a null pen skips it; without this call the
        // unused path would join the next shape.
        cairo_new_path(m_cr);
    }

private:
    DeviceContext* m_dc;
    cairo_t* m_cr;
};

// An ellipse (or rounded rectangle corners) as a path inside a box.
void RoundedBoxPath(cairo_t* cr, double x, double y, double width, double height, double rx, double ry) {
    // Radii are limited to half the box so that opposite corners meet but never overlap: a radius
    // of 15 in a box 10 wide becomes 5. A zero or negative radius on either axis gives a plain
    // rectangle.
    rx = std::min(rx, width / 2);
    ry = std::min(ry, height / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, width, height);
        return;
    }
    // Without a fresh sub-path, cairo would draw a line from any existing current point to the
    // first arc.
    cairo_new_sub_path(cr);
    // Each corner is a quarter of a unit circle stretched to rx by ry. The transform is restored
    // straight after the arc, because cairo applies it to points as they are added and a stroke
    // made under it would have a distorted pen.
    auto corner = [cr, rx, ry](double cx, double cy, double from, double to) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
    };
    // The corners run clockwise on screen from the top right; cairo_arc adds the straight edge
    // from the end of one corner to the start of the next.
    corner(x + width - rx, y + ry, -std::numbers::pi / 2, 0);
    corner(x + width - rx, y + height - ry, 0, std::numbers::pi / 2);
    corner(x + rx, y + height - ry, std::numbers::pi / 2, std::numbers::pi);
    corner(x + rx, y + ry, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

// Fills first and strokes second, so the outline lies over the edge of the fill. Reversed
// coordinates are swapped, and the right and bottom edges are exclusive.
BOOL Shape(HDC hdc, int left, int top, int right, int bottom, double rx, double ry) {
    Drawing drawing(hdc);
    if (!drawing)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    cairo_t* cr = drawing.Cr();
    double width = right - left;
    double height = bottom - top;
    RoundedBoxPath(cr, left, top, width, height, rx, ry);
    drawing.FillWithBrush();
    cairo_new_path(cr);
    // The outline path is inset by half a pixel to run through pixel centres: a box from 0 to 10
    // is stroked from 0.5 to 9.5. The radii shrink by the same half pixel to keep the curves
    // parallel. A box one pixel wide or high has no room for this path and gets only the fill.
    if (width > 1 && height > 1) {
        RoundedBoxPath(cr, left + 0.5, top + 0.5, width - 1, height - 1, rx - 0.5, ry - 0.5);
        drawing.StrokeWithPen();
    }
    return TRUE;
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
    // PS_NULL lies inside this range, so a pen that draws nothing is still a real object with a
    // handle.
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return nullptr;
    auto pen = std::make_shared<GdiPen>(style, width, color & 0xFFFFFF);
    return static_cast<HPEN>(platform::gdi::RegisterHandle(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_shared<GdiBrush>(BS_SOLID, color & 0xFFFFFF);
    return static_cast<HBRUSH>(platform::gdi::RegisterHandle(brush));
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH handle) {
    GdiBrush* brush = BrushFromHandle(handle);
    if (!rect || !brush)
        return 0;
    // An empty rectangle or a null brush counts as success, and this is decided before the device
    // context is looked up.
    if (brush->IsNull() || rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    Drawing drawing(hdc);
    if (!drawing)
        return 0;
    cairo_rectangle(drawing.Cr(), rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    SetOpaqueColor(drawing.Cr(), brush->Color());
    cairo_fill(drawing.Cr());
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH handle) {
    GdiBrush* brush = BrushFromHandle(handle);
    if (!rect || !brush)
        return 0;
    if (brush->IsNull() || rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    Drawing drawing(hdc);
    if (!drawing)
        return 0;
    cairo_t* cr = drawing.Cr();
    const double width = rect->right - rect->left;
    const double height = rect->bottom - rect->top;
    // The outer rectangle minus the inner one: a one-pixel frame.
    cairo_rectangle(cr, rect->left, rect->top, width, height);
    // A frame up to two pixels wide or high has no interior, so the outer rectangle alone is
    // filled solid. A 5 by 4 frame has a 3 by 2 hole and paints 14 pixels.
    if (width > 2 && height > 2)
        cairo_rectangle(cr, rect->left + 1, rect->top + 1, width - 2, height - 2);
    // Both rectangles wind the same way, so the winding rule would fill the hole; even-odd leaves
    // it out.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetOpaqueColor(cr, brush->Color());
    cairo_fill(cr);
    return 1;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->Current().currentPosition;
    dc->Current().currentPosition = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    Drawing drawing(hdc);
    if (!drawing)
        return FALSE;
    // This is a reference into the DC's state, so the assignment after the stroke moves the
    // current position for the next LineTo. It moves even when the pen is null.
    POINT& from = drawing.Dc().Current().currentPosition;
    cairo_move_to(drawing.Cr(), from.x + 0.5, from.y + 0.5);
    cairo_line_to(drawing.Cr(), x + 0.5, y + 0.5);
    drawing.StrokeWithPen();
    from = POINT{x, y};
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    return Shape(hdc, left, top, right, bottom, 0, 0);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    // Half the box size as radius turns the four corners into a full ellipse. The absolute value
    // is needed because Shape swaps reversed coordinates only later.
    return Shape(hdc, left, top, right, bottom, std::abs(right - left) / 2.0, std::abs(bottom - top) / 2.0);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    // The ellipse arguments are full diameters, so 20 gives a corner radius of 10.
    return Shape(hdc, left, top, right, bottom, std::abs(ellipseWidth) / 2.0, std::abs(ellipseHeight) / 2.0);
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2)
        return FALSE;
    Drawing drawing(hdc);
    if (!drawing)
        return FALSE;
    cairo_t* cr = drawing.Cr();
    // With no current point cairo_line_to acts as a move, so the first point starts the outline.
    for (int i = 0; i < count; ++i)
        cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    cairo_close_path(cr);
    // Under even-odd, areas enclosed twice by a self-crossing outline, such as the middle of a
    // five-pointed star, stay unfilled.
    drawing.FillWithBrush(CAIRO_FILL_RULE_EVEN_ODD);
    drawing.StrokeWithPen();
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2)
        return FALSE;
    Drawing drawing(hdc);
    if (!drawing)
        return FALSE;
    for (int i = 0; i < count; ++i)
        cairo_line_to(drawing.Cr(), points[i].x + 0.5, points[i].y + 0.5);
    // The path is neither closed nor filled, and the DC's current position is left alone.
    drawing.StrokeWithPen();
    return TRUE;
}
