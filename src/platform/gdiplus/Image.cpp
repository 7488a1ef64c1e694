/*
 * Holds pictures in one of two forms: a decoded picture made from encoded bytes, or a list of
 * Cairo surfaces with frame delays. File, stream and memory sources are gathered into a byte
 * vector and meet in LoadBytes; blank bitmaps, caller's pixels and bitmap handles become one
 * surface through SetSingleFrame. Queries ask m_decodedPicture first and fall back to m_frames.
 * Pixel access goes through Surface() for the active frame, and SetPixel and LockBits call
 * KeepForWriting before they fetch a surface to change. Constructors cannot return an error, so
 * theirs is left for GetLastStatus.
 */
#include "platform/gdiplus/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "platform/file/BoundedFile.h"
#include "platform/file/Path.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/gdi/ImageSurface.h"
#include "platform/gdiplus/DecodedPicture.h"
#include "platform/gdiplus/ImageDecoder.h"
#include "platform/gdiplus/Stream.h"
#include "platform/string/Encoding.h"

using platform::gdi::PremultiplyArgb;
using platform::gdi::UnpremultiplyPixel;
using platform::gdiplus::DecodedPicture;
using platform::gdiplus::SurfaceFromPixels;

namespace Gdiplus {
namespace {

// Image files (and streams) above this size are refused unread.
constexpr std::size_t kMaxImageBytes = platform::kMaxReadFileBytes;

// Copies a rectangle of source into a new surface that the caller owns.
cairo_surface_t* CopySurface(cairo_surface_t* source, int x, int y, int width, int height) {
    cairo_surface_t* copy = platform::gdi::CreateImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(copy);
    // Replaces the target pixels, alpha included, instead of blending. The negative offsets below
    // bring source pixel (x, y) to (0, 0).
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Pending drawing must reach the pixel memory before callers read it directly through
    // PixelRow.
    cairo_surface_flush(copy);
    return copy;
}

// The stride is in bytes, so the row offset is added before the cast to pixels. Callers flush the
// surface before touching the row and mark it dirty after writing.
std::uint32_t* PixelRow(cairo_surface_t* surface, int y) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                            static_cast<std::size_t>(y) *
                                                cairo_image_surface_get_stride(surface));
}

// A Windows path as this system opens it (separators and letter case).
std::string FilePath(const WCHAR* filename) {
    return platform::ResolvePath(filename);
}

}  // namespace

Image::Image() = default;

Image::Image(const WCHAR* filename, BOOL) {
    LoadFile(filename);
}

Image::Image(IStream* stream, BOOL) {
    LoadStream(stream);
}

// Each frame holds one reference, so surfaces handed on by ShareFramesOf live until their last
// holder lets go.
Image::~Image() {
    for (Frame& frame : m_frames)
        cairo_surface_destroy(frame.surface);
}

// Returns an object even when loading fails; callers learn of the failure from GetLastStatus and
// delete the object either way. The colour management flag is ignored.
Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
    return new Image(filename, useEmbeddedColorManagement);
}

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement) {
    return new Image(stream, useEmbeddedColorManagement);
}

Image* Image::FromMemory(const void* data, std::size_t size) {
    auto* image = new Image();
    if (!data) {
        image->SetStatus(InvalidParameter);
    } else {
        image->LoadBytes(static_cast<const std::uint8_t*>(data), size);
    }
    return image;
}

// Copies the bytes first, so the caller may free its buffer once this returns.
void Image::LoadBytes(const std::uint8_t* data, std::size_t size) {
    LoadBytes(std::vector<std::uint8_t>(data, data + size));
}

void Image::LoadBytes(std::vector<std::uint8_t> bytes) {
    DecodedPicture::Outcome outcome = DecodedPicture::Outcome::NotAPicture;
    m_decodedPicture =
        DecodedPicture::Decode(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), outcome);
    switch (outcome) {
        case DecodedPicture::Outcome::Decoded:
            // A GIF counts as animated even with a single frame. This flag selects the time
            // dimension over the page dimension and makes the frame delay property available.
            m_animated = m_decodedPicture->Format() == platform::gdiplus::PictureFormat::Gif;
            return;
        case DecodedPicture::Outcome::NotAPicture:
            SetStatus(UnknownImageFormat);
            return;
        case DecodedPicture::Outcome::OutOfMemory:
            SetStatus(OutOfMemory);
            return;
    }
}

