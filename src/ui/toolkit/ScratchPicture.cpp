#include "ui/toolkit/ScratchPicture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/base/HeldMemory.h"
#include "platform/base/PixelMemory.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/WinGdi.h"

namespace {

// What a new compatible bitmap starts as: opaque black.
constexpr std::uint32_t kNewBitmapFill = 0xFF000000u;
constexpr int kWidestBitmap = 32767;

struct ScratchSlot {
    platform::PixelMemory pixels;
    std::int64_t capacity = 0;
    // The largest picture it served in the paint under way.
    std::int64_t peak = 0;
    bool inUse = false;
};

struct ScratchPool {
    std::vector<ScratchSlot> slots;
    // What the buffers hold, charged to what the process holds.
    platform::HeldMemoryShare share;
    int paintDepth = 0;
    std::uint64_t taken = 0;
    int copiedForTesting = 0;
};

// Sets `count` pixels to `fill`: one block filled, then copied over the
// rest from the cache, at memset's pace rather than a pixel at a time.
void FillPixels(std::uint32_t* pixels, std::size_t count, std::uint32_t fill) {
    constexpr std::size_t kBlock = 4096;
    const std::size_t first = std::min(count, kBlock);
    std::fill_n(pixels, first, fill);
    for (std::size_t done = first; done < count; done += kBlock) {
        std::memcpy(pixels + done, pixels, std::min(kBlock, count - done) * sizeof(std::uint32_t));
    }
}

ScratchPool& Pool() {
    thread_local ScratchPool pool;
    return pool;
}

std::size_t BytesOf(std::int64_t pixels) {
    return static_cast<std::size_t>(pixels) * sizeof(std::uint32_t);
}

// The slot's buffer given back, to the system and to the process's figure.
void Drop(ScratchPool& pool, ScratchSlot& slot) {
    slot.pixels = platform::PixelMemory();
    pool.share.Give(BytesOf(slot.capacity));
    slot.capacity = 0;
}

std::int64_t HeldPixels(const ScratchPool& pool) {
    std::int64_t held = 0;
    for (const ScratchSlot& slot : pool.slots) {
        held += slot.capacity;
    }
    return held;
}

// Room for `pixels` more within the thread's figure and beside what the
// process holds: the buffers no picture uses give theirs back first; the
// ones in use stay. False: none.
bool MakeRoom(ScratchPool& pool, std::int64_t pixels) {
    const auto fits = [&pool, pixels] {
        return HeldPixels(pool) + pixels <= CScratchPicture::kMostHeldPixels &&
               platform::HeldMemoryHasRoom(BytesOf(pixels));
    };
    if (fits()) {
        return true;
    }
    for (ScratchSlot& slot : pool.slots) {
        if (!slot.inUse) {
            Drop(pool, slot);
        }
    }
    return fits();
}

}  // namespace

CScratchPicture::CScratchPicture(CScratchPicture&& other) noexcept
    : m_slot(std::exchange(other.m_slot, -1)) {}

CScratchPicture& CScratchPicture::operator=(CScratchPicture&& other) noexcept {
    if (this != &other) {
        Release();
        m_slot = std::exchange(other.m_slot, -1);
    }
    return *this;
}

std::uint32_t* CScratchPicture::TakePixels(int width, int height, std::int64_t capPixels,
                                           std::uint32_t fill) {
    Release();
    if (width <= 0 || height <= 0 || width > kWidestBitmap || height > kWidestBitmap) {
        return nullptr;
    }
    const std::int64_t pixels = std::int64_t{width} * height;
    if (pixels > capPixels || pixels > platform::gdi::GdiBitmap::kMaxPixels) {
        return nullptr;
    }
    ScratchPool& pool = Pool();
    // Never two pictures over one buffer: a picture drawn inside another's
    // draw takes a free one, one large enough when there is.
    auto free = pool.slots.end();
    for (auto it = pool.slots.begin(); it != pool.slots.end(); ++it) {
        if (!it->inUse &&
            (free == pool.slots.end() || (free->capacity < pixels && it->capacity > free->capacity))) {
            free = it;
        }
    }
    if (free == pool.slots.end()) {
        pool.slots.emplace_back();
        free = pool.slots.end() - 1;
    }
    ScratchSlot& slot = *free;
    if (slot.capacity < pixels) {
        Drop(pool, slot);
        // Another thread may have taken the room between the two.
        if (!MakeRoom(pool, pixels) || !pool.share.Take(BytesOf(pixels))) {
            return nullptr;
        }
        slot.pixels = platform::PixelMemory(BytesOf(pixels));
        if (!slot.pixels) {
            pool.share.Give(BytesOf(pixels));
            return nullptr;
        }
        slot.capacity = pixels;
    }
    FillPixels(reinterpret_cast<std::uint32_t*>(slot.pixels.Data()), static_cast<std::size_t>(pixels), fill);
    slot.inUse = true;
    slot.peak = std::max(slot.peak, pixels);
    m_slot = static_cast<int>(free - pool.slots.begin());
    ++pool.taken;
    return reinterpret_cast<std::uint32_t*>(slot.pixels.Data());
}

