#pragma once
// New cairo image surfaces for our own pictures: transparent as cairo's own
// start, and from 2 MB on laid on large pages (platform::PixelMemory), as
// every other picture this size is, so that the first draw into one does
// not touch its pages one by one.

#include <cairo.h>

namespace platform::gdi {

// As cairo_image_surface_create: a surface in an error state when it
// cannot be made (cairo_surface_status tells; destroy it all the same).
cairo_surface_t* CreateImageSurface(cairo_format_t format, int width, int height);

}  // namespace platform::gdi
