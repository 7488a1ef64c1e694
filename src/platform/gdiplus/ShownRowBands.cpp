#include "platform/gdiplus/ShownRowBands.h"

#include <algorithm>
#include <cmath>

namespace platform::gdiplus {

namespace {

// Rows first tried as one band.
constexpr int kBandRows = 64;
// How far beside what shows a band's side may lie before the band is split.
constexpr int kSideSlack = 256;

// Columns no side may take: the integers strictly inside an edge's reach.
struct Blocked {
    int from = 0;
    int to = 0;  // inclusive
};

// The columns the edges block over rows [top, bottom), a row and a pixel
// around each edge and its reach beyond it included, merged and in order.
std::vector<Blocked> BlockedColumns(const std::vector<OutlineEdge>& edges, int top, int bottom) {
    std::vector<Blocked> blocked;
    for (const OutlineEdge& edge : edges) {
        const double reach = edge.reach;
        const double low = top - 1.0 - reach;
        const double high = bottom + 1.0 + reach;
        double a = edge.x1;
        double b = edge.x2;
        if (edge.y1 == edge.y2) {
            // A level edge of a fill crosses no row; a stroke's reaches
            // across the rows around it.
            if (reach <= 0 || edge.y1 < low || edge.y1 > high) {
                continue;
            }
        } else {
            const double from = std::max(std::min(edge.y1, edge.y2), low);
            const double to = std::min(std::max(edge.y1, edge.y2), high);
            if (to < from) {
                continue;
            }
            const auto xAt = [&edge](double y) {
                return edge.x1 + (edge.x2 - edge.x1) * (y - edge.y1) / (edge.y2 - edge.y1);
            };
            a = xAt(from);
            b = xAt(to);
        }
        const double left = std::floor(std::min(a, b) - reach) - 1.0;
        const double right = std::ceil(std::max(a, b) + reach) + 1.0;
        blocked.push_back({static_cast<int>(std::max(left, -1e9)), static_cast<int>(std::min(right, 1e9))});
    }
    std::sort(blocked.begin(), blocked.end(),
              [](const Blocked& a, const Blocked& b) { return a.from < b.from; });
    std::vector<Blocked> merged;
    for (const Blocked& run : blocked) {
        if (!merged.empty() && run.from <= merged.back().to + 1) {
            merged.back().to = std::max(merged.back().to, run.to);
        } else {
            merged.push_back(run);
        }
    }
    return merged;
}

RowBand FreeSides(const std::vector<OutlineEdge>& edges, int top, int bottom, int shownLeft, int shownRight,
                  int leftmost, int rightmost) {
    RowBand band{top, bottom, shownLeft, shownRight};
    for (const Blocked& run : BlockedColumns(edges, top, bottom)) {
        if (run.from <= shownLeft && shownLeft <= run.to) {
            band.left = run.from - 1;
        }
        if (run.from <= shownRight && shownRight <= run.to) {
            band.right = run.to + 1;
        }
    }
    band.left = std::max(band.left, leftmost);
    band.right = std::min(band.right, rightmost);
    return band;
}

void AddBands(const std::vector<OutlineEdge>& edges, int top, int bottom, int shownLeft, int shownRight,
              int leftmost, int rightmost, std::vector<RowBand>& bands) {
    const RowBand band = FreeSides(edges, top, bottom, shownLeft, shownRight, leftmost, rightmost);
    const bool wide = shownLeft - band.left > kSideSlack || band.right - shownRight > kSideSlack;
    if (!wide || bottom - top <= 1) {
        bands.push_back(band);
        return;
    }
    const int middle = top + (bottom - top) / 2;
    AddBands(edges, top, middle, shownLeft, shownRight, leftmost, rightmost, bands);
    AddBands(edges, middle, bottom, shownLeft, shownRight, leftmost, rightmost, bands);
}

}  // namespace

std::vector<RowBand> ChooseShownRowBands(const std::vector<OutlineEdge>& edges, int top, int bottom,
                                         int shownLeft, int shownRight, int leftmost, int rightmost) {
    std::vector<RowBand> bands;
    for (int from = top; from < bottom; from += kBandRows) {
        AddBands(edges, from, std::min(from + kBandRows, bottom), shownLeft, shownRight, leftmost, rightmost,
                 bands);
    }
    return bands;
}

}  // namespace platform::gdiplus
