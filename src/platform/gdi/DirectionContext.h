#pragma once
// What decides, inside a paragraph of mixed directions, the embedding
// levels of the characters from a byte on: the paragraph's direction, the
// last strong letter before them (numbers after an Arabic letter read as
// Arabic numbers), the letters before them that neutrals and numbers take
// their direction from, and the brackets opened before them that close
// among them (a pair takes its direction from all it encloses). A piece of
// the paragraph laid out after a few characters that stand for all that
// resolves its levels as the whole paragraph does, however far back what
// decides them lies; and the brackets there take the script they take in
// the whole paragraph (from what precedes them), which shapes what follows
// their closing ones.
//
// The state is found by one pass over the paragraph, kept as it goes:
// pieces asked for in order (the windows of a text) cost one pass between
// them.

#include <fribidi.h>
#include <glib.h>

#include <string>
#include <vector>

namespace platform::gdi {

class ParagraphDirections;

// Whether a character has a script of its own (not common, inherited or
// unknown), which the characters of none that follow it take.
bool HasAScript(gunichar character);
// Whether a character ends a paragraph.
bool EndsAParagraph(gunichar character);

class DirectionContext {
public:
    // Neither is copied: both must outlive the context.
    DirectionContext(const std::string& utf8, const ParagraphDirections& directions);

    // The characters to lay before bytes [from, limit) of the text so that
    // they take the levels the whole text gives them; empty when `from`
    // begins a paragraph (its own letters decide it) or when what precedes
    // is past what the context stands for (explicit embeddings).
    std::string Before(int from, int limit);

private:
    enum class Strong : unsigned char { None, Left, Right, Arabic };
    // An opening bracket of the paragraph: where, what closes it (as a
    // bracket pair of directions, as a pair whose closing one takes its
    // script, or both), and what preceded it.
    struct Open {
        int at = 0;
        int length = 0;        // bytes of the bracket
        unsigned bracket = 0;  // the pair's id among the brackets of directions, or 0
        unsigned closer = 0;   // what closes it among the pairs of one script, or 0
        Strong last = Strong::None;
        Strong context = Strong::None;
        int lefts = 0;  // strong characters of each direction before it
        int rights = 0;
        // The last character of a script before it, whose script it takes
        // (and so the bracket that closes it); 0 when none.
        unsigned script = 0;
    };

    // The state before the paragraph holding `from`, and before the one at `paragraph`.
    void Restart(int from);
    void Reset(int paragraph, bool rightToLeft);
    void Advance(int to);
    void Take(unsigned character, int at, int length);
    void TakeBracket(unsigned character, FriBidiBracketType bracket, int at, int length);
    void Close(std::size_t open);
    // For each of m_opens, whether a bracket in bytes [from, limit) closes
    // it, and the script that bracket takes where the opener's own would
    // not give it (0).
    struct Ahead {
        bool closed = false;
        unsigned script = 0;
    };
    std::vector<Ahead> ClosedAhead(int from, int limit) const;
    void AppendState(std::string& text, Strong last, Strong context) const;
    static void AppendScript(std::string& text, unsigned character);
    void AppendSegment(std::string& text, int lefts, int rights, Strong last, Strong context) const;

    const std::string& m_utf8;
    const ParagraphDirections& m_directions;
    int m_paragraph = -1;  // where the paragraph the state is of begins
    int m_at = 0;          // the byte the state stands before
    bool m_rightToLeft = false;
    bool m_beyond = false;            // explicit embeddings met: the context stands for nothing
    bool m_overflow = false;          // more brackets open than are paired: no more pairs
    Strong m_last = Strong::None;     // the last letter of a strong direction
    Strong m_context = Strong::None;  // what neutrals and brackets read before them
    int m_lefts = 0;
    int m_rights = 0;
    unsigned m_script = 0;  // the last character of a script, or what a bracket closed took
    std::vector<Open> m_opens;
    std::vector<std::size_t> m_bracketsOpen;  // into m_opens: the pairs of directions open
    std::vector<std::size_t> m_scriptsOpen;   // and the pairs of one script
};

}  // namespace platform::gdi
