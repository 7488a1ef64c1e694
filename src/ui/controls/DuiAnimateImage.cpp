#include "ui/controls/DuiAnimateImage.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "platform/file/BoundedFile.h"
#include "platform/file/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageDecoder.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiAnimateImage> g_animateImageSlot(DuiControlTable::Builtin);

// The widest memory bitmap the platform makes, and the most pixels the
// frames kept side by side may hold (as many as one decoded picture).
constexpr int kWidestFrameStrip = 32767;
constexpr std::int64_t kMostFramePixels = platform::gdiplus::kMaxPicturePixels;

// Header (6 bytes) and logical screen descriptor (7 bytes).
constexpr std::size_t kScreenHeaderSize = 13;

int ReadU16(const BYTE* at) {
    return at[0] | (at[1] << 8);
}

// Bytes of the colour table that a packed byte announces (bit 7, size in
// bits 0-2), 0 when there is none.
std::size_t ColorTableSize(BYTE packed) {
    return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0u;
}

// The blocks of one frame: optional graphic control extension, then an
// image descriptor with its data or a plain-text extension.
struct GifUnit {
    std::size_t start = 0;  // the graphic control extension, else the image block
    std::size_t end = 0;    // just after the image data
    long graphicControl = -1;
    long image = -1;
    bool plainText = false;
};

// Walks the blocks of a GIF; every read stays inside the data.
class GifWalker {
public:
    GifWalker(const BYTE* data, std::size_t size, std::size_t start)
        : m_data(data), m_size(size), m_position(start) {}

    // The next frame unit; false at the trailer, at an unknown or damaged
    // block, or where the next block would pass the end of the data.
    bool NextUnit(GifUnit& unit) {
        unit = GifUnit{};
        if (!SkipSideExtensions()) {
            return false;
        }
        if (Kind() == GifBlockGraphicControl) {
            unit.graphicControl = static_cast<long>(m_position);
            if (!Advance(GifBlockGraphicControl) || !SkipSideExtensions()) {
                return false;
            }
        }
        const GifBlockKind kind = Kind();
        if (kind != GifBlockImage && kind != GifBlockPlainText) {
            return false;
        }
        unit.plainText = kind == GifBlockPlainText;
        unit.image = unit.plainText ? -1 : static_cast<long>(m_position);
        unit.start = unit.graphicControl >= 0 ? static_cast<std::size_t>(unit.graphicControl) : m_position;
        if (!Advance(kind)) {
            return false;
        }
        unit.end = m_position;
        return true;
    }

private:
    GifBlockKind Kind() const {
        if (m_position >= m_size) {
            return GifBlockUnknown;
        }
        switch (m_data[m_position]) {
            case 0x2C:
                return GifBlockImage;
            case 0x3B:
                return GifBlockTrailer;
            case 0x21:
                if (m_position + 1 >= m_size) {
                    return GifBlockUnknown;
                }
                switch (m_data[m_position + 1]) {
                    case 0xFF:
                        return GifBlockApplication;
                    case 0xFE:
                        return GifBlockComment;
                    case 0xF9:
                        return GifBlockGraphicControl;
                    case 0x01:
                        return GifBlockPlainText;
                    default:
                        return GifBlockUnknown;
                }
            default:
                return GifBlockUnknown;
        }
    }

    // Length of a data sub-block chain including its zero terminator; -1
    // when it runs past the end.
    long ChainLength(std::size_t at) const {
        long total = 0;
        while (at < m_size) {
            const BYTE length = m_data[at];
            total += length + 1;
            if (length == 0) {
                return total;
            }
            at += length + 1u;
        }
        return -1;
    }

    long WithChain(long fixed, std::size_t chainAt) const {
        const long chain = ChainLength(chainAt);
        return chain < 0 ? -1 : fixed + chain;
    }