void Image::LoadFile(const WCHAR* filename) {
    if (!filename) {
        SetStatus(InvalidParameter);
        return;
    }
    std::vector<std::uint8_t> bytes;
    switch (platform::ReadBoundedFile(FilePath(filename), kMaxImageBytes, bytes)) {
        case platform::FileReadResult::Read:
            LoadBytes(std::move(bytes));
            return;
        case platform::FileReadResult::Missing:
            SetStatus(FileNotFound);
            return;
        // An oversized file gives the same status as an oversized stream in LoadStream.
        case platform::FileReadResult::TooLarge:
            SetStatus(OutOfMemory);
            return;
        // These two leave the switch and share the general error below it.
        case platform::FileReadResult::NotRegular:
        case platform::FileReadResult::Failed:
            break;
    }
    SetStatus(Win32Error);
}

// Reads from the stream's current position, without rewinding, up to its end or the size limit.
void Image::LoadStream(IStream* stream) {
    if (!stream) {
        SetStatus(InvalidParameter);
        return;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    for (;;) {
        ULONG read = 0;
        HRESULT result = stream->Read(chunk, sizeof(chunk), &read);
        if (FAILED(result)) {
            SetStatus(Win32Error);
            return;
        }
        bytes.insert(bytes.end(), chunk, chunk + read);
        // Checked after the insert, so the buffer passes the limit by at most one chunk before
        // loading stops.
        if (bytes.size() > kMaxImageBytes) {
            SetStatus(OutOfMemory);
            return;
        }
        // A short read marks the end, so the stream has to fill the chunk while more data remains.
        // With exactly 32768 bytes a third read returns 0 and ends the loop.
        if (read < sizeof(chunk))
            break;
    }
    LoadBytes(std::move(bytes));
}

// Takes over the caller's reference to the surface and drops whatever the image held. A null
// surface leaves the image empty. The new surface must not be one that m_frames alone keeps alive,
// as those are released first.
void Image::SetSingleFrame(cairo_surface_t* surface) {
    for (Frame& frame : m_frames)
        cairo_surface_destroy(frame.surface);
    m_frames.clear();
    m_decodedPicture.reset();
    m_active = 0;
    if (surface)
        m_frames.push_back(Frame{surface, 0});
}

// Expects an image without frames, since the copies are appended to m_frames. Active frame and
// animation flag carry over in each of the three cases.
void Image::CopyFramesFrom(const Image& other) {
    m_active = other.m_active;
    m_animated = other.m_animated;
    if (other.m_decodedPicture && !other.m_decodedPicture->Written()) {
        // The bytes tell the pixels: the copy decodes its own when read.
        m_decodedPicture = other.m_decodedPicture->Copy();
        return;
    }
    // Once written to, the pixels no longer match the encoded bytes, so they are copied frame by
    // frame and the copy has no decoded picture of its own.
    if (other.m_decodedPicture) {
        // Holding this pointer keeps the surfaces alive while they are copied. If it is null, the
        // loop ends at once and the copy stays empty.
        const std::shared_ptr<const platform::gdiplus::DecodedFrames> pixels =
            other.m_decodedPicture->Frames();
        for (std::size_t i = 0; pixels && i < other.m_decodedPicture->FrameCount(); ++i) {
            cairo_surface_t* source = pixels->Surface(i);
            m_frames.push_back(Frame{CopySurface(source, 0, 0, cairo_image_surface_get_width(source),
                                                 cairo_image_surface_get_height(source)),
                                     other.m_decodedPicture->Facts(i).delay});
        }
        return;
    }
    for (const Frame& frame : other.m_frames) {
        cairo_surface_t* source = frame.surface;
        cairo_surface_t* copy = CopySurface(source, 0, 0, cairo_image_surface_get_width(source),
                                            cairo_image_surface_get_height(source));
        m_frames.push_back(Frame{copy, frame.delay});
    }
}

// Unlike CopyFramesFrom this shares pixels: surfaces gain a reference, and drawing on one through
// either image shows in both. It also appends, so the image should be empty before.
void Image::ShareFramesOf(const Image& other) {
    m_decodedPicture = other.m_decodedPicture;
    for (const Frame& frame : other.m_frames) {
        m_frames.push_back(Frame{cairo_surface_reference(frame.surface), frame.delay});
    }
    m_active = other.m_active;
    m_animated = other.m_animated;
}

// Zero means that nothing was loaded or created; the query methods use this as their test for an
// empty image.
std::size_t Image::FrameTotal() const {
    return m_decodedPicture ? m_decodedPicture->FrameCount() : m_frames.size();
}

// Does nothing for images held in m_frames, whose surfaces have no encoded bytes behind them to
// fall out of step with.
void Image::KeepForWriting() const {
    if (m_decodedPicture)
        m_decodedPicture->KeepForWriting();
}

// An empty source still gives an object, marked InvalidParameter, instead of null.
Image* Image::Clone() const {
    auto* copy = new Image();
    copy->CopyFramesFrom(*this);
    if (FrameTotal() == 0)
        copy->SetStatus(InvalidParameter);
    return copy;
}

// The surface is borrowed: callers here do not destroy it. It can be null, and the bound check
// covers an empty image, where m_active is 0 and there is no frame 0.
cairo_surface_t* Image::Surface() const {
    if (m_decodedPicture)
        return m_decodedPicture->Surface(m_active);
    return m_active < m_frames.size() ? m_frames[m_active].surface : nullptr;
}

void Image::MarkDirty() const {
    // Comes before Surface(), as in SetPixel and LockBits, so the surface is fetched after the
    // decoded picture has been told of the change.
    KeepForWriting();
    if (cairo_surface_t* surface = Surface())
        cairo_surface_mark_dirty(surface);
}

// False also means unknown: surfaces in m_frames are not examined, and a written picture loses the
// claim because a write may bring in transparency.
bool Image::IsKnownOpaque() const {
    return m_decodedPicture && m_active < m_decodedPicture->FrameCount() &&
           m_decodedPicture->Opaque(m_active) && !m_decodedPicture->Written();
}

UINT Image::GetWidth() const {
    // The facts of the frame give the size without asking for its surface.
    if (m_decodedPicture)
        return static_cast<UINT>(m_decodedPicture->Facts(m_active).width);
    cairo_surface_t* surface = Surface();
    if (!surface) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return static_cast<UINT>(cairo_image_surface_get_width(surface));
}

UINT Image::GetHeight() const {
    if (m_decodedPicture)
        return static_cast<UINT>(m_decodedPicture->Facts(m_active).height);
    cairo_surface_t* surface = Surface();
    if (!surface) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return static_cast<UINT>(cairo_image_surface_get_height(surface));
}

ImageType Image::GetType() const {
    return FrameTotal() == 0 ? ImageTypeUnknown : ImageTypeBitmap;
}

// Reports 32-bit ARGB for any image with frames, whatever format its source had.
PixelFormat Image::GetPixelFormat() const {
    return FrameTotal() == 0 ? 0 : PixelFormat32bppARGB;
}

UINT Image::GetFrameDimensionsCount() const {
    return FrameTotal() == 0 ? 0 : 1;
}

Status Image::GetFrameDimensionsList(GUID* dimensions, UINT count) const {
    if (!dimensions || count < 1 || FrameTotal() == 0)
        return SetStatus(InvalidParameter);
    dimensions[0] = m_animated ? FrameDimensionTime : FrameDimensionPage;
    return Ok;
}

UINT Image::GetFrameCount(const GUID* dimension) const {
    if (!dimension || FrameTotal() == 0) {
        SetStatus(InvalidParameter);
        return 0;
    }
    // An image has one dimension, and the caller must name that one: asking a GIF for pages gives
    // 0 and InvalidParameter.
    const GUID& own = m_animated ? FrameDimensionTime : FrameDimensionPage;
    if (*dimension != own) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return static_cast<UINT>(FrameTotal());
}

Status Image::SelectActiveFrame(const GUID* dimension, UINT index) {
    // This call also checks the dimension, so a null or foreign one is refused before the index is
    // looked at. With three frames, indices 0 to 2 are accepted.
    if (GetFrameCount(dimension) == 0)
        return SetStatus(InvalidParameter);
    if (index >= FrameTotal())
        return SetStatus(InvalidParameter);
    m_active = index;
    return Ok;
}

UINT Image::GetPropertyCount() const {
    return m_animated ? 1 : 0;
}

UINT Image::GetPropertyItemSize(PROPID id) const {
    if (!m_animated || id != PropertyTagFrameDelay) {
        SetStatus(PropertyNotFound);
        return 0;
    }
    // The item is followed by one 32-bit delay per frame, so three frames need 12 bytes beyond the
    // structure.
    return static_cast<UINT>(sizeof(PropertyItem) + FrameTotal() * sizeof(std::int32_t));
}

Status Image::GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) const {
    UINT needed = GetPropertyItemSize(id);
    if (needed == 0)
        return SetStatus(PropertyNotFound);
    if (!buffer || size < needed)
        return SetStatus(InvalidParameter);
    // The delays lie directly behind the structure in the caller's buffer, and value points at
    // them. Copying the buffer elsewhere leaves value pointing at the old place.
    auto* values = reinterpret_cast<std::int32_t*>(reinterpret_cast<BYTE*>(buffer) + sizeof(PropertyItem));
    const std::size_t frames = FrameTotal();
    for (std::size_t i = 0; i < frames; ++i)
        values[i] = m_decodedPicture ? m_decodedPicture->Facts(i).delay : m_frames[i].delay;
    buffer->id = PropertyTagFrameDelay;
    buffer->type = PropertyTagTypeLong;
    buffer->length = static_cast<ULONG>(frames * sizeof(std::int32_t));
    buffer->value = values;
    return Ok;
}

