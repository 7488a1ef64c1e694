#include "platform/gdiplus/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/gdi/Color.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DrawCounts.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/ImageSurface.h"
#include "platform/gdi/PixelGrid.h"
#include "platform/gdiplus/DecodedPicture.h"
#include "platform/gdiplus/ShownRowBands.h"
#include "platform/gdiplus/TextPlacement.h"

using platform::gdi::RectRegion;

namespace {

// Pictures drawn by this thread (DrawCounts.h).
thread_local std::uint64_t t_drawImageCalls = 0;
thread_local std::uint64_t t_cutShapeRowPixels = 0;

}  // namespace

namespace Gdiplus {
namespace {

std::wstring_view TextOf(const WCHAR* text, INT length) {
    if (!text)
        return {};
    return length < 0 ? std::wstring_view(text) : std::wstring_view(text, static_cast<std::size_t>(length));
}

// Rows a cut stroke as wide as it reaches is drawn on at a time.
constexpr double kWideRows = 64;

bool Antialiased(SmoothingMode mode) {
    return mode == SmoothingModeAntiAlias || mode == SmoothingModeAntiAlias8x8 ||
           mode == SmoothingModeHighQuality;
}

bool HalfPixelOffset(PixelOffsetMode mode) {
    return mode == PixelOffsetModeHalf || mode == PixelOffsetModeHighQuality;
}

cairo_filter_t FilterFor(InterpolationMode mode) {
    switch (mode) {
        case InterpolationModeNearestNeighbor:
            return CAIRO_FILTER_NEAREST;
        case InterpolationModeHighQuality:
        case InterpolationModeHighQualityBicubic:
        case InterpolationModeHighQualityBilinear:
            return CAIRO_FILTER_BEST;
        default:
            return CAIRO_FILTER_GOOD;
    }
}

bool IsAxisAligned(const cairo_matrix_t& m) {
    return m.xy == 0 && m.yx == 0;
}

bool IsIntegerTranslation(const cairo_matrix_t& m) {
    return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::round(m.x0) &&
           m.y0 == std::round(m.y0);
}

// Where a picture's pixels are laid at their own size on whole pixels: the
// target rectangle (device pixels, within the target and every clip) and
// the source pixel on its corner.
struct PixelCopy {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    std::int64_t sourceX = 0, sourceY = 0;
};

// A whole number well within the paint's fixed-point coordinates, which
// hold it exactly.
bool IsWhole(double value) {
    return std::abs(value) < (1 << 22) && value == std::floor(value);
}

bool IsArgbImage(cairo_surface_t* surface) {
    return cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
}

// Cuts the copy to a clip of one rectangle; false for a clip of more.
bool CutToClip(PixelCopy& copy, const std::optional<RectRegion>& clip) {
    if (!clip)
        return true;
    const int count = clip->RectangleCount();
    if (count > 1)
        return false;
    const RECT bounds = count == 1 ? clip->RectangleAt(0) : RECT{0, 0, 0, 0};
    copy.left = std::max<std::int64_t>(copy.left, bounds.left);
    copy.top = std::max<std::int64_t>(copy.top, bounds.top);
    copy.right = std::min<std::int64_t>(copy.right, bounds.right);
    copy.bottom = std::min<std::int64_t>(copy.bottom, bounds.bottom);
    return true;
}

// Lays the copy's pixels on the target as they are: what a paint of them
// on whole pixels gives where every one is opaque (or the operator copies).
// False, nothing drawn, when some pixel would blend, or source and target
// share memory.
bool CopyImagePixels(cairo_surface_t* source, cairo_surface_t* target, const PixelCopy& copy, bool blends) {
    if (copy.right <= copy.left || copy.bottom <= copy.top)
        return true;
    const int sourceStride = cairo_image_surface_get_stride(source);
    const int targetStride = cairo_image_surface_get_stride(target);
    unsigned char* sourceData = cairo_image_surface_get_data(source);
    unsigned char* targetData = cairo_image_surface_get_data(target);
    if (!sourceData || !targetData || sourceStride <= 0 || targetStride <= 0)
        return false;
    const auto span = [](const unsigned char* data, int stride, int height) {
        const auto first = reinterpret_cast<std::uintptr_t>(data);
        return std::pair<std::uintptr_t, std::uintptr_t>(
            first, first + static_cast<std::uintptr_t>(stride) * height);
    };
    const auto [sourceFirst, sourceEnd] =
        span(sourceData, sourceStride, cairo_image_surface_get_height(source));
    const auto [targetFirst, targetEnd] =
        span(targetData, targetStride, cairo_image_surface_get_height(target));
    if (sourceFirst < targetEnd && targetFirst < sourceEnd)
        return false;
    cairo_surface_flush(source);
    const std::int64_t width = copy.right - copy.left;
    const std::int64_t height = copy.bottom - copy.top;
    const auto sourceRow = [&](std::int64_t row) {
        return reinterpret_cast<const std::uint32_t*>(sourceData + (copy.sourceY + row) * sourceStride) +
               copy.sourceX;
    };
    if (blends) {
        for (std::int64_t row = 0; row < height; ++row) {
            const std::uint32_t* pixels = sourceRow(row);
            for (std::int64_t column = 0; column < width; ++column) {
                if ((pixels[column] >> 24) != 0xFF)
                    return false;
            }
        }
    }
    cairo_surface_flush(target);
    for (std::int64_t row = 0; row < height; ++row) {
        std::memcpy(
            reinterpret_cast<std::uint32_t*>(targetData + (copy.top + row) * targetStride) + copy.left,
            sourceRow(row), static_cast<std::size_t>(width) * 4);
    }
    cairo_surface_mark_dirty(target);
    return true;
}

// The colour matrix only scales alpha: the factor, else nothing.
std::optional<double> AlphaOnly(const ColorMatrix& matrix) {
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            if (i == 3 && j == 3)
                continue;
            float expected = i == j ? 1.0f : 0.0f;
            if (matrix.m[i][j] != expected)
                return std::nullopt;
        }
    }
    return std::clamp<double>(matrix.m[3][3], 0.0, 1.0);
}

// A copy of a source area with the colour matrix applied to each pixel's
// straight (r, g, b, a) values.
cairo_surface_t* TransformColours(cairo_surface_t* source, int x, int y, int width, int height,
                                  const ColorMatrix& matrix) {
    cairo_surface_t* copy = platform::gdi::CreateImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    unsigned char* data = cairo_image_surface_get_data(copy);
    int stride = cairo_image_surface_get_stride(copy);
    for (int row = 0; row < height; ++row) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(row) * stride);
        for (int column = 0; column < width; ++column) {
            std::uint32_t straight = platform::gdi::UnpremultiplyPixel(pixels[column]);
            double in[5] = {((straight >> 16) & 0xFF) / 255.0, ((straight >> 8) & 0xFF) / 255.0,
                            (straight & 0xFF) / 255.0, (straight >> 24) / 255.0, 1.0};
            std::uint32_t out[4];
            for (int j = 0; j < 4; ++j) {
                double value = 0;
                for (int i = 0; i < 5; ++i)
                    value += in[i] * matrix.m[i][j];
                out[j] = static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
            }
            pixels[column] =
                platform::gdi::PremultiplyArgb((out[3] << 24) | (out[0] << 16) | (out[1] << 8) | out[2]);
        }
    }
    cairo_surface_mark_dirty(copy);
    return copy;
}

// Paints `pattern` (its reference taken) as the source at `alpha`.
void PaintPattern(cairo_t* cr, cairo_pattern_t* pattern, double alpha) {
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    if (alpha >= 1.0) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, alpha);
    }
}

}  // namespace

Graphics::Graphics(HDC hdc) {
    cairo_matrix_init_identity(&m_state.world);
    platform::gdi::DeviceContext* dc = platform::gdi::DcFromHandle(hdc);
    if (!dc || !dc->Target()) {
        SetStatus(InvalidParameter);
        return;
    }
    m_dcBitmap = dc->Target();
    m_origin = dc->Current().viewportOrigin;
    m_baseClip = dc->Current().clip;
    m_wholePicture = dc->Current().wholePicture;
    Attach(m_dcBitmap->Surface());
}

