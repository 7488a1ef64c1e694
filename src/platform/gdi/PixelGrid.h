#pragma once
// Paints a picture (an image or gradient pattern) so that each device pixel
// gets the same sample whatever clips the paint and wherever the target's
// pixels start: what a picture drawn over part of a control shows is what
// the same picture drawn over the whole control shows there.
//
// Cairo hands pixman the pattern's transform in 16.16 fixed point and
// corrects the rounding of its scale at the middle of the area painted, so
// a paint cut by a clip or a smaller target samples a little elsewhere (a
// stretched picture one level off in many pixels). Here the transform is
// laid on pixman's own grid instead, counted from the device pixel that
// holds the user origin, in tiles of fixed size so the rounding never adds
// up to a visible step.

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace platform::gdi {

// Sets `pattern` (its matrix from user space, under cr's current matrix) as
// the source and paints it at `alpha` over cr's current clip. The pattern's
// reference is the caller's. Cr's matrix is left as it was.
void PaintOnPixelGrid(cairo_t* cr, cairo_pattern_t* pattern, double alpha);

// The same for cr's current source before a fill, whose path is already
// set: the source's transform is laid on the grid (one tile: for sources
// whose pattern steps about a pixel, such as gradients) and cr's matrix
// becomes the identity.
void PlaceSourceOnPixelGrid(cairo_t* cr);

}  // namespace platform::gdi
