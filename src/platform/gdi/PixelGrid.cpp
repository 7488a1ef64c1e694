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
constexpr double kTile = 256.0;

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

struct GridPlace {
    cairo_matrix_t deviceToPattern;
    cairo_matrix_t grid;  // its scale on the grid
    double cornerX = 0, cornerY = 0;
    double atCornerX = 0, atCornerY = 0;  // the pattern point on the corner
};

// False when the pattern needs no placing (a plain move, or no inverse).
bool FindGridPlace(const cairo_matrix_t& user, const cairo_matrix_t& toPattern, GridPlace& place) {
    cairo_matrix_t fromUser = user;
    if (cairo_matrix_invert(&fromUser) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_multiply(&place.deviceToPattern, &fromUser, &toPattern);
    if (IsPlainMove(place.deviceToPattern))
        return false;
    // The device pixel holding the user origin, and the pattern point on
    // its corner: the same for any target the picture is drawn on, since
    // targets differ by whole pixels.
    place.cornerX = std::floor(user.x0);
    place.cornerY = std::floor(user.y0);
    place.atCornerX = place.cornerX - user.x0;
    place.atCornerY = place.cornerY - user.y0;
    cairo_matrix_transform_distance(&fromUser, &place.atCornerX, &place.atCornerY);
    cairo_matrix_transform_point(&toPattern, &place.atCornerX, &place.atCornerY);
    const cairo_matrix_t& m = place.deviceToPattern;
    cairo_matrix_init(&place.grid, OnGrid(m.xx, kScaleSteps), OnGrid(m.yx, kScaleSteps),
                      OnGrid(m.xy, kScaleSteps), OnGrid(m.yy, kScaleSteps), 0, 0);
    return true;
}

// The grid matrix for the tile `offset` device pixels from the corner.
cairo_matrix_t TileMatrix(const GridPlace& place, double offsetX, double offsetY) {
    double placeX = offsetX;
    double placeY = offsetY;
    cairo_matrix_transform_distance(&place.deviceToPattern, &placeX, &placeY);
    placeX = OnGrid(place.atCornerX + placeX, kPlaceSteps);
    placeY = OnGrid(place.atCornerY + placeY, kPlaceSteps);
    const double tileX = place.cornerX + offsetX;
    const double tileY = place.cornerY + offsetY;
    cairo_matrix_t matrix = place.grid;
    matrix.x0 = placeX - (place.grid.xx * tileX + place.grid.xy * tileY);
    matrix.y0 = placeY - (place.grid.yx * tileX + place.grid.yy * tileY);
    return matrix;
}

}  // namespace

void PlaceSourceOnPixelGrid(cairo_t* cr) {
    cairo_pattern_t* source = cairo_get_source(cr);
    const cairo_pattern_type_t type = cairo_pattern_get_type(source);
    if (type == CAIRO_PATTERN_TYPE_SOLID)
        return;
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_matrix_t toPattern;
    cairo_pattern_get_matrix(source, &toPattern);
    GridPlace place;
    if (!FindGridPlace(user, toPattern, place))
        return;
    const cairo_matrix_t matrix = TileMatrix(place, 0, 0);
    // A source keeps the user space it was set in: set again in device space.
    cairo_pattern_reference(source);
    cairo_identity_matrix(cr);
    cairo_pattern_set_matrix(source, &matrix);
    cairo_set_source(cr, source);
    cairo_pattern_destroy(source);
}

void PaintOnPixelGrid(cairo_t* cr, cairo_pattern_t* pattern, double alpha) {
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_matrix_t toPattern;
    cairo_pattern_get_matrix(pattern, &toPattern);
    GridPlace place;
    if (!FindGridPlace(user, toPattern, place)) {
        cairo_set_source(cr, pattern);
        PaintSource(cr, alpha);
        return;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    const auto firstTile = [](double from, double corner) { return std::floor((from - corner) / kTile); };
    const auto lastTile = [](double to, double corner) { return std::ceil((to - corner) / kTile) - 1; };
    const double tileLeft = firstTile(left, place.cornerX);
    const double tileRight = lastTile(right, place.cornerX);
    const double tileTop = firstTile(top, place.cornerY);
    const double tileBottom = lastTile(bottom, place.cornerY);
    const bool oneTile = tileLeft >= tileRight && tileTop >= tileBottom;
    for (double ty = tileTop; ty <= tileBottom; ++ty) {
        for (double tx = tileLeft; tx <= tileRight; ++tx) {
            const cairo_matrix_t matrix = TileMatrix(place, tx * kTile, ty * kTile);
            cairo_pattern_set_matrix(pattern, &matrix);
            cairo_save(cr);
            if (!oneTile) {
                cairo_rectangle(cr, place.cornerX + tx * kTile, place.cornerY + ty * kTile, kTile, kTile);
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