// Hands out the stored status once and resets it to Ok.
Status Image::GetLastStatus() const {
    Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

Bitmap::Bitmap(const WCHAR* filename, BOOL) {
    LoadFile(filename);
}

Bitmap::Bitmap(IStream* stream, BOOL) {
    LoadStream(stream);
}

// The pixel format is ignored: the surface is ARGB32 whatever was asked for.
Bitmap::Bitmap(INT width, INT height, PixelFormat) {
    if (width <= 0 || height <= 0 || width > platform::gdiplus::kMaxPictureSide ||
        height > platform::gdiplus::kMaxPictureSide) {
        SetStatus(InvalidParameter);
        return;
    }
    cairo_surface_t* surface = platform::gdi::CreateImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through an error surface instead of null, so the status has to be
    // checked, and the object is released even then.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        SetStatus(OutOfMemory);
        return;
    }
    SetSingleFrame(surface);
}

Bitmap::Bitmap(INT width, INT height, Graphics*) : Bitmap(width, height, PixelFormat32bppPARGB) {}

// Wraps the caller's memory without copying, so scan0 must stay valid as long as a surface made
// here exists, and drawing goes straight into it. That is why just the premultiplied format and
// exactly Cairo's stride are accepted, such as 40 bytes for a width of 10.
Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) {
    if (scan0 == nullptr || format != PixelFormat32bppPARGB || width <= 0 || height <= 0 ||
        width > platform::gdiplus::kMaxPictureSide || height > platform::gdiplus::kMaxPictureSide ||
        stride != cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) {
        SetStatus(InvalidParameter);
        return;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(scan0, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        SetStatus(OutOfMemory);
        return;
    }
    SetSingleFrame(surface);
}

Bitmap::Bitmap(HBITMAP handle, HPALETTE) {
    auto* source = platform::gdi::Lookup<platform::gdi::GdiBitmap>(handle, platform::gdi::ObjectKind::Bitmap);
    if (!source) {
        SetStatus(InvalidParameter);
        return;
    }
    // A bitmap handle's alpha bytes are not taken: the picture is opaque.
    source->Flush();
    // Rows are gathered without gaps, with pixel (x, y) at index y * width + x; the cast keeps the
    // size calculation from being done in int.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(source->Width()) * source->Height());
    for (int y = 0; y < source->Height(); ++y) {
        const std::uint32_t* row = source->Row(y);
        for (int x = 0; x < source->Width(); ++x) {
            pixels[static_cast<std::size_t>(y) * source->Width() + x] = row[x] | 0xFF000000u;
        }
    }
    SetSingleFrame(SurfaceFromPixels(source->Width(), source->Height(), pixels.data()));
    // SetSingleFrame stores nothing for a null surface, so an empty list here means that no
    // surface could be made.
    if (m_frames.empty())
        SetStatus(OutOfMemory);
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
    return new Bitmap(filename, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromStream(IStream* stream, BOOL useEmbeddedColorManagement) {
    return new Bitmap(stream, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromHBITMAP(HBITMAP bitmap, HPALETTE palette) {
    return new Bitmap(bitmap, palette);
}

// Creates a Bitmap so that the copy keeps the dynamic type behind the Image pointer.
Image* Bitmap::Clone() const {
    auto* copy = new Bitmap();
    copy->CopyFramesFrom(*this);
    if (FrameTotal() == 0)
        copy->SetStatus(InvalidParameter);
    return copy;
}

// Copies the active frame alone. The rectangle must lie wholly inside the picture: one that sticks
// out is refused, not clipped. The format argument is ignored.
Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat) const {
    auto* copy = new Bitmap();
    cairo_surface_t* surface = Surface();
    if (!surface || rect.Width <= 0 || rect.Height <= 0 || rect.X < 0 || rect.Y < 0 ||
        rect.GetRight() > static_cast<INT>(GetWidth()) || rect.GetBottom() > static_cast<INT>(GetHeight())) {
        copy->SetStatus(InvalidParameter);
        return copy;
    }
    copy->SetSingleFrame(CopySurface(surface, rect.X, rect.Y, rect.Width, rect.Height));
    return copy;
}

Bitmap* Bitmap::Clone(const RectF& rect, PixelFormat format) const {
    // The casts cut towards zero, so X 1.9 becomes 1 and a width of 2.9 becomes 2.
    return Clone(Rect(static_cast<INT>(rect.X), static_cast<INT>(rect.Y), static_cast<INT>(rect.Width),
                      static_cast<INT>(rect.Height)),
                 format);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
    cairo_surface_t* surface = Surface();
    if (!surface || !color || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) ||
        y >= static_cast<INT>(GetHeight())) {
        return SetStatus(InvalidParameter);
    }
    cairo_surface_flush(surface);
    // Surfaces hold colours multiplied by alpha, while callers expect straight ones: a stored red
    // of 64 at alpha 128 comes back as about 128.
    color->SetValue(UnpremultiplyPixel(PixelRow(surface, y)[x]));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
    // Asked for valid coordinates only, so a refused call does not prepare the picture for
    // writing. The checks are repeated below, where a missing surface is covered too.
    if (x >= 0 && y >= 0 && x < static_cast<INT>(GetWidth()) && y < static_cast<INT>(GetHeight()))
        KeepForWriting();
    cairo_surface_t* surface = Surface();
    if (!surface || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) ||
        y >= static_cast<INT>(GetHeight())) {
        return SetStatus(InvalidParameter);
    }
    // Cairo requires this order for direct access: flush, change the memory, then mark the surface
    // dirty so that nothing it cached is used.
    cairo_surface_flush(surface);
    PixelRow(surface, y)[x] = PremultiplyArgb(color.GetValue());
    cairo_surface_mark_dirty(surface);
    return Ok;
}

namespace {

// Zero means that the format cannot be locked; LockBits refuses it.
int BytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat32bppARGB:
        case PixelFormat32bppPARGB:
        case PixelFormat32bppRGB:
            return 4;
        case PixelFormat24bppRGB:
            return 3;
        default:
            return 0;
    }
}

// Converts a row of premultiplied surface pixels into the caller's format. LockBits lets four
// formats through, so the default case is 24-bit RGB.
void ReadRow(const std::uint32_t* source, BYTE* out, int width, PixelFormat format) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel = source[x];
        switch (format) {
            case PixelFormat32bppPARGB:
                reinterpret_cast<std::uint32_t*>(out)[x] = pixel;
                break;
            case PixelFormat32bppARGB:
                reinterpret_cast<std::uint32_t*>(out)[x] = UnpremultiplyPixel(pixel);
                break;
            case PixelFormat32bppRGB:
                // The multiplication by alpha is undone before alpha is forced to 255, so a half
                // transparent colour comes out at full strength.
                reinterpret_cast<std::uint32_t*>(out)[x] = UnpremultiplyPixel(pixel) | 0xFF000000u;
                break;
            default: {
                std::uint32_t straight = UnpremultiplyPixel(pixel);
                // The bytes are stored as blue, green, red: 0xFF102030 becomes 30 20 10 in
                // hexadecimal.
                out[x * 3] = static_cast<BYTE>(straight);
                out[x * 3 + 1] = static_cast<BYTE>(straight >> 8);
                out[x * 3 + 2] = static_cast<BYTE>(straight >> 16);
                break;
            }
        }
    }
}

