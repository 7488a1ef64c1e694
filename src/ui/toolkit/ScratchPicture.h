#pragma once
// CScratchPicture: pixel memory for a picture that lives for one draw (a
// control past its window's budget whose drawing cannot go straight into
// the paint). The memory is held per UI thread and reused across draws and
// paints, so such a picture costs its fill and its copy, not a bitmap made
// and dropped at every paint. One buffer per picture in use at once (a
// list drawing a child's one-draw picture into its own uses two), each
// grown to the largest picture it served. At the end of a window's paint a
// buffer that paint did not use, or used less than half of, is given back.
// The memory is not charged to any window's budget: it holds no picture
// between draws. It is a share of what the process holds
// (platform::HeldMemoryShare, one per thread). All a thread's buffers
// together never pass kMostHeldPixels, however deep the pictures in use
// nest, and a buffer grows only while the process has room for it: a
// picture that finds no room, once the free buffers are given back, takes
// memory of its own for its draw.
// A picture drawn over and copied back where it was taken from (a
// container's children drawn over what lies under it) needs no memory at
// all where its target lets every pixel of it through: it is the target's
// own pixels (MakeInPlace).

#include <cstdint>

#include "platform/base/WinDef.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObject.h"

class CScratchPicture {
public:
    CScratchPicture() = default;
    CScratchPicture(CScratchPicture&& other) noexcept;
    CScratchPicture& operator=(CScratchPicture&& other) noexcept;
    CScratchPicture(const CScratchPicture&) = delete;
    CScratchPicture& operator=(const CScratchPicture&) = delete;
    ~CScratchPicture() { Release(); }

    // A bitmap of exactly `width` x `height` over a free buffer of this
    // thread, holding what a new compatible bitmap holds (opaque black).
    // The caller owns the handle (DeleteObject) and deletes it before this
    // lease is released. Null, nothing taken, when the picture would pass
    // `capPixels`, a size a bitmap cannot have, or memory runs short: the
    // caller makes a bitmap of its own.
    HBITMAP Take(int width, int height, std::int64_t capPixels);
    // The same as pixel memory for a transparent picture (a GDI+ bitmap made
    // over it): `width` x `height` premultiplied pixels, rows `width` * 4
    // bytes apart, all clear, as a new GDI+ bitmap starts. Valid until this
    // lease is released.
    BYTE* TakeClear(int width, int height, std::int64_t capPixels);
    // Makes `bitmap` a picture for one draw compatible with `target`, as
    // CreateCompatibleBitmap makes one: over scratch memory when it is at
    // most a few times what `target` shows (true), else a bitmap of its own
    // (false). Delete the bitmap before this lease is released.
    bool MakeBitmap(CBitmap& bitmap, CDC& target, int width, int height);
    // Makes `bitmap` a picture of `part` of `target` (its logical
    // coordinates) to be drawn over and then copied back to `part`: over the
    // target's own pixels, which it then holds already, when the target's
    // clip lets all of `part` through (true: nothing to copy either way);
    // else as MakeBitmap makes one of `part`'s size (false: copy the target
    // in and the picture back). Delete the bitmap before this lease is
    // released.
    bool MakeInPlace(CBitmap& bitmap, CDC& target, const RECT& part);
    bool IsHeld() const { return m_slot >= 0; }
    // The buffer is free for the next picture.
    void Release();

    // Around a paint of a window (nested paints count once): at the end of
    // the outermost one, buffers it did not need are given back.
    static void BeginPaint();
    static void EndPaint();

    // The most pixels a thread's buffers hold together (64 MiB).
    static constexpr std::int64_t kMostHeldPixels = std::int64_t{1} << 24;

    // Tests: the pixels this thread's buffers hold now, and how many
    // pictures were drawn over them so far.
    static std::int64_t GetHeldPixelsForTesting();
    static std::uint64_t GetTakenForTesting();
    // While one lives, MakeInPlace always makes a picture to copy in and
    // out (on this thread): what the target's own pixels stand in for.
    class ScopedCopiedForTesting {
    public:
        ScopedCopiedForTesting();
        ~ScopedCopiedForTesting();
        ScopedCopiedForTesting(const ScopedCopiedForTesting&) = delete;
        ScopedCopiedForTesting& operator=(const ScopedCopiedForTesting&) = delete;
    };

private:
    std::uint32_t* TakePixels(int width, int height, std::int64_t capPixels, std::uint32_t fill);

    int m_slot = -1;
};
