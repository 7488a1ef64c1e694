// Bitmaps, DIB sections and the calls that move pixels between DCs.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/gdi/Color.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DrawCounts.h"
#include "platform/gdi/ImageSurface.h"
#include "platform/gdi/PixelGrid.h"
#include "platform/gdi/WinGdi.h"

using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::GdiBitmap;
using platform::gdi::ObjectKind;
using platform::gdi::SetOpaqueColor;

namespace {

// Null when the lookup finds no bitmap for the handle; callers check for it.
GdiBitmap* BitmapFromHandle(HBITMAP bitmap) {
    return platform::gdi::Lookup<GdiBitmap>(bitmap, ObjectKind::Bitmap);
}

// How one rectangle of a source DC is laid onto a rectangle of the target.
struct BlitMode {
    // The defaults describe a plain copy, which BitBlt uses unchanged.
    cairo_operator_t op = CAIRO_OPERATOR_SOURCE;
    double alpha = 1.0;
    bool sourceAlpha = true;  // false: the source's alpha bytes are ignored
    // Read only when the sizes differ; an unscaled blit samples the nearest pixel whatever this
    // says.
    cairo_filter_t filter = CAIRO_FILTER_NEAREST;
};

// Holds one reference to a surface, dropped on leaving scope. The offsets are the source device
// coordinates of the surface's first pixel: zero when it covers the whole source, the rectangle's
// corner when it is a copy.
struct SourcePixels {
    cairo_surface_t* surface = nullptr;
    double offsetX = 0;
    double offsetY = 0;
    ~SourcePixels() {
        if (surface)
            cairo_surface_destroy(surface);
    }
};

// The source rectangle (device coordinates) as a surface that can be read
// while the target is drawn: a copy when source and target are one surface,
// an alpha-blind view when the source's alpha is to be ignored.
bool PrepareSource(const GdiBitmap& source, const GdiBitmap& target, int x, int y, int width, int height,
                   bool sourceAlpha, SourcePixels* out) {
    cairo_surface_t* surface = source.Surface();
    if (&source == &target) {
        // Painting a surface onto itself would read pixels already overwritten, so the rectangle
        // is copied first. Only the rectangle is copied, and whatever of it lies outside the
        // source stays blank.
        out->surface = platform::gdi::CreateImageSurface(
            sourceAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(out->surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, surface, -x, -y);
        cairo_paint(cr);
        cairo_destroy(cr);
        out->offsetX = x;
        out->offsetY = y;
    } else if (!sourceAlpha) {
        // The same memory is read as RGB24, which ignores the top byte of each pixel. Data pointer
        // and stride come from the surface, not the bitmap, so a bottom-up source keeps its top
        // row address and negative stride.
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        out->surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, source.Width(),
                                                           source.Height(), stride);
    } else {
        // The extra reference balances the destroy in SourcePixels.
        out->surface = cairo_surface_reference(surface);
    }
    return cairo_surface_status(out->surface) == CAIRO_STATUS_SUCCESS;
}

// True when the two bitmaps' pixel memory overlaps (one bitmap, or a view
// and what it views).
bool SharesMemory(const GdiBitmap& a, const GdiBitmap& b) {
    // The span runs from the lowest row's first byte to the highest row's last pixel, whichever
    // order the rows are in. It includes the gaps between rows, so two views side by side in one
    // bitmap count as sharing once they have several rows; that only sends the copy to the slower
    // paint.
    const auto span = [](const GdiBitmap& bitmap) {
        const auto first = reinterpret_cast<std::uintptr_t>(bitmap.Row(0));
        const auto last = reinterpret_cast<std::uintptr_t>(bitmap.Row(bitmap.Height() - 1));
        return std::pair<std::uintptr_t, std::uintptr_t>(
            std::min(first, last), std::max(first, last) + static_cast<std::uintptr_t>(bitmap.Width()) * 4);
    };
    const auto [aFirst, aEnd] = span(a);
    const auto [bFirst, bEnd] = span(b);
    return aFirst < bEnd && bFirst < aEnd;
}

// An unscaled copy lays every source pixel, as it is, on its target pixel
// (a SOURCE paint at a whole-pixel offset): copied here row by row within
// the target, its clip and the source, the bytes the paint gives. False,
// nothing done, when part of the area lies outside the source (painted
// transparent) or the two share memory: the paint does it then.
bool CopyPixels(DeviceContext& target, int x, int y, int width, int height, const GdiBitmap& source,
                POINT sourceDevice) {
    GdiBitmap& pixels = *target.Target();
    if (SharesMemory(pixels, source))
        return false;
    const POINT corner = target.ToDevice(x, y);
    // Only where the paint's fixed-point coordinates hold every corner
    // exactly (past them it lays the pixels elsewhere, or none).
    constexpr std::int64_t kExact = std::int64_t{1} << 22;
    const auto exact = [](std::int64_t value) { return value > -kExact && value < kExact; };
    // Both the device corners and the given coordinates are tested, since the paint works with
    // both. The sums are made in 64 bits, so an extreme width cannot wrap into range.
    if (!exact(corner.x) || !exact(corner.y) || !exact(std::int64_t{corner.x} + width) ||
        !exact(std::int64_t{corner.y} + height) || !exact(sourceDevice.x) || !exact(sourceDevice.y) ||
        !exact(x) || !exact(y) || !exact(std::int64_t{x} + width) || !exact(std::int64_t{y} + height))
        return false;
    // From here the area is cut in target device pixels, first to the bitmap and then to the
    // bounds of the clip.
    std::int64_t left = std::max<std::int64_t>(corner.x, 0);
    std::int64_t top = std::max<std::int64_t>(corner.y, 0);
    std::int64_t right = std::min<std::int64_t>(std::int64_t{corner.x} + width, pixels.Width());
    std::int64_t bottom = std::min<std::int64_t>(std::int64_t{corner.y} + height, pixels.Height());
    const std::optional<platform::gdi::RectRegion>& clip = target.Current().clip;
    if (clip) {
        const RECT bounds = clip->Bounds();
        left = std::max<std::int64_t>(left, bounds.left);
        top = std::max<std::int64_t>(top, bounds.top);
        right = std::min<std::int64_t>(right, bounds.right);
        bottom = std::min<std::int64_t>(bottom, bounds.bottom);
    }
    // Nothing is visible, so the copy is complete and the caller must not paint.
    if (right <= left || bottom <= top)
        return true;
    // Adding the shift turns a target pixel into its source pixel: with the corner at 10 and the
    // source at 4 it is -6, so target column 10 reads column 4.
    const std::int64_t shiftX = std::int64_t{sourceDevice.x} - corner.x;
    const std::int64_t shiftY = std::int64_t{sourceDevice.y} - corner.y;
    // Only the visible part has to lie in the source. Columns 90 to 109 of a source 100 wide can
    // still be copied when the clip shows just the first ten.
    if (left + shiftX < 0 || top + shiftY < 0 || right + shiftX > source.Width() ||
        bottom + shiftY > source.Height())
        return false;
    // Pending Cairo drawing on both bitmaps must reach memory before the bytes are read and
    // overwritten.
    source.Flush();
    pixels.Flush();
    const auto copy = [&](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
        // A clip rectangle that misses the area comes out with its edges crossed, and is skipped
        // here.
        if (r <= l || b <= t)
            return;
        const auto bytes = static_cast<std::size_t>(r - l) * 4;
        for (std::int64_t row = t; row < b; ++row) {
            // Each row is looked up from the top of its picture, so bitmaps of different row order
            // or stride can be mixed.
            std::memcpy(pixels.Row(static_cast<int>(row)) + l,
                        source.Row(static_cast<int>(row + shiftY)) + (l + shiftX), bytes);
        }
    };
    // A clip of one rectangle equals its bounds, which have been applied already.
    if (!clip || clip->RectangleCount() == 1) {
        copy(left, top, right, bottom);
    } else {
        for (int i = 0, count = clip->RectangleCount(); i < count; ++i) {
            const RECT part = clip->RectangleAt(i);
            copy(std::max<std::int64_t>(left, part.left), std::max<std::int64_t>(top, part.top),
                 std::min<std::int64_t>(right, part.right), std::min<std::int64_t>(bottom, part.bottom));
        }
    }
    // Cairo has to be told that the pixels changed behind its back.
    pixels.MarkDirty();
    return true;
}

// Lays a source rectangle onto a target rectangle: by copying bytes where that gives the same
// result, otherwise through a Cairo paint that scales, mirrors or blends as the mode says. The
// source is resolved to device pixels here, while x and y go to the target's Cairo context as
// given.
BOOL Blit(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
          int sourceWidth, int sourceHeight, const BlitMode& mode) {
    DeviceContext* target = DcFromHandle(dest);
    DeviceContext* origin = DcFromHandle(source);
    if (!target || !origin || !target->Target() || !origin->Target())
        return FALSE;
    // An empty rectangle succeeds without drawing, and the divisions below never see a zero.
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return TRUE;
    GdiBitmap& sourceBitmap = *origin->Target();
    POINT sourceDevice = origin->ToDevice(sourceX, sourceY);
    // The byte copy stands in only for an opaque replacement that keeps alpha, at the same size
    // and unmirrored. When CopyPixels declines it has changed nothing, so the paint starts from
    // the same state.
    if (mode.op == CAIRO_OPERATOR_SOURCE && mode.alpha >= 1.0 && mode.sourceAlpha && width > 0 &&
        height > 0 && width == sourceWidth && height == sourceHeight &&
        CopyPixels(*target, x, y, width, height, sourceBitmap, sourceDevice))
        return TRUE;

    // Normalise mirrored rectangles: a negative extent flips the picture.
    double scaleX = static_cast<double>(width) / sourceWidth;
    double scaleY = static_cast<double>(height) / sourceHeight;
    // The left and top edges of the area read: from 50 with a width of -10 it is columns 40 to 49,
    // so sx is 40 and sw 10.
    int sx = sourceWidth < 0 ? sourceDevice.x + sourceWidth : sourceDevice.x;
    int sy = sourceHeight < 0 ? sourceDevice.y + sourceHeight : sourceDevice.y;
    int sw = std::abs(sourceWidth);
    int sh = std::abs(sourceHeight);

    SourcePixels pixels;
    // Done before BeginDraw, so a failure here leaves no drawing to end.
    if (!PrepareSource(sourceBitmap, *target->Target(), sx, sy, sw, sh, mode.sourceAlpha, &pixels))
        return FALSE;

    cairo_t* cr = target->BeginDraw();
    if (!cr)
        return FALSE;
    int left = std::min(x, x + width);
    int top = std::min(y, y + height);
    // The paint further on has no bounds of its own, so this clip is what confines it to the
    // target rectangle.
    cairo_rectangle(cr, left, top, std::abs(width), std::abs(height));
    cairo_clip(cr);
    // Map the source rectangle onto the target rectangle (corner to corner,
    // so negative extents mirror).
    cairo_translate(cr, x, y);
    cairo_scale(cr, scaleX, scaleY);
    // After this, user space is the source's device space. With x 100, width -20, source 50 and
    // source width 10, the scale is -2: source column 50 lands on 100 and column 60 on 80, which
    // mirrors the picture.
    cairo_translate(cr, -sourceDevice.x, -sourceDevice.y);

    // Magnitudes are compared, so a mirrored blit of equal size does not count as scaled.
    bool scaled = std::abs(width) != sw || std::abs(height) != sh;
    cairo_pattern_t* pattern;
    if (scaled) {
        // Sample only inside the source rectangle, its edge pixels repeated,
        // so neighbouring pixels never bleed in.
        cairo_surface_t* part = cairo_surface_create_for_rectangle(pixels.surface, sx - pixels.offsetX,
                                                                   sy - pixels.offsetY, sw, sh);
        // The pattern keeps its own reference to the part, which can be released at once.
        pattern = cairo_pattern_create_for_surface(part);
        cairo_surface_destroy(part);
        cairo_matrix_t matrix;
        // Pattern space starts at the part's corner, so source position sx, sy must map to 0, 0.
        cairo_matrix_init_translate(&matrix, -sx, -sy);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, mode.filter);
    } else {
        pattern = cairo_pattern_create_for_surface(pixels.surface);
        cairo_matrix_t matrix;
        // Here the whole prepared surface is the pattern, and only a copied rectangle needs
        // shifting back by its offset.
        cairo_matrix_init_translate(&matrix, -pixels.offsetX, -pixels.offsetY);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    }
    cairo_set_operator(cr, mode.op);
    platform::gdi::PaintOnPixelGrid(cr, pattern, mode.alpha);
    cairo_pattern_destroy(pattern);
    // Every path past a successful BeginDraw has to arrive here.
    target->EndDraw();
    return TRUE;
}

