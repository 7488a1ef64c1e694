#pragma once
// Pictures decoded from bytes (a file, a stream, memory), whose decoded
// pixels answer to one budget for the whole process. A picture keeps its
// encoded bytes and what its first decoding told of it (format, frames,
// their sizes and delays); past the budget the pixels of the pictures read
// least recently are let go, and a picture whose pixels went decodes the
// same bytes again when next read, which gives the same pixels. Pixels that
// are to be written in place leave the budget and are kept from then on.
// A large picture drawn small is drawn through copies of itself as drawn
// (at the scale and place within a pixel of the draw), kept within a bound
// of their own, so that drawing it again the same way decodes nothing
// whether its pixels were let go or not.
// While a round of drawing is open (a paint), what it read is not let go for
// what it reads later, nor what was read since the round before it ended
// (what a load decoded for the paint that follows it): past a bound, what
// finds no room is used once and let go, so that a round reading more than
// fits keeps the same part of it from one round to the next instead of
// making all of it again, and a load and its first paint decode a picture
// once whatever order the paint reads them in. The pixels of a
// picture drawn through copies that find no room are held till the round
// ends instead, charged with the copies while those have room (they go
// first when a copy needs it), so that a paint drawing such a picture at
// several sizes, other pictures between, decodes it once.
// Any thread; one lock guards the budget, every picture's pixels and copies.

#include <atomic>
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

// What the copies of pictures as drawn may hold together: as much as the
// decoded pixels, since they stand in for the pixels of pictures past that
// budget (64 pictures of 2,048 x 2,048 each shown 1,000 x 560 keep 143 MB);
// a 4,096 x 4,096 picture drawn 10 x 10 keeps 400 bytes. Past it the
// copies used least recently go.
inline constexpr std::size_t kDrawnCopyBudget = kDecodedPixelBudget;

// The decoded size from which a frame is drawn through copies as drawn: a
// sixteenth of the budget (about 2,048 x 2,048), a picture the budget may
// well let go. Every shipped picture is far smaller.
inline constexpr std::size_t kDrawnCopyLeastBytes = kDecodedPixelBudget / 16;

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
    // Every pixel fully opaque, as decoded: the same whenever decoded again.
    bool opaque = false;
};

// How one draw lays a frame over its target's pixels: the part of the
// frame drawn, the scale, where the translation falls within a target pixel
// (in [0, 1)) and the filter. Draws that agree on all of it give the same
// pixels at the same places relative to the target pixel holding the
// translation.
struct DrawnPlacement {
    std::size_t frame = 0;
    double sourceX = 0;
    double sourceY = 0;
    double sourceWidth = 0;
    double sourceHeight = 0;
    double scaleX = 1;
    double scaleY = 1;
    double fractionX = 0;
    double fractionY = 0;
    int filter = 0;
    bool operator==(const DrawnPlacement&) const = default;
};

// Target pixels counted from the one holding a placement's translation.
struct DrawnArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Contains(const DrawnArea& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
};

// The pixels a placement draws over an area, premultiplied, as drawn onto
// nothing (the draw then lays them over its target as it would the frame).
class DrawnCopy {
public:
    DrawnCopy(cairo_surface_t* surface, DrawnArea area);
    ~DrawnCopy();
    DrawnCopy(const DrawnCopy&) = delete;
    DrawnCopy& operator=(const DrawnCopy&) = delete;

    cairo_surface_t* Surface() const { return m_surface; }
    const DrawnArea& Area() const { return m_area; }
    std::size_t Bytes() const { return static_cast<std::size_t>(m_area.width) * m_area.height * 4; }

private:
    cairo_surface_t* m_surface;
    DrawnArea m_area;
};

struct DrawnEntry;

class DecodedPicture {
public:
    enum class Outcome { Decoded, NotAPicture, OutOfMemory };
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Decodes the bytes; null with the reason when they are no picture or
    // the pixels found no memory. The pixels are kept (and charged) when
    // they fit within the budget beside those held, else let go at once.
    // A still picture (PNG, JPEG, BMP) whose pixels would not fit is only
    // outlined from its headers and decoded when first read: a picture
    // whose data then proves damaged gives no pixels, and is not decoded
    // again.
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
    // Whether every pixel of the frame is known fully opaque: as the first
    // decoding found, or, for a picture first decoded when read, once read.
    bool Opaque(std::size_t frame) const;

