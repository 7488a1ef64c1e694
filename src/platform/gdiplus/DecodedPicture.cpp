#include "platform/gdiplus/DecodedPicture.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "platform/base/HeldMemory.h"
#include "platform/gdi/ImageSurface.h"

namespace platform::gdiplus {

cairo_surface_t* SurfaceFromPixels(int width, int height, const std::uint32_t* pixels) {
    cairo_surface_t* surface = platform::gdi::CreateImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        std::memcpy(data + static_cast<std::size_t>(y) * stride, pixels + static_cast<std::size_t>(y) * width,
                    static_cast<std::size_t>(width) * 4);
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

DecodedFrames::DecodedFrames(std::vector<cairo_surface_t*> surfaces) : m_surfaces(std::move(surfaces)) {
    for (cairo_surface_t* surface : m_surfaces) {
        m_bytes += static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                   static_cast<std::size_t>(cairo_image_surface_get_height(surface));
    }
}

DecodedFrames::~DecodedFrames() {
    for (cairo_surface_t* surface : m_surfaces) {
        cairo_surface_destroy(surface);
    }
}

DrawnCopy::DrawnCopy(cairo_surface_t* surface, DrawnArea area) : m_surface(surface), m_area(area) {}

DrawnCopy::~DrawnCopy() {
    cairo_surface_destroy(m_surface);
}

// A kept copy as drawn, in the list of every picture's copies.
struct DrawnEntry {
    DecodedPicture* owner = nullptr;
    DrawnPlacement placement;
    std::shared_ptr<const DrawnCopy> copy;
    std::uint64_t usedInRound = 0;
};

namespace {

using Released = std::vector<std::shared_ptr<const DecodedFrames>>;
using ReleasedCopies = std::vector<std::shared_ptr<const DrawnCopy>>;

// A picture keeps this many copies as drawn at most (the sizes and places
// a control draws it at; more would be a picture drawn at ever new sizes).
constexpr std::size_t kDrawnCopiesPerPicture = 4;

std::atomic<std::uint64_t> g_decodes{0};
std::atomic<std::size_t> g_drawnCopyLeastBytes{kDrawnCopyLeastBytes};

std::optional<Picture> DecodeCounted(const DecodedPicture::Bytes& bytes) {
    g_decodes.fetch_add(1, std::memory_order_relaxed);
    return DecodePicture(bytes->data(), bytes->size());
}

// The pixels of the picture a thread read last through a raw pointer:
// they stay alive until that thread reads another picture's pixels. A
// picture the budget let go of reads them again rather than decoding.
thread_local std::shared_ptr<const DecodedFrames> t_lastReadPixels;
thread_local std::uint64_t t_lastReadPicture = 0;
std::atomic<std::uint64_t> g_pictureIds{0};

// Frees the pixels a surface was made over, with the surface's last reference.
const cairo_user_data_key_t kAdoptedPixelsKey{};

// A surface over the frame's own pixels (rows of width words are cairo's
// ARGB32 rows), which it keeps until its last reference goes; a copy when
// cairo lays rows out otherwise.
cairo_surface_t* SurfaceOverPixels(PictureFrame& frame) {
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, frame.width) != frame.width * 4) {
        return SurfaceFromPixels(frame.width, frame.height, frame.pixels.data());
    }
    std::uint32_t* pixels = frame.pixels.release();
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                            frame.width, frame.height, frame.width * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kAdoptedPixelsKey, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::free(pixels);
        return nullptr;
    }
    return surface;
}

// The decoder's frames as surfaces over their pixels; null when one found
// no memory.
std::shared_ptr<const DecodedFrames> SurfacesOf(Picture& picture) {
    std::vector<cairo_surface_t*> surfaces;
    surfaces.reserve(picture.frames.size());
    for (PictureFrame& frame : picture.frames) {
        cairo_surface_t* surface = SurfaceOverPixels(frame);
        if (!surface) {
            for (cairo_surface_t* made : surfaces) {
                cairo_surface_destroy(made);
            }
            return nullptr;
        }
        surfaces.push_back(surface);
    }
    return std::make_shared<const DecodedFrames>(std::move(surfaces));
}

}  // namespace

// The pictures whose pixels are held and charged, read most recently first,
// and what they hold together. Past the limit, the least recently read go
// (never the one being charged or read).
class DecodedPixelBudget {
public:
    static DecodedPixelBudget& Instance() {
        // Never destroyed: pictures may outlive every other static.
        static DecodedPixelBudget* budget = new DecodedPixelBudget();
        return *budget;
    }