// Fills a rectangle for the raster operations that read no source. The colour is settled before
// drawing begins, so the early returns have nothing to end.
BOOL FillWithRop(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    COLORREF color;
    if (rop == BLACKNESS) {
        color = RGB(0, 0, 0);
    } else if (rop == WHITENESS) {
        color = RGB(255, 255, 255);
    } else if (rop == PATCOPY) {
        // A null brush paints nothing, which counts as success.
        if (dc->Current().brush->IsNull())
            return TRUE;
        color = dc->Current().brush->Color();
    } else {
        // Any other raster operation is refused, so BitBlt and StretchBlt fail for those that
        // would combine source and target.
        return FALSE;
    }
    cairo_t* cr = dc->BeginDraw();
    if (!cr)
        return FALSE;
    // Negative extents reach left or up from the corner: x 30 with width -10 fills 20 to 30.
    cairo_rectangle(cr, std::min(x, x + width), std::min(y, y + height), std::abs(width), std::abs(height));
    SetOpaqueColor(cr, color);
    // SOURCE replaces the pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
    dc->EndDraw();
    return TRUE;
}

// The height may be negative, since its sign carries the row order, but not zero.
bool IsSupported32(const BITMAPINFOHEADER& header) {
    return header.biBitCount == 32 &&
           (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS) && header.biWidth > 0 &&
           header.biHeight != 0;
}

