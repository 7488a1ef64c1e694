#pragma once
// Where Pango would break a long stretch of a paragraph into lines, found a
// window of it at a time. Pango wraps a stretch by looking, at every line it
// makes, over all that is left of the item the line starts in, which grows
// with the square of the stretch; a window of a few lines costs what its own
// lines cost. A window's lines are the stretch's own but for its last two,
// which its end may have shaped; the next window starts one line before the
// first of those, so that its first line is laid out as it follows its
// predecessor and must come out as that line came out. Where it does not
// (a line that began inside a word wrapped at a character, whose rest a
// dictionary reads otherwise alone), the window starts a few settled lines
// further back and must lay every one of them out as they came out.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoAttrList PangoAttrList;

namespace platform {
class HeldMemoryShare;
}

namespace platform::gdi {

// The lines of windows laid out before, by what shapes them: a window's
// lines hang only on its bytes and on what `prepare` sets in it, so a text
// that repeats itself lays each different window out once. Kept for one
// font, width and wrapping unless `describe` names them; past kMostWindows
// windows (or, when set, `mostBytes` bytes of keys and lines) the kept
// ones go. When `share` is set, what is kept is charged to it (a window
// finding no room there is not kept), and its owner gives `keptBytes` back
// when it goes.
struct LineWindowsMemo {
    static constexpr std::size_t kMostWindows = 256;
    std::size_t mostBytes = 0;
    std::size_t keptBytes = 0;
    HeldMemoryShare* share = nullptr;
    struct Window {
        std::vector<int> starts;
        std::vector<int> ascents;
        std::vector<int> heights;
    };
    std::unordered_map<std::string, Window> lines;
};

// Characters after a place that may decide where a dictionary breaks the
// words before it (Thai and the like): a piece of text cut that far past
// a line lays that line out as the whole text does.
inline constexpr int kDictionaryReach = 32;

// A line's logical ascent and height, in Pango units, as its layout gives them.
struct LineWindowsExtent {
    int ascent = 0;
    int height = 0;
};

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
    // Where windows already laid out are looked up before laying one out;
    // none when null. It must have been filled with the same font, width
    // and wrapping as `window`.
    LineWindowsMemo* memo = nullptr;
    // Adds to a window's key in the memo what `prepare` would set in the
    // window of bytes [base, limit), as far as it shapes the lines.
    std::function<void(std::string& key, int base, int limit)> describe;
    // When set, filled with the extent of every line from the one the
    // search begins at (the stretch's first, or the last of `settled`) up
    // to where it ends.
    std::vector<LineWindowsExtent>* extents = nullptr;
    // The starts of the stretch's lines after its first that are already
    // known (those before a change of the text, as found before it), in
    // order: the search goes on from the last of them.
    const std::vector<int>* settled = nullptr;
    // Asked, in order, of each line start the windows settle past those,
    // with the start of the line before: true when the lines from there on
    // are known (they follow a change as they did before it), which ends
    // the search there, that start the last one answered.
    std::function<bool(int before, int at)> holds;
    // Whether the stretch holds right-to-left letters (HoldsRightToLeft),
    // when the caller knows; else it is found.
    std::optional<bool> rightToLeft;
};

// Whether a text holds right-to-left letters, Arabic numbers or directional
// embeddings: where it holds none, every paragraph of it, and of any piece
// of it, runs left to right at level 0.
bool HoldsRightToLeft(const std::string& utf8);

// The direction of each paragraph of bytes [from, to) of a text as a
// layout of the whole text resolves it: its first strong letter's, else
// the paragraph before's, else the first strong letter's of the text, else
// left to right.
class ParagraphDirections {
public:
    ParagraphDirections() = default;
    ParagraphDirections(const std::string& utf8, int from, int to);
    bool RightToLeftAt(int byte) const;
    // What it holds, in bytes.
    std::size_t Bytes() const;

private:
    std::vector<int> m_starts;
    std::vector<bool> m_rightToLeft;
};

class DirectionContext;

// What to lay before bytes of a text from `from` to `limit` when they are
// laid out apart from what precedes them, so that they come out as in the
// whole text: within a paragraph, what decides their directions there (the
// paragraph's direction, the letters and open brackets before them, from
// `context`), laid out without width; at a paragraph's start, a mark of
// its direction where its own first strong letter reads otherwise (none
// asked when `directions` is null); then a zero-width joiner where the
// letter there is joined to the one before (Arabic and the like), so that
// it takes the form it has there.
struct LinePrefix {
    std::string text;
    int hidden = 0;  // bytes at its start to lay out without width (HidePrefix)
};
LinePrefix PrefixBefore(const std::string& utf8, int from, int limit, const ParagraphDirections* directions,
                        DirectionContext* context = nullptr);

// Lays the first `bytes` of a layout's text out without width or height,
// so that they decide directions but take no room on their line.
void HidePrefix(PangoAttrList* attributes, int bytes);

// Whether bytes [from, to) of a text hold words broken by dictionary (Thai,
// Lao, Khmer, Burmese), which Pango breaks item by item.
bool BreaksByDictionary(const std::string& utf8, int from, int to);

// The embedding level of each character of bytes [from, to) of a text, as
// a layout of those bytes alone resolves them: each paragraph in the
// direction of its first strong letter, else of the paragraph before, else
// of the first strong letter of all the bytes, else left to right; a
// paragraph's delimiter at the paragraph's level.
std::vector<unsigned char> EmbeddingLevels(const std::string& utf8, int from, int to);

// The script Pango itemizes each character of bytes [from, to) of a text
// in, as a layout of those bytes alone resolves them (a character of no
// script of its own takes the one of the run it is in, a closing bracket
// the one of its opening bracket), paragraph by paragraph.
std::vector<unsigned char> Scripts(const std::string& utf8, int from, int to);

// The byte offsets, in order, of the lines the stretch starts after its
// first; nothing when no window beginning up to 16 settled lines back
// lays the lines out as the windows before did.
// `prepare` is called once for each window laid out, none for a window
// found in the memo.
std::optional<std::vector<int>> LineStartsInWindows(const LineWindowsRequest& request);

}  // namespace platform::gdi
