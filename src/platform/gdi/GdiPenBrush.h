/*
 * Pen and brush values fixed in the constructor and only read afterwards, as neither class has a
 * setter. Each passes its own ObjectKind to HandleObject, the tag that handle lookups ask for, and
 * IsNull() marks an object that paints nothing.
 */
#pragma once
// The objects behind HPEN and HBRUSH: plain records of what they were made
// with.

#include "platform/gdi/HandleObject.h"
#include "platform/gdi/WinGdi.h"

namespace platform::gdi {

class GdiPen : public HandleObject {
public:
    // Zero and negative widths become 1, so Width() never returns less than 1, even for a PS_NULL
    // pen.
    GdiPen(int style, int width, COLORREF color)
        : HandleObject(ObjectKind::Pen), m_style(style), m_width(width < 1 ? 1 : width), m_color(color) {}

    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }
    bool IsNull() const { return m_style == PS_NULL; }

private:
    int m_style;
    int m_width;
    COLORREF m_color;
};

class GdiBrush : public HandleObject {
public:
    GdiBrush(UINT style, COLORREF color) : HandleObject(ObjectKind::Brush), m_style(style), m_color(color) {}

    UINT Style() const { return m_style; }
    COLORREF Color() const { return m_color; }
    bool IsNull() const { return m_style == BS_NULL; }

private:
    UINT m_style;
    COLORREF m_color;
};

}  // namespace platform::gdi