Graphics::Graphics(Image* image) : m_image(image) {
    cairo_matrix_init_identity(&m_state.world);
    // Drawn into: a picture decoded from bytes keeps its pixels from now on.
    if (image)
        image->MarkDirty();
    if (!image || !image->Surface()) {
        SetStatus(InvalidParameter);
        return;
    }
    Attach(image->Surface());
}

Graphics::~Graphics() {
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

void Graphics::Attach(cairo_surface_t* surface) {
    m_surface = cairo_surface_reference(surface);
    m_cr = cairo_create(m_surface);
}

REAL Graphics::GetDpiX() const {
    return static_cast<REAL>(platform::gdi::ScreenDpiX());
}
REAL Graphics::GetDpiY() const {
    return static_cast<REAL>(platform::gdi::ScreenDpiY());
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    if (mode == SmoothingModeInvalid)
        return SetStatus(InvalidParameter);
    m_state.smoothing = mode;
    return Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
    if (mode == PixelOffsetModeInvalid)
        return SetStatus(InvalidParameter);
    m_state.pixelOffset = mode;
    return Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode) {
    m_state.compositing = mode;
    return Ok;
}

Status Graphics::SetCompositingQuality(CompositingQuality quality) {
    if (quality == CompositingQualityInvalid)
        return SetStatus(InvalidParameter);
    m_state.compositingQuality = quality;
    return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    if (mode == InterpolationModeInvalid)
        return SetStatus(InvalidParameter);
    m_state.interpolation = mode == InterpolationModeDefault ? InterpolationModeBilinear : mode;
    return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
    if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit) {
        return SetStatus(InvalidParameter);
    }
    m_state.textHint = hint;
    return Ok;
}

Status Graphics::SetTextContrast(UINT contrast) {
    if (contrast > 12)
        return SetStatus(InvalidParameter);
    m_state.textContrast = contrast;
    return Ok;
}

// ---- Transform ------------------------------------------------------------

Status Graphics::SetTransform(const Matrix* matrix) {
    if (!matrix)
        return SetStatus(InvalidParameter);
    m_state.world = matrix->Native();
    return Ok;
}

Status Graphics::GetTransform(Matrix* matrix) const {
    if (!matrix)
        return SetStatus(InvalidParameter);
    matrix->SetNative(m_state.world);
    return Ok;
}

Status Graphics::ResetTransform() {
    cairo_matrix_init_identity(&m_state.world);
    return Ok;
}

Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order) {
    if (!matrix)
        return SetStatus(InvalidParameter);
    Matrix world;
    world.SetNative(m_state.world);
    world.Multiply(matrix, order);
    m_state.world = world.Native();
    return Ok;
}

Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
    Matrix operation;
    operation.Translate(dx, dy);
    return MultiplyTransform(&operation, order);
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
    Matrix operation;
    operation.Scale(sx, sy);
    return MultiplyTransform(&operation, order);
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order) {
    Matrix operation;
    operation.Rotate(angle);
    return MultiplyTransform(&operation, order);
}

cairo_matrix_t Graphics::DeviceMatrix() const {
    cairo_matrix_t origin;
    cairo_matrix_init_translate(&origin, m_origin.x, m_origin.y);
    cairo_matrix_t device;
    cairo_matrix_multiply(&device, &m_state.world, &origin);
    return device;
}

// Cairo holds device coordinates in 24.8 fixed point, about ±8.4 million
// pixels, where GDI+ takes any float: a rectangle far larger than the surface
// (a row millions of pixels tall) would wrap around. What lies beyond the
// surface cannot be seen, so rectangles are cut to it first. Transforms that
// rotate, shear or mirror are left as they are.
std::optional<RectF> Graphics::CutToSurface(const RectF& rect, double margin) const {
    const cairo_matrix_t m = DeviceMatrix();
    if (!m_surface || m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0)
        return rect;
    const double width = cairo_image_surface_get_width(m_surface);
    const double height = cairo_image_surface_get_height(m_surface);
    const double x1 = m.xx * rect.X + m.x0;
    const double y1 = m.yy * rect.Y + m.y0;
    const double x2 = m.xx * (static_cast<double>(rect.X) + rect.Width) + m.x0;
    const double y2 = m.yy * (static_cast<double>(rect.Y) + rect.Height) + m.y0;
    const double left = std::max(x1, -margin);
    const double top = std::max(y1, -margin);
    const double right = std::min(x2, width + margin);
    const double bottom = std::min(y2, height + margin);
    if (right <= left || bottom <= top)
        return std::nullopt;
    if (left == x1 && top == y1 && right == x2 && bottom == y2)
        return rect;
    const auto worldX = [&m](double x) { return static_cast<REAL>((x - m.x0) / m.xx); };
    const auto worldY = [&m](double y) { return static_cast<REAL>((y - m.y0) / m.yy); };
    return RectF(worldX(left), worldY(top), worldX(right) - worldX(left), worldY(bottom) - worldY(top));
}

// ---- Clip -----------------------------------------------------------------

Region Graphics::WorldRegionToDevice(const Region& region) const {
    Region device(region);
    if (!region.Pixels())
        return device;
    cairo_matrix_t m = DeviceMatrix();
    if (IsIntegerTranslation(m)) {
        device.Translate(static_cast<INT>(m.x0), static_cast<INT>(m.y0));
    } else {
        Matrix transform;
        transform.SetNative(m);
        device.Transform(&transform);
    }
    return device;
}

Status Graphics::CombineClip(const Region& deviceRegion, CombineMode mode) {
    if (mode < CombineModeReplace || mode > CombineModeComplement)
        return SetStatus(InvalidParameter);
    return m_state.clip.Combine(deviceRegion, mode);
}

Status Graphics::SetClip(const Graphics* graphics, CombineMode mode) {
    if (!graphics)
        return SetStatus(InvalidParameter);
    return CombineClip(graphics->m_state.clip, mode);
}

Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
    cairo_matrix_t m = DeviceMatrix();
    if (IsAxisAligned(m)) {
        double x1 = rect.X, y1 = rect.Y, x2 = rect.GetRight(), y2 = rect.GetBottom();
        cairo_matrix_transform_point(&m, &x1, &y1);
        cairo_matrix_transform_point(&m, &x2, &y2);
        RectF device(static_cast<REAL>(std::min(x1, x2)), static_cast<REAL>(std::min(y1, y2)),
                     static_cast<REAL>(std::abs(x2 - x1)), static_cast<REAL>(std::abs(y2 - y1)));
        return CombineClip(Region(device), mode);
    }
    GraphicsPath path;
    path.AddRectangle(rect);
    return SetClip(&path, mode);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
    if (!path)
        return SetStatus(InvalidParameter);
    // Rasterised in device space, so rotated shapes clip exactly.
    cairo_matrix_t m = DeviceMatrix();
    return CombineClip(Region(Region::RasterisePath(*path, &m)), mode);
}

Status Graphics::SetClip(const Region* region, CombineMode mode) {
    if (!region)
        return SetStatus(InvalidParameter);
    return CombineClip(WorldRegionToDevice(*region), mode);
}

Status Graphics::SetClip(HRGN region, CombineMode mode) {
    Region device(region);
    if (device.GetLastStatus() != Ok)
        return SetStatus(InvalidParameter);
    return CombineClip(device, mode);
}

Status Graphics::ResetClip() {
    m_state.clip.MakeInfinite();
    return Ok;
}

Status Graphics::TranslateClip(REAL dx, REAL dy) {
    double x = dx, y = dy;
    cairo_matrix_transform_distance(&m_state.world, &x, &y);
    m_state.clip.Translate(static_cast<INT>(std::lround(x)), static_cast<INT>(std::lround(y)));
    return Ok;
}

Status Graphics::GetClip(Region* region) const {
    if (!region)
        return SetStatus(InvalidParameter);
    Region device = m_state.clip;
    if (device.Pixels()) {
        cairo_matrix_t inverse = DeviceMatrix();
        cairo_matrix_invert(&inverse);
        Matrix transform;
        transform.SetNative(inverse);
        if (IsIntegerTranslation(inverse)) {
            device.Translate(static_cast<INT>(inverse.x0), static_cast<INT>(inverse.y0));
        } else {
            device.Transform(&transform);
        }
    }
    *region = device;
    return Ok;
}

