#include "ui/controls/CheckFrames.h"

#include <cstdint>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {

// Only the unchecked disabled look greys its title.
constexpr Gdiplus::ARGB kDisabledTitle = 0xFF808080;
constexpr int kDisabledUncheckedFrame = 3;

// The image cells that reach into frame `frame`: its own, and those of the
// frames before it when a cell is wider than the control.
void DrawImageCells(Gdiplus::Graphics& graphics, CControlBaseFont& control, int width, int height,
                    int frame) {
    Gdiplus::Image* image = control.GetImage();
    const int cellWidth = control.GetFrameWidth();
    const int cellHeight = control.GetImageHeight();
    if (image == nullptr || cellWidth <= 0 || cellHeight <= 0) {
        return;
    }
    for (int i = 0; i <= frame; ++i) {
        if (std::int64_t{i} * width + cellWidth <= std::int64_t{frame} * width) {
            continue;
        }
        graphics.DrawImage(image, Gdiplus::Rect(i * width, (height - cellHeight) / 2, cellWidth, cellHeight),
                           cellWidth * i, 0, cellWidth, cellHeight, Gdiplus::UnitPixel);
    }
}

// Frame `look.frame` straight into the paint: the same drawing as into a
// kept picture, over the same background.
void DrawCheckFrameStraight(CDC& dc, CControlBaseFont& control, const RECT& rc, const CheckTitleLook& look) {
    const int width = rc.right - rc.left;
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&rc);
    dc.OffsetViewportOrg(rc.left - look.frame * width, rc.top);
    RenderCheckFrame(dc, control, width, rc.bottom - rc.top, look);
    dc.RestoreDC(saved);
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
    DrawImageCells(graphics, control, width, height, i);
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
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    SIZE text{0, 0};
    MeasureStringPathKept(text, font, &format, title);
    POINT offset{0, 0};
    GetAlignOffset(offset, width - cellWidth - 3, height, text.cx, text.cy,
                   static_cast<UINT>(ToHorzAlignIndex(control.GetAlign())),
                   static_cast<UINT>(ToVertAlignFlag(control.GetVAlign())));
    Gdiplus::Pen focus(Gdiplus::Color(kDisabledTitle), 1.0f);
    focus.SetDashStyle(Gdiplus::DashStyleDot);
    const Gdiplus::SolidBrush brush{
        Gdiplus::Color(i == kDisabledUncheckedFrame ? kDisabledTitle : look.textColor)};
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(i * width + cellWidth + offset.x + look.titleShift),
                             static_cast<Gdiplus::REAL>(offset.y),
                             static_cast<Gdiplus::REAL>(width - cellWidth - offset.x - 3),
                             static_cast<Gdiplus::REAL>(text.cy));
    graphics.SetClip(Gdiplus::Rect(i * width, 0, width, height));
    graphics.DrawString(title.GetString(), -1, &font, box, &format, &brush);
    if (look.focusFrame) {
        graphics.DrawRectangle(&focus, i * width + offset.x, offset.y, text.cx + cellWidth + 6, text.cy);
    }
    graphics.ResetClip();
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
    if (!(shown == cache.rendered)) {
        control.SetUpdate(FALSE);
        cache.rendered = shown;
    }
    if (!control.KeepsShownFrames(dc, 1)) {
        if (beforeRender) {
            beforeRender();
        }
        DrawCheckFrameStraight(dc, control, rc, shown);
        return;
    }
    // The picture holds the part of the control that shows.
    if (control.PrepareShownFrames(dc, 1)) {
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