    long BlockLength(GifBlockKind kind) const {
        const std::size_t p = m_position;
        switch (kind) {
            case GifBlockApplication:
                return WithChain(14, p + 14);
            case GifBlockComment:
                return WithChain(2, p + 2);
            case GifBlockGraphicControl:
                return 8;
            case GifBlockPlainText:
                return WithChain(15, p + 15);
            case GifBlockImage: {
                if (p + 9 >= m_size) {
                    return -1;
                }
                const std::size_t localTable = ColorTableSize(m_data[p + 9]);
                return WithChain(static_cast<long>(11 + localTable), p + 11 + localTable);
            }
            case GifBlockTrailer:
                return 1;
            default:
                return -1;
        }
    }

    bool Advance(GifBlockKind kind) {
        const long length = BlockLength(kind);
        if (length <= 0 || m_position + static_cast<std::size_t>(length) > m_size) {
            return false;
        }
        m_position += static_cast<std::size_t>(length);
        return true;
    }

    // Application and comment extensions around a frame's blocks.
    bool SkipSideExtensions() {
        for (GifBlockKind kind = Kind(); kind == GifBlockApplication || kind == GifBlockComment;
             kind = Kind()) {
            if (!Advance(kind)) {
                return false;
            }
        }
        return true;
    }

    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_position;
};

}  // namespace

namespace {

// The pixels the split frames of every GIF held by a control keep, all
// windows together (UI thread, atomic for safety): shared by many windows,
// they are charged once, to the process, not to a window.
constexpr std::int64_t kMostSplitFramePixels = std::int64_t{1} << 26;
std::atomic<std::int64_t> g_splitFramePixels{0};
std::atomic<std::int64_t> g_splitFrameBound{kMostSplitFramePixels};

}  // namespace

// A GIF's frames as its file's version gave them, shared by every control
// that names that version: the decoded pixels lie side by side in strips.
struct GifAnimation {
    GifAnimation() = default;
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;
    ~GifAnimation() { g_splitFramePixels -= chargedPixels; }

    // Charges a picture about to be kept; false when it passes the bound
    // beside what every GIF keeps.
    bool Charge(std::int64_t pixels) {
        std::int64_t held = g_splitFramePixels.load();
        do {
            if (held + pixels > g_splitFrameBound.load()) {
                return false;
            }
        } while (!g_splitFramePixels.compare_exchange_weak(held, held + pixels));
        chargedPixels += pixels;
        return true;
    }

    std::vector<GifFrame> frames;
    std::vector<std::unique_ptr<Gdiplus::Image>> strips;
    std::int64_t chargedPixels = 0;
};

namespace {

// What a file named as a GIF gave: nothing read, nothing to show, a still
// picture (anything but a GIF of two frames or more), or the animation;
// with the logical screen when the file is a GIF.
struct GifOutcome {
    enum class Kind { Unread, Failed, Still, Animated };
    Kind kind = Kind::Unread;
    // A GIF shown still because the frames of every GIF left no room: what
    // they held then (-1 otherwise). It is split again once they hold less.
    std::int64_t heldWithoutRoom = -1;
    bool hasScreen = false;
    SIZE screen{0, 0};
    std::shared_ptr<const GifAnimation> animation;
};

// Splitting and decoding a frame costs about as much as this many pixels
// of its own.
constexpr std::int64_t kLeastFrameCost = 4096;
// The most pixels one strip of frames holds (16 MB).
constexpr std::int64_t kMostStripPixels = std::int64_t{1} << 22;

// One frame's pixels as an image of their own, over the strip's memory (the
// strip outlives the drawing that uses it).
class FramePixels final : public Gdiplus::Image {
public:
    explicit FramePixels(const GifFrame& frame) {
        cairo_surface_t* strip = frame.image->Surface();
        if (strip == nullptr) {
            return;
        }
        if (frame.stripLeft == 0 && cairo_image_surface_get_width(strip) == frame.pixelWidth &&
            cairo_image_surface_get_height(strip) == frame.pixelHeight) {
            SetSingleFrame(cairo_surface_reference(strip));
            return;
        }
        unsigned char* start = cairo_image_surface_get_data(strip) + std::size_t{4} * frame.stripLeft;
        SetSingleFrame(cairo_image_surface_create_for_data(start, CAIRO_FORMAT_ARGB32, frame.pixelWidth,
                                                           frame.pixelHeight,
                                                           cairo_image_surface_get_stride(strip)));
    }
};

// Lays decoded frames side by side, slotWidth x slotHeight each, in strips
// of at most perStrip frames; a frame that fits no slot keeps its own image.
class FrameStrips {
public:
    FrameStrips(GifAnimation& animation, int slotWidth, int slotHeight, int frames)
        : m_animation(animation), m_slotWidth(slotWidth), m_slotHeight(slotHeight), m_frames(frames) {
        const std::int64_t slotPixels = std::max<std::int64_t>(1, std::int64_t{slotWidth} * slotHeight);
        m_perStrip = static_cast<int>(
            std::max<std::int64_t>(1, std::min<std::int64_t>(kWidestFrameStrip / std::max(1, slotWidth),
                                                             kMostStripPixels / slotPixels)));
    }

