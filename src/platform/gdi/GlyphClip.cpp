/*
 * Draws glyphs under a rectangular clip by running the caller's show callback on small image
 * surfaces that share the target's pixels, so the surface edge does the cutting and not cairo's
 * clip. ShowWithinClip first looks for reasons to draw straight on cr: a target that is not a
 * suitable image, a clip that is not plain rectangles, no ink, or a run no clip edge touches.
 * Otherwise show runs once for each clip rectangle that meets the run, possibly never, so it must
 * be repeatable and draw only through the context it receives.
 */
#include "platform/gdi/GlyphClip.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

// Right and bottom are exclusive, so a box whose edges meet is empty.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool Holds(const PixelBox& other) const {
        return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
    }
};

// The pixels a user-space rectangle covers on cr's target.
PixelBox DevicePixels(cairo_t* cr, double x, double y, double width, double height) {
    // All four corners are transformed because a rotation or flip can make any of them the
    // outermost. Rounding goes outwards: 1.2 to 5.5 covers pixels 1 up to 6.
    double xs[4] = {x, x + width, x, x + width};
    double ys[4] = {y, y, y + height, y + height};
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
    }
    return PixelBox{static_cast<int>(std::floor(*std::min_element(xs, xs + 4))),
                    static_cast<int>(std::floor(*std::min_element(ys, ys + 4))),
                    static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))),
                    static_cast<int>(std::ceil(*std::max_element(ys, ys + 4)))};
}

int BytesPerPixel(cairo_format_t format) {
    switch (format) {
        case CAIRO_FORMAT_ARGB32:
        case CAIRO_FORMAT_RGB24:
        case CAIRO_FORMAT_RGB30:
            return 4;
        case CAIRO_FORMAT_RGB16_565:
            return 2;
        case CAIRO_FORMAT_A8:
            return 1;
        default:
            return 0;  // A1 and the rest: no whole byte a pixel
    }
}

// Shows on the pixels of `box` alone, with cr's drawing state.
void ShowOnPixels(cairo_t* cr, cairo_surface_t* target, const PixelBox& box,
                  const std::function<void(cairo_t*)>& show) {
    const cairo_format_t format = cairo_image_surface_get_format(target);
    const int stride = cairo_image_surface_get_stride(target);
    // Address of the box's first pixel. With a stride of 400 and 4 bytes a pixel, left 10 and top
    // 2 give 2 * 400 + 10 * 4 = 840. Widening before the multiplication keeps large images from
    // overflowing int. The box must be non-empty and inside the target, which the caller ensures
    // by clamping.
    unsigned char* first = cairo_image_surface_get_data(target) +
                           static_cast<std::ptrdiff_t>(box.top) * stride +
                           static_cast<std::ptrdiff_t>(box.left) * BytesPerPixel(format);
    // Keeps the target's stride, so each row steps over the pixels outside the box. No pixels are
    // copied; drawing writes straight into the target.
    cairo_surface_t* pixels = cairo_image_surface_create_for_data(first, format, box.right - box.left,
                                                                  box.bottom - box.top, stride);
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // Moves the origin back by the box's corner so that drawing lands on the same pixels as
    // before: column 35 of the target is column 5 of a box starting at 30.
    cairo_surface_set_device_offset(pixels, offsetX - box.left, offsetY - box.top);
    double scaleX = 1;
    double scaleY = 1;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_set_device_scale(pixels, scaleX, scaleY);

    // A new context starts with default state and no clip, so whatever show depends on has to be
    // carried over from cr below.
    cairo_t* drawn = cairo_create(pixels);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_set_matrix(drawn, &matrix);
    // Set after the matrix, so the source keeps cr's user space.
    cairo_set_source(drawn, cairo_get_source(cr));
    cairo_set_operator(drawn, cairo_get_operator(cr));
    cairo_set_antialias(drawn, cairo_get_antialias(cr));
    cairo_set_tolerance(drawn, cairo_get_tolerance(cr));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(cr, options);
    cairo_set_font_options(drawn, options);
    cairo_font_options_destroy(options);
    // Text may start at the current point. It is read and set in user space, which works because
    // both contexts have the same matrix by now.
    if (cairo_has_current_point(cr)) {
        double x = 0;
        double y = 0;
        cairo_get_current_point(cr, &x, &y);
        cairo_move_to(drawn, x, y);
    }
    show(drawn);
    cairo_destroy(drawn);
    // Finishing makes the surface let go of the borrowed pixels, even if something still holds a
    // reference to it.
    cairo_surface_finish(pixels);
    cairo_surface_destroy(pixels);
}

}  // namespace