// The reverse of ReadRow. Formats without alpha give opaque pixels, so the unused fourth byte of
// 32-bit RGB is overwritten, and opaque colours need no multiplication.
void WriteRow(const BYTE* in, std::uint32_t* target, int width, PixelFormat format) {
    for (int x = 0; x < width; ++x) {
        switch (format) {
            case PixelFormat32bppPARGB:
                target[x] = reinterpret_cast<const std::uint32_t*>(in)[x];
                break;
            case PixelFormat32bppARGB:
                target[x] = PremultiplyArgb(reinterpret_cast<const std::uint32_t*>(in)[x]);
                break;
            case PixelFormat32bppRGB:
                target[x] = reinterpret_cast<const std::uint32_t*>(in)[x] | 0xFF000000u;
                break;
            default:
                target[x] = 0xFF000000u | in[x * 3] | (in[x * 3 + 1] << 8) |
                            (static_cast<std::uint32_t>(in[x * 3 + 2]) << 16);
                break;
        }
    }
}

}  // namespace

// Gives the caller a buffer in the requested format instead of the surface memory itself;
// UnlockBits converts it back. A bitmap holds one lock at a time, and a second request gets
// WrongState.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
    // Pixels locked for writing are written back in place.
    if (data && !m_lock && (flags & ImageLockModeWrite) && BytesPerPixel(format) != 0)
        KeepForWriting();
    cairo_surface_t* surface = Surface();
    if (!surface || !data)
        return SetStatus(InvalidParameter);
    if (m_lock)
        return SetStatus(WrongState);
    int bytes = BytesPerPixel(format);
    if (bytes == 0)
        return SetStatus(InvalidParameter);
    Rect area = rect ? *rect : Rect(0, 0, static_cast<INT>(GetWidth()), static_cast<INT>(GetHeight()));
    if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 ||
        area.GetRight() > static_cast<INT>(GetWidth()) || area.GetBottom() > static_cast<INT>(GetHeight())) {
        return SetStatus(InvalidParameter);
    }
    auto lock = std::make_unique<Lock>();
    lock->rect = area;
    lock->flags = flags;
    lock->format = format;
    if (flags & ImageLockModeUserInputBuf) {
        // The caller's buffer may run bottom-up with a negative stride, so its size is compared
        // without the sign; a row must hold at least the requested pixels.
        if (!data->Scan0 || std::abs(data->Stride) < area.Width * bytes)
            return SetStatus(InvalidParameter);
        lock->scan0 = data->Scan0;
        lock->stride = data->Stride;
    } else {
        // Rows are padded to a multiple of four bytes: five 24-bit pixels take 15 bytes and get a
        // stride of 16.
        lock->stride = ((area.Width * bytes + 3) / 4) * 4;
        lock->buffer.resize(static_cast<std::size_t>(lock->stride) * area.Height);
        lock->scan0 = lock->buffer.data();
    }
    // Without the read flag the buffer is not filled from the picture. A caller that locks for
    // writing alone must set the whole rectangle, because UnlockBits writes all of it back.
    if (flags & ImageLockModeRead) {
        cairo_surface_flush(surface);
        for (int y = 0; y < area.Height; ++y) {
            ReadRow(PixelRow(surface, area.Y + y) + area.X,
                    static_cast<BYTE*>(lock->scan0) + y * lock->stride, area.Width, format);
        }
    }
    data->Width = static_cast<UINT>(area.Width);
    data->Height = static_cast<UINT>(area.Height);
    data->Stride = lock->stride;
    data->PixelFormat = format;
    data->Scan0 = lock->scan0;
    // Stored last, so a refused request leaves the bitmap unlocked. Moving the pointer does not
    // move the buffer, and the Scan0 given out stays valid until UnlockBits.
    m_lock = std::move(lock);
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
    // The buffer address ties data to the current lock; a mismatch leaves the lock in place.
    if (!data || !m_lock || data->Scan0 != m_lock->scan0)
        return SetStatus(InvalidParameter);
    cairo_surface_t* surface = Surface();
    if (surface && (m_lock->flags & ImageLockModeWrite)) {
        cairo_surface_flush(surface);
        // Rectangle, stride and format come from the stored lock, so changes the caller made to
        // those fields of data have no effect.
        const Rect& area = m_lock->rect;
        for (int y = 0; y < area.Height; ++y) {
            WriteRow(static_cast<const BYTE*>(m_lock->scan0) + y * m_lock->stride,
                     PixelRow(surface, area.Y + y) + area.X, area.Width, m_lock->format);
        }
        cairo_surface_mark_dirty(surface);
    }
    // Frees the internal buffer, after which a Scan0 that pointed into it must not be used.
    m_lock.reset();
    return Ok;
}