    // The pixels, decoded again when they were let go; the picture becomes
    // the one read most recently. Null only when there is no memory for them.
    std::shared_ptr<const DecodedFrames> Frames();
    // One frame's pixels. The pointer stays valid while the picture keeps its
    // pixels and at least until the calling thread reads the pixels of
    // another picture decoded from bytes (each thread holds what it read
    // last, and reads them again, not decoding, while the budget holds none).
    cairo_surface_t* Surface(std::size_t frame);
    // The pixels are about to be written in place: they leave the budget and
    // stay from now on (the bytes no longer tell them).
    void KeepForWriting();
    bool Written() const;

    // Whether draws of the frame go through copies as drawn: a picture not
    // written in place, of kDrawnCopyLeastBytes or more. Whatever the budget
    // holds, so that a draw gives the same pixels under any budget.
    bool DrawsFromCopies(std::size_t frame) const;
    // A kept copy drawn with the placement over at least the area; null
    // when none is kept. The copy becomes the one used most recently.
    std::shared_ptr<const DrawnCopy> FindDrawn(const DrawnPlacement& placement, const DrawnArea& area);
    // Keeps the copy (replacing one of the same placement), charged to the
    // bound of copies.
    void KeepDrawn(const DrawnPlacement& placement, std::shared_ptr<const DrawnCopy> copy);

private:
    friend class DecodedPixelBudget;
    DecodedPicture(Bytes bytes, PictureFormat format, std::vector<DecodedFrameFacts> facts);
    static std::shared_ptr<DecodedPicture> DecodeWhenRead(const Bytes& bytes);
    bool AsOutlined(const Picture& decoded) const;

    const Bytes m_bytes;
    const std::uint64_t m_id;  // told apart from every other picture, for the pixels a thread holds
    const PictureFormat m_format;
    const std::vector<DecodedFrameFacts> m_facts;
    // Guarded by the budget's lock.
    std::shared_ptr<const DecodedFrames> m_pixels;
    bool m_written = false;
    bool m_listed = false;
    bool m_neverDecoded = false;  // only outlined from its headers so far
    bool m_undecodable = false;   // outlined, and its data proved damaged
    bool m_heldForRound = false;  // pixels past the budget held for the open round
    std::atomic<bool> m_learntOpaque{false};
    std::uint64_t m_readInRound = 0;
    std::list<DecodedPicture*>::iterator m_place;
    std::list<DecodedPicture*>::iterator m_roundPlace;
    std::vector<std::list<DrawnEntry>::iterator> m_drawn;
};

// The bytes the decoded pixels of pictures decoded from bytes hold now
// (pictures written in place excluded).
std::size_t DecodedPixelBytes();
// The bytes the copies of pictures as drawn hold now, with the pixels an
// open round holds beside them.
std::size_t DrawnCopyBytes();
// How many times pictures were decoded from their bytes since the program
// started (first decodings and decodings again).
std::uint64_t PictureDecodeCount();
// How many kept pixels and copies as drawn the budgets looked at while
// finding room since the program started: each one let go, and at most one
// more a time (the first that may not go ends the search).
std::uint64_t DecodedBudgetSteps();

// A round of drawing on this thread's behalf while it lives (rounds may
// nest; the outermost one counts): pictures and copies read in it stay
// until it ends.
class ScopedDrawingRound {
public:
    ScopedDrawingRound();
    ~ScopedDrawingRound();
    ScopedDrawingRound(const ScopedDrawingRound&) = delete;
    ScopedDrawingRound& operator=(const ScopedDrawingRound&) = delete;
};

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

// For tests: another bound of copies as drawn while it lives, then the
// constant again.
class ScopedDrawnCopyBudget {
public:
    explicit ScopedDrawnCopyBudget(std::size_t bytes);
    ~ScopedDrawnCopyBudget();
    ScopedDrawnCopyBudget(const ScopedDrawnCopyBudget&) = delete;
    ScopedDrawnCopyBudget& operator=(const ScopedDrawnCopyBudget&) = delete;

private:
    std::size_t m_previous;
};

// For tests: another least size of frames drawn through copies while it
// lives, then the constant again.
class ScopedDrawnCopyLeastBytes {
public:
    explicit ScopedDrawnCopyLeastBytes(std::size_t bytes);
    ~ScopedDrawnCopyLeastBytes();
    ScopedDrawnCopyLeastBytes(const ScopedDrawnCopyLeastBytes&) = delete;
    ScopedDrawnCopyLeastBytes& operator=(const ScopedDrawnCopyLeastBytes&) = delete;

private:
    std::size_t m_previous;
};

}  // namespace platform::gdiplus
