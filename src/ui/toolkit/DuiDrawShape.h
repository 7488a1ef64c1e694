#pragma once
// The small vector shapes of the toolkit's controls, drawn with GDI+ on
// float coordinates: rounded rectangles and capsules, triangles and arrow
// glyphs, the layout glyphs of the styled window buttons, plus, minus and
// cross signs, check marks, the sort mark of grid headers and filled
// circles. A null brush or pen leaves that part undrawn. The helpers set the
// Graphics object's smoothing mode (DrawRoundRect and DrawCapsule also its
// compositing mode) and leave it so; DrawMathGlyph and DrawCheckMark set the
// pen's width and caps and leave them so. GDI+ failures stay in the last
// status of the Graphics or Pen. UI thread only.

#include "platform/gdiplus/GdiplusTypes.h"

class CColor;
namespace Gdiplus {
class Brush;
class Graphics;
class Pen;
}  // namespace Gdiplus

// Corner mask of rounded rectangles.
inline constexpr int kCornerTopLeft = 1;
inline constexpr int kCornerTopRight = 2;
inline constexpr int kCornerBottomLeft = 4;
inline constexpr int kCornerBottomRight = 8;

// All four corners.
constexpr int DefaultRoundCorners() {
    return kCornerTopLeft | kCornerTopRight | kCornerBottomLeft | kCornerBottomRight;
}

// Directions of DrawTriangle and DrawArrowGlyph.
inline constexpr int kDirectionLeft = 1;
inline constexpr int kDirectionRight = 2;
inline constexpr int kDirectionUp = 3;
inline constexpr int kDirectionDown = 4;

// Signs of DrawMathGlyph.
inline constexpr int kSignPlus = 1;
inline constexpr int kSignMinus = 2;
inline constexpr int kSignCross = 3;

// A rectangle whose corners in the mask are quarter arcs of the radius and
// whose other corners are square; filled, then outlined.
void DrawRoundRect(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, Gdiplus::REAL radius,
                   const Gdiplus::Brush* brush, const Gdiplus::Pen* pen,
                   int cornerMask = DefaultRoundCorners());
// A rectangle with half-circle ends (radius half its height).
void DrawCapsule(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Brush* brush,
                 const Gdiplus::Pen* pen);
// A triangle filling the rectangle, pointing in the direction (1-4); other
// directions draw nothing.
void DrawTriangle(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Brush* brush,
                  const Gdiplus::Pen* pen, int direction);
// An arrow scaled to the rectangle's width (designed on 25 units): with a
// brush a filled and outlined triangle, without one an open chevron drawn
// with the pen. Directions other than 1-4 draw nothing.
void DrawArrowGlyph(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Brush* brush,
                    const Gdiplus::Pen* pen, int direction);
// A window-layout glyph: a rounded frame and the dividing lines of layout
// 1-10 on whole pixels; other layouts draw the frame only, layout 0 or no
// pen nothing.
void DrawSplitGlyph(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Brush* brush,
                    const Gdiplus::Pen* pen, int layout);
// Plus, minus or cross (1-3) across the rectangle, with the pen set to width
// 1.6 and round caps. Sign 0 or no pen draws nothing.
void DrawMathGlyph(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, Gdiplus::Pen* pen, int sign);
// A two-stroke check mark inside the rectangle, with the pen set to width 2
// and round caps.
void DrawCheckMark(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, Gdiplus::Pen* pen);
// The sort mark of a grid column header in the square of the side at (x, y):
// an up and a down triangle. State 1 highlights the up one, state 2 the down
// one, state 0 neither; other states draw nothing. Null colours stand for
// the design tokens "漲跌 Rise&Fall/Flat_1" (highlight) and "標誌 Icon/Disabled"
// (other). Both colours are resolved again from the colour table first.
void DrawGridMark(Gdiplus::Graphics& graphics, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL side,
                  int state, CColor* highlightColor, CColor* otherColor);
// Fills the circle of the radius around the centre.
Gdiplus::Status FillCircle(Gdiplus::Graphics& graphics, const Gdiplus::PointF& centre, Gdiplus::REAL radius,
                           const Gdiplus::Brush* brush);