Status Graphics::GetClipBounds(RectF* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    Region visible = m_state.clip;
    if (m_baseClip)
        visible.Combine(Region(*m_baseClip), CombineModeIntersect);
    if (m_surface) {
        visible.Combine(Region(Rect(0, 0, cairo_image_surface_get_width(m_surface),
                                    cairo_image_surface_get_height(m_surface))),
                        CombineModeIntersect);
    }
    RectF box;
    visible.GetBounds(&box);
    // Back to world coordinates (the box of the transformed corners).
    cairo_matrix_t inverse = DeviceMatrix();
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
        return SetStatus(InvalidParameter);
    double xs[4] = {box.X, box.GetRight(), box.X, box.GetRight()};
    double ys[4] = {box.Y, box.Y, box.GetBottom(), box.GetBottom()};
    for (int i = 0; i < 4; ++i)
        cairo_matrix_transform_point(&inverse, &xs[i], &ys[i]);
    double left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
    double top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
    *rect = RectF(static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(right - left),
                  static_cast<REAL>(bottom - top));
    return Ok;
}

Status Graphics::GetClipBounds(Rect* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    RectF exact;
    Status status = GetClipBounds(&exact);
    if (status != Ok)
        return status;
    INT left = static_cast<INT>(std::floor(exact.X));
    INT top = static_cast<INT>(std::floor(exact.Y));
    *rect = Rect(left, top, static_cast<INT>(std::ceil(exact.GetRight())) - left,
                 static_cast<INT>(std::ceil(exact.GetBottom())) - top);
    return Ok;
}

BOOL Graphics::IsClipEmpty() const {
    RectF box;
    GetClipBounds(&box);
    return box.IsEmptyArea() ? TRUE : FALSE;
}

BOOL Graphics::IsVisible(REAL x, REAL y) const {
    double dx = x, dy = y;
    cairo_matrix_t m = DeviceMatrix();
    cairo_matrix_transform_point(&m, &dx, &dy);
    INT px = static_cast<INT>(std::floor(dx));
    INT py = static_cast<INT>(std::floor(dy));
    if (!m_state.clip.IsVisible(px, py))
        return FALSE;
    if (m_baseClip && !m_baseClip->Contains(px, py))
        return FALSE;
    return TRUE;
}

GraphicsState Graphics::Save() {
    m_saved.push_back(m_state);
    return static_cast<GraphicsState>(m_saved.size());
}

Status Graphics::Restore(GraphicsState state) {
    if (state == 0 || state > m_saved.size())
        return SetStatus(InvalidParameter);
    m_state = m_saved[state - 1];
    m_saved.resize(state - 1);
    return Ok;
}

// ---- Drawing --------------------------------------------------------------

