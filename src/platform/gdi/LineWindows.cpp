/*
 * Finds where a long stretch of text breaks into lines by laying out overlapping windows of it,
 * and resolves the directions, levels and scripts of its pieces. LineStartsInWindows drives the
 * search: it picks a window's bytes, PrefixBefore makes what must stand before them, LayOut sets
 * both into the one layout the request lends, and LinesOf reads the lines back. A window counts
 * only when it repeats the line starts settled before it. Offsets are UTF-8 bytes, while spans and
 * reaches count characters. WindowLines asks the memo first, so the layout may still hold an
 * earlier window than the one answered.
 */
#include "platform/gdi/LineWindows.h"

#include "platform/base/HeldMemory.h"
#include "platform/gdi/DirectionContext.h"
#include "platform/gdi/LongClusters.h"

#include <fribidi.h>
#include <pango/pango.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace platform::gdi {
namespace {

// The byte `count` characters after `at`, at most `to`.
int ByteAfter(const std::string& utf8, int at, int to, int count) {
    const char* place = utf8.data() + at;
    const char* end = utf8.data() + to;
    for (int i = 0; i < count && place < end; ++i) {
        place = g_utf8_next_char(place);
    }
    // A step over a character of several bytes can pass `to` when `to` falls inside it, so the
    // result is held to `to`.
    return static_cast<int>(std::min(place, end) - utf8.data());
}

// The byte `count` characters before `at`, at least `from`.
int ByteBefore(const std::string& utf8, int at, int from, int count) {
    const char* place = utf8.data() + at;
    const char* start = utf8.data() + from;
    for (int i = 0; i < count && place > start; ++i) {
        place = g_utf8_prev_char(place);
    }
    return static_cast<int>(std::max(place, start) - utf8.data());
}

using Window = LineWindowsMemo::Window;

// Lines back from where two windows disagree that a window may begin, at
// most, to lay out the lines before as the windows before did.
constexpr int kMostLinesBack = 16;

// The byte offsets of the window's lines, from its text's start, and their extents.
Window LinesOf(PangoLayout* window) {
    Window lines;
    for (GSList* line = pango_layout_get_lines_readonly(window); line != nullptr; line = line->next) {
        auto* laid = static_cast<PangoLayoutLine*>(line->data);
        PangoRectangle logical;
        pango_layout_line_get_extents(laid, nullptr, &logical);
        lines.starts.push_back(laid->start_index);
        // Pango measures y downwards from the baseline: a logical y of -12 is an ascent of 12.
        lines.ascents.push_back(-logical.y);
        lines.heights.push_back(logical.height);
    }
    return lines;
}

// The window of bytes [base, limit) laid out after `prefix`, and its lines;
// the prefix counts in its first line.
Window LayOut(const LineWindowsRequest& request, int base, int limit, const LinePrefix& laid) {
    const std::string& prefix = laid.text;
    if (prefix.empty()) {
        SetLayoutText(request.window, request.utf8->data() + base, limit - base);
    } else {
        std::string text = prefix;
        text.append(request.utf8->data() + base, static_cast<std::size_t>(limit - base));
        SetLayoutText(request.window, text.data(), static_cast<int>(text.size()));
    }
    if (request.prepare) {
        request.prepare(request.window, base, limit);
    } else {
        // None left from the window before (its prefix hidden).
        SetLayoutAttributes(request.window, nullptr);
    }
    const int shift = static_cast<int>(prefix.size());
    // The attributes were set for the window's bytes alone, so behind a prefix they must move with
    // the text: with a prefix of 3 bytes, one over [0, 5) goes to [3, 8). The work is done on a
    // copy, and the prefix is hidden after the move, or its own attribute would be shifted too.
    if (shift > 0 && pango_layout_get_attributes(request.window) != nullptr) {
        PangoAttrList* moved = pango_attr_list_copy(pango_layout_get_attributes(request.window));
        pango_attr_list_update(moved, 0, 0, shift);
        HidePrefix(moved, laid.hidden);
        SetLayoutAttributes(request.window, moved);
        pango_attr_list_unref(moved);
    } else if (laid.hidden > 0) {
        // Without attributes from `prepare` there is nothing to move, but the hidden bytes still
        // need a list to carry their shape.
        PangoAttrList* hidden = pango_attr_list_new();
        HidePrefix(hidden, laid.hidden);
        SetLayoutAttributes(request.window, hidden);
        pango_attr_list_unref(hidden);
    }
    Window lines = LinesOf(request.window);
    for (int& start : lines.starts) {
        // Back to offsets from `base`: with a prefix of 3 bytes a line at 43 becomes 40, and the
        // first line, at 0 before the prefix, stays 0 rather than -3.
        start = std::max(0, start - shift);
    }
    return lines;
}

// The window's lines, from the memo when it was laid out before.
Window WindowLines(const LineWindowsRequest& request, const ParagraphDirections* directions,
                   DirectionContext* context, int base, int limit) {
    const LinePrefix prefix = PrefixBefore(*request.utf8, base, limit, directions, context);
    if (request.memo == nullptr) {
        return LayOut(request, base, limit, prefix);
    }
    // The length first, so that no window's bytes and description read as
    // another's.
    const int length = limit - base;
    std::string key(reinterpret_cast<const char*>(&length), sizeof(length));
    key.append(request.utf8->data() + base, static_cast<std::size_t>(length));
    key += prefix.text;
    key += '\0';
    // The same prefix text may be laid out with or without width, which can break lines elsewhere,
    // so the count of hidden bytes is part of the key.
    key.append(reinterpret_cast<const char*>(&prefix.hidden), sizeof(prefix.hidden));
    if (request.describe) {
        request.describe(key, base, limit);
    }
    auto& kept = request.memo->lines;
    if (const auto found = kept.find(key); found != kept.end()) {
        return found->second;
    }
    Window lines = LayOut(request, base, limit, prefix);
    // An estimate of what the entry takes, three ints a line (144 bytes for 12 lines with 4-byte
    // ints) besides the key and the two objects. It is reckoned here because the key is moved away
    // below.
    const std::size_t bytes =
        key.size() + 3 * sizeof(int) * lines.starts.size() + sizeof(std::string) + sizeof(Window);
    LineWindowsMemo& memo = *request.memo;
    // With `mostBytes` zero the number of windows is the limit, otherwise the bytes are. Either
    // way everything kept goes at once, and the share gets back the whole charge before the count
    // is zeroed.
    if (memo.mostBytes > 0 ? memo.keptBytes + bytes > memo.mostBytes
                           : kept.size() >= LineWindowsMemo::kMostWindows) {
        kept.clear();
        if (memo.share != nullptr) {
            memo.share->Give(memo.keptBytes);
        }
        memo.keptBytes = 0;
    }
    // Nothing has been counted yet, so when the share refuses, the lines are still returned and
    // the memo's books stay right.
    if (memo.share != nullptr && !memo.share->Take(bytes)) {
        return lines;
    }
    memo.keptBytes += bytes;
    kept.emplace(std::move(key), lines);
    return lines;
}

}  // namespace

