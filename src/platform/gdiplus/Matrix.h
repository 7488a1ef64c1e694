#pragma once
// Gdiplus::Matrix: an affine transform. Points are row vectors, so
// (x, y) becomes (x * m11 + y * m21 + dx, x * m12 + y * m22 + dy); a
// prepended operation happens before the matrix, an appended one after.

#include <cairo.h>

#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Matrix {
public:
    Matrix();
    Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    Matrix* Clone() const { return new Matrix(*this); }

    Status Reset();
    Status Translate(REAL offsetX, REAL offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(REAL scaleX, REAL scaleY, MatrixOrder order = MatrixOrderPrepend);
    Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(REAL angle, const PointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Multiply(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status Invert();
    Status TransformPoints(PointF* points, INT count = 1) const;
    Status TransformPoints(Point* points, INT count = 1) const;
    Status GetElements(REAL* elements) const;
    Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    REAL OffsetX() const { return static_cast<REAL>(m_matrix.x0); }
    REAL OffsetY() const { return static_cast<REAL>(m_matrix.y0); }
    BOOL IsIdentity() const;
    BOOL IsInvertible() const;
    Status GetLastStatus() const;

    // The same transform as Cairo holds it.
    const cairo_matrix_t& Native() const { return m_matrix; }
    void SetNative(const cairo_matrix_t& matrix) { m_matrix = matrix; }

private:
    Status Combine(const cairo_matrix_t& operation, MatrixOrder order);

    cairo_matrix_t m_matrix;
    mutable Status m_lastStatus = Ok;
};

}  // namespace Gdiplus