    std::mutex& Lock() { return m_lock; }

    // Holding the lock: the picture's pixels (new ones charged, not written
    // ones) as read most recently; what goes past the limit into released.
    // New pixels that find no room beside what the round read go too, but
    // for those of a picture drawn through copies, which the round holds
    // beside the copies while they have room.
    void Touch(DecodedPicture& picture, Released& released) {
        if (picture.m_written) {
            return;
        }
        // Read between rounds (by a load): kept for the round that follows,
        // the paint the load is for, as read in it.
        picture.m_readInRound = m_roundDepth > 0 ? m_round : m_round + 1;
        if (picture.m_listed) {
            m_recent.splice(m_recent.begin(), m_recent, picture.m_place);
            return;
        }
        if (picture.m_heldForRound) {
            m_roundHeld.splice(m_roundHeld.begin(), m_roundHeld, picture.m_roundPlace);
            return;
        }
        m_recent.push_front(&picture);
        picture.m_place = m_recent.begin();
        picture.m_listed = true;
        Charge(picture.m_pixels->Bytes());
        LetGoPast(m_limit, &picture, released);
        if (Over(m_limit) && picture.m_listed) {
            Discharge(picture.m_pixels->Bytes());
            m_recent.erase(picture.m_place);
            picture.m_listed = false;
            if (!HoldForRound(picture)) {
                released.push_back(std::move(picture.m_pixels));
            }
        }
    }

    void BeginRound() {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_roundDepth++ == 0) {
            ++m_round;
        }
    }

    void EndRound() {
        Released released;
        const std::lock_guard<std::mutex> hold(m_lock);
        if (--m_roundDepth == 0) {
            while (!m_roundHeld.empty()) {
                LetGoHeld(*m_roundHeld.back(), released);
            }
        }
    }

    // Holding the lock: the picture leaves the list and its charge.
    void Forget(DecodedPicture& picture) {
        if (picture.m_heldForRound) {
            DischargeHeld(picture);
            return;
        }
        if (!picture.m_listed) {
            return;
        }
        Discharge(picture.m_pixels->Bytes());
        m_recent.erase(picture.m_place);
        picture.m_listed = false;
    }

    // Holding the lock: whether pixels of that size fit beside those held.
    // The pixels fit too beside what the process holds in all.
    bool Fits(std::size_t bytes) const {
        return bytes <= m_limit && m_charged <= m_limit - bytes && platform::HeldMemoryHasRoom(bytes);
    }

    std::size_t Charged() {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_charged;
    }

    // Holding the lock: the picture's copy as drawn kept (most recently
    // used), one of the same placement and what goes past the bounds into
    // released.
    void KeepDrawn(DecodedPicture& picture, const DrawnPlacement& placement,
                   std::shared_ptr<const DrawnCopy> copy, ReleasedCopies& released,
                   Released& releasedPixels) {
        for (auto at = picture.m_drawn.begin(); at != picture.m_drawn.end(); ++at) {
            if ((*at)->placement == placement) {
                DropDrawn(**at, released);
                break;
            }
        }
        m_drawnCharged += copy->Bytes();
        m_drawnShare.Charge(copy->Bytes());
        m_drawnRecent.push_front(DrawnEntry{&picture, placement, std::move(copy), m_round});
        picture.m_drawn.insert(picture.m_drawn.begin(), m_drawnRecent.begin());
        if (picture.m_drawn.size() > kDrawnCopiesPerPicture) {
            DropDrawn(*picture.m_drawn.back(), released);
        }
        // Pixels the round holds go first: a copy serves later paints too.
        while (DrawnOver() && !m_roundHeld.empty()) {
            ++m_steps;
            LetGoHeld(*m_roundHeld.back(), releasedPixels);
        }
        // Then the least recently used, never one the round used; when
        // only those are left, the new copy serves its draw alone. What the
        // round used lies at the front, so the first of it met ends the walk.
        while (DrawnOver() && !m_drawnRecent.empty()) {
            ++m_steps;
            if (InRound(m_drawnRecent.back().usedInRound)) {
                break;
            }
            DropDrawn(m_drawnRecent.back(), released);
        }
        if (DrawnOver() && !m_drawnRecent.empty()) {
            DropDrawn(m_drawnRecent.front(), released);
        }
    }

    // Holding the lock: the copy of the picture drawn with the placement
    // over at least the area, as used most recently; null when none.
    std::shared_ptr<const DrawnCopy> FindDrawn(DecodedPicture& picture, const DrawnPlacement& placement,
                                               const DrawnArea& area) {
        for (auto at = picture.m_drawn.begin(); at != picture.m_drawn.end(); ++at) {
            const auto entry = *at;
            if (entry->placement == placement && entry->copy->Area().Contains(area)) {
                entry->usedInRound = m_round;
                m_drawnRecent.splice(m_drawnRecent.begin(), m_drawnRecent, entry);
                std::rotate(picture.m_drawn.begin(), at, at + 1);
                return entry->copy;
            }
        }
        return nullptr;
    }

    // Holding the lock: every copy of the picture goes.
    void ForgetDrawn(DecodedPicture& picture, ReleasedCopies& released) {
        while (!picture.m_drawn.empty()) {
            DropDrawn(*picture.m_drawn.back(), released);
        }
    }

    std::size_t DrawnCharged() {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_drawnCharged;
    }

    std::uint64_t Steps() {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_steps;
    }

    std::size_t SetDrawnLimit(std::size_t limit) {
        ReleasedCopies released;
        Released releasedPixels;
        const std::lock_guard<std::mutex> hold(m_lock);
        const std::size_t previous = m_drawnLimit;
        m_drawnLimit = limit;
        while (m_drawnCharged > m_drawnLimit && !m_roundHeld.empty()) {
            LetGoHeld(*m_roundHeld.back(), releasedPixels);
        }
        while (m_drawnCharged > m_drawnLimit && !m_drawnRecent.empty()) {
            DropDrawn(m_drawnRecent.back(), released);
        }
        return previous;
    }

    std::size_t SetLimit(std::size_t limit) {
        Released released;
        const std::lock_guard<std::mutex> hold(m_lock);
        const std::size_t previous = m_limit;
        m_limit = limit;
        LetGoPast(m_limit, nullptr, released);
        return previous;
    }

