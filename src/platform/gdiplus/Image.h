#pragma once
// Gdiplus::Image and Gdiplus::Bitmap. Pixels are held as premultiplied BGRA
// Cairo surfaces, one per frame (the frames of an animated GIF, with their
// delays as the PropertyTagFrameDelay property). An image whose data
// cannot be read or decoded exists but is empty: its status is not Ok,
// its width and height are 0 and drawing it fails.
//
// An image decoded from bytes (a file, a stream, memory) is a
// platform::gdiplus::DecodedPicture: its pixels answer to the process's
// budget of decoded pixels and may be let go and decoded again, the same,
// when next read; its sizes, frames and delays are known without them.
// Written in place (MarkDirty, SetPixel, LockBits for writing, a Graphics
// over it), its pixels are kept from then on. Images made from sizes or
// bitmap handles own their pixels.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/GdiplusTypes.h"

typedef struct _cairo_surface cairo_surface_t;
struct IStream;

namespace platform::gdiplus {
class DecodedPicture;
}

namespace Gdiplus {

class Graphics;

class Image {
public:
    explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    explicit Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    // An image decoded from a copy of the bytes.
    static Image* FromMemory(const void* data, std::size_t size);
    virtual Image* Clone() const;

    UINT GetWidth() const;
    UINT GetHeight() const;
    ImageType GetType() const;
    PixelFormat GetPixelFormat() const;
    UINT GetFrameDimensionsCount() const;
    Status GetFrameDimensionsList(GUID* dimensions, UINT count) const;
    UINT GetFrameCount(const GUID* dimension) const;
    Status SelectActiveFrame(const GUID* dimension, UINT index);
    UINT GetPropertyCount() const;
    UINT GetPropertyItemSize(PROPID id) const;
    Status GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) const;
    Status GetLastStatus() const;

    // The active frame's pixels; null for an empty image. For an image
    // decoded from bytes the pointer stays valid at least until the calling
    // thread reads the pixels of another such image (or this one goes).
    cairo_surface_t* Surface() const;
    // Before drawing into the surface / after writing its pixels directly.
    void MarkDirty() const;
    // The picture behind an image decoded from bytes, else null, and the
    // frame drawn: draws of a large one go through its copies as drawn.
    platform::gdiplus::DecodedPicture* DecodedSource() const { return m_decodedPicture.get(); }
    std::size_t ActiveFrame() const { return m_active; }
    // True when every pixel of the active frame is known fully opaque: its
    // bytes decoded so, and nothing written into it since. False when not
    // known (pixels made or written here).
    bool IsKnownOpaque() const;

protected:
    Image();
    Status SetStatus(Status status) const {
        if (status != Ok)
            m_lastStatus = status;
        return status;
    }
    void LoadBytes(const std::uint8_t* data, std::size_t size);
    void LoadBytes(std::vector<std::uint8_t> bytes);
    void LoadFile(const WCHAR* filename);
    void LoadStream(IStream* stream);
    // Takes ownership of the surface as the only frame.
    void SetSingleFrame(cairo_surface_t* surface);
    void CopyFramesFrom(const Image& other);
    // The same pixels as the other image, shared (not copied).
    void ShareFramesOf(const Image& other);
    // The number of frames, whether their pixels are held or not.
    std::size_t FrameTotal() const;
    // The pixels are about to be written in place.
    void KeepForWriting() const;

    struct Frame {
        cairo_surface_t* surface = nullptr;
        int delay = 0;
    };
    // The pixels of an image made from sizes or a bitmap handle, or copied.
    std::vector<Frame> m_frames;
    // Or the picture an image decoded from bytes is.
    std::shared_ptr<platform::gdiplus::DecodedPicture> m_decodedPicture;
    std::size_t m_active = 0;
    bool m_animated = false;
    mutable Status m_lastStatus = Ok;
};

class Bitmap : public Image {
public:
    explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    Bitmap(INT width, INT height, Graphics* target);
    // A bitmap over pixel memory the caller owns and keeps alive until the
    // bitmap goes: premultiplied 32-bit rows (PixelFormat32bppPARGB only),
    // `stride` bytes apart.
    Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
    Bitmap(HBITMAP bitmap, HPALETTE palette);

    static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette);
    Image* Clone() const override;
    Bitmap* Clone(const Rect& rect, PixelFormat format) const;
    Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) const {
        return Clone(Rect(x, y, width, height), format);
    }
    Bitmap* Clone(const RectF& rect, PixelFormat format) const;

    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
    // 32bppARGB (straight alpha), 32bppPARGB, 32bppRGB and 24bppRGB.
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
    Status UnlockBits(BitmapData* data);
    // A new DIB section with the picture laid over the background colour.
    Status GetHBITMAP(const Color& background, HBITMAP* bitmap) const;
    Status GetHICON(HICON* icon) const;

private:
    Bitmap() = default;

    struct Lock {
        Rect rect;
        UINT flags = 0;
        PixelFormat format = 0;
        std::vector<BYTE> buffer;
        void* scan0 = nullptr;
        INT stride = 0;
    };
    std::unique_ptr<Lock> m_lock;
};

}  // namespace Gdiplus