bool HoldsRightToLeft(const std::string& utf8) {
    for (const char* place = utf8.data(); place < utf8.data() + utf8.size();
         place = g_utf8_next_char(place)) {
        // No ASCII character has any of the types below, so plain text is passed without a
        // look-up.
        if (static_cast<unsigned char>(*place) < 0x80) {
            continue;
        }
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const PangoBidiType type = pango_bidi_type_for_unichar(g_utf8_get_char(place));
        G_GNUC_END_IGNORE_DEPRECATIONS
        switch (type) {
            case PANGO_BIDI_TYPE_R:
            case PANGO_BIDI_TYPE_AL:
            // Arabic numbers count although they are no right-to-left letters: even in a
            // left-to-right paragraph they resolve to level 2, so the text is not all at level 0.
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
                return true;
            default:
                break;
        }
    }
    return false;
}

namespace {

// The direction of a strong letter, or neutral.
PangoDirection StrongDirection(gunichar character) {
    const FriBidiCharType type = fribidi_get_bidi_type(character);
    if (type == FRIBIDI_TYPE_LTR) {
        return PANGO_DIRECTION_LTR;
    }
    // Digits, spaces, marks and the embedding controls all come out neutral here; only letters and
    // the like of a strong type decide.
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL ? PANGO_DIRECTION_RTL
                                                               : PANGO_DIRECTION_NEUTRAL;
}

// The same characters pango_find_paragraph_boundary ends a paragraph at, so that both ways of
// walking the text agree on where paragraphs lie.
bool EndsAParagraph(gunichar character) {
    return character == '\n' || character == '\r' || character == 0x2029;
}

// The direction of the first strong letter of bytes [from, limit) before
// the end of their paragraph.
PangoDirection FirstStrongDirection(const std::string& utf8, int from, int limit) {
    for (const char* place = utf8.data() + from; place < utf8.data() + limit;
         place = g_utf8_next_char(place)) {
        const gunichar character = g_utf8_get_char(place);
        if (EndsAParagraph(character)) {
            // Neutral is the answer when the paragraph ends first: "12\nab" gives neutral, not the
            // direction of the next paragraph's "ab".
            break;
        }
        const PangoDirection direction = StrongDirection(character);
        if (direction != PANGO_DIRECTION_NEUTRAL) {
            return direction;
        }
    }
    return PANGO_DIRECTION_NEUTRAL;
}

// A zero-width joiner where the letter at `from` is joined to the one
// before it that marks do not hide.
bool NeedsJoiner(const std::string& utf8, int from) {
    // At the text's start there is no letter before, and at its end none here; the reads below
    // need both.
    if (from <= 0 || from >= static_cast<int>(utf8.size())) {
        return false;
    }
    const char* text = utf8.data();
    const FriBidiJoiningType here = fribidi_get_joining_type(g_utf8_get_char(text + from));
    // Only letters that join towards the one before them can need it: right-joining, dual-joining
    // and join-causing ones.
    if (!FRIBIDI_IS_JOINING_TYPE_R(here) && !FRIBIDI_IS_JOINING_TYPE_D(here) &&
        !FRIBIDI_IS_JOINING_TYPE_C(here)) {
        return false;
    }
    const char* before = text + from;
    FriBidiJoiningType previous = FRIBIDI_JOINING_TYPE_U;
    // Transparent marks are stepped over, as they do not break a join. `from` is above 0, so the
    // first step back is within the text; if marks reach to its start, the type stays transparent
    // and the answer is no.
    do {
        before = g_utf8_prev_char(before);
        previous = fribidi_get_joining_type(g_utf8_get_char(before));
    } while (FRIBIDI_IS_JOINING_TYPE_T(previous) && before > text);
    // The letter before must join onwards. A beh followed by an alef asks for a joiner; an alef
    // followed by a beh does not, since alef joins only to what precedes it.
    return FRIBIDI_IS_JOINING_TYPE_D(previous) || FRIBIDI_IS_JOINING_TYPE_L(previous) ||
           FRIBIDI_IS_JOINING_TYPE_C(previous);
}

}  // namespace