cairo_t* Graphics::Begin(bool shape) {
    if (!m_cr)
        return nullptr;
    cairo_surface_mark_dirty(m_surface);
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    if (m_baseClip) {
        m_baseClip->AppendToPath(m_cr);
        cairo_clip(m_cr);
    }
    if (const auto& pixels = m_state.clip.Pixels()) {
        pixels->AppendToPath(m_cr);
        cairo_clip(m_cr);
    }
    // Without a half-pixel offset, coordinates name pixel centres.
    if (shape && !HalfPixelOffset(m_state.pixelOffset))
        cairo_translate(m_cr, 0.5, 0.5);
    cairo_matrix_t device = DeviceMatrix();
    cairo_transform(m_cr, &device);
    cairo_set_antialias(m_cr,
                        Antialiased(m_state.smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(
        m_cr, m_state.compositing == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    return m_cr;
}

void Graphics::End() {
    cairo_restore(m_cr);
    cairo_new_path(m_cr);
    cairo_surface_flush(m_surface);
}

Status Graphics::Stroke(const Pen* pen, const GraphicsPath& path) {
    if (!pen)
        return SetStatus(InvalidParameter);
    cairo_t* cr = Begin(true);
    if (!cr)
        return SetStatus(InvalidParameter);
    path.AppendTo(cr);
    pen->Apply(cr);
    if (m_wholePicture && Antialiased(m_state.smoothing)) {
        // How far the outline reaches from the path, in device pixels.
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        const double scale = std::max(std::hypot(user.xx, user.yx), std::hypot(user.xy, user.yy));
        const double joins =
            cairo_get_line_join(cr) == CAIRO_LINE_JOIN_MITER ? cairo_get_miter_limit(cr) : 1.0;
        CutDraw cut;
        cut.reach = cairo_get_line_width(cr) * scale / 2 * std::max(joins, 1.5) + 1;
        cut.stroke = true;
        cut.draw = [&path, pen](cairo_t* rows) {
            path.AppendTo(rows);
            pen->Apply(rows);
            cairo_stroke(rows);
        };
        if (DrawShownRows(cr, cut)) {
            End();
            return Ok;
        }
    }
    cairo_stroke(cr);
    End();
    return Ok;
}

Status Graphics::Fill(const Brush* brush, const GraphicsPath& path) {
    if (!brush)
        return SetStatus(InvalidParameter);
    cairo_t* cr = Begin(true);
    if (!cr)
        return SetStatus(InvalidParameter);
    path.AppendTo(cr);
    const cairo_fill_rule_t rule =
        path.GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
    cairo_set_fill_rule(cr, rule);
    brush->Apply(cr);
    const bool stepped =
        brush->GetType() == BrushTypePathGradient || brush->GetType() == BrushTypeLinearGradient;
    if (stepped && Antialiased(m_state.smoothing)) {
        const auto draw = [&path, brush, rule](cairo_t* tile) {
            path.AppendTo(tile);
            cairo_set_fill_rule(tile, rule);
            brush->Apply(tile);
            platform::gdi::PlaceSourceOnPixelGrid(tile);
            cairo_fill(tile);
        };
        if (DrawInColumnTiles(cr, 1, draw)) {
            End();
            return Ok;
        }
    }
    if (m_wholePicture && Antialiased(m_state.smoothing)) {
        CutDraw cut;
        cut.fillOutline = [brush, rule](cairo_t* rows) {
            cairo_set_fill_rule(rows, rule);
            brush->Apply(rows);
            platform::gdi::PlaceSourceOnPixelGrid(rows);
            cairo_fill(rows);
        };
        cut.draw = [&path, &cut](cairo_t* rows) {
            path.AppendTo(rows);
            cut.fillOutline(rows);
        };
        if (DrawShownRows(cr, cut)) {
            End();
            return Ok;
        }
    }
    platform::gdi::PlaceSourceOnPixelGrid(cr);
    cairo_fill(cr);
    End();
    return Ok;
}

Graphics::RowsPlace Graphics::PlaceInDevicePixels(cairo_t* cr, const std::function<void()>& measure) {
    RowsPlace place;
    cairo_get_matrix(cr, &place.user);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &place.clipLeft, &place.clipTop, &place.clipRight, &place.clipBottom);
    measure();
    cairo_set_matrix(cr, &place.user);
    return place;
}

bool Graphics::DrawShownRows(cairo_t* cr, const CutDraw& cut) {
    if (!m_wholePicture || !m_surface)
        return false;
    const double reach = cut.reach;
    // The outline in device coordinates, in straight segments.
    std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)> flat(nullptr, &cairo_path_destroy);
    std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)> curved(nullptr, &cairo_path_destroy);
    const RowsPlace found = PlaceInDevicePixels(cr, [&flat, &curved, &cut, cr] {
        flat.reset(cairo_copy_path_flat(cr));
        if (cut.stroke)
            curved.reset(cairo_copy_path(cr));
    });
    const cairo_matrix_t& user = found.user;
    const double clipLeft = std::floor(found.clipLeft);
    const double clipTop = std::floor(found.clipTop);
    const double clipRight = std::ceil(found.clipRight);
    const double clipBottom = std::ceil(found.clipBottom);
    using platform::gdiplus::OutlineEdge;
    std::vector<OutlineEdge> segments;
    double pathTop = std::numeric_limits<double>::max();
    double pathBottom = std::numeric_limits<double>::lowest();
    if (flat->status == CAIRO_STATUS_SUCCESS) {
        double startX = 0, startY = 0, atX = 0, atY = 0;
        for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
            const cairo_path_data_t& item = flat->data[i];
            if (item.header.type == CAIRO_PATH_MOVE_TO) {
                startX = atX = flat->data[i + 1].point.x;
                startY = atY = flat->data[i + 1].point.y;
            } else if (item.header.type == CAIRO_PATH_LINE_TO || item.header.type == CAIRO_PATH_CLOSE_PATH) {
                const double toX =
                    item.header.type == CAIRO_PATH_LINE_TO ? flat->data[i + 1].point.x : startX;
                const double toY =
                    item.header.type == CAIRO_PATH_LINE_TO ? flat->data[i + 1].point.y : startY;
                segments.push_back({atX, atY, toX, toY});
                atX = toX;
                atY = toY;
            }
            pathTop = std::min({pathTop, atY});
            pathBottom = std::max({pathBottom, atY});
        }
    }
    // The rows the draw may change that show.
    const double rowsTop =
        std::max({std::floor(pathTop - reach), clipTop, static_cast<double>(m_wholePicture->top)});
    const double rowsBottom =
        std::min({std::ceil(pathBottom + reach), clipBottom, static_cast<double>(m_wholePicture->bottom)});
    if (rowsBottom <= rowsTop)
        return false;
    // The x each segment spans across those rows (and `reach` around).
    const double bandTop = rowsTop - reach;
    const double bandBottom = rowsBottom + reach;
    std::vector<std::pair<double, double>> spans;
    for (const OutlineEdge& segment : segments) {
        const double low = std::min(segment.y1, segment.y2);
        const double high = std::max(segment.y1, segment.y2);
        if (high < bandTop || low > bandBottom)
            continue;
        double x1 = segment.x1;
        double x2 = segment.x2;
        if (high == low) {
            // A level edge steps no row: only its ends (a stroke's caps
            // and joins) reach across.
            spans.emplace_back(x1 - reach, x1 + reach);
            spans.emplace_back(x2 - reach, x2 + reach);
            continue;
        }
        {
            const auto xAt = [&segment](double y) {
                return segment.x1 + (segment.x2 - segment.x1) * (y - segment.y1) / (segment.y2 - segment.y1);
            };
            x1 = xAt(std::clamp(segment.y1, bandTop, bandBottom));
            x2 = xAt(std::clamp(segment.y2, bandTop, bandBottom));
        }
        spans.emplace_back(std::min(x1, x2) - reach, std::max(x1, x2) + reach);
    }
    const double wholeLeft = m_wholePicture->left;
    const double wholeRight = m_wholePicture->right;
    // Cairo rasterises a shape cut at the side otherwise than a whole one:
    // an edge crossing the side is split there, and a curve wholly beside
    // the cut is drawn as its chord, either of which steps the rows it
    // spans otherwise (a gradient, stepped along each run from its start,
    // gives other levels where a run is cut). So the rows are drawn as wide
    // as the draw reaches across them, at most to the whole picture's own
    // sides (where the whole picture is cut the same way).
    double drawLeft = std::numeric_limits<double>::max();
    double drawRight = std::numeric_limits<double>::lowest();
    for (const auto& [from, to] : spans) {
        drawLeft = std::min(drawLeft, std::floor(from));
        drawRight = std::max(drawRight, std::ceil(to));
    }
    // Wholly beside what shows: nothing of it lands there.
    if (drawRight <= clipLeft || drawLeft >= clipRight) {
        cairo_new_path(cr);
        return true;
    }
    const double reachLeft = std::min(drawLeft, clipLeft);
    const double reachRight = std::max(drawRight, clipRight);
    const double shapeLeft = std::max(reachLeft, wholeLeft);
    const double shapeRight = std::min(reachRight, wholeRight);
    // Not cut across at the side.
    if (shapeLeft >= clipLeft && shapeRight <= clipRight)
        return false;
    const RowsPlace place{user, clipLeft, clipTop, clipRight, clipBottom};
    // Only a solid colour gives a pixel the same bytes wherever its run
    // starts: pixman samples a picture by another path (rounding otherwise)
    // where a run's samples all fall inside it. Over any other source the
    // rows are drawn as wide as the shape.
    if (cairo_pattern_get_type(cairo_get_source(cr)) != CAIRO_PATTERN_TYPE_SOLID) {
        // Wider than a surface.
        if (shapeRight - shapeLeft > 32767)
            return false;
        return DrawRows(cr, place, static_cast<int>(shapeLeft), static_cast<int>(rowsTop),
                        static_cast<int>(shapeRight - shapeLeft), static_cast<int>(rowsBottom - rowsTop),
                        nullptr, cut.draw);
    }
    // Cairo, stroking into a box the stroke overhangs, draws what lies
    // wholly beside the box more simply: a curve as its chord, a round join
    // or cap without its fan, a dash not at all. That stands for the same
    // side there, yet its edges start and end on other rows than the whole
    // picture's, and the rows it spans come out a level off in places (a
    // band of an ellipse's outline, at its first row or beside the
    // ellipse's upright ends). So such a stroke is drawn on rows as wide as
    // it reaches across them, kWideRows at a time: only the pixels that
    // show are copied apart and laid back, and the stroke touches only
    // what it draws. A stroke of straight segments with sharp joins and
    // ends keeps every edge beside a box as it is: it is drawn in bands as
    // a fill is.
    if (cut.stroke) {
        bool simple = cairo_get_dash_count(cr) == 0 && cairo_get_line_join(cr) != CAIRO_LINE_JOIN_ROUND &&
                      cairo_get_line_cap(cr) != CAIRO_LINE_CAP_ROUND && curved &&
                      curved->status == CAIRO_STATUS_SUCCESS;
        for (int i = 0; simple && i < curved->num_data; i += curved->data[i].header.length)
            simple = curved->data[i].header.type != CAIRO_PATH_CURVE_TO;
        if (!simple) {
            if (shapeRight - shapeLeft > 32767)
                return false;
            RowsMemory memory;
            for (double top = rowsTop; top < rowsBottom; top += kWideRows) {
                const int bandTop = static_cast<int>(top);
                const int rows = static_cast<int>(std::min(top + kWideRows, rowsBottom) - top);
                const int left = static_cast<int>(shapeLeft);
                const int width = static_cast<int>(shapeRight - shapeLeft);
                if (!DrawRows(cr, place, left, bandTop, width, rows, nullptr, cut.draw, &memory)) {
                    // No memory for the rows: drawn straight there.
                    cairo_save(cr);
                    cairo_identity_matrix(cr);
                    cairo_new_path(cr);
                    cairo_rectangle(cr, left, bandTop, width, rows);
                    cairo_clip(cr);
                    cairo_set_matrix(cr, &user);
                    cut.draw(cr);
                    cairo_restore(cr);
                }
            }
            cairo_new_path(cr);
            return true;
        }
    }
    // Drawn in bands only as wide as what shows, each between sides no
    // edge of the draw crosses there. A fill is drawn from its outline as
    // flattened here (cairo draws a curve wholly beside a band as its
    // chord); a stroke of straight segments from its own path.
    const bool fromOutline = !cut.stroke && cut.fillOutline;
    const std::function<void(cairo_t*)>& draw = fromOutline ? cut.fillOutline : cut.draw;
    if (cut.stroke) {
        // A stroke's edges: within half the pen of each segment, within its
        // joins' and ends' reach of each segment's ends.
        const double scale = std::max(std::hypot(user.xx, user.yx), std::hypot(user.xy, user.yy));
        const double halfPen = cairo_get_line_width(cr) * scale / 2 + 1;
        std::vector<OutlineEdge> ends;
        for (OutlineEdge& segment : segments) {
            segment.reach = halfPen;
            ends.push_back({segment.x1, segment.y1, segment.x1, segment.y1, reach});
            ends.push_back({segment.x2, segment.y2, segment.x2, segment.y2, reach});
        }
        segments.insert(segments.end(), ends.begin(), ends.end());
    }
    const std::vector<platform::gdiplus::RowBand> bands = platform::gdiplus::ChooseShownRowBands(
        segments, static_cast<int>(rowsTop), static_cast<int>(rowsBottom), static_cast<int>(clipLeft),
        static_cast<int>(clipRight), static_cast<int>(shapeLeft), static_cast<int>(shapeRight));
    RowsMemory memory;
    for (const platform::gdiplus::RowBand& band : bands) {
        if (!DrawRows(cr, place, band.left, band.top, band.right - band.left, band.bottom - band.top,
                      fromOutline ? flat.get() : nullptr, draw, &memory)) {
            // No memory for the band: drawn straight there, as a draw the
            // side does not cut is.
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, band.left, band.top, band.right - band.left, band.bottom - band.top);
            cairo_clip(cr);
            if (fromOutline)
                cairo_append_path(cr, flat.get());
            cairo_set_matrix(cr, &user);
            draw(cr);
            cairo_restore(cr);
        }
    }
    cairo_new_path(cr);
    return true;
}