int DibStride(int width, int bitCount) {
    // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, which round up to
    // 96, or 12 bytes. At 32 bits there is no padding.
    return ((width * bitCount + 31) / 32) * 4;
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    if (!DcFromHandle(hdc) || width < 0 || height < 0)
        return nullptr;
    // One zero side makes both sides 1, so 0 x 50 gives a 1 x 1 bitmap.
    if (width == 0 || height == 0)
        width = height = 1;
    // The pixels start as opaque black. The DC only has to be valid; nothing is taken from it.
    auto bitmap = GdiBitmap::Create(width, height, GdiBitmap::RowOrder::TopDown, false, 0xFF000000u);
    return static_cast<HBITMAP>(platform::gdi::RegisterHandle(bitmap));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE section, DWORD) {
    // Cleared first, so that every failure leaves the caller with a null pointer.
    if (bits)
        *bits = nullptr;
    // Pixels always live in memory the bitmap owns, so a request to place them in a file mapping
    // is refused.
    if (!info || section || !IsSupported32(info->bmiHeader))
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    auto order = header.biHeight > 0 ? GdiBitmap::RowOrder::BottomUp : GdiBitmap::RowOrder::TopDown;
    // Unlike a compatible bitmap, a DIB section starts with every byte zero, alpha too.
    auto bitmap = GdiBitmap::Create(header.biWidth, std::abs(header.biHeight), order, true, 0);
    if (!bitmap)
        return nullptr;
    // This is the start of the memory, hence the bottom row for a positive height. The pointer is
    // good only as long as the bitmap exists.
    if (bits)
        *bits = bitmap->Bits();
    return static_cast<HBITMAP>(platform::gdi::RegisterHandle(bitmap));
}

