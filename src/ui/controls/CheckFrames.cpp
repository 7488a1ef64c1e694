#include "ui/controls/CheckFrames.h"

#include <algorithm>
#include <cstdint>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {

// Only the unchecked disabled look greys its title.
constexpr Gdiplus::ARGB kDisabledTitle = 0xFF808080;
constexpr int kDisabledUncheckedFrame = 3;

// The frame's own image cell. A cell wider than the control reaches into
// the next frames only where each of them, copying its background before its
// cell, covers it again: the place of the frame keeps it.
void DrawImageCell(Gdiplus::Graphics& graphics, CControlBaseFont& control, int width, int height, int frame) {
    Gdiplus::Image* image = control.GetImage();
    const int cellWidth = control.GetFrameWidth();
    const int cellHeight = control.GetImageHeight();
    if (image == nullptr || cellWidth <= 0 || cellHeight <= 0) {
        return;
    }
    graphics.DrawImage(image, Gdiplus::Rect(frame * width, (height - cellHeight) / 2, cellWidth, cellHeight),
                       cellWidth * frame, 0, cellWidth, cellHeight, Gdiplus::UnitPixel);
}

// Whether frame `from`'s focus frame, `left` to `right` within its frame
// (the pen's pixels included), reaches into frame `into`.
bool FocusReaches(int from, int into, int width, int left, int right) {
    const std::int64_t shift = std::int64_t{from - into} * width;
    return shift + right >= 0 && shift + left < width;
}

void SetTitleFormat(Gdiplus::StringFormat& format) {
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

struct TitlePlace {
    SIZE text{0, 0};
    POINT offset{0, 0};  // of the title's box, from the cell's right edge
};

TitlePlace PlaceTitle(CControlBaseFont& control, const Gdiplus::Font& font,
                      const Gdiplus::StringFormat& format, const CString& title, int cellWidth, int width,
                      int height) {
    TitlePlace place;
    MeasureStringPathKept(place.text, font, &format, title);
    GetAlignOffset(place.offset, width - cellWidth - 3, height, place.text.cx, place.text.cy,
                   static_cast<UINT>(ToHorzAlignIndex(control.GetAlign())),
                   static_cast<UINT>(ToVertAlignFlag(control.GetVAlign())));
    return place;
}

}  // namespace

int CheckFrameIndex(bool checked, bool hover, bool disabled) {
    if (disabled) {
        return checked ? 5 : 3;
    }
    if (hover) {
        return checked ? 4 : 1;
    }
    return checked ? 2 : 0;
}

void RenderCheckFrame(CDC& target, CControlBaseFont& control, int width, int height,
                      const CheckTitleLook& look) {
    const int i = look.frame;
    if (i < 0 || i >= kCheckFrameCount) {
        return;
    }
    Gdiplus::Graphics graphics(target.GetSafeHdc());
    DrawImageCell(graphics, control, width, height, i);
    const CString title = control.GetTitle();
    if (title.IsEmpty() || !look.drawTitle) {
        return;
    }
    const int cellWidth = control.GetFrameWidth();
    const Gdiplus::Font font(control.GetFontFace().GetString(),
                             static_cast<Gdiplus::REAL>(control.GetFontSize()), control.GetFontStyle(),
                             Gdiplus::UnitPixel);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    SetTitleFormat(format);
    const TitlePlace place = PlaceTitle(control, font, format, title, cellWidth, width, height);
    const SIZE text = place.text;
    const POINT offset = place.offset;
    Gdiplus::Pen focus(Gdiplus::Color(kDisabledTitle), 1.0f);
    focus.SetDashStyle(Gdiplus::DashStyleDot);
    const int focusWidth = text.cx + cellWidth + 6;
    // Every frame's title and focus frame are drawn after all the frames'
    // backgrounds and cells, frame by frame, and the focus frames are not
    // cut to their frame: one that reaches past its frame shows in the
    // next (or, placed left of its frame, in the one before). A title stays
    // within its own frame.
    const auto drawFocus = [&](int frame) {
        if (look.focusFrame && FocusReaches(frame, i, width, offset.x - 1, offset.x + focusWidth + 1)) {
            graphics.DrawRectangle(&focus, frame * width + offset.x, offset.y, focusWidth, text.cy);
        }
    };
    for (int before = 0; before < i; ++before) {
        drawFocus(before);
    }
    const Gdiplus::SolidBrush brush{
        Gdiplus::Color(i == kDisabledUncheckedFrame ? kDisabledTitle : look.textColor)};
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(i * width + cellWidth + offset.x + look.titleShift),
                             static_cast<Gdiplus::REAL>(offset.y),
                             static_cast<Gdiplus::REAL>(width - cellWidth - offset.x - 3),
                             static_cast<Gdiplus::REAL>(text.cy));
    graphics.SetClip(Gdiplus::Rect(i * width, 0, width, height));
    graphics.DrawString(title.GetString(), -1, &font, box, &format, &brush);
    graphics.ResetClip();
    for (int frame = i; frame < kCheckFrameCount; ++frame) {
        drawFocus(frame);
    }
}