void ShowWithinClip(cairo_t* cr, const std::function<InkBox()>& ink,
                    const std::function<void(cairo_t*)>& show) {
    // Inside a pushed group, drawing goes to the group's surface, so that one is asked for and not
    // the context's original target.
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        BytesPerPixel(cairo_image_surface_get_format(target)) == 0) {
        show(cr);
        return;
    }
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    if (clip->status != CAIRO_STATUS_SUCCESS) {
        // A clip that is not whole pixels is applied as a mask, exactly.
        cairo_rectangle_list_destroy(clip);
        show(cr);
        return;
    }
    // Asked for only once the clip is known to be rectangles, so the direct paths above skip the
    // measuring.
    const InkBox run = ink();
    if (run.width <= 0 || run.height <= 0) {
        cairo_rectangle_list_destroy(clip);
        show(cr);
        return;
    }
    // A glyph's fringe may reach a pixel past the ink Pango reports.
    PixelBox inked = DevicePixels(cr, run.x, run.y, run.width, run.height);
    inked = PixelBox{inked.left - 2, inked.top - 2, inked.right + 2, inked.bottom + 2};
    const PixelBox surface{0, 0, cairo_image_surface_get_width(target),
                           cairo_image_surface_get_height(target)};
    bool cut = true;
    // Stops at the first rectangle that holds the whole run. An empty clip list leaves cut true,
    // and the drawing loop then has nothing to do.
    for (int i = 0; i < clip->num_rectangles && cut; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        cut = !DevicePixels(cr, r.x, r.y, r.width, r.height).Holds(inked);
    }
    // No clip cuts the run (or the run lies inside one rectangle of it).
    if (!cut) {
        cairo_rectangle_list_destroy(clip);
        show(cr);
        return;
    }
    // An operator that reaches past its mask changes the whole clip.
    const cairo_operator_t op = cairo_get_operator(cr);
    const bool bounded = op != CAIRO_OPERATOR_CLEAR && op != CAIRO_OPERATOR_SOURCE &&
                         op != CAIRO_OPERATOR_IN && op != CAIRO_OPERATOR_OUT &&
                         op != CAIRO_OPERATOR_DEST_IN && op != CAIRO_OPERATOR_DEST_ATOP;
    // Bounded operators need only the pixels around the ink; the others must visit all of the clip
    // that lies on the surface.
    const PixelBox reach = bounded ? inked : surface;
    // Cairo requires a flush before an image's pixels are changed behind its back, and
    // cairo_surface_mark_dirty afterwards.
    cairo_surface_flush(target);
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        const PixelBox device = DevicePixels(cr, r.x, r.y, r.width, r.height);
        // Overlap of clip rectangle, reach and surface. A clip from 0 to 40 and a reach from 8 to
        // 52 leave 8 to 40. Without an overlap the edges cross, and Empty() keeps a negative size
        // from reaching ShowOnPixels.
        const PixelBox box{std::max({device.left, reach.left, surface.left}),
                           std::max({device.top, reach.top, surface.top}),
                           std::min({device.right, reach.right, surface.right}),
                           std::min({device.bottom, reach.bottom, surface.bottom})};
        if (!box.Empty()) {
            ShowOnPixels(cr, target, box, show);
        }
    }
    cairo_surface_mark_dirty(target);
    cairo_rectangle_list_destroy(clip);
}

}  // namespace platform::gdi
