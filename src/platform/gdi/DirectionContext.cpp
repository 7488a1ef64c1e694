#include "platform/gdi/DirectionContext.h"

#include <fribidi.h>
#include <glib.h>

#include <utility>

#include "platform/gdi/LineWindows.h"

namespace platform::gdi {
namespace {

// Openers a paragraph pairs at most; past them it pairs no more.
constexpr std::size_t kMostOpenBrackets = 63;

constexpr const char* kLeftMark = "\u200E";
constexpr const char* kRightMark = "\u200F";
constexpr const char* kArabicMark = "\u061C";
constexpr const char* kIsolateStart = "\u2066";
constexpr const char* kIsolateEnd = "\u2069";
// An Arabic number: read as right to left by what follows, without
// changing the last strong letter numbers after it take their kind from.
constexpr const char* kArabicNumber = "\u0660";

// Openers a paragraph keeps for the scripts of their closing brackets.
constexpr std::size_t kMostScriptBrackets = 128;

// The pairs whose closing character Pango itemizes in the script of the
// opening one, by opening character.
constexpr struct {
    gunichar open;
    gunichar close;
} kScriptPairs[] = {
    {0x0028, 0x0029}, {0x003C, 0x003E}, {0x005B, 0x005D}, {0x007B, 0x007D}, {0x00AB, 0x00BB},
    {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2039, 0x203A}, {0x2045, 0x2046}, {0x207D, 0x207E},
    {0x208D, 0x208E}, {0x27E6, 0x27E7}, {0x27E8, 0x27E9}, {0x27EA, 0x27EB}, {0x27EC, 0x27ED},
    {0x27EE, 0x27EF}, {0x2983, 0x2984}, {0x2985, 0x2986}, {0x2987, 0x2988}, {0x2989, 0x298A},
    {0x298B, 0x298C}, {0x298D, 0x298E}, {0x298F, 0x2990}, {0x2991, 0x2992}, {0x2993, 0x2994},
    {0x2995, 0x2996}, {0x2997, 0x2998}, {0x29FC, 0x29FD}, {0x2E02, 0x2E03}, {0x2E04, 0x2E05},
    {0x2E09, 0x2E0A}, {0x2E0C, 0x2E0D}, {0x2E1C, 0x2E1D}, {0x2E20, 0x2E21}, {0x2E22, 0x2E23},
    {0x2E24, 0x2E25}, {0x2E26, 0x2E27}, {0x2E28, 0x2E29}, {0x3008, 0x3009}, {0x300A, 0x300B},
    {0x300C, 0x300D}, {0x300E, 0x300F}, {0x3010, 0x3011}, {0x3014, 0x3015}, {0x3016, 0x3017},
    {0x3018, 0x3019}, {0x301A, 0x301B}, {0xFE59, 0xFE5A}, {0xFE5B, 0xFE5C}, {0xFE5D, 0xFE5E},
    {0xFF08, 0xFF09}, {0xFF3B, 0xFF3D}, {0xFF5B, 0xFF5D}, {0xFF5F, 0xFF60}, {0xFF62, 0xFF63},
};

// What closes an opening character of a script pair, or 0.
gunichar ScriptCloser(gunichar character) {
    for (const auto& pair : kScriptPairs) {
        if (pair.open == character) {
            return pair.close;
        }
    }
    return 0;
}

bool ClosesAScriptPair(gunichar character) {
    for (const auto& pair : kScriptPairs) {
        if (pair.close == character) {
            return true;
        }
    }
    return false;
}

// Whether a character may open or close a pair of either kind (most may not).
bool MayBeABracket(gunichar character) {
    const GUnicodeType type = g_unichar_type(character);
    return type == G_UNICODE_OPEN_PUNCTUATION || type == G_UNICODE_CLOSE_PUNCTUATION ||
           type == G_UNICODE_INITIAL_PUNCTUATION || type == G_UNICODE_FINAL_PUNCTUATION ||
           type == G_UNICODE_MATH_SYMBOL;
}

bool IsExplicit(FriBidiCharType type) {
    switch (type) {
        case FRIBIDI_TYPE_LRE:
        case FRIBIDI_TYPE_RLE:
        case FRIBIDI_TYPE_LRO:
        case FRIBIDI_TYPE_RLO:
        case FRIBIDI_TYPE_PDF:
        case FRIBIDI_TYPE_LRI:
        case FRIBIDI_TYPE_RLI:
        case FRIBIDI_TYPE_FSI:
        case FRIBIDI_TYPE_PDI:
            return true;
        default:
            return false;
    }
}

// The kind of number bytes at `from` follow, through the marks and
// currency signs after it (which read as it reads); else neutral.
FriBidiCharType NumberBefore(const std::string& utf8, int paragraph, int from) {
    const char* start = utf8.data() + paragraph;
    for (const char* place = utf8.data() + from; place > start;) {
        place = g_utf8_prev_char(place);
        const FriBidiCharType type = fribidi_get_bidi_type(g_utf8_get_char(place));
        if (type == FRIBIDI_TYPE_EN || type == FRIBIDI_TYPE_AN) {
            return type;
        }
        if (type != FRIBIDI_TYPE_NSM && type != FRIBIDI_TYPE_BN && type != FRIBIDI_TYPE_ET) {
            break;
        }
    }
    return FRIBIDI_TYPE_ON;
}

}  // namespace

bool HasAScript(gunichar character) {
    const GUnicodeScript script = g_unichar_get_script(character);
    return script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED &&
           script != G_UNICODE_SCRIPT_UNKNOWN;
}

bool EndsAParagraph(gunichar character) {
    return character == '\n' || character == '\r' || character == 0x2029;
}

DirectionContext::DirectionContext(const std::string& utf8, const ParagraphDirections& directions)
    : m_utf8(utf8), m_directions(directions) {}

void DirectionContext::Restart(int from) {
    const char* text = m_utf8.data();
    const char* start = text + from;
    while (start > text) {
        const char* before = g_utf8_prev_char(start);
        if (EndsAParagraph(g_utf8_get_char(before))) {
            break;
        }
        start = before;
    }
    Reset(static_cast<int>(start - text), m_directions.RightToLeftAt(from));
}

void DirectionContext::Reset(int paragraph, bool rightToLeft) {
    m_paragraph = paragraph;
    m_at = paragraph;
    m_rightToLeft = rightToLeft;
    m_beyond = false;
    m_overflow = false;
    m_last = Strong::None;
    m_context = Strong::None;
    m_lefts = 0;
    m_rights = 0;
    m_script = 0;
    m_opens.clear();
    m_bracketsOpen.clear();
    m_scriptsOpen.clear();
}

void DirectionContext::Advance(int to) {
    const char* text = m_utf8.data();
    while (m_at < to) {
        const char* place = text + m_at;
        const gunichar character = g_utf8_get_char(place);
        const int length = static_cast<int>(g_utf8_next_char(place) - place);
        if (EndsAParagraph(character)) {
            Reset(m_at + length, m_directions.RightToLeftAt(m_at + length));
            continue;
        }
        Take(character, m_at, length);
        m_at += length;
    }
}

void DirectionContext::Take(unsigned character, int at, int length) {
    if (HasAScript(character)) {
        if (m_script == 0) {
            // Brackets opened before the paragraph's first script take it.
            for (Open& open : m_opens) {
                open.script = character;
            }
        }
        m_script = character;
    }
    const FriBidiCharType type = fribidi_get_bidi_type(character);
    const Strong sos = m_rightToLeft ? Strong::Right : Strong::Left;
    switch (type) {
        case FRIBIDI_TYPE_LTR:
            m_last = m_context = Strong::Left;
            ++m_lefts;
            return;
        case FRIBIDI_TYPE_RTL:
            m_last = m_context = Strong::Right;
            ++m_rights;
            return;
        case FRIBIDI_TYPE_AL:
            m_last = Strong::Arabic;
            m_context = Strong::Right;
            ++m_rights;
            return;
        case FRIBIDI_TYPE_AN:
            m_context = Strong::Right;
            ++m_rights;
            return;
        case FRIBIDI_TYPE_EN: {
            // A European number reads as the letters before it when they
            // run left to right, else as right to left.
            const Strong last = m_last == Strong::None ? sos : m_last;
            m_context = last == Strong::Left ? Strong::Left : Strong::Right;
            ++(m_context == Strong::Left ? m_lefts : m_rights);
            return;
        }
        default:
            break;
    }
    if (IsExplicit(type)) {
        m_beyond = true;
        return;
    }
    if (MayBeABracket(character)) {
        TakeBracket(character, type == FRIBIDI_TYPE_ON ? fribidi_get_bracket(character) : FRIBIDI_NO_BRACKET,
                    at, length);
    }
}

void DirectionContext::TakeBracket(unsigned character, FriBidiBracketType bracket, int at, int length) {
    const bool opensPair = bracket != FRIBIDI_NO_BRACKET && FRIBIDI_IS_BRACKET_OPEN(bracket) && !m_overflow;
    const gunichar closer = ScriptCloser(character);
    if (opensPair || closer != 0) {
        m_opens.push_back(Open{at, length, opensPair ? FRIBIDI_BRACKET_ID(bracket) : 0, closer, m_last,
                               m_context, m_lefts, m_rights, m_script});
        if (opensPair) {
            if (m_bracketsOpen.size() >= kMostOpenBrackets) {
                m_overflow = true;
                m_opens.back().bracket = 0;
            } else {
                m_bracketsOpen.push_back(m_opens.size() - 1);
            }
        }
        if (closer != 0 && m_scriptsOpen.size() < kMostScriptBrackets) {
            m_scriptsOpen.push_back(m_opens.size() - 1);
        }
        return;
    }
    if (bracket != FRIBIDI_NO_BRACKET && !m_overflow) {
        for (std::size_t open = m_bracketsOpen.size(); open-- > 0;) {
            if (m_opens[m_bracketsOpen[open]].bracket == FRIBIDI_BRACKET_ID(bracket)) {
                Close(open);
                break;
            }
        }
    }
    if (ClosesAScriptPair(character)) {
        // A closing bracket takes the script of what it closes, and what
        // follows goes on in it; one that closes nothing open closes all.
        std::size_t open = m_scriptsOpen.size();
        while (open > 0 && m_opens[m_scriptsOpen[open - 1]].closer != character) {
            --open;
        }
        if (open > 0) {
            m_script = m_opens[m_scriptsOpen[open - 1]].script;
            m_scriptsOpen.resize(open - 1);
        } else {
            m_scriptsOpen.clear();
        }
    }
}

void DirectionContext::Close(std::size_t open) {
    // The pair takes the paragraph's direction when it encloses a letter
    // of it; else the other when it encloses one of that and the other
    // precedes it; else the paragraph's. A pair enclosing no strong letter
    // is left to its neighbours.
    const Open& pair = m_opens[m_bracketsOpen[open]];
    const bool lefts = m_lefts > pair.lefts;
    const bool rights = m_rights > pair.rights;
    const Strong own = m_rightToLeft ? Strong::Right : Strong::Left;
    const Strong other = m_rightToLeft ? Strong::Left : Strong::Right;
    const bool ownInside = m_rightToLeft ? rights : lefts;
    const bool otherInside = m_rightToLeft ? lefts : rights;
    if (ownInside) {
        m_context = own;
    } else if (otherInside) {
        m_context = pair.context == other ? other : own;
    }
    m_bracketsOpen.resize(open);
}

std::vector<DirectionContext::Ahead> DirectionContext::ClosedAhead(int from, int limit) const {
    // The pairing goes on over the bytes: an opener among them (-1) sits
    // above those before them until closed.
    std::vector<Ahead> ahead(m_opens.size());
    struct Pending {
        unsigned id;  // the pair's id, or what closes it
        long open;    // into m_opens, or -1
        unsigned script;
    };
    std::vector<Pending> brackets;
    std::vector<Pending> scripts;
    for (const std::size_t open : m_bracketsOpen) {
        brackets.push_back(Pending{m_opens[open].bracket, static_cast<long>(open), 0});
    }
    for (const std::size_t open : m_scriptsOpen) {
        scripts.push_back(Pending{m_opens[open].closer, static_cast<long>(open), m_opens[open].script});
    }
    unsigned run = m_script;
    bool overflow = m_overflow;
    const char* text = m_utf8.data();
    for (const char* place = text + from; place < text + limit; place = g_utf8_next_char(place)) {
        const gunichar character = g_utf8_get_char(place);
        if (EndsAParagraph(character)) {
            break;
        }
        if (HasAScript(character)) {
            for (Pending& open : scripts) {
                open.script = open.script == 0 ? character : open.script;
            }
            run = character;
        }
        if (!MayBeABracket(character)) {
            continue;
        }
        // What closes in script first: the bracket's script is that of
        // what it closes there, else the run's.
        long closedScript = -2;
        unsigned script = run;
        const gunichar closer = ScriptCloser(character);
        if (closer != 0) {
            if (scripts.size() < kMostScriptBrackets) {
                scripts.push_back(Pending{closer, -1, run});
            }
        } else if (ClosesAScriptPair(character)) {
            std::size_t open = scripts.size();
            while (open > 0 && scripts[open - 1].id != character) {
                --open;
            }
            if (open > 0) {
                closedScript = scripts[open - 1].open;
                script = scripts[open - 1].script != 0 ? scripts[open - 1].script : run;
                run = script;
                if (closedScript >= 0) {
                    ahead[static_cast<std::size_t>(closedScript)].closed = true;
                }
            }
            scripts.resize(open > 0 ? open - 1 : 0);
        }
        const FriBidiBracketType bracket = fribidi_get_bidi_type(character) == FRIBIDI_TYPE_ON
                                               ? fribidi_get_bracket(character)
                                               : FRIBIDI_NO_BRACKET;
        if (bracket != FRIBIDI_NO_BRACKET && FRIBIDI_IS_BRACKET_OPEN(bracket) && !overflow) {
            overflow = brackets.size() >= kMostOpenBrackets;
            if (!overflow) {
                brackets.push_back(Pending{FRIBIDI_BRACKET_ID(bracket), -1, 0});
            }
        } else if (bracket != FRIBIDI_NO_BRACKET && !overflow) {
            for (std::size_t open = brackets.size(); open-- > 0;) {
                if (brackets[open].id == FRIBIDI_BRACKET_ID(bracket)) {
                    if (const long paired = brackets[open].open; paired >= 0) {
                        // Laid before the bytes, the opener pairs in
                        // script with this bracket too: it takes the
                        // script this bracket takes in the whole text.
                        Ahead& opener = ahead[static_cast<std::size_t>(paired)];
                        opener.closed = true;
                        opener.script = paired == closedScript ? 0 : script;
                    }
                    brackets.resize(open);
                    break;
                }
            }
        }
    }
    return ahead;
}

void DirectionContext::AppendState(std::string& text, Strong last, Strong context) const {
    // The last strong letter, for the numbers after it (and after the
    // marks laid before it), then what the neutrals after it read where
    // that differs (an Arabic number after a Latin letter, a bracket pair
    // resolved against its last letter). Before the paragraph's first
    // letter, numbers read as the paragraph runs.
    const Strong sos = m_rightToLeft ? Strong::Right : Strong::Left;
    last = last == Strong::None ? sos : last;
    text += last == Strong::Left ? kLeftMark : last == Strong::Right ? kRightMark : kArabicMark;
    const Strong read = last == Strong::Left ? Strong::Left : Strong::Right;
    if (context == Strong::None || context == read) {
        return;
    }
    if (context == Strong::Right) {
        text += kArabicNumber;
        return;
    }
    // A pair enclosing only the other direction, after a letter of the
    // paragraph's, takes the paragraph's.
    text += kLeftMark;
    text += '(';
    text += last == Strong::Arabic ? kArabicMark : kRightMark;
    text += ')';
}

void DirectionContext::AppendSegment(std::string& text, int lefts, int rights, Strong last,
                                     Strong context) const {
    // What a pair open before a stretch reads inside it: whether it holds
    // letters of each direction; then the state the stretch ends in.
    if (lefts == 0 && rights == 0) {
        return;
    }
    if (lefts > 0 && rights > 0) {
        text += context == Strong::Left ? kRightMark : kLeftMark;
    }
    AppendState(text, last, context);
}

void DirectionContext::AppendScript(std::string& text, unsigned character) {
    // A character of the script, isolated so that it takes part in no
    // direction.
    if (character == 0) {
        return;
    }
    char script[8] = {};
    g_unichar_to_utf8(character, script);
    text += kIsolateStart;
    text += script;
    text += kIsolateEnd;
}

std::string DirectionContext::Before(int from, int limit) {
    if (m_paragraph < 0 || from < m_at) {
        Restart(from);
    }
    Advance(from);
    if (from <= m_paragraph || m_beyond) {
        return std::string();
    }
    std::string text = m_rightToLeft ? kRightMark : kLeftMark;
    const std::vector<Ahead> ahead = ClosedAhead(from, limit);
    int lefts = 0;
    int rights = 0;
    for (std::size_t open = 0; open < m_opens.size(); ++open) {
        if (!ahead[open].closed) {
            continue;
        }
        const Open& pair = m_opens[open];
        AppendSegment(text, pair.lefts - lefts, pair.rights - rights, pair.last, pair.context);
        AppendScript(text, ahead[open].script != 0 ? ahead[open].script : pair.script);
        text.append(m_utf8, static_cast<std::size_t>(pair.at), static_cast<std::size_t>(pair.length));
        lefts = pair.lefts;
        rights = pair.rights;
    }
    AppendSegment(text, m_lefts - lefts, m_rights - rights, m_last, m_context);
    AppendScript(text, m_script);
    // A number the bytes continue (a separator and its digits) reads on
    // as one.
    const FriBidiCharType before = NumberBefore(m_utf8, m_paragraph, from);
    text += before == FRIBIDI_TYPE_EN ? "0" : before == FRIBIDI_TYPE_AN ? kArabicNumber : "";
    return text;
}

}  // namespace platform::gdi