RECT CheckFrameInk(CControlBaseFont& control, int width, int height, const CheckTitleLook& look) {
    const CRect whole(0, 0, std::max(width, 0), std::max(height, 0));
    CRect ink(0, 0, 0, 0);
    const auto add = [&](CRect part) {
        if (part.IntersectRect(&part, &whole)) {
            ink.UnionRect(&ink, &part);
        }
    };
    const bool imageDue = control.GetImage() == nullptr && look.dueCellWidth > 0 && look.dueCellHeight > 0;
    const int cellWidth = imageDue ? look.dueCellWidth : control.GetFrameWidth();
    const int cellHeight = imageDue ? look.dueCellHeight : control.GetImageHeight();
    // Only the frame's own cell shows in it.
    if ((control.GetImage() != nullptr || imageDue) && cellWidth > 0 && cellHeight > 0) {
        CRect cell(0, (height - cellHeight) / 2, cellWidth, (height - cellHeight) / 2 + cellHeight);
        cell.InflateRect(1, 1);
        add(cell);
    }
    const CString title = control.GetTitle();
    if (look.frame < 0 || look.frame >= kCheckFrameCount || title.IsEmpty() || !look.drawTitle) {
        return ink;
    }
    const Gdiplus::Font font(control.GetFontFace().GetString(),
                             static_cast<Gdiplus::REAL>(control.GetFontSize()), control.GetFontStyle(),
                             Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    SetTitleFormat(format);
    const TitlePlace place = PlaceTitle(control, font, format, title, cellWidth, width, height);
    const int boxLeft = cellWidth + place.offset.x + look.titleShift;
    if (width - cellWidth - place.offset.x - 3 <= 0) {
        // A box of no width: the text may be placed anywhere in the control.
        add(whole);
        return ink;
    }
    // Glyphs reach out of their measured box (italics, marks above and
    // below): a line's height of room on every side keeps them whole.
    const int room = std::max<LONG>(place.text.cy, 0) + 4;
    CRect text(boxLeft, place.offset.y, boxLeft + place.text.cx, place.offset.y + place.text.cy);
    text.InflateRect(room, room);
    add(text);
    if (look.focusFrame) {
        // The focus frames of the other frames that reach into this one too.
        for (int frame = 0; frame < kCheckFrameCount; ++frame) {
            const std::int64_t shift = std::int64_t{frame - look.frame} * width;
            const std::int64_t left = shift + place.offset.x - 2;
            const std::int64_t right = shift + place.offset.x + place.text.cx + cellWidth + 9;
            if (right <= 0 || left >= width) {
                continue;
            }
            add(CRect(static_cast<int>(std::max<std::int64_t>(left, -1)), place.offset.y - 2,
                      static_cast<int>(std::min<std::int64_t>(right, std::int64_t{width} + 1)),
                      place.offset.y + place.text.cy + 3));
        }
    }
    return ink;
}

void DrawCheckControl(CDC& dc, CControlBaseFont& control, const RECT& rc, const CheckFrameCache& cache,
                      int frameIndex, const CheckTitleLook& look, const std::function<void()>& beforeRender) {
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    CheckTitleLook shown = look;
    shown.frame = frameIndex;
    // The picture holds one frame in one look (focus frame, title colour):
    // another frame or look renders it again.
    // A skin made again draws as the one let go of: no other look.
    CheckTitleLook rendered = shown;
    rendered.dueCellWidth = 0;
    rendered.dueCellHeight = 0;
    if (!(rendered == cache.rendered)) {
        control.SetUpdate(FALSE);
        cache.rendered = rendered;
    }
    // The frame draws on its ink only: the picture need hold no more.
    const CRect ink = CheckFrameInk(control, width, height, shown);
    // The picture holds the part of the ink that shows; past the window's
    // budget the frame is drawn straight into the paint, from the same
    // corner, or into a picture for this draw only.
    control.DrawFrameStraightPastBudget(0);
    if (control.PrepareShownFrames(dc, 1, ink)) {
        if (beforeRender) {
            beforeRender();
        }
        control.CopyShownBackground(dc, 0);
        control.SelectShownFrame(0);
        cache.memory.OffsetViewportOrg(-frameIndex * width, 0);
        RenderCheckFrame(cache.memory, control, width, height, shown);
    }
    control.DrawShownFrame(dc, 0);
}