private:
    DecodedPixelBudget() = default;

    bool InRound(std::uint64_t round) const { return m_roundDepth > 0 && round == m_round; }

    // Past the limit, or past what the process may hold in all.
    bool Over(std::size_t limit) const { return m_charged > limit || platform::HeldMemoryOver(); }
    bool DrawnOver() const { return m_drawnCharged > m_drawnLimit || platform::HeldMemoryOver(); }

    void Charge(std::size_t bytes) {
        m_charged += bytes;
        m_share.Charge(bytes);
    }

    void Discharge(std::size_t bytes) {
        m_charged -= bytes;
        m_share.Give(bytes);
    }

    // The pictures read least recently go until what is held fits the
    // limit. Every picture read in the round or since the round before it
    // ended, and the one being read, lies in front of all others (each read
    // moves its picture to the front), so the first of them met ends the
    // walk: none of them may go.
    void LetGoPast(std::size_t limit, const DecodedPicture* spared, Released& released) {
        while (Over(limit) && !m_recent.empty()) {
            DecodedPicture* picture = m_recent.back();
            ++m_steps;
            if (picture == spared || InRound(picture->m_readInRound)) {
                return;
            }
            Discharge(picture->m_pixels->Bytes());
            released.push_back(std::move(picture->m_pixels));
            picture->m_listed = false;
            m_recent.pop_back();
        }
    }

    // Holding the lock: new pixels of a picture drawn through copies that
    // found no room in the budget are held while the round lasts, charged
    // beside the copies as drawn, when those have room for them: a paint
    // drawing the picture at several sizes, other pictures between, makes
    // every copy from one decoding. False when they are not held.
    bool HoldForRound(DecodedPicture& picture) {
        const std::size_t bytes = picture.m_pixels->Bytes();
        if (m_roundDepth == 0 || !DrawnThroughCopies(picture) || bytes > m_drawnLimit ||
            m_drawnCharged > m_drawnLimit - bytes || !platform::HeldMemoryHasRoom(bytes)) {
            return false;
        }
        m_drawnCharged += bytes;
        m_drawnShare.Charge(bytes);
        m_roundHeld.push_front(&picture);
        picture.m_roundPlace = m_roundHeld.begin();
        picture.m_heldForRound = true;
        return true;
    }

    static bool DrawnThroughCopies(const DecodedPicture& picture) {
        for (std::size_t frame = 0; frame < picture.m_facts.size(); ++frame) {
            const DecodedFrameFacts& facts = picture.m_facts[frame];
            if (static_cast<std::size_t>(facts.width) * facts.height * 4 >=
                g_drawnCopyLeastBytes.load(std::memory_order_relaxed)) {
                return true;
            }
        }
        return false;
    }

    void DischargeHeld(DecodedPicture& picture) {
        const std::size_t bytes = picture.m_pixels->Bytes();
        m_drawnCharged -= bytes;
        m_drawnShare.Give(bytes);
        m_roundHeld.erase(picture.m_roundPlace);
        picture.m_heldForRound = false;
    }

    void LetGoHeld(DecodedPicture& picture, Released& released) {
        DischargeHeld(picture);
        released.push_back(std::move(picture.m_pixels));
    }

    void DropDrawn(DrawnEntry& entry, ReleasedCopies& released) {
        std::vector<std::list<DrawnEntry>::iterator>& owned = entry.owner->m_drawn;
        const auto place =
            std::find_if(owned.begin(), owned.end(), [&entry](const auto& at) { return &*at == &entry; });
        const std::list<DrawnEntry>::iterator at = *place;
        owned.erase(place);
        m_drawnCharged -= at->copy->Bytes();
        m_drawnShare.Give(at->copy->Bytes());
        released.push_back(std::move(at->copy));
        m_drawnRecent.erase(at);
    }

    std::mutex m_lock;
    std::list<DecodedPicture*> m_recent;
    std::size_t m_charged = 0;
    std::size_t m_limit = kDecodedPixelBudget;
    std::list<DrawnEntry> m_drawnRecent;
    // Pixels held for the round open now past the budget (read most
    // recently first), charged with the copies.
    std::list<DecodedPicture*> m_roundHeld;
    std::size_t m_drawnCharged = 0;
    std::size_t m_drawnLimit = kDrawnCopyBudget;
    // Both charged to what the process holds in all.
    platform::HeldMemoryShare m_share;
    platform::HeldMemoryShare m_drawnShare;
    // The round of drawing open now (while m_roundDepth > 0) or last.
    std::uint64_t m_round = 0;
    int m_roundDepth = 0;
    // Entries the budgets looked at while finding room, since the start.
    std::uint64_t m_steps = 0;
};