// Copies scan lines out into the caller's 32- or 24-bit layout, or just describes the bitmap when
// no buffer is given. Returns the number of rows taken from the bitmap, 0 on failure.
int GetDIBits(HDC, HBITMAP handle, UINT startScan, UINT scanLines, LPVOID bits, BITMAPINFO* info, UINT) {
    GdiBitmap* bitmap = BitmapFromHandle(handle);
    if (!bitmap || !info)
        return 0;
    BITMAPINFOHEADER& header = info->bmiHeader;
    // A query keeps the bit count the caller set, or makes it 32, and works out the image size
    // from it. The positive height announces bottom-up rows.
    if (!bits) {
        header.biWidth = bitmap->Width();
        header.biHeight = bitmap->Height();
        header.biPlanes = 1;
        if (header.biBitCount == 0)
            header.biBitCount = 32;
        header.biCompression = BI_RGB;
        header.biSizeImage =
            static_cast<DWORD>(DibStride(bitmap->Width(), header.biBitCount) * bitmap->Height());
        return bitmap->Height();
    }
    if ((header.biBitCount != 32 && header.biBitCount != 24) || header.biWidth <= 0 || header.biHeight == 0) {
        return 0;
    }
    const int outRows = std::abs(header.biHeight);
    const bool bottomUp = header.biHeight > 0;
    const int stride = DibStride(header.biWidth, header.biBitCount);
    // A wider output row keeps zeros past the bitmap's last column; a narrower one cuts the
    // picture off on the right.
    const int columns = std::min<int>(header.biWidth, bitmap->Width());
    bitmap->Flush();
    int copied = 0;
    // From a bitmap 10 rows high, start scan 2 and three lines read rows 7, 6 and 5 when
    // bottom-up, and rows 2, 3 and 4 when top-down.
    for (UINT scan = startScan; scan < startScan + scanLines && static_cast<int>(scan) < outRows; ++scan) {
        // Scan 0 is the picture's bottom row in a bottom-up DIB.
        int row = bottomUp ? bitmap->Height() - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        // The buffer begins with the first scan asked for, not with scan 0.
        BYTE* out = static_cast<BYTE*>(bits) + static_cast<std::size_t>(stride) * (scan - startScan);
        // Clearing the row covers its padding, the columns beyond the bitmap and whole rows
        // outside it. Those rows are not counted in the result.
        std::memset(out, 0, static_cast<std::size_t>(stride));
        if (row < 0 || row >= bitmap->Height())
            continue;
        const std::uint32_t* in = bitmap->Row(row);
        if (header.biBitCount == 32) {
            std::memcpy(out, in, static_cast<std::size_t>(columns) * 4);
        } else {
            for (int column = 0; column < columns; ++column) {
                std::uint32_t pixel = in[column];
                // The bytes go out as blue, green, red, and alpha is dropped. Colours leave as
                // stored, still multiplied by their alpha.
                out[column * 3] = static_cast<BYTE>(pixel);
                out[column * 3 + 1] = static_cast<BYTE>(pixel >> 8);
                out[column * 3 + 2] = static_cast<BYTE>(pixel >> 16);
            }
        }
        ++copied;
    }
    return copied;
}

