/*
 * Holds an optional colour matrix for drawing, and remembers a failure until it is read.
 */
#include "platform/gdiplus/ImageAttributes.h"

namespace Gdiplus {

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags, ColorAdjustType type) {
    if (!matrix) {
        // A null matrix leaves the earlier one in place; later successful calls do not erase this
        // status.
        m_lastStatus = InvalidParameter;
        return InvalidParameter;
    }
    // Brush, pen and text adjustments do not apply to drawn images.
    if (type == ColorAdjustTypeDefault || type == ColorAdjustTypeBitmap)
        m_matrix = *matrix;
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType type) {
    if (type == ColorAdjustTypeDefault || type == ColorAdjustTypeBitmap)
        m_matrix.reset();
    return Ok;
}

Status ImageAttributes::SetWrapMode(WrapMode, const Color&, BOOL) {
    return Ok;
}

Status ImageAttributes::Reset(ColorAdjustType type) {
    // Leaves a recorded failure in place.
    return ClearColorMatrix(type);
}

Status ImageAttributes::GetLastStatus() const {
    Status status = m_lastStatus;
    // Reading resets the status, so a second call in a row returns Ok.
    m_lastStatus = Ok;
    return status;
}

}  // namespace Gdiplus