    // Whether frame `index` may be made: the strip it starts is charged
    // here; false when the frames of every GIF have no room for it.
    bool Open(int index) {
        if (index % m_perStrip != 0) {
            return true;
        }
        const int count = std::min(m_perStrip, m_frames - index);
        if (!m_animation.Charge(std::int64_t{count} * m_slotWidth * m_slotHeight)) {
            return false;
        }
        StartStrip(count);
        return true;
    }

    // Places frame `index` (decoded, or null) into its slot.
    void Place(int index, std::unique_ptr<Gdiplus::Image> decoded, GifFrame& frame) {
        if (!decoded || decoded->Surface() == nullptr) {
            return;
        }
        cairo_surface_t* pixels = decoded->Surface();
        const int width = cairo_image_surface_get_width(pixels);
        const int height = cairo_image_surface_get_height(pixels);
        frame.pixelWidth = width;
        frame.pixelHeight = height;
        if (!m_strip || width > m_slotWidth || height > m_slotHeight ||
            cairo_image_surface_get_format(pixels) != CAIRO_FORMAT_ARGB32) {
            if (!m_animation.Charge(std::int64_t{width} * height)) {
                return;
            }
            frame.image = decoded.get();
            m_animation.strips.push_back(std::move(decoded));
            return;
        }
        cairo_surface_t* target = m_strip->Surface();
        cairo_surface_flush(pixels);
        cairo_surface_flush(target);
        const int left = (index % m_perStrip) * m_slotWidth;
        const int sourceStride = cairo_image_surface_get_stride(pixels);
        const int targetStride = cairo_image_surface_get_stride(target);
        const unsigned char* from = cairo_image_surface_get_data(pixels);
        unsigned char* to = cairo_image_surface_get_data(target) + std::size_t{4} * left;
        for (int row = 0; row < height; ++row) {
            std::memcpy(to + std::size_t(row) * targetStride, from + std::size_t(row) * sourceStride,
                        std::size_t{4} * width);
        }
        m_strip->MarkDirty();
        frame.image = m_strip;
        frame.stripLeft = left;
    }

private:
    void StartStrip(int count) {
        m_strip = nullptr;
        auto strip = std::make_unique<Gdiplus::Bitmap>(count * m_slotWidth, m_slotHeight);
        if (strip->GetLastStatus() != Gdiplus::Ok || strip->Surface() == nullptr) {
            return;
        }
        m_strip = strip.get();
        m_animation.strips.push_back(std::move(strip));
    }

