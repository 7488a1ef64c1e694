#pragma once
// Gdiplus::Pen: colour or brush, width in world units (0 is one device
// pixel), dash style, caps and joins.

#include <memory>
#include <vector>

#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/GdiplusTypes.h"

typedef struct _cairo cairo_t;

namespace Gdiplus {

class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f);
    explicit Pen(const Brush* brush, REAL width = 1.0f);
    Pen(const Pen& other);
    Pen& operator=(const Pen&) = delete;
    ~Pen();

    Pen* Clone() const { return new Pen(*this); }
    Status SetWidth(REAL width);
    REAL GetWidth() const { return m_width; }
    Status SetColor(const Color& color);
    Status GetColor(Color* color) const;
    Status SetBrush(const Brush* brush);
    Status SetDashStyle(DashStyle style);
    DashStyle GetDashStyle() const { return m_dashStyle; }
    // Dash and gap lengths in multiples of the pen width.
    Status SetDashPattern(const REAL* pattern, INT count);
    Status SetDashOffset(REAL offset);
    Status SetDashCap(DashCap cap);
    Status SetStartCap(LineCap cap);
    Status SetEndCap(LineCap cap);
    Status SetLineCap(LineCap startCap, LineCap endCap, DashCap dashCap);
    LineCap GetStartCap() const { return m_startCap; }
    LineCap GetEndCap() const { return m_endCap; }
    Status SetLineJoin(LineJoin join);
    LineJoin GetLineJoin() const { return m_lineJoin; }
    Status SetMiterLimit(REAL limit);
    Status SetAlignment(PenAlignment alignment);
    PenAlignment GetAlignment() const { return m_alignment; }
    Status GetLastStatus() const;

    // Sets source, width, dashes, caps and joins on cr for a stroke in the
    // current user space.
    void Apply(cairo_t* cr) const;

private:
    Status SetStatus(Status status) const {
        if (status != Ok)
            m_lastStatus = status;
        return status;
    }

    Color m_color;
    std::unique_ptr<Brush> m_brush;
    REAL m_width;
    DashStyle m_dashStyle = DashStyleSolid;
    std::vector<REAL> m_dashPattern;
    REAL m_dashOffset = 0;
    LineCap m_startCap = LineCapFlat;
    LineCap m_endCap = LineCapFlat;
    LineJoin m_lineJoin = LineJoinMiter;
    REAL m_miterLimit = 10;
    PenAlignment m_alignment = PenAlignmentCenter;
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