bool Graphics::DrawInColumnTiles(cairo_t* cr, double reach, const std::function<void(cairo_t*)>& draw) {
    if (!m_surface)
        return false;
    double pathLeft = 0, pathTop = 0, pathRight = 0, pathBottom = 0;
    const RowsPlace place = PlaceInDevicePixels(
        cr, [&, cr] { cairo_path_extents(cr, &pathLeft, &pathTop, &pathRight, &pathBottom); });
    const double clipLeft = place.clipLeft, clipTop = place.clipTop;
    const double clipRight = place.clipRight, clipBottom = place.clipBottom;
    // The picture's own columns: from its left side (where the target
    // holds only part of it, the whole picture's), in tiles of kColumnTile.
    const double pictureLeft = m_wholePicture ? m_wholePicture->left : 0;
    const double pictureRight =
        m_wholePicture ? m_wholePicture->right : cairo_image_surface_get_width(m_surface);
    const double top = std::max(std::floor(clipTop), std::floor(pathTop - reach));
    const double bottom = std::min(std::ceil(clipBottom), std::ceil(pathBottom + reach));
    const double left = std::max({std::floor(clipLeft), std::floor(pathLeft - reach), pictureLeft});
    const double right = std::min({std::ceil(clipRight), std::ceil(pathRight + reach), pictureRight});
    if (bottom <= top || right <= left) {
        cairo_new_path(cr);
        return true;
    }
    const double from = pictureLeft + std::floor((left - pictureLeft) / kColumnTile) * kColumnTile;
    const double to =
        std::min(pictureLeft + std::ceil((right - pictureLeft) / kColumnTile) * kColumnTile, pictureRight);
    // One surface under all the tiles; each drawn within its own box, as
    // on a surface of its own.
    const auto tiles = [&draw, from, to](cairo_t* rows) {
        cairo_matrix_t moved;
        cairo_get_matrix(rows, &moved);
        for (double tile = 0; from + tile < to; tile += kColumnTile) {
            cairo_save(rows);
            cairo_identity_matrix(rows);
            cairo_rectangle(rows, tile, 0, std::min(kColumnTile, to - from - tile), 1 << 20);
            cairo_clip(rows);
            cairo_set_matrix(rows, &moved);
            draw(rows);
            cairo_restore(rows);
        }
    };
    if (!DrawRows(cr, place, static_cast<int>(from), static_cast<int>(top), static_cast<int>(to - from),
                  static_cast<int>(bottom - top), nullptr, tiles)) {
        return false;
    }
    cairo_new_path(cr);
    return true;
}

unsigned char* Graphics::RowsMemory::Take(std::size_t bytes) {
    if (bytes > m_size) {
        m_bytes.reset();
        m_size = 0;
        m_bytes.reset(new (std::nothrow) unsigned char[bytes]);
        if (!m_bytes)
            return nullptr;
        m_size = bytes;
    }
    return m_bytes.get();
}

bool Graphics::DrawRows(cairo_t* cr, const RowsPlace& place, int x, int y, int width, int height,
                        const cairo_path_t* outline, const std::function<void(cairo_t*)>& draw,
                        RowsMemory* memory) {
    // Memory left as the allocator gives it: only the pixels the clip lets
    // through are copied in and laid back, and what the draw does to the
    // others is never read. It stays on small pages: a stroke touches few
    // of them.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0 || height <= 0)
        return false;
    RowsMemory own;
    unsigned char* bytes = (memory != nullptr ? *memory : own)
                               .Take(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    if (bytes == nullptr)
        return false;
    cairo_surface_t* rows =
        cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(rows) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(rows);
        return false;
    }
    t_cutShapeRowPixels += static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    cairo_surface_flush(m_surface);
    // The target's pixels where the draw may land on them.
    const double fromX = std::max<double>(place.clipLeft, x);
    const double fromY = std::max<double>(place.clipTop, y);
    const double toX = std::min<double>(place.clipRight, x + width);
    const double toY = std::min<double>(place.clipBottom, y + height);
    cairo_t* held = cairo_create(rows);
    cairo_set_operator(held, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(held, m_surface, -x, -y);
    cairo_rectangle(held, fromX - x, fromY - y, toX - fromX, toY - fromY);
    cairo_fill(held);
    cairo_destroy(held);
    // The draw, moved by whole pixels.
    cairo_t* drawn = cairo_create(rows);
    cairo_set_antialias(drawn, cairo_get_antialias(cr));
    cairo_set_operator(drawn, cairo_get_operator(cr));
    cairo_set_tolerance(drawn, cairo_get_tolerance(cr));
    if (outline != nullptr) {
        // The outline in the target's device pixels, as cairo flattened it.
        cairo_translate(drawn, -x, -y);
        cairo_append_path(drawn, outline);
    }
    cairo_matrix_t moved = place.user;
    moved.x0 -= x;
    moved.y0 -= y;
    cairo_set_matrix(drawn, &moved);
    draw(drawn);
    cairo_destroy(drawn);
    cairo_surface_flush(rows);
    // Laid back under the clip.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, rows, x, y);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(rows);
    return true;
}

Status Graphics::Clear(const Color& color) {
    if (!m_cr)
        return SetStatus(InvalidParameter);
    cairo_surface_mark_dirty(m_surface);
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    if (m_baseClip) {
        m_baseClip->AppendToPath(m_cr);
        cairo_clip(m_cr);
    }
    if (const auto& pixels = m_state.clip.Pixels()) {
        pixels->AppendToPath(m_cr);
        cairo_clip(m_cr);
    }
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(m_cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0,
                          color.GetA() / 255.0);
    cairo_paint(m_cr);
    End();
    return Ok;
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    GraphicsPath path;
    path.AddLine(x1, y1, x2, y2);
    return Stroke(pen, path);
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    GraphicsPath path;
    path.AddLines(points, count);
    return Stroke(pen, path);
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count) {
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    GraphicsPath path;
    path.AddLines(points, count);
    return Stroke(pen, path);
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
    GraphicsPath path;
    path.AddRectangle(RectF(x, y, width, height));
    return Stroke(pen, path);
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    RectF rect(x, y, width, height);
    if (width > 0 && height > 0) {
        const std::optional<RectF> shown = CutToSurface(rect, 2);
        if (!shown)
            return brush ? Ok : SetStatus(InvalidParameter);
        rect = *shown;
    }
    GraphicsPath path;
    path.AddRectangle(rect);
    return Fill(brush, path);
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
    GraphicsPath path;
    if (width > 0 && height > 0)
        path.AddEllipse(x, y, width, height);
    return Stroke(pen, path);
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    GraphicsPath path;
    if (width > 0 && height > 0)
        path.AddEllipse(x, y, width, height);
    return Fill(brush, path);
}

Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle) {
    if (width <= 0 || height <= 0)
        return SetStatus(InvalidParameter);
    GraphicsPath path;
    path.AddArc(x, y, width, height, startAngle, sweepAngle);
    return Stroke(pen, path);
}

Status Graphics::DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle) {
    if (width <= 0 || height <= 0)
        return SetStatus(InvalidParameter);
    GraphicsPath path;
    path.AddPie(x, y, width, height, startAngle, sweepAngle);
    return Stroke(pen, path);
}

Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle) {
    if (width <= 0 || height <= 0)
        return SetStatus(InvalidParameter);
    GraphicsPath path;
    path.AddPie(x, y, width, height, startAngle, sweepAngle);
    return Fill(brush, path);
}

Status Graphics::DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3,
                            const PointF& p4) {
    GraphicsPath path;
    path.AddBezier(p1, p2, p3, p4);
    return Stroke(pen, path);
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count) {
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    GraphicsPath path;
    path.AddLines(points, count);
    path.CloseFigure();
    return Stroke(pen, path);
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count) {
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    std::vector<PointF> converted(points, points + count);
    return DrawPolygon(pen, converted.data(), count);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode) {
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    GraphicsPath path(mode);
    path.AddLines(points, count);
    path.CloseFigure();
    return Fill(brush, path);
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode) {
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    std::vector<PointF> converted(points, points + count);
    return FillPolygon(brush, converted.data(), count, mode);
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
    if (!path)
        return SetStatus(InvalidParameter);
    return Stroke(pen, *path);
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
    if (!path)
        return SetStatus(InvalidParameter);
    return Fill(brush, *path);
}