    GifAnimation& m_animation;
    int m_slotWidth;
    int m_slotHeight;
    int m_frames;
    int m_perStrip = 1;
    Gdiplus::Image* m_strip = nullptr;
};

// The frame units of a GIF, at most `most` (and whether there were more).
std::vector<GifUnit> WalkUnits(const BYTE* data, std::size_t size, std::size_t headerSize, int most,
                               bool& cut) {
    std::vector<GifUnit> units;
    cut = false;
    GifWalker walker(data, size, headerSize);
    for (GifUnit unit; walker.NextUnit(unit);) {
        if (static_cast<int>(units.size()) >= most) {
            cut = true;
            break;
        }
        units.push_back(unit);
    }
    return units;
}

// Whether a unit's image lies on the logical screen with pixels of its own;
// the decoder makes nothing of any other unit.
bool HasOwnPixels(const BYTE* data, const GifUnit& unit, SIZE screen) {
    if (unit.image < 0) {
        return false;  // a plain-text frame has no image
    }
    const std::size_t d = static_cast<std::size_t>(unit.image);
    const int left = ReadU16(data + d + 1);
    const int top = ReadU16(data + d + 3);
    const int width = ReadU16(data + d + 5);
    const int height = ReadU16(data + d + 7);
    return width > 0 && height > 0 && left + width <= screen.cx && top + height <= screen.cy;
}

// The largest frame of the units, which a strip's slot must hold.
SIZE LargestFrame(const BYTE* data, const std::vector<GifUnit>& units, SIZE screen) {
    SIZE largest{1, 1};
    for (const GifUnit& unit : units) {
        if (HasOwnPixels(data, unit, screen)) {
            const std::size_t d = static_cast<std::size_t>(unit.image);
            largest.cx = std::max<LONG>(largest.cx, ReadU16(data + d + 5));
            largest.cy = std::max<LONG>(largest.cy, ReadU16(data + d + 7));
        }
    }
    return largest;
}

// A unit as a GIF of its own whose logical screen is the frame's rectangle,
// the frame at its corner: the decoder gives the frame's own pixels, as it
// gives them in place on the whole screen, without the rest of the screen.
void MakeStandaloneFrame(const BYTE* data, std::size_t headerSize, const GifUnit& unit,
                         std::vector<BYTE>& standalone) {
    standalone.insert(standalone.end(), data, data + headerSize);
    const std::size_t d = static_cast<std::size_t>(unit.image);
    // The screen's width and height become the frame's.
    std::memcpy(standalone.data() + 6, data + d + 5, 4);
    const std::size_t image = standalone.size() + (d - unit.start);
    standalone.insert(standalone.end(), data + unit.start, data + unit.end);
    std::memset(standalone.data() + image + 1, 0, 4);  // left and top
    standalone.push_back(0x3B);
}

// The frames of a GIF of at least two units; null when none could be made.
// Frames stop where the frames of every GIF together reach their bound.
std::shared_ptr<const GifAnimation> SplitGifFrames(const BYTE* data, SIZE screen,
                                                   const std::vector<GifUnit>& units, BOOL colorManagement) {
    const std::size_t headerSize = kScreenHeaderSize + ColorTableSize(data[10]);
    auto animation = std::make_shared<GifAnimation>();
    const SIZE slot = LargestFrame(data, units, screen);
    FrameStrips strips(*animation, slot.cx, slot.cy, static_cast<int>(units.size()));
    std::vector<BYTE> standalone;
    for (const GifUnit& unit : units) {
        GifFrame frame;
        if (unit.graphicControl >= 0) {
            const std::size_t g = static_cast<std::size_t>(unit.graphicControl);
            frame.delay = ReadU16(data + g + 4);
            frame.disposalMethod = (data[g + 3] >> 2) & 7;
        }
        if (unit.image >= 0) {
            const std::size_t d = static_cast<std::size_t>(unit.image);
            frame.left = ReadU16(data + d + 1);
            frame.top = ReadU16(data + d + 3);
            frame.width = ReadU16(data + d + 5);
            frame.height = ReadU16(data + d + 7);
        } else {
            // A plain-text frame: its text grid is not an image rectangle,
            // so the frame covers the logical screen.
            frame.width = screen.cx;
            frame.height = screen.cy;
        }
        const int index = static_cast<int>(animation->frames.size());
        if (!strips.Open(index)) {
            break;
        }
        std::unique_ptr<Gdiplus::Image> decoded;
        if (HasOwnPixels(data, unit, screen)) {
            try {
                standalone.clear();
                standalone.reserve(headerSize + (unit.end - unit.start) + 1);
            } catch (const std::bad_alloc&) {
                break;
            }
            MakeStandaloneFrame(data, headerSize, unit, standalone);
            Gdiplus::Image* image = nullptr;
            LoadImageFromMemory(standalone.data(), static_cast<UINT>(standalone.size()), colorManagement,
                                image);
            decoded.reset(image);
        }
        strips.Place(index, std::move(decoded), frame);
        animation->frames.push_back(frame);
    }
    if (animation->frames.empty()) {
        return nullptr;
    }
    return animation;
}

// What the bytes of a file named as a GIF give.
GifOutcome JudgeGifBytes(const CString& path, const BYTE* data, std::size_t size, BOOL colorManagement) {
    GifOutcome outcome;
    const bool isGif = size >= 3 && std::memcmp(data, "GIF", 3) == 0;
    if (!isGif) {
        outcome.kind = GifOutcome::Kind::Still;
        return outcome;
    }
    outcome.kind = GifOutcome::Kind::Failed;
    if (size < kScreenHeaderSize) {
        return outcome;
    }
    const std::size_t headerSize = kScreenHeaderSize + ColorTableSize(data[10]);
    outcome.hasScreen = true;
    outcome.screen.cx = ReadU16(data + 6);
    outcome.screen.cy = ReadU16(data + 8);
    const int most = CDuiAnimateImage::MostFramesFor(outcome.screen.cx, outcome.screen.cy);
    bool cut = false;
    const std::vector<GifUnit> units = WalkUnits(data, size, headerSize, std::max(2, most), cut);
    if (units.empty()) {
        return outcome;
    }
    if (units.size() == 1) {
        outcome.kind = GifOutcome::Kind::Still;
        return outcome;
    }
    const std::vector<GifUnit> kept(units.begin(), units.begin() + std::min<std::size_t>(units.size(), most));
    if (cut || kept.size() < units.size()) {
        DuiSystem::LogEvent(
            DuiLogger::LevelError,
            L"CDuiAnimateImage::LoadGif %s kept the first %d frames, more pass the bound of frames", path,
            static_cast<int>(kept.size()));
    }
    if (kept.empty()) {
        return outcome;
    }
    outcome.animation = SplitGifFrames(data, outcome.screen, kept, colorManagement);
    if (!outcome.animation) {
        // No frame found room beside what every GIF keeps: the file shows
        // still, as a shared picture, until animations free frames.
        outcome.kind = GifOutcome::Kind::Still;
        outcome.heldWithoutRoom = g_splitFramePixels.load();
        return outcome;
    }
    if (outcome.animation->frames.size() < kept.size()) {
        DuiSystem::LogEvent(DuiLogger::LevelError,
                            L"CDuiAnimateImage::LoadGif %s kept the first %d frames, more pass the bound of "
                            L"the frames all animations keep",
                            path, static_cast<int>(outcome.animation->frames.size()));
    }
    outcome.kind = GifOutcome::Kind::Animated;
    return outcome;
}

// What each version of a file gave, by where it was found: disk files by
// their identity, package members by the package's opening. An animation
// stays while a control holds it.
struct GifSighting {
    platform::FileIdentity identity;
    GifOutcome outcome;  // the animation is not held here
    std::weak_ptr<const GifAnimation> animation;
};

struct GifSightings {
    std::mutex lock;
    std::map<std::wstring, GifSighting> bySource;
    std::size_t sweepAt = 64;
};

GifSightings& Sightings() {
    static GifSightings sightings;
    return sightings;
}

bool FindGifSighting(const std::wstring& source, const platform::FileIdentity& identity,
                     GifOutcome& outcome) {
    GifSightings& sightings = Sightings();
    const std::lock_guard<std::mutex> hold(sightings.lock);
    const auto found = sightings.bySource.find(source);
    if (found == sightings.bySource.end() || !(found->second.identity == identity)) {
        return false;
    }
    outcome = found->second.outcome;
    if (outcome.heldWithoutRoom >= 0 && g_splitFramePixels.load() < outcome.heldWithoutRoom) {
        return false;  // room returned: split it again
    }
    if (outcome.kind == GifOutcome::Kind::Animated) {
        outcome.animation = found->second.animation.lock();
        return outcome.animation != nullptr;
    }
    return true;
}

void RecordGifSighting(const std::wstring& source, const platform::FileIdentity& identity,
                       const GifOutcome& outcome) {
    GifSightings& sightings = Sightings();
    const std::lock_guard<std::mutex> hold(sightings.lock);
    GifSighting& sighting = sightings.bySource[source];
    sighting.identity = identity;
    sighting.outcome = outcome;
    sighting.outcome.animation.reset();
    sighting.animation = outcome.animation;
    if (sightings.bySource.size() >= sightings.sweepAt) {
        std::erase_if(sightings.bySource, [](const auto& item) {
            return item.second.outcome.kind == GifOutcome::Kind::Animated && item.second.animation.expired();
        });
        sightings.sweepAt = std::max<std::size_t>(64, sightings.bySource.size() * 2);
    }
}

// What the file gave, split once per version of the file (a version
// changed within the tick it was read in is read again by the next user).
GifOutcome SharedGifOutcome(const CString& path, BOOL colorManagement) {
    GifOutcome outcome;
    CString diskPath;
    const BYTE* memory = nullptr;
    UINT memorySize = 0;
    std::uint64_t package = 0;
    if (!DuiSystem::Instance()->LocateFileData(path, diskPath, memory, memorySize, package)) {
        return outcome;
    }
    platform::FileIdentity identity;
    std::wstring source;
    std::string resolved;
    if (memory) {
        // The package's bytes stay as they are while it is open.
        source = L"zip:" + std::wstring(path.GetString());
        identity.inode = static_cast<ino_t>(package);
        identity.size = memorySize;
    } else {
        source = L"file:" + std::wstring(diskPath.GetString());
        resolved = platform::ResolvePath(diskPath);
        if (platform::StatBoundedFile(resolved, platform::kMaxReadFileBytes, identity) !=
            platform::FileReadResult::Read) {
            return outcome;
        }
    }
    if ((!memory || package != 0) && FindGifSighting(source, identity, outcome)) {
        return outcome;
    }
    bool settled = memory && package != 0;
    std::vector<BYTE> bytes;
    if (!memory) {
        const platform::FileReadResult read = ReadJudgedFileVersion(resolved, bytes, identity, settled);
        if (read != platform::FileReadResult::Read) {
            DuiSystem::LogFileRefusal(L"DuiSystem::LoadFileData", diskPath, read);
            return outcome;
        }
        memory = bytes.data();
        memorySize = static_cast<UINT>(bytes.size());
    }
    static const BYTE kNothing = 0;
    outcome = JudgeGifBytes(path, memory ? memory : &kNothing, memorySize, colorManagement);
    if (settled) {
        RecordGifSighting(source, identity, outcome);
    }
    return outcome;
}

}  // namespace

