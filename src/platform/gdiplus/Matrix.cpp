/*
 * Keeps an affine transform in a cairo_matrix_t and changes or applies it through Cairo's matrix
 * calls. Translate, Scale, Rotate, RotateAt and Multiply each hand an operation to Combine, which
 * places it before or after the current transform. A refused argument or a failed inversion is
 * returned and also kept in m_lastStatus, which later successes leave alone until GetLastStatus
 * reads it.
 */
#include "platform/gdiplus/Matrix.h"

#include <cmath>
#include <numbers>

namespace Gdiplus {

Matrix::Matrix() {
    cairo_matrix_init_identity(&m_matrix);
}

Matrix::Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
    cairo_matrix_init(&m_matrix, m11, m12, m21, m22, dx, dy);
}

Status Matrix::Reset() {
    cairo_matrix_init_identity(&m_matrix);
    return Ok;
}

// Order matters: after a scale by 2, a translation by (10, 0) takes (1, 0) to (22, 0) when
// prepended, but to (12, 0) when appended.
Status Matrix::Combine(const cairo_matrix_t& operation, MatrixOrder order) {
    cairo_matrix_t result;
    // cairo_matrix_multiply(r, a, b) applies a first, then b.
    if (order == MatrixOrderPrepend) {
        cairo_matrix_multiply(&result, &operation, &m_matrix);
    } else {
        cairo_matrix_multiply(&result, &m_matrix, &operation);
    }
    // Stored only once the product is complete, so operation may refer to m_matrix itself, as when
    // a matrix is multiplied by itself.
    m_matrix = result;
    return Ok;
}

Status Matrix::Translate(REAL offsetX, REAL offsetY, MatrixOrder order) {
    cairo_matrix_t operation;
    cairo_matrix_init_translate(&operation, offsetX, offsetY);
    return Combine(operation, order);
}

Status Matrix::Scale(REAL scaleX, REAL scaleY, MatrixOrder order) {
    cairo_matrix_t operation;
    cairo_matrix_init_scale(&operation, scaleX, scaleY);
    return Combine(operation, order);
}

Status Matrix::Rotate(REAL angle, MatrixOrder order) {
    cairo_matrix_t operation;
    // Angles come in degrees, while Cairo takes radians.
    cairo_matrix_init_rotate(&operation, angle * std::numbers::pi / 180.0);
    return Combine(operation, order);
}

Status Matrix::RotateAt(REAL angle, const PointF& center, MatrixOrder order) {
    cairo_matrix_t operation;
    // Cairo's rotate and translate calls take effect before what the matrix already holds, so the
    // steps are written in reverse: a point is moved by -center, rotated, then moved back. With 90
    // degrees about (10, 0), (11, 0) becomes (1, 0), (0, 1) and finally (10, 1).
    cairo_matrix_init_translate(&operation, center.X, center.Y);
    cairo_matrix_rotate(&operation, angle * std::numbers::pi / 180.0);
    cairo_matrix_translate(&operation, -center.X, -center.Y);
    return Combine(operation, order);
}

Status Matrix::Multiply(const Matrix* matrix, MatrixOrder order) {
    if (!matrix)
        return m_lastStatus = InvalidParameter;
    return Combine(matrix->m_matrix, order);
}

Status Matrix::Invert() {
    // Inverting a copy leaves the transform unchanged when it has no inverse, such as after a
    // scale by 0.
    cairo_matrix_t copy = m_matrix;
    if (cairo_matrix_invert(&copy) != CAIRO_STATUS_SUCCESS)
        return m_lastStatus = InvalidParameter;
    m_matrix = copy;
    return Ok;
}

Status Matrix::TransformPoints(PointF* points, INT count) const {
    if (!points || count < 0)
        return m_lastStatus = InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        double x = points[i].X;
        double y = points[i].Y;
        cairo_matrix_transform_point(&m_matrix, &x, &y);
        points[i] = PointF(static_cast<REAL>(x), static_cast<REAL>(y));
    }
    return Ok;
}

Status Matrix::TransformPoints(Point* points, INT count) const {
    if (!points || count < 0)
        return m_lastStatus = InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        double x = points[i].X;
        double y = points[i].Y;
        cairo_matrix_transform_point(&m_matrix, &x, &y);
        // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        points[i] = Point(static_cast<INT>(std::lround(x)), static_cast<INT>(std::lround(y)));
    }
    return Ok;
}

Status Matrix::GetElements(REAL* elements) const {
    if (!elements)
        return m_lastStatus = InvalidParameter;
    // The array needs room for six values, written in the order SetElements takes them.
    elements[0] = static_cast<REAL>(m_matrix.xx);
    elements[1] = static_cast<REAL>(m_matrix.yx);
    elements[2] = static_cast<REAL>(m_matrix.xy);
    elements[3] = static_cast<REAL>(m_matrix.yy);
    elements[4] = static_cast<REAL>(m_matrix.x0);
    elements[5] = static_cast<REAL>(m_matrix.y0);
    return Ok;
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
    cairo_matrix_init(&m_matrix, m11, m12, m21, m22, dx, dy);
    return Ok;
}

BOOL Matrix::IsIdentity() const {
    // The comparison is exact, so rounding left by a 360 degree rotation already makes this FALSE.
    return m_matrix.xx == 1 && m_matrix.yx == 0 && m_matrix.xy == 0 && m_matrix.yy == 1 && m_matrix.x0 == 0 &&
                   m_matrix.y0 == 0
               ? TRUE
               : FALSE;
}

BOOL Matrix::IsInvertible() const {
    cairo_matrix_t copy = m_matrix;
    return cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS ? TRUE : FALSE;
}

Status Matrix::GetLastStatus() const {
    Status status = m_lastStatus;
    // Reading clears the status, so a second call returns Ok unless something failed in between.
    m_lastStatus = Ok;
    return status;
}

}  // namespace Gdiplus
