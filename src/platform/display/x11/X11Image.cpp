/*
 * Sends a surface's pixels to an X drawable, lending Xlib the surface's own memory when the
 * visual's layout matches and otherwise repacking each pixel by the visual's colour masks into a
 * temporary buffer.
 */
#include "platform/display/x11/X11Image.h"

#include <vector>

// Xlib last: its macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {
namespace {

// Counts the zero bits below the mask: 0xFF0000 gives 16. A zero mask gives 0; without that test
// the loop would not end.
int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

void PutSurface(::Display* display, unsigned long drawable, void* visualPointer, int depth,
                const Surface& picture) {
    if (picture.IsEmpty()) {
        return;
    }
    Visual* visual = static_cast<Visual*>(visualPointer);
    const int width = picture.Width();
    const int height = picture.Height();
    // Created without pixels first, because the layout Xlib chose decides below whether a copy is
    // needed. The final 0 lets Xlib work out the bytes per line.
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image) {
        return;
    }
    std::vector<char> buffer;
    // The row lengths must agree too, or each row would start at the wrong place.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                        visual->blue_mask == 0xFF && image->bytes_per_line == picture.Stride();
    if (direct) {
        image->data = reinterpret_cast<char*>(const_cast<std::uint8_t*>(picture.Data()));
    } else {
        buffer.resize(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height));
        image->data = buffer.data();
        const int red = ShiftOf(visual->red_mask);
        const int green = ShiftOf(visual->green_mask);
        const int blue = ShiftOf(visual->blue_mask);
        // Alpha goes to the bits that no colour uses: with the usual masks they are 0xFF000000, a
        // shift of 24.
        const int alpha =
            ShiftOf(~(visual->red_mask | visual->green_mask | visual->blue_mask) & 0xFFFFFFFFUL);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = picture.Pixel(x, y);
                unsigned long value = ((((pixel >> 16) & 0xFF) << red) & visual->red_mask) |
                                      ((((pixel >> 8) & 0xFF) << green) & visual->green_mask) |
                                      (((pixel & 0xFF) << blue) & visual->blue_mask);
                if (depth == 32) {
                    value |= static_cast<unsigned long>(pixel >> 24) << alpha;
                }
                XPutPixel(image, x, y, value);
            }
        }
    }
    GC gc = XCreateGC(display, drawable, 0, nullptr);
    XPutImage(display, drawable, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XFreeGC(display, gc);
    // XDestroyImage would otherwise free this memory as its own. XPutImage has already copied the
    // pixels into its request, so they may go away afterwards.
    image->data = nullptr;  // the pixels belong to `picture` or `buffer`
    XDestroyImage(image);
}

}  // namespace platform