Status Graphics::FillRegion(const Brush* brush, const Region* region) {
    if (!brush || !region)
        return SetStatus(InvalidParameter);
    Region device = WorldRegionToDevice(*region);
    if (!m_cr)
        return SetStatus(InvalidParameter);
    cairo_t* cr = Begin(false);
    // The region is in device pixels: fill it without the world transform.
    cairo_matrix_t brushSpace;
    cairo_get_matrix(cr, &brushSpace);
    cairo_identity_matrix(cr);
    if (const auto& pixels = device.Pixels()) {
        pixels->AppendToPath(cr);
    } else {
        cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(m_surface),
                        cairo_image_surface_get_height(m_surface));
    }
    cairo_set_matrix(cr, &brushSpace);
    brush->Apply(cr);
    cairo_fill(cr);
    End();
    return Ok;
}

// ---- Images ---------------------------------------------------------------

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
    if (!image || !image->Surface())
        return SetStatus(InvalidParameter);
    REAL width = static_cast<REAL>(image->GetWidth());
    REAL height = static_cast<REAL>(image->GetHeight());
    return DrawImagePart(image, RectF(x, y, width, height), RectF(0, 0, width, height), nullptr);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
    if (!image || !image->Surface())
        return SetStatus(InvalidParameter);
    return DrawImagePart(
        image, RectF(x, y, width, height),
        RectF(0, 0, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight())), nullptr);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL sourceX, REAL sourceY, REAL sourceWidth,
                           REAL sourceHeight, Unit) {
    return DrawImagePart(image, RectF(x, y, sourceWidth, sourceHeight),
                         RectF(sourceX, sourceY, sourceWidth, sourceHeight), nullptr);
}

Status Graphics::DrawImage(Image* image, const RectF& destination, REAL sourceX, REAL sourceY,
                           REAL sourceWidth, REAL sourceHeight, Unit, const ImageAttributes* attributes,
                           DrawImageAbort, void*) {
    return DrawImagePart(image, destination, RectF(sourceX, sourceY, sourceWidth, sourceHeight), attributes);
}

// Where a draw lays the source: the part of it inside the picture (the
// destination shrinks with it), the scale, and the part of that within the
// surface (a picture stretched over millions of pixels would otherwise
// overflow cairo's coordinates). None when nothing is drawn.
std::optional<Graphics::ImagePlacement> Graphics::PlaceImage(double imageWidth, double imageHeight,
                                                             const RectF& destination,
                                                             const RectF& source) const {
    ImagePlacement place;
    place.sx1 = std::max<double>(source.X, 0);
    place.sy1 = std::max<double>(source.Y, 0);
    const double sx2 = std::min<double>(source.GetRight(), imageWidth);
    const double sy2 = std::min<double>(source.GetBottom(), imageHeight);
    if (sx2 <= place.sx1 || sy2 <= place.sy1)
        return std::nullopt;
    place.scaleX = destination.Width / source.Width;
    place.scaleY = destination.Height / source.Height;
    place.dx = destination.X + (place.sx1 - source.X) * place.scaleX;
    place.dy = destination.Y + (place.sy1 - source.Y) * place.scaleY;
    place.sw = sx2 - place.sx1;
    place.sh = sy2 - place.sy1;
    place.clipWidth = place.sw;
    place.clipHeight = place.sh;
    if (place.scaleX > 0 && place.scaleY > 0) {
        const RectF whole(static_cast<REAL>(place.dx), static_cast<REAL>(place.dy),
                          static_cast<REAL>(place.sw * place.scaleX),
                          static_cast<REAL>(place.sh * place.scaleY));
        const std::optional<RectF> shown = CutToSurface(whole, 2);
        if (!shown)
            return std::nullopt;
        if (shown->X != whole.X || shown->Y != whole.Y || shown->Width != whole.Width ||
            shown->Height != whole.Height) {
            place.clipX = (shown->X - place.dx) / place.scaleX;
            place.clipY = (shown->Y - place.dy) / place.scaleY;
            place.clipWidth = shown->Width / place.scaleX;
            place.clipHeight = shown->Height / place.scaleY;
        }
    }
    return place;
}

// A picture's part laid at its own size on whole pixels, with no clip of
// more than one rectangle: every target pixel takes its source pixel as it
// is where the pixels are opaque or the operator copies, so they are copied
// (as the paint gives them) without a paint. False, nothing drawn, else.
bool Graphics::CopiesPixels(cairo_surface_t* pixels, const ImagePlacement& place) {
    if (!m_surface || !m_cr || place.scaleX != 1 || place.scaleY != 1 || !IsArgbImage(pixels) ||
        !IsArgbImage(m_surface))
        return false;
    const cairo_matrix_t device = DeviceMatrix();
    if (!IsIntegerTranslation(device))
        return false;
    const double shiftX = device.x0 + place.dx;
    const double shiftY = device.y0 + place.dy;
    if (!IsWhole(shiftX) || !IsWhole(shiftY) || !IsWhole(place.sx1) || !IsWhole(place.sy1) ||
        !IsWhole(place.clipX) || !IsWhole(place.clipY) || !IsWhole(place.clipWidth) ||
        !IsWhole(place.clipHeight) || !IsWhole(shiftX + place.clipX + place.clipWidth) ||
        !IsWhole(shiftY + place.clipY + place.clipHeight) || !IsWhole(device.x0) || !IsWhole(device.y0))
        return false;
    PixelCopy copy;
    copy.left = std::max<std::int64_t>(static_cast<std::int64_t>(shiftX + place.clipX), 0);
    copy.top = std::max<std::int64_t>(static_cast<std::int64_t>(shiftY + place.clipY), 0);
    copy.right = std::min<std::int64_t>(static_cast<std::int64_t>(shiftX + place.clipX + place.clipWidth),
                                        cairo_image_surface_get_width(m_surface));
    copy.bottom = std::min<std::int64_t>(static_cast<std::int64_t>(shiftY + place.clipY + place.clipHeight),
                                         cairo_image_surface_get_height(m_surface));
    if (!CutToClip(copy, m_baseClip) || !CutToClip(copy, m_state.clip.Pixels()))
        return false;
    // The source pixel under the target's pixel (x, y): the part's own
    // corner is its pixel (sx1, sy1).
    copy.sourceX = static_cast<std::int64_t>(place.sx1) + copy.left - static_cast<std::int64_t>(shiftX);
    copy.sourceY = static_cast<std::int64_t>(place.sy1) + copy.top - static_cast<std::int64_t>(shiftY);
    // Within the part drawn (the paint pads its edges beyond).
    if (copy.right > copy.left && copy.bottom > copy.top &&
        (copy.sourceX < place.sx1 || copy.sourceY < place.sy1 ||
         copy.sourceX + (copy.right - copy.left) > place.sx1 + place.sw ||
         copy.sourceY + (copy.bottom - copy.top) > place.sy1 + place.sh ||
         copy.sourceX + (copy.right - copy.left) > cairo_image_surface_get_width(pixels) ||
         copy.sourceY + (copy.bottom - copy.top) > cairo_image_surface_get_height(pixels)))
        return false;
    return CopyImagePixels(pixels, m_surface, copy, m_state.compositing != CompositingModeSourceCopy);
}