HBITMAP CScratchPicture::Take(int width, int height, std::int64_t capPixels) {
    std::uint32_t* pixels = TakePixels(width, height, capPixels, kNewBitmapFill);
    if (pixels == nullptr) {
        return nullptr;
    }
    const HBITMAP bitmap =
        platform::gdi::CreateSurfaceBitmap(reinterpret_cast<BYTE*>(pixels), width, height, width * 4);
    if (bitmap == nullptr) {
        Release();
    }
    return bitmap;
}

BYTE* CScratchPicture::TakeClear(int width, int height, std::int64_t capPixels) {
    return reinterpret_cast<BYTE*>(TakePixels(width, height, capPixels, 0u));
}

bool CScratchPicture::MakeBitmap(CBitmap& bitmap, CDC& target, int width, int height) {
    // A one-draw picture is at most what its target shows (a few layers of
    // it for a select box or a tab strip); a larger one makes a bitmap of
    // its own, so that the scratch memory never follows a layout's numbers.
    constexpr std::int64_t kLayers = 4;
    constexpr std::int64_t kLeastCap = std::int64_t{1} << 20;
    const HDC hdc = target.GetSafeHdc();
    if (GetObjectType(hdc) != 0) {
        std::int64_t shown = 0;
        BITMAP held{};
        const HGDIOBJ selected = GetCurrentObject(hdc, OBJ_BITMAP);
        if (selected != nullptr && GetObjectW(selected, sizeof(held), &held) == sizeof(held)) {
            shown = std::int64_t{held.bmWidth} * held.bmHeight;
        }
        const HBITMAP scratch = Take(width, height, std::max(kLeastCap, kLayers * shown));
        if (scratch != nullptr) {
            bitmap.Attach(scratch);
            return true;
        }
    }
    bitmap.CreateCompatibleBitmap(&target, width, height);
    return false;
}

bool CScratchPicture::MakeInPlace(CBitmap& bitmap, CDC& target, const RECT& part) {
    Release();
    const HDC hdc = target.GetSafeHdc();
    // The copy back would write only where the clip lets it: the target's
    // own pixels stand in for the picture only when that is all of it.
    RECT clip{};
    if (hdc != nullptr && Pool().copiedForTesting == 0 && ::GetClipBox(hdc, &clip) == SIMPLEREGION &&
        clip.left <= part.left && clip.top <= part.top && part.right <= clip.right &&
        part.bottom <= clip.bottom && part.left < part.right && part.top < part.bottom) {
        POINT origin{0, 0};
        GetViewportOrgEx(hdc, &origin);
        const RECT device{part.left + origin.x, part.top + origin.y, part.right + origin.x,
                          part.bottom + origin.y};
        if (const HBITMAP over = platform::gdi::CreateBitmapOverDC(hdc, device)) {
            bitmap.Attach(over);
            return true;
        }
    }
    MakeBitmap(bitmap, target, part.right - part.left, part.bottom - part.top);
    return false;
}

void CScratchPicture::Release() {
    if (m_slot < 0) {
        return;
    }
    ScratchPool& pool = Pool();
    if (static_cast<std::size_t>(m_slot) < pool.slots.size()) {
        pool.slots[static_cast<std::size_t>(m_slot)].inUse = false;
    }
    m_slot = -1;
}

void CScratchPicture::BeginPaint() {
    ++Pool().paintDepth;
}

void CScratchPicture::EndPaint() {
    ScratchPool& pool = Pool();
    if (pool.paintDepth > 0 && --pool.paintDepth > 0) {
        return;
    }
    // A window that has room again, or became smaller, gives its memory
    // back; one past its budget at every paint keeps reusing it.
    for (ScratchSlot& slot : pool.slots) {
        if (!slot.inUse && slot.peak * 2 < slot.capacity) {
            Drop(pool, slot);
        }
        slot.peak = 0;
    }
    while (!pool.slots.empty() && !pool.slots.back().inUse && pool.slots.back().capacity == 0) {
        pool.slots.pop_back();
    }
}

std::int64_t CScratchPicture::GetHeldPixelsForTesting() {
    return HeldPixels(Pool());
}

std::uint64_t CScratchPicture::GetTakenForTesting() {
    return Pool().taken;
}

CScratchPicture::ScopedCopiedForTesting::ScopedCopiedForTesting() {
    ++Pool().copiedForTesting;
}

CScratchPicture::ScopedCopiedForTesting::~ScopedCopiedForTesting() {
    --Pool().copiedForTesting;
}
