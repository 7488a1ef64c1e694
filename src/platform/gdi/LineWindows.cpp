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

// The byte offsets of the window's lines, from its text's start.
std::vector<int> LineStartsOf(PangoLayout* window) {
    std::vector<int> starts;
    for (GSList* line = pango_layout_get_lines_readonly(window); line != nullptr; line = line->next) {
        starts.push_back(static_cast<const PangoLayoutLine*>(line->data)->start_index);
    }
    return starts;
}

// The window of bytes [base, limit) laid out, and its lines' starts.
std::vector<int> LayOut(const LineWindowsRequest& request, int base, int limit) {
    pango_layout_set_text(request.window, request.utf8->data() + base, limit - base);
    if (request.prepare) {
        request.prepare(request.window, base, limit);
    }
    return LineStartsOf(request.window);
}

// The window's lines' starts, from the memo when it was laid out before.
std::vector<int> WindowLines(const LineWindowsRequest& request, int base, int limit) {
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
    std::vector<int> lines = LayOut(request, base, limit);
    kept.emplace(std::move(key), lines);
    return lines;
}

}  // namespace

std::optional<std::vector<int>> LineStartsInWindows(const LineWindowsRequest& request) {
    const std::string& utf8 = *request.utf8;
    std::vector<int> starts;
    int previous = -1;  // the start of the line before `at`, once a window settled it
    int at = request.from;
    int span = std::max(16, request.span);
    while (at < request.to) {
        const int base = previous >= 0 ? previous : at;
        const int limit = ByteAfter(utf8, at, request.to, span);
        const std::vector<int> lines = WindowLines(request, base, limit);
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
        previous = base + lines[static_cast<std::size_t>(settled - 1)];
        at = base + lines[static_cast<std::size_t>(settled)];
    }
    return starts;
}

}  // namespace platform::gdi
