#include "platform/gdi/LineWindows.h"

#include <pango/pango.h>

#include <algorithm>

namespace platform::gdi {
namespace {

// The byte `count` characters after `at`, at most `to`.
int ByteAfter(const std::string& utf8, int at, int to, int count) {
    const char* place = utf8.data() + at;
    const char* end = utf8.data() + to;
    for (int i = 0; i < count && place < end; ++i) {
        place = g_utf8_next_char(place);
    }
    return static_cast<int>(std::min(place, end) - utf8.data());
}

using Window = LineWindowsMemo::Window;

// The byte offsets of the window's lines, from its text's start, and their extents.
Window LinesOf(PangoLayout* window) {
    Window lines;
    for (GSList* line = pango_layout_get_lines_readonly(window); line != nullptr; line = line->next) {
        auto* laid = static_cast<PangoLayoutLine*>(line->data);
        PangoRectangle logical;
        pango_layout_line_get_extents(laid, nullptr, &logical);
        lines.starts.push_back(laid->start_index);
        lines.ascents.push_back(-logical.y);
        lines.heights.push_back(logical.height);
    }
    return lines;
}

// The window of bytes [base, limit) laid out, and its lines.
Window LayOut(const LineWindowsRequest& request, int base, int limit) {
    pango_layout_set_text(request.window, request.utf8->data() + base, limit - base);
    if (request.prepare) {
        request.prepare(request.window, base, limit);
    }
    return LinesOf(request.window);
}

// The window's lines, from the memo when it was laid out before.
Window WindowLines(const LineWindowsRequest& request, int base, int limit) {
    if (request.memo == nullptr) {
        return LayOut(request, base, limit);
    }
    // The length first, so that no window's bytes and description read as
    // another's.
    const int length = limit - base;
    std::string key(reinterpret_cast<const char*>(&length), sizeof(length));
    key.append(request.utf8->data() + base, static_cast<std::size_t>(length));
    if (request.describe) {
        request.describe(key, base, limit);
    }
    auto& kept = request.memo->lines;
    if (const auto found = kept.find(key); found != kept.end()) {
        return found->second;
    }
    if (kept.size() >= LineWindowsMemo::kMostWindows) {
        kept.clear();
    }
    Window lines = LayOut(request, base, limit);
    kept.emplace(std::move(key), lines);
    return lines;
}

}  // namespace

bool WindowsReadAlike(const std::string& utf8) {
    for (const char* place = utf8.data(); place < utf8.data() + utf8.size();
         place = g_utf8_next_char(place)) {
        if (static_cast<unsigned char>(*place) < 0x80) {
            continue;
        }
        const gunichar character = g_utf8_get_char(place);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const PangoBidiType type = pango_bidi_type_for_unichar(character);
        G_GNUC_END_IGNORE_DEPRECATIONS
        switch (type) {
            case PANGO_BIDI_TYPE_R:
            case PANGO_BIDI_TYPE_AL:
            case PANGO_BIDI_TYPE_AN:
            case PANGO_BIDI_TYPE_LRE:
            case PANGO_BIDI_TYPE_RLE:
            case PANGO_BIDI_TYPE_LRO:
            case PANGO_BIDI_TYPE_RLO:
            case PANGO_BIDI_TYPE_PDF:
            case PANGO_BIDI_TYPE_LRI:
            case PANGO_BIDI_TYPE_RLI:
            case PANGO_BIDI_TYPE_FSI:
            case PANGO_BIDI_TYPE_PDI:
                return false;
            default:
                break;
        }
        const GUnicodeBreakType breaking = g_unichar_break_type(character);
        if (breaking == G_UNICODE_BREAK_COMPLEX_CONTEXT || breaking == G_UNICODE_BREAK_REGIONAL_INDICATOR) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<int>> LineStartsInWindows(const LineWindowsRequest& request) {
    const std::string& utf8 = *request.utf8;
    std::vector<int> starts;
    if (request.extents) {
        request.extents->clear();
    }
    // The extents of the window's lines [from, to).
    auto extend = [&request](const Window& lines, int from, int to) {
        for (int line = from; request.extents && line < to; ++line) {
            const auto at = static_cast<std::size_t>(line);
            request.extents->push_back(LineWindowsExtent{lines.ascents[at], lines.heights[at]});
        }
    };
    int previous = -1;  // the start of the line before `at`, once a window settled it
    int at = request.from;
    int span = std::max(16, request.span);
    while (at < request.to) {
        const int base = previous >= 0 ? previous : at;
        const int limit = ByteAfter(utf8, at, request.to, span);
        const Window window = WindowLines(request, base, limit);
        const std::vector<int>& lines = window.starts;
        const int count = static_cast<int>(lines.size());
        // The line that starts at `at`: the second when the window begins a
        // line earlier, which it must lay out as the last window did.
        const int first = previous >= 0 ? 1 : 0;
        if (first == 1 && (count < 2 || base + lines[1] != at)) {
            return std::nullopt;
        }
        if (limit == request.to) {
            for (int line = first + 1; line < count; ++line) {
                starts.push_back(base + lines[static_cast<std::size_t>(line)]);
            }
            extend(window, first, count);
            return starts;
        }
        // Lines [0, settled) are the stretch's own.
        const int settled = count - 2;
        if (settled <= first) {
            span *= 2;
            continue;
        }
        for (int line = first + 1; line <= settled; ++line) {
            starts.push_back(base + lines[static_cast<std::size_t>(line)]);
        }
        extend(window, first, settled);
        previous = base + lines[static_cast<std::size_t>(settled - 1)];
        at = base + lines[static_cast<std::size_t>(settled)];
    }
    return starts;
}

}  // namespace platform::gdi