// Draws the active frame over the background colour into a new bitmap section, whose handle the
// caller then owns. On failure the handle is null.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* bitmap) const {
    if (!bitmap)
        return SetStatus(InvalidParameter);
    *bitmap = nullptr;
    cairo_surface_t* surface = Surface();
    if (!surface)
        return SetStatus(InvalidParameter);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(GetWidth());
    // A positive height describes a bottom-up bitmap.
    info.bmiHeader.biHeight = static_cast<LONG>(GetHeight());
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP created = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* target =
        platform::gdi::Lookup<platform::gdi::GdiBitmap>(created, platform::gdi::ObjectKind::Bitmap);
    // A failed creation is caught here as well, since no bitmap is found for its handle.
    if (!target)
        return SetStatus(OutOfMemory);
    cairo_t* cr = cairo_create(target->Surface());
    cairo_set_source_rgba(cr, background.GetR() / 255.0, background.GetG() / 255.0, background.GetB() / 255.0,
                          background.GetA() / 255.0);
    // The background first replaces the section's contents, alpha included; the picture is then
    // blended over it, so transparent areas show the background.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    target->Flush();
    *bitmap = created;
    return Ok;
}

Status Bitmap::GetHICON(HICON* icon) const {
    if (!icon)
        return SetStatus(InvalidParameter);
    *icon = nullptr;
    cairo_surface_t* surface = Surface();
    if (!surface)
        return SetStatus(InvalidParameter);
    cairo_surface_flush(surface);
    int width = static_cast<int>(GetWidth());
    int height = static_cast<int>(GetHeight());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Surface rows may be padded, while the icon gets rows without gaps, so they are copied one at
    // a time. Pixels are passed on premultiplied, as stored.
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width, PixelRow(surface, y),
                    static_cast<std::size_t>(width) * 4);
    }
    *icon = platform::gdi::CreateIconFromPixels(width, height, pixels.data());
    return *icon ? Ok : SetStatus(InvalidParameter);
}

}  // namespace Gdiplus
