#pragma once
// Gdiplus::ImageAttributes: the colour matrix DrawImage applies to an
// image's pixels (the shell uses its alpha factor to fade images).

#include <optional>

#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class ImageAttributes {
public:
    ImageAttributes() = default;
    ImageAttributes(const ImageAttributes& other) = default;
    ImageAttributes* Clone() const { return new ImageAttributes(*this); }

    Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetWrapMode(WrapMode mode, const Color& color = Color(), BOOL clamp = FALSE);
    Status Reset(ColorAdjustType type = ColorAdjustTypeDefault);
    Status GetLastStatus() const;

    // The matrix DrawImage applies, if any.
    const std::optional<ColorMatrix>& Matrix() const { return m_matrix; }

private:
    std::optional<ColorMatrix> m_matrix;
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