DecodedPicture::DecodedPicture(Bytes bytes, PictureFormat format, std::vector<DecodedFrameFacts> facts)
    : m_bytes(std::move(bytes)),
      m_id(g_pictureIds.fetch_add(1, std::memory_order_relaxed) + 1),
      m_format(format),
      m_facts(std::move(facts)) {}

std::shared_ptr<DecodedPicture> DecodedPicture::Decode(Bytes bytes, Outcome& outcome) {
    outcome = Outcome::NotAPicture;
    if (!bytes) {
        return nullptr;
    }
    if (std::shared_ptr<DecodedPicture> outlined = DecodeWhenRead(bytes)) {
        outcome = Outcome::Decoded;
        return outlined;
    }
    std::optional<Picture> decoded = DecodeCounted(bytes);
    if (!decoded || decoded->frames.empty()) {
        return nullptr;
    }
    std::shared_ptr<const DecodedFrames> pixels = SurfacesOf(*decoded);
    if (!pixels) {
        outcome = Outcome::OutOfMemory;
        return nullptr;
    }
    std::vector<DecodedFrameFacts> facts;
    facts.reserve(decoded->frames.size());
    for (const PictureFrame& frame : decoded->frames) {
        facts.push_back(DecodedFrameFacts{frame.width, frame.height, frame.delay, frame.opaque});
    }
    const PictureFormat format = decoded->format;
    decoded.reset();
    std::shared_ptr<DecodedPicture> picture(new DecodedPicture(std::move(bytes), format, std::move(facts)));
    outcome = Outcome::Decoded;
    // Kept when they fit beside what is held; otherwise let go at once (they
    // were decoded to learn whether the bytes decode), so that a load of
    // more than the budget leaves the pictures loaded first for the paint
    // that follows instead of making every one of them decode again.
    const std::lock_guard<std::mutex> hold(DecodedPixelBudget::Instance().Lock());
    if (DecodedPixelBudget::Instance().Fits(pixels->Bytes())) {
        Released released;
        picture->m_pixels = std::move(pixels);
        DecodedPixelBudget::Instance().Touch(*picture, released);
    }
    return picture;
}