CDuiAnimateImage::CDuiAnimateImage(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    SetImageCount(10);
}

CDuiAnimateImage::~CDuiAnimateImage() = default;

BOOL CDuiAnimateImage::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"animateimg") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

int CDuiAnimateImage::TicksForDelay(int delay) {
    return delay >= 1 ? (delay + 2) / 3 : 1;
}

HRESULT CDuiAnimateImage::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"img-gif") {
        return SetGifImage(value, loading);
    }
    if (name == L"index") {
        m_nIndex = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"maxindex") {
        return SetMaxIndex(value, loading);
    }
    if (name == L"timer-count") {
        m_nTimerCount = ParseLayoutCount(name, value, 0, kLayoutNumberBound);
        return 1;
    }
    if (name == L"run") {
        return SetRun(value, loading);
    }
    if (name == L"gif-extrude") {
        m_bExtrude = (StrToIntW(value.GetString()) > 0 || value == L"true") ? TRUE : FALSE;
        return 1;
    }
    return E_FAIL;
}

HRESULT CDuiAnimateImage::SetMaxIndex(const CString& value, BOOL loading) {
    if (value.IsEmpty() || m_pImage == nullptr) {
        return E_FAIL;
    }
    // No frame at all would leave nothing to cut the image by.
    if (ParseLayoutNumber(value) < 1) {
        return E_FAIL;
    }
    // A GIF has the frames it has; a strip no more frames than it has
    // columns of pixels (a narrower frame draws nothing).
    const int frames =
        m_bGif ? static_cast<int>(GetFrames().size()) : std::max(1, static_cast<int>(m_pImage->GetWidth()));
    const int count = ParseLayoutCount(L"maxindex", value, 1, frames);
    m_nMaxIndex = count;
    SetImageCount(count);
    if (!m_bGif) {
        m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth()) / count;
        m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
    }
    SetUpdate(FALSE);
    UpdateControl(TRUE);
    return loading ? 1 : 0;
}