// The reverse of GetDIBits, with the same scan numbering. Pixels of the bitmap that the input does
// not reach keep their values.
int SetDIBits(HDC, HBITMAP handle, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
              UINT) {
    GdiBitmap* bitmap = BitmapFromHandle(handle);
    if (!bitmap || !info || !bits)
        return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if ((header.biBitCount != 32 && header.biBitCount != 24) || header.biWidth <= 0 || header.biHeight == 0) {
        return 0;
    }
    const int inRows = std::abs(header.biHeight);
    const bool bottomUp = header.biHeight > 0;
    const int stride = DibStride(header.biWidth, header.biBitCount);
    const int columns = std::min<int>(header.biWidth, bitmap->Width());
    // Drawing still pending in Cairo must land first, or it could come out on top of the new
    // pixels.
    bitmap->Flush();
    int copied = 0;
    for (UINT scan = startScan; scan < startScan + scanLines && static_cast<int>(scan) < inRows; ++scan) {
        int row = bottomUp ? bitmap->Height() - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        // The input position is computed from the scan number, so a skipped row does not shift the
        // later ones.
        if (row < 0 || row >= bitmap->Height())
            continue;
        const BYTE* in =
            static_cast<const BYTE*>(bits) + static_cast<std::size_t>(stride) * (scan - startScan);
        std::uint32_t* out = bitmap->Row(row);
        if (header.biBitCount == 32) {
            // The alpha bytes are taken over along with the colours.
            std::memcpy(out, in, static_cast<std::size_t>(columns) * 4);
        } else {
            for (int column = 0; column < columns; ++column) {
                // 24-bit input has no alpha, so each pixel is made opaque.
                out[column] = 0xFF000000u | in[column * 3] | (in[column * 3 + 1] << 8) |
                              (static_cast<std::uint32_t>(in[column * 3 + 2]) << 16);
            }
        }
        ++copied;
    }
    bitmap->MarkDirty();
    return copied;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    if (rop != SRCCOPY)
        return FillWithRop(dest, x, y, width, height, rop);
    BlitMode mode;
    // Source and target get the same extents, so nothing is scaled. Negative ones reach left or up
    // on both sides and do not mirror.
    return Blit(dest, x, y, width, height, source, sourceX, sourceY, width, height, mode);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    if (rop != SRCCOPY)
        return FillWithRop(dest, x, y, width, height, rop);
    DeviceContext* dc = DcFromHandle(dest);
    if (!dc)
        return FALSE;
    BlitMode mode;
    // Only HALFTONE smooths; other stretch modes repeat or drop whole pixels.
    mode.filter = dc->Current().stretchMode == HALFTONE ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST;
    return Blit(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, mode);
}