ParagraphDirections::ParagraphDirections(const std::string& utf8, int from, int to) {
    // The fallback comes from the whole text, not from `from` on, because a layout of the whole
    // text would resolve leading neutral paragraphs that way.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    PangoDirection previous = pango_find_base_dir(utf8.data(), static_cast<int>(utf8.size()));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (previous == PANGO_DIRECTION_NEUTRAL) {
        previous = PANGO_DIRECTION_LTR;
    }
    for (int start = from; start < to;) {
        const PangoDirection own = FirstStrongDirection(utf8, start, to);
        // A paragraph without strong letters takes over the last direction: "abc", "123" and a
        // Hebrew one are kept as left, left and right to left.
        previous = own == PANGO_DIRECTION_NEUTRAL ? previous : own;
        m_starts.push_back(start);
        m_rightToLeft.push_back(previous == PANGO_DIRECTION_RTL);
        int delimiter = 0;
        int next = 0;
        pango_find_paragraph_boundary(utf8.data() + start, to - start, &delimiter, &next);
        // Without a delimiter both offsets are the length that is left, which marks the last
        // paragraph. For "ab\ncd" the first round gives 2 and 3, so the next paragraph starts at
        // 3; the second gives 2 and 2 and ends the loop.
        if (next <= delimiter) {
            break;
        }
        start += next;
    }
}

