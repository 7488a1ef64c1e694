#pragma once
// Where Pango would break a long stretch of a paragraph into lines, found a
// window of it at a time. Pango wraps a stretch by looking, at every line it
// makes, over all that is left of the item the line starts in, which grows
// with the square of the stretch; a window of a few lines costs what its own
// lines cost. A window's lines are the stretch's own but for its last two,
// which its end may have shaped; the next window starts one line before the
// first of those, so that its first line is laid out as it follows its
// predecessor and must come out as that line came out.

#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _PangoLayout PangoLayout;

namespace platform::gdi {

struct LineWindowsRequest {
    // Set up with the font, width and wrapping of the whole text.
    PangoLayout* window = nullptr;
    // The whole text, and the stretch [from, to) in bytes; `from` begins a line.
    const std::string* utf8 = nullptr;
    int from = 0;
    int to = 0;
    // Characters a first window holds (about a dozen lines).
    int span = 256;
    // Called after each window's text is set, with the bytes [base, limit) of
    // the whole text the window holds: sets the window's attributes.
    std::function<void(PangoLayout* window, int base, int limit)> prepare;
};

// The byte offsets, in order, of the lines the stretch starts after its
// first; nothing when two windows disagreed over a line they share.
std::optional<std::vector<int>> LineStartsInWindows(const LineWindowsRequest& request);

}  // namespace platform::gdi