HRESULT CDuiAnimateImage::SetRun(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    if (!m_bIsDisable) {
        const BOOL run = value == L"1" ? TRUE : FALSE;
        const bool changed = run != m_bRunTime;
        m_bRunTime = run;
        if (changed && IsControlVisible()) {
            UpdateControl(FALSE);
        }
    }
    return loading ? 1 : 0;
}

HRESULT CDuiAnimateImage::SetGifImage(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString path;
    if (!DuiSystem::ResolveImageReference(value, path)) {
        return E_FAIL;
    }
    if (path.Find(L'.') < 0) {
        return loading ? 1 : 0;
    }
    return LoadGif(path) ? (loading ? 1 : 0) : E_FAIL;
}

void CDuiAnimateImage::ClearFrames() {
    m_animation.reset();
}

const std::vector<GifFrame>& CDuiAnimateImage::GetFrames() const {
    static const std::vector<GifFrame> none;
    return m_animation ? m_animation->frames : none;
}

CDuiAnimateImage::ScopedSplitFrameBoundForTesting::ScopedSplitFrameBoundForTesting(std::int64_t pixels)
    : m_previous(g_splitFrameBound.exchange(pixels)) {}

CDuiAnimateImage::ScopedSplitFrameBoundForTesting::~ScopedSplitFrameBoundForTesting() {
    g_splitFrameBound.store(m_previous);
}

