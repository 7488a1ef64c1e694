#pragma once
// Glyphs that end exactly at a cairo context's clip.

#include <functional>

typedef struct _cairo cairo_t;

namespace platform::gdi {

// Where a glyph run's ink lies, in the user space of the context it is
// shown on.
struct InkBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Runs `show`, which shows glyphs on the context it is given (with that
// context's source, operator and current point), so that nothing it draws
// lands outside cr's clip. Cairo lets a run of glyphs cut by a rectangular
// clip reach a row past it (a tall mark over a control lower than its font
// inks the row above the control); on an image surface whose clip is
// rectangles that cut the run's ink, the glyphs are shown on a surface over each
// rectangle's own pixels instead, which ends where the rectangle ends and
// holds within it the very bytes the clip gives.
// `ink` is asked only where a clip may cut the run.
void ShowWithinClip(cairo_t* cr, const std::function<InkBox()>& ink,
                    const std::function<void(cairo_t*)>& show);

}  // namespace platform::gdi