std::size_t ParagraphDirections::Bytes() const {
    return m_starts.capacity() * sizeof(int) + m_rightToLeft.capacity() / 8;
}

bool ParagraphDirections::RightToLeftAt(int byte) const {
    // The paragraph holding a byte is the one before the first that starts past it: with starts 0,
    // 10 and 25, byte 10 finds 25 and so answers for the paragraph at 10. A byte before the first
    // start, or an empty object, reads left to right.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), byte);
    if (after == m_starts.begin()) {
        return false;
    }
    return m_rightToLeft[static_cast<std::size_t>(after - m_starts.begin() - 1)];
}

LinePrefix PrefixBefore(const std::string& utf8, int from, int limit, const ParagraphDirections* directions,
                        DirectionContext* context) {
    LinePrefix prefix;
    if (directions != nullptr && from > 0) {
        if (context != nullptr) {
            prefix.text = context->Before(from, limit);
            prefix.hidden = static_cast<int>(prefix.text.size());
        }
        // The mark is only for when the context gave nothing. A piece whose own first strong
        // letter already has the paragraph's direction needs none; a neutral piece gets one too,
        // as it would otherwise fall back to left to right.
        if (prefix.text.empty()) {
            const bool rightToLeft = directions->RightToLeftAt(from);
            const PangoDirection own = FirstStrongDirection(utf8, from, limit);
            if (own != (rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR)) {
                prefix.text += rightToLeft ? "\u200F" : "\u200E";
            }
        }
    }
    // Added last so that it touches the letter it shapes, and left out of `hidden`: a shape
    // attribute over it would part it from that letter. It is asked for even when `directions` is
    // null.
    if (NeedsJoiner(utf8, from)) {
        prefix.text += "\u200D";
    }
    return prefix;
}

void HidePrefix(PangoAttrList* attributes, int bytes) {
    if (bytes <= 0) {
        return;
    }
    const PangoRectangle none{0, 0, 0, 0};
    // A shape attribute replaces the glyphs of its bytes by a rectangle, here an empty one, while
    // the characters still take part in resolving directions.
    PangoAttribute* hidden = pango_attr_shape_new(&none, &none);
    hidden->start_index = 0;
    hidden->end_index = static_cast<guint>(bytes);
    // The list owns the attribute from here, so it is not freed in this function.
    pango_attr_list_insert(attributes, hidden);
}

bool BreaksByDictionary(const std::string& utf8, int from, int to) {
    for (const char* place = utf8.data() + from; place < utf8.data() + to; place = g_utf8_next_char(place)) {
        if (static_cast<unsigned char>(*place) >= 0x80 &&
            g_unichar_break_type(g_utf8_get_char(place)) == G_UNICODE_BREAK_COMPLEX_CONTEXT) {
            return true;
        }
    }
    return false;
}

