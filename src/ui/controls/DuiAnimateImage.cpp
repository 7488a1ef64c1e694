#include "ui/controls/DuiAnimateImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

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
        m_bGif ? static_cast<int>(m_vecFrames.size()) : std::max(1, static_cast<int>(m_pImage->GetWidth()));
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
    m_vecFrames.clear();
}

BOOL CDuiAnimateImage::LoadGif(const CString& path) {
    ClearFrames();
    m_bGif = FALSE;
    std::unique_ptr<BYTE[]> data;
    UINT size = 0;
    if (!DuiSystem::Instance()->LoadFileData(path, data, size)) {
        return FALSE;
    }
    SetImageCount(1);
    const bool isGif = size >= 3 && std::memcmp(data.get(), "GIF", 3) == 0;
    if (!isGif) {
        // Any other picture is shown still, as one frame.
        SetImage(path);
        m_nMaxIndex = 1;
        SetUpdate(FALSE);
        return TRUE;
    }
    m_bGif = TRUE;
    if (size < kScreenHeaderSize) {
        m_bGif = FALSE;
        return FALSE;
    }
    const std::size_t headerSize = kScreenHeaderSize + ColorTableSize(data[10]);
    m_sizeImage.cx = ReadU16(data.get() + 6);
    m_sizeImage.cy = ReadU16(data.get() + 8);

    int units = 0;
    GifWalker counter(data.get(), size, headerSize);
    for (GifUnit unit; counter.NextUnit(unit);) {
        ++units;
    }
    if (units == 0) {
        m_bGif = FALSE;
        return FALSE;
    }
    if (units == 1) {
        SetImage(path);
        m_bGif = FALSE;
        m_nMaxIndex = 1;
        SetUpdate(FALSE);
        return TRUE;
    }
    if (!SplitGifFrames(data.get(), size)) {
        m_bGif = FALSE;
        return FALSE;
    }
    m_nMaxIndex = static_cast<int>(m_vecFrames.size());
    m_nTimerCount = TicksForDelay(m_vecFrames.front().delay);
    SetUpdate(FALSE);
    UpdateControl(TRUE);
    return TRUE;
}

bool CDuiAnimateImage::SplitGifFrames(const BYTE* data, UINT size) {
    const std::size_t headerSize = kScreenHeaderSize + ColorTableSize(data[10]);
    // Every frame decodes to a whole logical screen: stop before the frames
    // together pass what one decoded picture may hold.
    const std::int64_t screenPixels =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(m_sizeImage.cx) * m_sizeImage.cy);
    GifWalker walker(data, size, headerSize);
    for (GifUnit unit; walker.NextUnit(unit);) {
        if (static_cast<std::int64_t>(m_vecFrames.size() + 1) * screenPixels >
            platform::gdiplus::kMaxPicturePixels) {
            break;
        }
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
            frame.width = m_sizeImage.cx;
            frame.height = m_sizeImage.cy;
        }
        std::vector<BYTE> standalone;
        try {
            standalone.reserve(headerSize + (unit.end - unit.start) + 1);
        } catch (const std::bad_alloc&) {
            break;
        }
        standalone.insert(standalone.end(), data, data + headerSize);
        standalone.insert(standalone.end(), data + unit.start, data + unit.end);
        standalone.push_back(0x3B);
        Gdiplus::Image* image = nullptr;
        LoadImageFromMemory(standalone.data(), static_cast<UINT>(standalone.size()), m_nImageEcm, image);
        frame.image.reset(image);
        m_vecFrames.push_back(std::move(frame));
    }
    return !m_vecFrames.empty();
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
        if (i >= static_cast<int>(m_vecFrames.size()) || !m_vecFrames[i].image) {
            continue;
        }
        const GifFrame& frame = m_vecFrames[i];
        if (!m_bExtrude || frameWidth <= 0 || imageHeight <= 0) {
            graphics.DrawImage(
                frame.image.get(),
                Gdiplus::Rect(slot + offset.x + frame.left, offset.y + frame.top, frame.width, frame.height),
                frame.left, frame.top, frame.width, frame.height, Gdiplus::UnitPixel, nullptr);
            continue;
        }
        const float scaleX = static_cast<float>(width) / static_cast<float>(frameWidth);
        const float scaleY = static_cast<float>(height) / static_cast<float>(imageHeight);
        graphics.DrawImage(
            frame.image.get(),
            Gdiplus::Rect(slot + offset.x + static_cast<int>(frame.left * scaleX),
                          offset.y + static_cast<int>(frame.top * scaleY),
                          static_cast<int>(frame.width * scaleX), static_cast<int>(frame.height * scaleY)),
            frame.left, frame.top, frame.width, frame.height, Gdiplus::UnitPixel, nullptr);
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
    if (m_bGif && m_nIndex >= 0 && m_nIndex < static_cast<int>(m_vecFrames.size())) {
        m_nTimerCount = TicksForDelay(m_vecFrames[m_nIndex].delay);
    }
    return TRUE;
}
