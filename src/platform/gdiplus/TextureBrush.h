#pragma once
// Gdiplus texture brush: a part of a picture repeated from the origin of the
// graphics' space, so that one fill covers any number of tiles. Only tiling
// (WrapModeTile) is made; the picture is sampled pixel for pixel.

#include "platform/gdiplus/Brush.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Gdiplus {

class Image;

class TextureBrush : public Brush {
public:
    // The part (x, y, width, height) of the image's active frame; an empty
    // part or image makes a brush that paints nothing.
    TextureBrush(Image* image, WrapMode wrapMode, INT x, INT y, INT width, INT height);
    TextureBrush(const TextureBrush& other);
    TextureBrush& operator=(const TextureBrush&) = delete;
    ~TextureBrush() override;
    Brush* Clone() const override { return new TextureBrush(*this); }
    WrapMode GetWrapMode() const { return m_wrapMode; }
    void Apply(cairo_t* cr) const override;

private:
    cairo_surface_t* m_tile = nullptr;
    WrapMode m_wrapMode;
};

}  // namespace Gdiplus