std::vector<unsigned char> EmbeddingLevels(const std::string& utf8, int from, int to) {
    std::vector<unsigned char> levels;
    // Bytes are at least as many as characters, so this room suffices for one level a character.
    levels.reserve(static_cast<std::size_t>(to - from));
    const char* text = utf8.data();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    PangoDirection previous = pango_find_base_dir(text + from, to - from);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (previous == PANGO_DIRECTION_NEUTRAL) {
        previous = PANGO_DIRECTION_LTR;
    }
    for (int start = from; start < to;) {
        int delimiter = 0;
        int next = 0;
        pango_find_paragraph_boundary(text + start, to - start, &delimiter, &next);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        PangoDirection direction = pango_find_base_dir(text + start, delimiter);
        // Only the paragraph's own text is searched, without its delimiter; a neutral result is
        // then replaced by the direction carried over from the paragraph before.
        G_GNUC_END_IGNORE_DEPRECATIONS
        direction = direction == PANGO_DIRECTION_NEUTRAL ? previous : direction;
        previous = direction;
        const int characters = static_cast<int>(g_utf8_strlen(text + start, delimiter));
        // An empty paragraph has no levels to resolve and adds only those of its delimiter below.
        if (characters > 0) {
            // The call writes the direction it resolved back through this argument, so it is given
            // a copy and `direction` stays as chosen for the delimiter and the next paragraph.
            PangoDirection resolved = direction;
            guint8* paragraph = pango_log2vis_get_embedding_levels(text + start, delimiter, &resolved);
            levels.insert(levels.end(), paragraph, paragraph + characters);
            g_free(paragraph);
        }
        const unsigned char own = direction == PANGO_DIRECTION_RTL ? 1 : 0;
        const int end = next > delimiter ? start + next : to;
        // The delimiter's characters must be counted too, or every later level would belong to the
        // wrong character. "ab\r\ncd" has its delimiter at 2 and the next paragraph at 4, so two
        // levels go in here; a last paragraph without a delimiter adds none.
        levels.insert(
            levels.end(),
            static_cast<std::size_t>(g_utf8_strlen(text + start + delimiter, end - start - delimiter)), own);
        if (next <= 0 || end >= to) {
            break;
        }
        start = end;
    }
    return levels;
}

std::vector<unsigned char> Scripts(const std::string& utf8, int from, int to) {
    std::vector<unsigned char> scripts;
    scripts.reserve(static_cast<std::size_t>(to - from));
    const char* text = utf8.data();
    for (int start = from; start < to;) {
        int delimiter = 0;
        int next = 0;
        pango_find_paragraph_boundary(text + start, to - start, &delimiter, &next);
        const int end = next > delimiter ? start + next : to;
        // A new iterator already stands on its first run, so the loop below reads a range before
        // it advances; that needs at least one byte of text.
        if (delimiter > 0) {
            PangoScriptIter* runs = pango_script_iter_new(text + start, delimiter);
            do {
                const char* runStart = nullptr;
                const char* runEnd = nullptr;
                PangoScript script = PANGO_SCRIPT_COMMON;
                pango_script_iter_get_range(runs, &runStart, &runEnd, &script);
                scripts.insert(scripts.end(),
                               static_cast<std::size_t>(g_utf8_strlen(runStart, runEnd - runStart)),
                               static_cast<unsigned char>(script));
            } while (pango_script_iter_next(runs));
            pango_script_iter_free(runs);
        }
        // Delimiters lie outside the text given to the iterator, and are entered as common script
        // to keep one entry for each character.
        scripts.insert(
            scripts.end(),
            static_cast<std::size_t>(g_utf8_strlen(text + start + delimiter, end - start - delimiter)),
            static_cast<unsigned char>(PANGO_SCRIPT_COMMON));
        if (next <= 0 || end >= to) {
            break;
        }
        start = end;
    }
    return scripts;
}