// A still picture whose pixels would find no room beside those held is
// not decoded now: they would be let go at once, and the paint that
// follows would decode it again. Its headers tell its format and size; the
// pixels are decoded when first read (whether they are wholly opaque, when
// the headers do not tell, is learnt then). Null for any other picture.
std::shared_ptr<DecodedPicture> DecodedPicture::DecodeWhenRead(const Bytes& bytes) {
    const std::optional<StillOutline> outline = ReadStillOutline(bytes->data(), bytes->size());
    if (!outline) {
        return nullptr;
    }
    const std::size_t pixelBytes = static_cast<std::size_t>(outline->width) * outline->height * 4;
    {
        const std::lock_guard<std::mutex> hold(DecodedPixelBudget::Instance().Lock());
        if (DecodedPixelBudget::Instance().Fits(pixelBytes)) {
            return nullptr;
        }
    }
    std::shared_ptr<DecodedPicture> picture(new DecodedPicture(
        bytes, outline->format, {DecodedFrameFacts{outline->width, outline->height, 0, outline->opaque}}));
    picture->m_neverDecoded = true;
    return picture;
}

DecodedPicture::~DecodedPicture() {
    std::shared_ptr<const DecodedFrames> pixels;
    ReleasedCopies copies;
    {
        DecodedPixelBudget& budget = DecodedPixelBudget::Instance();
        const std::lock_guard<std::mutex> hold(budget.Lock());
        budget.Forget(*this);
        budget.ForgetDrawn(*this, copies);
        pixels = std::move(m_pixels);
    }
    if ((pixels && t_lastReadPixels == pixels) || t_lastReadPicture == m_id) {
        t_lastReadPixels.reset();
        t_lastReadPicture = 0;
    }
}

