#pragma once
// Background blends for a control picture (CControlBase::PrepareShownFrames,
// the memory DC aimed at the frame): each blend reads from the target only
// the columns (or rows) that show and that the target holds; a row's
// (column's) alpha still runs over the whole rectangle. A blend strip that
// reached past the target was refused whole, so a control cut by its window
// showed no background at all (black) under its shape.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/WinGdi.h"
#include "ui/toolkit/DuiImageDraw.h"

namespace shownpicture {

// The target's pixels in the source DC's logical coordinates; false when
// it draws into no bitmap.
inline bool SourceBounds(HDC source, RECT& bounds) {
    BITMAP target{};
    const HGDIOBJ bitmap = GetCurrentObject(source, OBJ_BITMAP);
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(target), &target) != sizeof(target)) {
        return false;
    }
    POINT origin{0, 0};
    GetViewportOrgEx(source, &origin);
    bounds = RECT{-origin.x, -origin.y, target.bmWidth - origin.x, target.bmHeight - origin.y};
    return true;
}

// Cuts [from, to) of the rectangle's span to `shownFrom`..`shownTo` and to
// what the source holds (its span read from `sourceAt` on); false when
// nothing is left.
inline bool CutSpan(LONG& from, LONG& to, LONG& sourceAt, LONG shownFrom, LONG shownTo, LONG sourceFrom,
                    LONG sourceTo) {
    const std::int64_t offset = std::int64_t{sourceAt} - from;
    const std::int64_t low = std::max<std::int64_t>({from, shownFrom, sourceFrom - offset});
    const std::int64_t high = std::min<std::int64_t>({to, shownTo, sourceTo - offset});
    if (high <= low) {
        return false;
    }
    sourceAt = static_cast<LONG>(low + offset);
    from = static_cast<LONG>(low);
    to = static_cast<LONG>(high);
    return true;
}

// `cut` is `rect` cut to the columns (`columns`) or rows inside `shown` that
// the source holds, `sourceOrigin` moved with it; false when nothing is left.
inline bool CutToShown(HDC source, const RECT& rect, POINT& sourceOrigin, const RECT& shown, bool columns,
                       RECT& cut) {
    cut = rect;
    RECT held{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    SourceBounds(source, held);
    if (columns) {
        return CutSpan(cut.left, cut.right, sourceOrigin.x, shown.left, shown.right, held.left, held.right);
    }
    return CutSpan(cut.top, cut.bottom, sourceOrigin.y, shown.top, shown.bottom, held.top, held.bottom);
}

// True when both DCs draw into the same pixels (one bitmap, or a control's
// straight draw through a bitmap over the paint's own pixels): a control
// drawing straight into the paint blends the background from where it
// already lies.
inline bool DrawsIntoSource(HDC destination, HDC source) {
    const std::shared_ptr<platform::gdi::GdiBitmap> drawn = platform::gdi::DcBitmap(destination);
    const std::shared_ptr<platform::gdi::GdiBitmap> read = platform::gdi::DcBitmap(source);
    if (drawn == nullptr || read == nullptr) {
        return false;
    }
    if (drawn == read) {
        return true;
    }
    // The destination starts on one of the source's own pixels: a view of a
    // part of a larger picture has a stride wider than its rows, and the
    // memory between its rows, or a stride past its last one, may be
    // another picture's.
    const auto first = reinterpret_cast<std::uintptr_t>(read->Bits());
    const auto start = reinterpret_cast<std::uintptr_t>(drawn->Bits());
    if (start < first || read->RowBytes() <= 0) {
        return false;
    }
    const std::uintptr_t offset = start - first;
    const auto rowBytes = static_cast<std::uintptr_t>(read->RowBytes());
    return offset / rowBytes < static_cast<std::uintptr_t>(read->Height()) &&
           offset % rowBytes < static_cast<std::uintptr_t>(read->Width()) * sizeof(std::uint32_t);
}

}  // namespace shownpicture

// AlphaGradientV over the columns of `rect` inside `shown` (picture
// coordinates); the destination's clip box limits the rows.
inline void AlphaGradientVShown(HDC destination, HDC source, const RECT& rect, POINT sourceOrigin,
                                int startPercent, int endPercent, const RECT& shown) {
    RECT cut;
    if (!shownpicture::CutToShown(source, rect, sourceOrigin, shown, true, cut)) {
        return;
    }
    if (shownpicture::DrawsIntoSource(destination, source)) {
        // A new picture is black: the background over black.
        AlphaGradientColorV(destination, RGB(0, 0, 0), cut, startPercent, endPercent, true);
        return;
    }
    AlphaGradientV(destination, source, cut, sourceOrigin, startPercent, endPercent);
}

// AlphaGradientH over the rows of `rect` inside `shown`; the destination's
// clip box limits the columns.
inline void AlphaGradientHShown(HDC destination, HDC source, const RECT& rect, POINT sourceOrigin,
                                int startPercent, int endPercent, const RECT& shown) {
    RECT cut;
    if (!shownpicture::CutToShown(source, rect, sourceOrigin, shown, false, cut)) {
        return;
    }
    if (shownpicture::DrawsIntoSource(destination, source)) {
        AlphaGradientColorH(destination, RGB(0, 0, 0), cut, startPercent, endPercent, true);
        return;
    }
    AlphaGradientH(destination, source, cut, sourceOrigin, startPercent, endPercent);
}

// AlphaGradientColorV over the columns of `rect` inside `shown`.
inline void AlphaGradientColorVShown(HDC destination, COLORREF color, const RECT& rect, int startPercent,
                                     int endPercent, const RECT& shown) {
    RECT cut;
    POINT unused{0, 0};
    if (!shownpicture::CutToShown(nullptr, rect, unused, shown, true, cut)) {
        return;
    }
    AlphaGradientColorV(destination, color, cut, startPercent, endPercent);
}

// AlphaGradientColorH over the rows of `rect` inside `shown`.
inline void AlphaGradientColorHShown(HDC destination, COLORREF color, const RECT& rect, int startPercent,
                                     int endPercent, const RECT& shown) {
    RECT cut;
    POINT unused{0, 0};
    if (!shownpicture::CutToShown(nullptr, rect, unused, shown, false, cut)) {
        return;
    }
    AlphaGradientColorH(destination, color, cut, startPercent, endPercent);
}
