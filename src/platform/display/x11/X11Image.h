#pragma once
// Pictures of the window layer (premultiplied ARGB surfaces) put into X
// drawables of any TrueColor visual.

#include "platform/display/Surface.h"

struct _XDisplay;

namespace platform {

// Puts `picture` at (0, 0) of `drawable`, whose visual (a Visual*) and depth
// are given. Pixels go over unchanged when the visual is the usual 32-bit
// little-endian layout, converted one by one otherwise; depth 32 keeps alpha.
void PutSurface(_XDisplay* display, unsigned long drawable, void* visual, int depth, const Surface& picture);

}  // namespace platform