namespace {

// One counter per thread, so it needs no locking and shows only the calling thread's work.
thread_local std::uint64_t t_alphaBlendCalls = 0;

}  // namespace

std::uint64_t platform::gdi::AlphaBlendCallCount() {
    return t_alphaBlendCalls;
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
    // Counted before any check, so calls that fail or draw nothing are included.
    ++t_alphaBlendCalls;
    DeviceContext* origin = DcFromHandle(source);
    if (!origin || !origin->Target() || !DcFromHandle(dest))
        return FALSE;
    // Mirroring is not available here, unlike in StretchBlt.
    if (blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) {
        return FALSE;
    }
    POINT s = origin->ToDevice(sourceX, sourceY);
    const GdiBitmap& bitmap = *origin->Target();
    // The source rectangle must lie wholly inside the bitmap; BitBlt and StretchBlt do not ask for
    // this.
    if (s.x < 0 || s.y < 0 || s.x + sourceWidth > bitmap.Width() || s.y + sourceHeight > bitmap.Height()) {
        return FALSE;
    }
    BlitMode mode;
    mode.op = CAIRO_OPERATOR_OVER;
    // The constant alpha scales the whole picture: 255 gives 1.0, 128 about 0.5.
    mode.alpha = blend.SourceConstantAlpha / 255.0;
    // Without AC_SRC_ALPHA the source counts as opaque, and the constant alpha alone decides the
    // blend.
    mode.sourceAlpha = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    mode.filter = CAIRO_FILTER_GOOD;
    // Tested after the arguments, so a faulty call still fails even when it would be invisible.
    if (blend.SourceConstantAlpha == 0)
        return TRUE;
    return Blit(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, mode);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    // Succeeds only for PATCOPY, BLACKNESS and WHITENESS, as there is no source to read.
    return FillWithRop(hdc, x, y, width, height, rop);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !dc->Target())
        return CLR_INVALID;
    POINT p = dc->ToDevice(x, y);
    const GdiBitmap& bitmap = *dc->Target();
    if (p.x < 0 || p.y < 0 || p.x >= bitmap.Width() || p.y >= bitmap.Height())
        return CLR_INVALID;
    // A pixel outside the clip is reported as invalid even though the bitmap holds it.
    if (dc->Current().clip && !dc->Current().clip->Contains(p.x, p.y))
        return CLR_INVALID;
    bitmap.Flush();
    // Pixels are stored multiplied by their alpha, so that is undone before the colour is
    // returned.
    return platform::gdi::ArgbToColorRef(platform::gdi::UnpremultiplyPixel(bitmap.Row(p.y)[p.x]));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !dc->Target())
        return CLR_INVALID;
    POINT p = dc->ToDevice(x, y);
    const GdiBitmap& bitmap = *dc->Target();
    if (p.x < 0 || p.y < 0 || p.x >= bitmap.Width() || p.y >= bitmap.Height())
        return CLR_INVALID;
    if (dc->Current().clip && !dc->Current().clip->Contains(p.x, p.y))
        return CLR_INVALID;
    bitmap.Flush();
    // Written straight to memory, between the flush and the dirty mark that keep Cairo in step.
    bitmap.Row(p.y)[p.x] = platform::gdi::ColorRefToArgb(color);
    bitmap.MarkDirty();
    // The colour comes back without its top byte, so success cannot be mistaken for CLR_INVALID.
    return color & 0xFFFFFF;
}