int CDuiAnimateImage::MostFramesFor(int screenWidth, int screenHeight) {
    const std::int64_t screenPixels = std::int64_t{std::max(0, screenWidth)} * std::max(0, screenHeight);
    return static_cast<int>(kMostFramePixels / std::max(screenPixels, kLeastFrameCost));
}

BOOL CDuiAnimateImage::ShowFramesGone() {
    // The frames went before the load: the window must stop showing them,
    // as it shows new ones.
    SetUpdate(FALSE);
    UpdateControl(TRUE);
    return FALSE;
}

BOOL CDuiAnimateImage::LoadGif(const CString& path) {
    ClearFrames();
    m_bGif = FALSE;
    const GifOutcome outcome = SharedGifOutcome(path, m_nImageEcm);
    if (outcome.kind == GifOutcome::Kind::Unread) {
        return ShowFramesGone();
    }
    SetImageCount(1);
    if (outcome.hasScreen) {
        m_sizeImage = outcome.screen;
    }
    switch (outcome.kind) {
        case GifOutcome::Kind::Still:
            // Any other picture, or a GIF of one frame, is shown still.
            SetImage(path);
            m_nMaxIndex = 1;
            SetUpdate(FALSE);
            return TRUE;
        case GifOutcome::Kind::Animated:
            break;
        default:
            return ShowFramesGone();
    }
    m_bGif = TRUE;
    m_animation = outcome.animation;
    m_nMaxIndex = static_cast<int>(m_animation->frames.size());
    m_nTimerCount = TicksForDelay(m_animation->frames.front().delay);
    SetUpdate(FALSE);
    UpdateControl(TRUE);
    return TRUE;
}

bool CDuiAnimateImage::AllFramesFit(int count, int width, int height) {
    const std::int64_t stripWidth = std::int64_t{width} * count;
    return stripWidth <= kWidestFrameStrip && stripWidth * height <= kMostFramePixels;
}