Status Graphics::DrawImagePart(Image* image, const RectF& destination, const RectF& source,
                               const ImageAttributes* attributes) {
    ++t_drawImageCalls;
    if (!image)
        return SetStatus(InvalidParameter);
    if (const std::optional<Status> drawn = DrawFromDrawnCopy(*image, destination, source, attributes))
        return *drawn;
    cairo_surface_t* pixels = image->Surface();
    if (!pixels || !m_cr)
        return SetStatus(InvalidParameter);
    if (destination.Width == 0 || destination.Height == 0 || source.Width <= 0 || source.Height <= 0)
        return Ok;
    const std::optional<ImagePlacement> placed = PlaceImage(
        cairo_image_surface_get_width(pixels), cairo_image_surface_get_height(pixels), destination, source);
    if (!placed)
        return Ok;
    const ImagePlacement& place = *placed;
    const double sx1 = place.sx1, sy1 = place.sy1, sw = place.sw, sh = place.sh;

    double alpha = 1.0;
    cairo_surface_t* part = nullptr;
    if (attributes && attributes->Matrix()) {
        if (std::optional<double> factor = AlphaOnly(*attributes->Matrix())) {
            alpha = *factor;
        } else {
            int ix = static_cast<int>(std::floor(sx1)), iy = static_cast<int>(std::floor(sy1));
            int iw = static_cast<int>(std::ceil(sx1 + sw)) - ix,
                ih = static_cast<int>(std::ceil(sy1 + sh)) - iy;
            cairo_surface_t* recoloured = TransformColours(pixels, ix, iy, iw, ih, *attributes->Matrix());
            part = cairo_surface_create_for_rectangle(recoloured, sx1 - ix, sy1 - iy, sw, sh);
            cairo_surface_destroy(recoloured);
        }
    }
    if (!part && alpha >= 1.0 && CopiesPixels(pixels, place))
        return Ok;
    if (!part)
        part = cairo_surface_create_for_rectangle(pixels, sx1, sy1, sw, sh);
    if (alpha <= 0) {
        cairo_surface_destroy(part);
        return Ok;
    }

    cairo_t* cr = Begin(false);
    const InterpolationMode interpolation = m_state.interpolation;
    const cairo_matrix_t device = DeviceMatrix();
    // Turned, the picture is filled as a shape is, its edges anti-aliased
    // as a shape's are (a clip of that outline is cut otherwise by the
    // target's edges).
    const bool turned = device.xy != 0 || device.yx != 0;
    const auto paint = [&place, part, alpha, interpolation, turned](cairo_t* target) {
        cairo_translate(target, place.dx, place.dy);
        cairo_scale(target, place.scaleX, place.scaleY);
        cairo_rectangle(target, place.clipX, place.clipY, place.clipWidth, place.clipHeight);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_matrix_t matrix;
        cairo_get_matrix(target, &matrix);
        cairo_pattern_set_filter(
            pattern, IsIntegerTranslation(matrix) ? CAIRO_FILTER_NEAREST : FilterFor(interpolation));
        if (turned && alpha >= 1.0) {
            cairo_set_source(target, pattern);
            platform::gdi::PlaceSourceOnPixelGrid(target);
            cairo_fill(target);
        } else {
            cairo_clip(target);
            platform::gdi::PaintOnPixelGrid(target, pattern, alpha);
        }
        cairo_pattern_destroy(pattern);
    };
    bool drawn = false;
    if (turned) {
        // The picture's outline, the path the columns are measured by.
        cairo_save(cr);
        cairo_translate(cr, place.dx, place.dy);
        cairo_scale(cr, place.scaleX, place.scaleY);
        cairo_rectangle(cr, place.clipX, place.clipY, place.clipWidth, place.clipHeight);
        cairo_restore(cr);
        // Pixman samples a turned picture by another path (rounding
        // otherwise) where a run's samples all fall inside it: drawn in
        // the picture's own column tiles, whatever the target holds.
        drawn = DrawInColumnTiles(cr, 1, paint);
        cairo_new_path(cr);
    }
    if (!drawn)
        paint(cr);
    cairo_surface_destroy(part);
    End();
    return Ok;
}

namespace {

using platform::gdiplus::DrawnArea;
using platform::gdiplus::DrawnCopy;
using platform::gdiplus::DrawnPlacement;

// The target pixels a device rectangle touches, counted from (originX, originY).
DrawnArea AreaAround(double left, double top, double right, double bottom, double originX, double originY) {
    const int x1 = static_cast<int>(std::floor(left - originX));
    const int y1 = static_cast<int>(std::floor(top - originY));
    const int x2 = static_cast<int>(std::ceil(right - originX));
    const int y2 = static_cast<int>(std::ceil(bottom - originY));
    return DrawnArea{x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
}

// The frame's part drawn with the placement over the area, onto nothing:
// the very pixels a draw of the frame would lay over those target pixels.
std::shared_ptr<const DrawnCopy> DrawCopy(cairo_surface_t* pixels, const DrawnPlacement& placement,
                                          const DrawnArea& area) {
    cairo_surface_t* surface =
        platform::gdi::CreateImageSurface(CAIRO_FORMAT_ARGB32, area.width, area.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, placement.scaleX, 0, 0, placement.scaleY, placement.fractionX - area.x,
                      placement.fractionY - area.y);
    cairo_set_matrix(cr, &matrix);
    cairo_surface_t* part = cairo_surface_create_for_rectangle(pixels, placement.sourceX, placement.sourceY,
                                                               placement.sourceWidth, placement.sourceHeight);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_surface_destroy(part);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(placement.filter));
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return std::make_shared<const DrawnCopy>(surface, area);
}

}  // namespace

// A large decoded picture drawn small is drawn from its copy as drawn with
// the same placement, made once from its pixels: a later draw the same way
// decodes nothing though the budget let the pixels go. The copy holds the
// pixels the frame gives each target pixel; laid over the target with the
// draw's own clip, operator and alpha, they give what the frame gives.
std::optional<Status> Graphics::DrawFromDrawnCopy(Image& image, const RectF& destination, const RectF& source,
                                                  const ImageAttributes* attributes) {
    platform::gdiplus::DecodedPicture* decoded = image.DecodedSource();
    const std::size_t frame = image.ActiveFrame();
    if (!decoded || !m_cr || !m_surface || frame >= decoded->FrameCount() || !decoded->DrawsFromCopies(frame))
        return std::nullopt;
    if (destination.Width == 0 || destination.Height == 0 || source.Width <= 0 || source.Height <= 0)
        return std::nullopt;
    double alpha = 1.0;
    if (attributes && attributes->Matrix()) {
        const std::optional<double> factor = AlphaOnly(*attributes->Matrix());
        if (!factor)
            return std::nullopt;
        alpha = *factor;
    }
    const platform::gdiplus::DecodedFrameFacts& facts = decoded->Facts(frame);
    const std::optional<ImagePlacement> placed = PlaceImage(facts.width, facts.height, destination, source);
    if (!placed || alpha <= 0)
        return std::nullopt;
    const ImagePlacement& place = *placed;

    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, place.dx, place.dy);
    cairo_matrix_scale(&matrix, place.scaleX, place.scaleY);
    const cairo_matrix_t device = DeviceMatrix();
    cairo_matrix_multiply(&matrix, &matrix, &device);
    // Only scales and moves, and within reach of a target's pixels counted
    // in ints.
    constexpr double kFarthest = 1 << 24;
    if (matrix.xy != 0 || matrix.yx != 0 || matrix.xx <= 0 || matrix.yy <= 0 ||
        std::abs(matrix.x0) > kFarthest || std::abs(matrix.y0) > kFarthest)
        return std::nullopt;
    const double originX = std::floor(matrix.x0);
    const double originY = std::floor(matrix.y0);
    DrawnPlacement placement;
    placement.frame = frame;
    placement.sourceX = place.sx1;
    placement.sourceY = place.sy1;
    placement.sourceWidth = place.sw;
    placement.sourceHeight = place.sh;
    placement.scaleX = matrix.xx;
    placement.scaleY = matrix.yy;
    placement.fractionX = matrix.x0 - originX;
    placement.fractionY = matrix.y0 - originY;
    placement.filter = IsIntegerTranslation(matrix) ? CAIRO_FILTER_NEAREST : FilterFor(m_state.interpolation);

    // The target pixels the draw may touch: its clip rectangle, within the
    // surface and the clip of this Graphics.
    cairo_t* cr = Begin(false);
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    const double left = std::max({matrix.x0 + matrix.xx * place.clipX, clipLeft, 0.0});
    const double top = std::max({matrix.y0 + matrix.yy * place.clipY, clipTop, 0.0});
    const double right = std::min({matrix.x0 + matrix.xx * (place.clipX + place.clipWidth), clipRight,
                                   static_cast<double>(cairo_image_surface_get_width(m_surface))});
    const double bottom = std::min({matrix.y0 + matrix.yy * (place.clipY + place.clipHeight), clipBottom,
                                    static_cast<double>(cairo_image_surface_get_height(m_surface))});
    if (right <= left || bottom <= top) {
        End();
        return Ok;
    }
    const DrawnArea needed = AreaAround(left, top, right, bottom, originX, originY);
    // A copy holds a quarter of the frame's pixels at most. A draw at the
    // picture's own scale on whole pixels copies the pixels it shows (the
    // same whatever part is copied); any other is copied whole as drawn, so
    // that what a copy gives never depends on the draws made before.
    const double framePixels = static_cast<double>(facts.width) * facts.height;
    const auto small = [framePixels](double width, double height) {
        return width * height * 4 <= framePixels;
    };
    DrawnArea copied = needed;
    if (placement.filter != CAIRO_FILTER_NEAREST || matrix.xx != 1 || matrix.yy != 1 ||
        placement.fractionX != 0 || placement.fractionY != 0) {
        const double wholeWidth = std::ceil(matrix.xx * place.sw + placement.fractionX) + 1;
        const double wholeHeight = std::ceil(matrix.yy * place.sh + placement.fractionY) + 1;
        if (!small(wholeWidth, wholeHeight)) {
            End();
            return std::nullopt;
        }
        copied = AreaAround(matrix.x0, matrix.y0, matrix.x0 + matrix.xx * place.sw,
                            matrix.y0 + matrix.yy * place.sh, originX, originY);
    } else if (!small(needed.width, needed.height)) {
        End();
        return std::nullopt;
    }
    std::shared_ptr<const DrawnCopy> copy = decoded->FindDrawn(placement, needed);
    if (!copy) {
        cairo_surface_t* pixels = decoded->Surface(frame);
        if (!pixels) {
            End();
            return SetStatus(InvalidParameter);
        }
        copy = DrawCopy(pixels, placement, copied);
        if (!copy) {
            End();
            return SetStatus(OutOfMemory);
        }
        decoded->KeepDrawn(placement, copy);
    }

    cairo_set_matrix(cr, &matrix);
    cairo_rectangle(cr, place.clipX, place.clipY, place.clipWidth, place.clipHeight);
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(copy->Surface());
    cairo_matrix_t at;
    cairo_matrix_init_translate(&at, -(originX + copy->Area().x), -(originY + copy->Area().y));
    cairo_pattern_set_matrix(pattern, &at);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    PaintPattern(cr, pattern, alpha);
    End();
    return Ok;
}