std::shared_ptr<DecodedPicture> DecodedPicture::Copy() const {
    std::shared_ptr<DecodedPicture> copy(new DecodedPicture(m_bytes, m_format, m_facts));
    const std::lock_guard<std::mutex> hold(DecodedPixelBudget::Instance().Lock());
    copy->m_neverDecoded = m_neverDecoded;
    copy->m_undecodable = m_undecodable;
    copy->m_learntOpaque.store(m_learntOpaque.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return copy;
}

bool DecodedPicture::Opaque(std::size_t frame) const {
    return frame < m_facts.size() &&
           (m_facts[frame].opaque || m_learntOpaque.load(std::memory_order_relaxed));
}

// Whether a decoding gave the frames the facts tell of.
bool DecodedPicture::AsOutlined(const Picture& decoded) const {
    if (decoded.frames.size() != m_facts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_facts.size(); ++i) {
        if (decoded.frames[i].width != m_facts[i].width || decoded.frames[i].height != m_facts[i].height) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<const DecodedFrames> DecodedPicture::Frames() {
    DecodedPixelBudget& budget = DecodedPixelBudget::Instance();
    Released released;
    {
        const std::lock_guard<std::mutex> hold(budget.Lock());
        if (m_pixels) {
            std::shared_ptr<const DecodedFrames> read = m_pixels;
            budget.Touch(*this, released);
            return read;
        }
        if (m_undecodable) {
            return nullptr;
        }
    }
    if (t_lastReadPicture == m_id && t_lastReadPixels) {
        return t_lastReadPixels;
    }
    // Decoded outside the lock; the same bytes give the same pixels, so
    // when another thread decoded them meanwhile, either copy will do.
    std::optional<Picture> decoded = DecodeCounted(m_bytes);
    if (!decoded || !AsOutlined(*decoded)) {
        // Bytes only outlined, which turn out damaged, are not decoded
        // again; bytes that decoded before failed for want of memory.
        const std::lock_guard<std::mutex> hold(budget.Lock());
        m_undecodable = m_neverDecoded;
        return nullptr;
    }
    if (m_facts.size() == 1 && decoded->frames[0].opaque) {
        m_learntOpaque.store(true, std::memory_order_relaxed);
    }
    std::shared_ptr<const DecodedFrames> pixels = SurfacesOf(*decoded);
    decoded.reset();
    if (!pixels) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> hold(budget.Lock());
    if (!m_pixels) {
        m_pixels = std::move(pixels);
    }
    m_neverDecoded = false;
    // Held for the reader though the budget let them go at once.
    std::shared_ptr<const DecodedFrames> read = m_pixels;
    budget.Touch(*this, released);
    return read;
}

cairo_surface_t* DecodedPicture::Surface(std::size_t frame) {
    std::shared_ptr<const DecodedFrames> pixels = Frames();
    if (!pixels) {
        return nullptr;
    }
    t_lastReadPixels = pixels;
    t_lastReadPicture = m_id;
    return pixels->Surface(frame);
}

void DecodedPicture::KeepForWriting() {
    DecodedPixelBudget& budget = DecodedPixelBudget::Instance();
    std::shared_ptr<const DecodedFrames> read;
    {
        const std::lock_guard<std::mutex> hold(budget.Lock());
        if (m_written) {
            return;
        }
        read = m_pixels;
    }
    if (!read) {
        // Read outside the lock; the budget may have let them go at once.
        read = Frames();
        if (!read) {
            return;
        }
    }
    ReleasedCopies copies;
    const std::lock_guard<std::mutex> hold(budget.Lock());
    if (m_written) {
        return;
    }
    // Written pixels are drawn as they are now, not as copied.
    budget.Forget(*this);
    budget.ForgetDrawn(*this, copies);
    if (!m_pixels) {
        m_pixels = std::move(read);
    }
    m_written = true;
}

bool DecodedPicture::Written() const {
    const std::lock_guard<std::mutex> hold(DecodedPixelBudget::Instance().Lock());
    return m_written;
}

bool DecodedPicture::DrawsFromCopies(std::size_t frame) const {
    if (frame >= m_facts.size()) {
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(m_facts[frame].width) * m_facts[frame].height * 4;
    return bytes >= g_drawnCopyLeastBytes.load(std::memory_order_relaxed) && !Written();
}

std::shared_ptr<const DrawnCopy> DecodedPicture::FindDrawn(const DrawnPlacement& placement,
                                                           const DrawnArea& area) {
    DecodedPixelBudget& budget = DecodedPixelBudget::Instance();
    const std::lock_guard<std::mutex> hold(budget.Lock());
    return budget.FindDrawn(*this, placement, area);
}

void DecodedPicture::KeepDrawn(const DrawnPlacement& placement, std::shared_ptr<const DrawnCopy> copy) {
    ReleasedCopies released;
    Released releasedPixels;
    DecodedPixelBudget& budget = DecodedPixelBudget::Instance();
    const std::lock_guard<std::mutex> hold(budget.Lock());
    budget.KeepDrawn(*this, placement, std::move(copy), released, releasedPixels);
}

std::size_t DecodedPixelBytes() {
    return DecodedPixelBudget::Instance().Charged();
}

std::size_t DrawnCopyBytes() {
    return DecodedPixelBudget::Instance().DrawnCharged();
}

std::uint64_t PictureDecodeCount() {
    return g_decodes.load(std::memory_order_relaxed);
}

std::uint64_t DecodedBudgetSteps() {
    return DecodedPixelBudget::Instance().Steps();
}

ScopedDecodedPixelBudget::ScopedDecodedPixelBudget(std::size_t bytes)
    : m_previous(DecodedPixelBudget::Instance().SetLimit(bytes)) {}

ScopedDecodedPixelBudget::~ScopedDecodedPixelBudget() {
    DecodedPixelBudget::Instance().SetLimit(m_previous);
}

ScopedDrawingRound::ScopedDrawingRound() {
    DecodedPixelBudget::Instance().BeginRound();
}

ScopedDrawingRound::~ScopedDrawingRound() {
    DecodedPixelBudget::Instance().EndRound();
}

ScopedDrawnCopyBudget::ScopedDrawnCopyBudget(std::size_t bytes)
    : m_previous(DecodedPixelBudget::Instance().SetDrawnLimit(bytes)) {}

ScopedDrawnCopyBudget::~ScopedDrawnCopyBudget() {
    DecodedPixelBudget::Instance().SetDrawnLimit(m_previous);
}

ScopedDrawnCopyLeastBytes::ScopedDrawnCopyLeastBytes(std::size_t bytes)
    : m_previous(g_drawnCopyLeastBytes.exchange(bytes)) {}

ScopedDrawnCopyLeastBytes::~ScopedDrawnCopyLeastBytes() {
    g_drawnCopyLeastBytes.store(m_previous);
}

}  // namespace platform::gdiplus
