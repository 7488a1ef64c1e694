#include "platform/gdi/PixelGrid.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

// Pixman's grid: scales on even steps of 2^-16, so that a pixel centre
// (a half) lands on the grid too and pixman's rounding never comes in, and
// places on steps of 2^-16.
constexpr double kScaleSteps = 32768.0;
constexpr double kPlaceSteps = 65536.0;
// Within a tile a scale's rounding moves a sample by at most
// kTile / 65536 of a source pixel.
constexpr double kTile = 512.0;

double OnGrid(double value, double steps) {
    return std::nearbyint(value * steps) / steps;
}

bool IsPlainMove(const cairo_matrix_t& m) {
    return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0;
}

void PaintSource(cairo_t* cr, double alpha) {
    if (alpha >= 1.0) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, alpha);
    }
}

}  // namespace

void PaintOnPixelGrid(cairo_t* cr, cairo_pattern_t* pattern, double alpha) {
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_matrix_t toPattern;
    cairo_pattern_get_matrix(pattern, &toPattern);
    cairo_matrix_t fromUser = user;
    cairo_matrix_t deviceToPattern;
    if (cairo_matrix_invert(&fromUser) != CAIRO_STATUS_SUCCESS) {
        cairo_set_source(cr, pattern);
        PaintSource(cr, alpha);
        return;
    }
    cairo_matrix_multiply(&deviceToPattern, &fromUser, &toPattern);
    // A plain move is sampled on whole steps already.
    if (IsPlainMove(deviceToPattern)) {
        cairo_set_source(cr, pattern);
        PaintSource(cr, alpha);
        return;
    }
    // The device pixel holding the user origin, and the pattern point on its
    // corner: the same for any target the picture is drawn on, since targets
    // differ by whole pixels.
    const double cornerX = std::floor(user.x0);
    const double cornerY = std::floor(user.y0);
    double atCornerX = cornerX - user.x0;
    double atCornerY = cornerY - user.y0;
    cairo_matrix_transform_distance(&fromUser, &atCornerX, &atCornerY);
    cairo_matrix_transform_point(&toPattern, &atCornerX, &atCornerY);

    cairo_matrix_t grid;
    cairo_matrix_init(&grid, OnGrid(deviceToPattern.xx, kScaleSteps), OnGrid(deviceToPattern.yx, kScaleSteps),
                      OnGrid(deviceToPattern.xy, kScaleSteps), OnGrid(deviceToPattern.yy, kScaleSteps), 0, 0);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    const auto firstTile = [](double from, double corner) { return std::floor((from - corner) / kTile); };
    const auto lastTile = [](double to, double corner) { return std::ceil((to - corner) / kTile) - 1; };
    const double tileLeft = firstTile(left, cornerX);
    const double tileRight = lastTile(right, cornerX);
    const double tileTop = firstTile(top, cornerY);
    const double tileBottom = lastTile(bottom, cornerY);
    const bool oneTile = tileLeft >= tileRight && tileTop >= tileBottom;
    for (double ty = tileTop; ty <= tileBottom; ++ty) {
        for (double tx = tileLeft; tx <= tileRight; ++tx) {
            // The tile's corner and its pattern point, placed on the grid.
            const double offsetX = tx * kTile;
            const double offsetY = ty * kTile;
            double placeX = offsetX;
            double placeY = offsetY;
            cairo_matrix_transform_distance(&deviceToPattern, &placeX, &placeY);
            placeX = OnGrid(atCornerX + placeX, kPlaceSteps);
            placeY = OnGrid(atCornerY + placeY, kPlaceSteps);
            const double tileX = cornerX + offsetX;
            const double tileY = cornerY + offsetY;
            cairo_matrix_t matrix = grid;
            matrix.x0 = placeX - (grid.xx * tileX + grid.xy * tileY);
            matrix.y0 = placeY - (grid.yx * tileX + grid.yy * tileY);
            cairo_pattern_set_matrix(pattern, &matrix);
            cairo_save(cr);
            if (!oneTile) {
                cairo_rectangle(cr, tileX, tileY, kTile, kTile);
                cairo_clip(cr);
            }
            cairo_set_source(cr, pattern);
            PaintSource(cr, alpha);
            cairo_restore(cr);
        }
    }
    cairo_restore(cr);
    cairo_pattern_set_matrix(pattern, &toPattern);
}

}  // namespace platform::gdi