// ---- Text -----------------------------------------------------------------

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                            const StringFormat* format, const Brush* brush) {
    if (!text || !font || !brush || !font->Text())
        return SetStatus(InvalidParameter);
    const PlacedText placed = PlaceText(*font->Text(), TextOf(text, length), layoutRect, format);
    return ShowPlacedText(placed, placed.box, layoutRect, placed.x, placed.y, brush, nullptr);
}

Status Graphics::DrawStringLayout(const StringLayout* layout, const PointF& offset, const Brush* brush,
                                  const RectF* band) {
    if (!layout || !brush || layout->GetLastStatus() != Ok || !layout->Placed().layout)
        return SetStatus(InvalidParameter);
    const PlacedText& placed = layout->Placed();
    const RectF box(placed.box.X + offset.X, placed.box.Y + offset.Y, placed.box.Width, placed.box.Height);
    const RectF layoutRect(layout->m_layoutRect.X + offset.X, layout->m_layoutRect.Y + offset.Y,
                           layout->m_layoutRect.Width, layout->m_layoutRect.Height);
    return ShowPlacedText(placed, box, layoutRect, placed.x + offset.X, placed.y + offset.Y, brush, band);
}

Status Graphics::ShowPlacedText(const PlacedText& placed, const RectF& box, const RectF& layoutRect, double x,
                                double y, const Brush* brush, const RectF* band) {
    // Text placed wholly beyond the surface shows nothing (a line's height of
    // room is left for glyphs that reach out of their box).
    const double reach = std::max<double>(placed.box.Height / std::max(placed.lines, 1), 1) + 2;
    if (!CutToSurface(box, reach))
        return Ok;
    std::optional<RectF> clip = layoutRect;
    if (placed.clip && layoutRect.Width > 0 && layoutRect.Height > 0)
        clip = CutToSurface(layoutRect, 2);
    if (!clip)
        return Ok;
    if (band && DrawLayoutInRows(placed, x, y, *band, placed.clip ? &*clip : nullptr, brush))
        return Ok;
    cairo_t* cr = Begin(false);
    if (!cr)
        return SetStatus(InvalidParameter);
    if (placed.clip) {
        cairo_rectangle(cr, clip->X, clip->Y, clip->Width, clip->Height);
        cairo_clip(cr);
    }
    brush->Apply(cr);
    placed.layout->Show(cr, x, y);
    End();
    return Ok;
}

// The rows are drawn on a scratch surface that ends where the surface ends
// and begins a few lines above the band: cairo leaves out every glyph above
// it before rendering any. Neither a clip nor an edge of its own through the
// text will do: cairo composites a run of glyphs that a clip or an edge cuts
// a little differently (a faint pixel here and there), so the runs that
// reach into the band must be cut exactly where the whole surface cuts them.
bool Graphics::DrawLayoutInRows(const PlacedText& placed, double x, double y, const RectF& band,
                                const RectF* clip, const Brush* brush) {
    const cairo_matrix_t device = DeviceMatrix();
    if (!m_surface || !m_cr || m_baseClip || m_state.clip.Pixels() || clip || !IsIntegerTranslation(device) ||
        cairo_surface_get_type(m_surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const int surfaceWidth = cairo_image_surface_get_width(m_surface);
    const int surfaceHeight = cairo_image_surface_get_height(m_surface);
    // Lines are about the same height; ink reaches a little beyond its line.
    const double lineHeight = static_cast<double>(placed.box.Height) / std::max(placed.lines, 1);
    const double margin = 3 * lineHeight + 4;
    const double first = std::floor(static_cast<double>(band.Y) + device.y0);
    const double last = std::ceil(static_cast<double>(band.Y) + band.Height + device.y0);
    const int shownTop = static_cast<int>(std::clamp<double>(first, 0, surfaceHeight));
    const int shownBottom = static_cast<int>(std::clamp<double>(last, 0, surfaceHeight));
    if (shownBottom <= shownTop || surfaceWidth <= 0)
        return true;
    const int top = static_cast<int>(std::clamp<double>(first - std::ceil(margin), 0, shownTop));
    const int rows = surfaceHeight - top;
    cairo_surface_t* scratch =
        cairo_image_surface_create(cairo_image_surface_get_format(m_surface), surfaceWidth, rows);
    if (cairo_surface_status(scratch) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(scratch);
        return false;
    }
    cairo_surface_mark_dirty(m_surface);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_surface, 0, -top);
    cairo_paint(cr);
    // The same user space as Begin gives, moved up by whole rows.
    cairo_translate(cr, device.x0, device.y0 - top);
    cairo_set_antialias(cr, Antialiased(m_state.smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(
        cr, m_state.compositing == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    brush->Apply(cr);
    placed.layout->Show(cr, x, y);
    cairo_destroy(cr);
    cairo_surface_flush(scratch);

    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(m_cr, scratch, 0, top);
    cairo_rectangle(m_cr, 0, shownTop, surfaceWidth, shownBottom - shownTop);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
    cairo_surface_flush(m_surface);
    cairo_surface_destroy(scratch);
    return true;
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                               const StringFormat* format, RectF* boundingBox, INT* codepointsFitted,
                               INT* linesFilled) const {
    if (!text || !font || !boundingBox || !font->Text())
        return SetStatus(InvalidParameter);
    PlacedText placed = PlaceText(*font->Text(), TextOf(text, length), layoutRect, format);
    *boundingBox = placed.box;
    if (codepointsFitted)
        *codepointsFitted = placed.characters;
    if (linesFilled)
        *linesFilled = placed.lines;
    return Ok;
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const SizeF& layoutSize,
                               const StringFormat* format, SizeF* size, INT* codepointsFitted,
                               INT* linesFilled) const {
    if (!size)
        return SetStatus(InvalidParameter);
    RectF box;
    Status status = MeasureString(text, length, font, RectF(0, 0, layoutSize.Width, layoutSize.Height),
                                  format, &box, codepointsFitted, linesFilled);
    if (status == Ok)
        *size = SizeF(box.Width, box.Height);
    return status;
}

Status Graphics::GetLastStatus() const {
    Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

}  // namespace Gdiplus

std::uint64_t platform::gdiplus::DrawImageCallCount() {
    return t_drawImageCalls;
}

std::uint64_t platform::gdiplus::CutShapeRowPixelCount() {
    return t_cutShapeRowPixels;
}
