#include "ui/controls/CheckFrames.h"

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {

// Only the unchecked disabled look greys its title.
constexpr Gdiplus::ARGB kDisabledTitle = 0xFF808080;
constexpr int kDisabledUncheckedFrame = 3;

void DrawImageCells(Gdiplus::Graphics& graphics, CControlBaseFont& control, int width, int height) {
    Gdiplus::Image* image = control.GetImage();
    const int cellWidth = control.GetFrameWidth();
    const int cellHeight = control.GetImageHeight();
    if (image == nullptr || cellWidth <= 0 || cellHeight <= 0) {
        return;
    }
    for (int i = 0; i < kCheckFrameCount; ++i) {
        graphics.DrawImage(image, Gdiplus::Rect(i * width, (height - cellHeight) / 2, cellWidth, cellHeight),
                           cellWidth * i, 0, cellWidth, cellHeight, Gdiplus::UnitPixel);
    }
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

void RenderCheckFrames(CDC& memory, CControlBaseFont& control, int width, int height,
                       const CheckTitleLook& look) {
    Gdiplus::Graphics graphics(memory.GetSafeHdc());
    DrawImageCells(graphics, control, width, height);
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
    for (int i = 0; i < kCheckFrameCount; ++i) {
        const Gdiplus::SolidBrush brush{
            Gdiplus::Color(i == kDisabledUncheckedFrame ? kDisabledTitle : look.textColor)};
        const Gdiplus::RectF box(
            static_cast<Gdiplus::REAL>(i * width + cellWidth + offset.x + look.titleShift),
            static_cast<Gdiplus::REAL>(offset.y),
            static_cast<Gdiplus::REAL>(width - cellWidth - offset.x - 3),
            static_cast<Gdiplus::REAL>(text.cy));
        graphics.SetClip(Gdiplus::Rect(i * width, 0, width, height));
        graphics.DrawString(title.GetString(), -1, &font, box, &format, &brush);
        if (look.focusFrame) {
            graphics.DrawRectangle(&focus, i * width + offset.x, offset.y, text.cx + cellWidth + 6, text.cy);
        }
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
    // Every frame holds the look (focus frame, title colour): another look
    // renders them all again.
    if (!(look == cache.rendered)) {
        control.SetUpdate(FALSE);
        cache.rendered = look;
    }
    // The frames hold the part of the control that shows.
    if (control.PrepareShownFrames(dc, kCheckFrameCount)) {
        if (beforeRender) {
            beforeRender();
        }
        for (int frame = 0; frame < kCheckFrameCount; ++frame) {
            control.CopyShownBackground(dc, frame);
        }
        if (control.GetShownFramePart() == CRect(0, 0, width, height)) {
            control.SelectShownFrame(0);
            RenderCheckFrames(cache.memory, control, width, height, look);
        } else {
            // Drawn once per frame, clipped to that frame's shown part, so
            // each pixel is drawn as in a whole strip.
            for (int frame = 0; frame < kCheckFrameCount; ++frame) {
                control.SelectShownFrame(frame);
                RenderCheckFrames(cache.memory, control, width, height, look);
            }
        }
    }
    control.DrawShownFrame(dc, frameIndex);
}