std::optional<std::vector<int>> LineStartsInWindows(const LineWindowsRequest& request) {
    const std::string& utf8 = *request.utf8;
    // Holds line starts after the stretch's first, which is `from` itself; known ones are kept at
    // the front of the result.
    std::vector<int> starts = request.settled ? *request.settled : std::vector<int>();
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
    // Windows of right-to-left text read in their paragraph's direction.
    std::optional<ParagraphDirections> directions;
    std::optional<DirectionContext> context;
    // Text without right-to-left letters leaves both unset, so PrefixBefore is given null and adds
    // no more than a joiner.
    if (request.rightToLeft
            ? *request.rightToLeft
            : HoldsRightToLeft(utf8.substr(static_cast<std::size_t>(request.from),
                                           static_cast<std::size_t>(request.to - request.from)))) {
        directions.emplace(utf8, request.from, request.to);
        context.emplace(utf8, *directions);
    }
    // The start of the stretch's line `index`, once a window settled it.
    auto settledStart = [&request, &starts](int index) {
        return index == 0 ? request.from : starts[static_cast<std::size_t>(index) - 1];
    };
    int at = starts.empty() ? request.from : starts.back();
    int span = std::max(16, request.span);
    // Settles the window's lines (first, last] and the extents of those
    // before; true when the lines from one of them on are known, the last
    // start then that one.
    auto settle = [&request, &starts, &extend](const Window& window, int base, int first, int last) {
        for (int line = first + 1; line <= last; ++line) {
            const int start = base + window.starts[static_cast<std::size_t>(line)];
            const int before = base + window.starts[static_cast<std::size_t>(line) - 1];
            // Entered before `holds` is asked, since the start it says yes to must be the last one
            // returned. The extents then stop short of that line, whose layout is known to the
            // caller.
            starts.push_back(start);
            if (request.holds && request.holds(before, start)) {
                extend(window, first, line);
                return true;
            }
        }
        return false;
    };
    while (at < request.to) {
        const int limit = ByteAfter(utf8, at, request.to, span);
        // A window begins a line before `at`, which it must lay out as the
        // window before did. A line that began inside a word (one longer
        // than a line, wrapped at a character) may not: laid out from
        // there, what is left of the word may read as other words (by
        // dictionary, for Thai and the like). The window then begins
        // further back, at lines settled before, and must lay out every one
        // of them alike up to `at`.
        const int known = static_cast<int>(starts.size());  // `at` is line `known`
        int base = at;
        int first = 0;  // the window's line that starts at `at`
        std::optional<Window> laid;
        for (int back = known > 0 ? 1 : 0;; back *= 2) {
            const int index = std::max(0, known - back);
            base = settledStart(index);
            first = known - index;
            Window window = WindowLines(request, directions ? &*directions : nullptr,
                                        context ? &*context : nullptr, base, limit);
            // The window must reach the line at `at`, and every line start up to it must fall
            // where it was settled before; one that differs rejects the whole window.
            bool agrees = static_cast<int>(window.starts.size()) > first;
            for (int line = 1; agrees && line <= first; ++line) {
                agrees = base + window.starts[static_cast<std::size_t>(line)] == settledStart(index + line);
            }
            if (agrees) {
                laid = std::move(window);
                break;
            }
            if (index == 0 || back >= kMostLinesBack) {
                return std::nullopt;
            }
        }
        const Window& window = *laid;
        const std::vector<int>& lines = window.starts;
        const int count = static_cast<int>(lines.size());
        // A window reaching the stretch's end has no cut that could shape its last lines, so all
        // of them count. `settle` adds the extents itself when `holds` ends the search, hence the
        // test.
        if (limit == request.to) {
            if (!settle(window, base, first, count - 1)) {
                extend(window, first, count);
            }
            return starts;
        }
        // Lines [0, settled) are the stretch's own: all but the last two,
        // and those that end well before the window does (what follows a
        // word decides how a dictionary reads it).
        int settled = count - 2;
        const int reached = ByteBefore(utf8, limit, base, kDictionaryReach);
        // Bytes, not lines, decide here. With `base` 0, `limit` 256 and ASCII lines of 10
        // characters there are 26 lines, so `settled` starts at 24 (byte 240); `reached` is 224,
        // and it falls to 22 (byte 220).
        while (settled > first && base + lines[static_cast<std::size_t>(settled)] > reached) {
            --settled;
        }
        // Nothing new was settled, and the same window would give the same answer. A doubled span
        // moves `limit` on until a line settles or the stretch's end is reached; later windows
        // keep the larger span.
        if (settled <= first) {
            span *= 2;
            continue;
        }
        if (settle(window, base, first, settled)) {
            return starts;
        }
        // Line `settled` has its start entered but not its extent: it is the next window's line at
        // `at`, and would otherwise be counted twice.
        extend(window, first, settled);
        // Above the old `at`, since `settled` is past `first`, so each round that gets here moves
        // forward; it also equals the last of `starts`, which the next round relies on.
        at = base + lines[static_cast<std::size_t>(settled)];
    }
    return starts;
}

}  // namespace platform::gdi
