/*
 * Models brushes as one abstract base and three concrete kinds that hold their settings by value.
 * Drawing code works through the base: it calls Apply with a Cairo context, and the virtual call
 * picks the kind. Clone hands back a separate heap object of the same kind, built with the copy
 * constructor. A status kept in the base is shared by all kinds.
 */
#pragma once
// Gdiplus brushes: solid colour, linear gradient and path gradient (drawn
// as a radial blend from the centre colour to the path's outline, which is
// exact for the ellipses the shell fills with it).

#include <vector>

#include "platform/gdiplus/GdiplusTypes.h"

// Repeats the typedef from cairo.h, which C++ allows for the same type, so including this header
// does not pull in Cairo.
typedef struct _cairo cairo_t;

namespace Gdiplus {

class GraphicsPath;

enum BrushType {
    // The numbers are those of the public GDI+ BrushType enumeration, so keep them fixed.
    BrushTypeSolidColor = 0,
    BrushTypeHatchFill = 1,
    BrushTypeTextureFill = 2,
    BrushTypePathGradient = 3,
    BrushTypeLinearGradient = 4
};

class Brush {
public:
    // Virtual because clones are held as Brush*: the caller owns what Clone returns, and deleting
    // it through the base must destroy the derived members, such as the vectors of the gradient
    // brushes.
    virtual ~Brush() = default;
    virtual Brush* Clone() const = 0;
    BrushType GetType() const { return m_type; }
    Status GetLastStatus() const;

    // Sets the brush as the Cairo source (in the current user space).
    virtual void Apply(cairo_t* cr) const = 0;

protected:
    explicit Brush(BrushType type) : m_type(type) {}
    // Protected, so that a brush is copied as its full kind through Clone. The copy takes over the
    // last status too.
    Brush(const Brush&) = default;
    // Records failures only: after a failure, a later Ok is returned but leaves the stored status
    // as it was. It is const, with a mutable field behind it, so that const methods can record a
    // failure too.
    Status SetStatus(Status status) const {
        if (status != Ok)
            m_lastStatus = status;
        return status;
    }

private:
    BrushType m_type;
    mutable Status m_lastStatus = Ok;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : Brush(BrushTypeSolidColor), m_color(color) {}
    Brush* Clone() const override { return new SolidBrush(*this); }
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);
    void Apply(cairo_t* cr) const override;

private:
    Color m_color;
};

class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1, const Color& color2);
    LinearGradientBrush(const Point& point1, const Point& point2, const Color& color1, const Color& color2);
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, LinearGradientMode mode);
    LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2, LinearGradientMode mode);
    // An int argument lands here rather than on the mode overload, since an int does not convert
    // to an enum: 1 means an angle of 1.
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, REAL angle,
                        BOOL isAngleScalable = FALSE);
    LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2, REAL angle,
                        BOOL isAngleScalable = FALSE);
    Brush* Clone() const override { return new LinearGradientBrush(*this); }

    Status SetLinearColors(const Color& color1, const Color& color2);
    Status GetLinearColors(Color* colors) const;
    // Blend factors (0 = first colour, 1 = second) at positions 0..1.
    Status SetBlend(const REAL* factors, const REAL* positions, INT count);
    Status SetBlendBellShape(REAL focus, REAL scale = 1.0f);
    Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f);
    Status SetInterpolationColors(const Color* colors, const REAL* positions, INT count);
    Status SetWrapMode(WrapMode mode);
    WrapMode GetWrapMode() const { return m_wrapMode; }
    Status SetGammaCorrection(BOOL) { return Ok; }
    void Apply(cairo_t* cr) const override;

private:
    struct Stop {
        double position;
        ARGB color;
    };
    void InitFromRect(const RectF& rect, double angle);

    PointF m_start;
    PointF m_end;
    Color m_colors[2];
    std::vector<Stop> m_stops;  // empty: the two colours
    WrapMode m_wrapMode = WrapModeTile;
};

class PathGradientBrush : public Brush {
public:
    explicit PathGradientBrush(const GraphicsPath* path);
    PathGradientBrush(const PointF* points, INT count, WrapMode wrapMode = WrapModeClamp);
    Brush* Clone() const override { return new PathGradientBrush(*this); }

    Status SetCenterColor(const Color& color);
    Status GetCenterColor(Color* color) const;
    Status SetSurroundColors(const Color* colors, INT* count);
    Status SetCenterPoint(const PointF& point);
    Status GetCenterPoint(PointF* point) const;
    INT GetSurroundColorCount() const { return static_cast<INT>(m_surround.size()); }
    void Apply(cairo_t* cr) const override;

private:
    RectF m_bounds;
    PointF m_center;
    Color m_centerColor = Color(Color::Black);
    // Starts with one white entry, so GetSurroundColorCount gives 1 until the list is changed.
    std::vector<Color> m_surround{Color(Color::White)};
};

}  // namespace Gdiplus
