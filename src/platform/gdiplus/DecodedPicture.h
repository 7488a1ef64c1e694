#pragma once
// Pictures decoded from bytes (a file, a stream, memory), whose decoded
// pixels answer to one budget for the whole process. A picture keeps its
// encoded bytes and what its first decoding told of it (format, frames,
// their sizes and delays); past the budget the pixels of the pictures read
// least recently are let go, and a picture whose pixels went decodes the
// same bytes again when next read, which gives the same pixels. Pixels that
// are to be written in place leave the budget and are kept from then on.
// Any thread; one lock guards the budget and every picture's pixels.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "platform/gdiplus/ImageDecoder.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::gdiplus {

// What the decoded pixels of all pictures together may hold: 256 MB, four
// of the largest pictures the decoder accepts (4,096 x 4,096), or about
// thirty full-HD screens of pictures, well within a trading desktop's
// memory; the shipped pictures of both themes decode to 1.4 MB together,
// so a shipped window never decodes a picture twice.
inline constexpr std::size_t kDecodedPixelBudget = std::size_t{256} << 20;

// A new ARGB32 surface holding the premultiplied pixels (rows of width
// words); null when cairo cannot make it.
cairo_surface_t* SurfaceFromPixels(int width, int height, const std::uint32_t* pixels);

// The decoded frames of a picture. Whoever reads them holds this, so they
// outlive their picture's letting them go.
class DecodedFrames {
public:
    explicit DecodedFrames(std::vector<cairo_surface_t*> surfaces);
    ~DecodedFrames();
    DecodedFrames(const DecodedFrames&) = delete;
    DecodedFrames& operator=(const DecodedFrames&) = delete;

    cairo_surface_t* Surface(std::size_t frame) const {
        return frame < m_surfaces.size() ? m_surfaces[frame] : nullptr;
    }
    std::size_t Bytes() const { return m_bytes; }

private:
    std::vector<cairo_surface_t*> m_surfaces;
    std::size_t m_bytes = 0;
};

// One frame as its first decoding found it.
struct DecodedFrameFacts {
    int width = 0;
    int height = 0;
    int delay = 0;  // hundredths of a second
};

class DecodedPicture {
public:
    enum class Outcome { Decoded, NotAPicture, OutOfMemory };
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Decodes the bytes; null with the reason when they are no picture or
    // the pixels found no memory. The pixels are kept (and charged) when
    // they fit within the budget beside those held, else let go at once.
    static std::shared_ptr<DecodedPicture> Decode(Bytes bytes, Outcome& outcome);
    ~DecodedPicture();
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    // A picture of its own over the same bytes and facts; its pixels are
    // decoded when first read. Only for a picture not written in place.
    std::shared_ptr<DecodedPicture> Copy() const;

    PictureFormat Format() const { return m_format; }
    std::size_t FrameCount() const { return m_facts.size(); }
    const DecodedFrameFacts& Facts(std::size_t frame) const { return m_facts[frame]; }

    // The pixels, decoded again when they were let go; the picture becomes
    // the one read most recently. Null only when there is no memory for them.
    std::shared_ptr<const DecodedFrames> Frames();
    // One frame's pixels. The pointer stays valid while the picture keeps its
    // pixels and at least until the calling thread reads the pixels of
    // another picture decoded from bytes (each thread holds what it read last).
    cairo_surface_t* Surface(std::size_t frame);
    // The pixels are about to be written in place: they leave the budget and
    // stay from now on (the bytes no longer tell them).
    void KeepForWriting();
    bool Written() const;

private:
    friend class DecodedPixelBudget;
    DecodedPicture(Bytes bytes, PictureFormat format, std::vector<DecodedFrameFacts> facts);

    const Bytes m_bytes;
    const PictureFormat m_format;
    const std::vector<DecodedFrameFacts> m_facts;
    // Guarded by the budget's lock.
    std::shared_ptr<const DecodedFrames> m_pixels;
    bool m_written = false;
    bool m_listed = false;
    std::list<DecodedPicture*>::iterator m_place;
};

// The bytes the decoded pixels of pictures decoded from bytes hold now
// (pictures written in place excluded).
std::size_t DecodedPixelBytes();

// For tests and benchmarks: another budget while it lives (the pixels past
// it are let go at once), then the constant again.
class ScopedDecodedPixelBudget {
public:
    explicit ScopedDecodedPixelBudget(std::size_t bytes);
    ~ScopedDecodedPixelBudget();
    ScopedDecodedPixelBudget(const ScopedDecodedPixelBudget&) = delete;
    ScopedDecodedPixelBudget& operator=(const ScopedDecodedPixelBudget&) = delete;

private:
    std::size_t m_previous;
};

}  // namespace platform::gdiplus