void CDuiAnimateImage::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    const int count = m_nMaxIndex;
    if (width <= 0 || height <= 0 || count <= 0) {
        return;
    }
    if (m_nIndex < 0 || m_nIndex >= count) {
        return;
    }
    // Each frame holds the part of the control that shows.
    if (AllFramesFit(count, width, height)) {
        // All frames side by side, so a tick only copies another slot.
        DrawFrameStraightPastBudget(m_nIndex);
        const bool stale = PrepareShownFrames(dc, count);
        if (GetShownFramePart().IsRectEmpty()) {
            return;
        }
        if (stale || m_nCachedFrame >= 0) {
            DrawFrames(dc, width, height, 0, count);
            m_nCachedFrame = -1;
        }
        DrawShownFrame(dc, m_nIndex);
        return;
    }
    // Too many frames for one bitmap: the shown frame alone is kept.
    DrawFrameStraightPastBudget(0);
    const bool stale = PrepareShownFrames(dc, 1);
    if (GetShownFramePart().IsRectEmpty()) {
        return;
    }
    if (stale || m_nCachedFrame != m_nIndex) {
        DrawFrames(dc, width, height, m_nIndex, m_nIndex + 1);
        m_nCachedFrame = m_nIndex;
    }
    DrawShownFrame(dc, 0);
}

// Frames [first, end) side by side in the memory image, each over its own
// copy of the background.
void CDuiAnimateImage::DrawFrames(CDC& dc, int width, int height, int first, int end) {
    const int frameWidth = m_sizeImage.cx;
    const int imageHeight = m_sizeImage.cy;
    POINT offset{0, 0};
    GetAlignOffset(offset, width, height, frameWidth, imageHeight, ToHorzAlignIndex(m_uAlignment),
                   ToVertAlignFlag(m_uVAlignment));
    for (int i = first; i < end; ++i) {
        if (!DrawsFrame(i - first)) {
            continue;
        }
        const int slot = (i - first) * width;
        CopyShownBackground(dc, i - first);
        SelectShownFrame(i - first);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        if (!m_bGif) {
            if (m_pImage != nullptr) {
                graphics.DrawImage(m_pImage,
                                   Gdiplus::Rect(slot + offset.x, offset.y, frameWidth, imageHeight),
                                   i * frameWidth, 0, frameWidth, imageHeight, Gdiplus::UnitPixel, nullptr);
            }
            continue;
        }
        const std::vector<GifFrame>& frames = GetFrames();
        if (i >= static_cast<int>(frames.size()) || !frames[i].image) {
            continue;
        }
        const GifFrame& frame = frames[i];
        FramePixels pixels(frame);
        if (!m_bExtrude || frameWidth <= 0 || imageHeight <= 0) {
            graphics.DrawImage(
                &pixels,
                Gdiplus::Rect(slot + offset.x + frame.left, offset.y + frame.top, frame.width, frame.height),
                0, 0, frame.width, frame.height, Gdiplus::UnitPixel, nullptr);
            continue;
        }
        const float scaleX = static_cast<float>(width) / static_cast<float>(frameWidth);
        const float scaleY = static_cast<float>(height) / static_cast<float>(imageHeight);
        graphics.DrawImage(
            &pixels,
            Gdiplus::Rect(slot + offset.x + static_cast<int>(frame.left * scaleX),
                          offset.y + static_cast<int>(frame.top * scaleY),
                          static_cast<int>(frame.width * scaleX), static_cast<int>(frame.height * scaleY)),
            0, 0, frame.width, frame.height, Gdiplus::UnitPixel, nullptr);
    }
}

BOOL CDuiAnimateImage::OnControlTimer() {
    if (!m_bRunTime || !m_bIsVisible) {
        return FALSE;
    }
    if (++m_nTickCount < m_nTimerCount) {
        return FALSE;
    }
    m_nIndex = (m_nIndex + 1 >= m_nMaxIndex) ? 0 : m_nIndex + 1;
    m_nTickCount = 0;
    if (m_bIsVisible) {
        UpdateControl(FALSE);
    }
    if (m_bGif && m_nIndex >= 0 && m_nIndex < static_cast<int>(GetFrames().size())) {
        m_nTimerCount = TicksForDelay(GetFrames()[m_nIndex].delay);
    }
    return TRUE;
}
