#pragma once
// The six looks that the check box and the radio button share: the image
// cell of each look at the left, the title beside it and, while the control
// has the focus, a dotted frame around both (drawn after all six looks, so
// one wider than its look reaches into the looks beside it). Frame order: 0 unchecked,
// 1 unchecked hover or pressed, 2 checked, 3 unchecked disabled, 4 checked
// hover or pressed, 5 checked disabled. The control keeps the picture of the
// frame it shows (of the part the frame draws on only), or draws it straight
// into the paint when its window has no room. UI thread only.

#include <functional>

#include "platform/gdi/DC.h"
#include "platform/gdiplus/GdiplusTypes.h"

class CControlBaseFont;

inline constexpr int kCheckFrameCount = 6;

// The frame of a checked value and a look: hover (or pressed) and disabled.
int CheckFrameIndex(bool checked, bool hover, bool disabled);

struct CheckTitleLook {
    Gdiplus::ARGB textColor = 0xFE000000;
    int titleShift = 0;       // the radio button's title sits 3 pixels further right
    bool drawTitle = true;    // false when a skin drew the title into the image
    bool focusFrame = false;  // focus flag and show-focus flag both set
    int frame = -1;           // the frame shown (in the look kept: the frame kept)
    // The image cell of a skin made just before the frame renders (the
    // control holds no image until then); 0 by 0 otherwise.
    int dueCellWidth = 0;
    int dueCellHeight = 0;

    bool operator==(const CheckTitleLook&) const = default;
};

// Renders frame `look.frame` as it shows in a strip of the six frames side
// by side (6 W x H, frame i at x = i * W), over the background already in
// `target`, whose viewport origin puts the strip's origin in place and whose
// clip keeps the frame's place.
void RenderCheckFrame(CDC& target, CControlBaseFont& control, int width, int height,
                      const CheckTitleLook& look);

// The control's rendering cache as the control holds it.
struct CheckFrameCache {
    CDC& memory;
    BOOL upToDate;
    int width;  // the memory DC's size
    int height;
    CheckTitleLook& rendered;  // the look the frames were rendered in
};

// The part of the control (`width` x `height`, in its own coordinates)
// frame `look.frame` draws on: the image cell, the title with room for
// glyphs that reach out of their box, and the focus frames (its own and
// those of the frames beside it that reach in). The frame draws nothing
// beyond it.
RECT CheckFrameInk(CControlBaseFont& control, int width, int height, const CheckTitleLook& look);

// Draws the control's rectangle `rc` in frame `frameIndex` from the kept
// picture of its ink, first rendering it over the background in `dc` when
// it is stale, of another size, or of another frame or look; `beforeRender`,
// when given, runs just before the frame is rendered.
void DrawCheckControl(CDC& dc, CControlBaseFont& control, const RECT& rc, const CheckFrameCache& cache,
                      int frameIndex, const CheckTitleLook& look,
                      const std::function<void()>& beforeRender = nullptr);
