/*
 * Stores each run's character format as a number into a table of partial formats laid over one
 * default. SetCharFormat reduces a change to its masked members, merges it into the table entries
 * that the touched runs use, and writes the resulting numbers back into the engine's runs. Reading
 * goes the other way: Resolved lays an entry over the default, and StyleOf turns that into a font
 * and colour, cached by number. Cached looks depend on the default, so whatever changes the
 * default must also clear them; fonts are cached by their attributes and live until destruction.
 */
#include "platform/window/RichTextFormats.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace platform {
namespace {

// One twip is a twentieth of a point: 15 twips make a pixel at 96 dpi.
constexpr LONG kTwipsPerPixel = 15;
// These CFM_ bits have the same values as their CFE_ effects, so one mask filters dwMask and
// dwEffects alike. CFE_AUTOCOLOR is left out because it travels with CFM_COLOR.
constexpr DWORD kEffectMembers = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_DISABLED;

// What a caller's format holds: at least everything up to the face name.
bool Complete(const CHARFORMAT2W& format) {
    // This lets the shorter CHARFORMATW through. Merge reads nothing past the face name, so such a
    // caller's structure is not read beyond its end.
    return format.cbSize >= offsetof(CHARFORMAT2W, wWeight);
}

// Only the masked members, the rest zero: equal formats compare equal.
CHARFORMAT2W OnlyMasked(const CHARFORMAT2W& given) {
    CHARFORMAT2W out;
    RichTextFormats::Merge(out, given);
    return out;
}

// The comparison stops at the terminator, so leftover characters behind it do not make two faces
// differ.
bool SameFace(const CHARFORMAT2W& a, const CHARFORMAT2W& b) {
    return std::wcsncmp(a.szFaceName, b.szFaceName, LF_FACESIZE) == 0;
}

// Two formats with only their masked members set.
bool SameOver(const CHARFORMAT2W& a, const CHARFORMAT2W& b) {
    return a.dwMask == b.dwMask && a.dwEffects == b.dwEffects && RichTextFormats::Differences(a, b) == 0;
}

}  // namespace

// Styles handed out by StyleOf carry these handles, so they must not be used once this object is
// gone.
RichTextFormats::~RichTextFormats() {
    for (auto& [key, font] : m_fonts) {
        DeleteObject(font);
    }
}

void RichTextFormats::Merge(CHARFORMAT2W& into, const CHARFORMAT2W& given) {
    const DWORD mask = given.dwMask & kCharFormatMembers;
    // A masked effect is cleared as well as set. With bold and italic in `into` and a change that
    // masks only bold with no effects, bold goes and italic stays.
    into.dwEffects = (into.dwEffects & ~(mask & kEffectMembers)) | (given.dwEffects & mask & kEffectMembers);
    if (mask & CFM_COLOR) {
        into.crTextColor = given.crTextColor;
        into.dwEffects = (into.dwEffects & ~CFE_AUTOCOLOR) | (given.dwEffects & CFE_AUTOCOLOR);
    }
    if (mask & CFM_SIZE) {
        into.yHeight = given.yHeight;
    }
    if (mask & CFM_OFFSET) {
        into.yOffset = given.yOffset;
    }
    if (mask & CFM_CHARSET) {
        into.bCharSet = given.bCharSet;
    }
    if (mask & CFM_FACE) {
        std::copy(std::begin(given.szFaceName), std::end(given.szFaceName), std::begin(into.szFaceName));
        // A caller's array may be filled to its last character, so the terminator is forced here.
        into.szFaceName[LF_FACESIZE - 1] = L'\0';
        into.bPitchAndFamily = given.bPitchAndFamily;
    }
    // The mask only grows: a merge can change a member's value but cannot make the member unset
    // again.
    into.dwMask |= mask;
}

DWORD RichTextFormats::Differences(const CHARFORMAT2W& a, const CHARFORMAT2W& b) {
    // A member set on either side is compared; one that neither side sets is ignored even if the
    // stored values differ.
    const DWORD mask = (a.dwMask | b.dwMask) & kCharFormatMembers;
    DWORD differ = (a.dwEffects ^ b.dwEffects) & mask & kEffectMembers;
    if ((mask & CFM_COLOR) &&
        (a.crTextColor != b.crTextColor || ((a.dwEffects ^ b.dwEffects) & CFE_AUTOCOLOR) != 0)) {
        differ |= CFM_COLOR;
    }
    if ((mask & CFM_SIZE) && a.yHeight != b.yHeight) {
        differ |= CFM_SIZE;
    }
    if ((mask & CFM_OFFSET) && a.yOffset != b.yOffset) {
        differ |= CFM_OFFSET;
    }
    if ((mask & CFM_CHARSET) && a.bCharSet != b.bCharSet) {
        differ |= CFM_CHARSET;
    }
    if ((mask & CFM_FACE) && (!SameFace(a, b) || a.bPitchAndFamily != b.bPitchAndFamily)) {
        differ |= CFM_FACE;
    }
    // A member set on one side only differs too.
    return differ | ((a.dwMask ^ b.dwMask) & kCharFormatMembers);
}

CHARFORMAT2W RichTextFormats::FormatOfFont(HFONT font) {
    CHARFORMAT2W format;
    LOGFONTW log{};
    // Without a readable font the result masks nothing, so merging it changes nothing.
    if (font == nullptr || GetObjectW(font, sizeof(log), &log) == 0) {
        return format;
    }
    // The effect bits are masked whatever the font has, so a regular font turns bold, italic and
    // underline off when merged.
    format.dwMask = CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_CHARSET;
    std::copy(std::begin(log.lfFaceName), std::end(log.lfFaceName), std::begin(format.szFaceName));
    format.szFaceName[LF_FACESIZE - 1] = L'\0';
    format.bPitchAndFamily = log.lfPitchAndFamily;
    format.bCharSet = log.lfCharSet;
    format.dwEffects = (log.lfWeight >= FW_BOLD ? CFE_BOLD : 0) | (log.lfItalic ? CFE_ITALIC : 0) |
                       (log.lfUnderline ? CFE_UNDERLINE : 0);
    format.wWeight = static_cast<WORD>(log.lfWeight);
    if (log.lfHeight != 0) {
        format.dwMask |= CFM_SIZE;
        // The sign of lfHeight is dropped: -12 and 12 both give 180 twips, which is 9 points. A
        // height of 0 leaves the size unset.
        format.yHeight = std::abs(log.lfHeight) * kTwipsPerPixel;
    }
    return format;
}

void RichTextFormats::SetDefault(const CHARFORMAT2W& format) {
    m_default = OnlyMasked(format);
    // Merge does not carry the weight, so it is copied separately.
    m_default.wWeight = format.wWeight;
    m_styles.clear();
}

// Entries are never removed or changed, so a number stays valid for as long as a run or the
// engine's undo copy holds it. The search keeps equal formats on one number; a format that sets
// nothing finds entry 0.
int RichTextFormats::Number(const CHARFORMAT2W& over) {
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        if (SameOver(m_table[i], over)) {
            return static_cast<int>(i);
        }
    }
    m_table.push_back(over);
    return static_cast<int>(m_table.size()) - 1;
}

// Works on a copy, because other runs may share the entry and must keep their look. The clamp
// keeps a stray number inside the table.
int RichTextFormats::Apply(int format, const CHARFORMAT2W& change) {
    CHARFORMAT2W over =
        m_table[static_cast<std::size_t>(std::clamp(format, 0, static_cast<int>(m_table.size()) - 1))];
    Merge(over, change);
    return Number(OnlyMasked(over));
}

BOOL RichTextFormats::SetCharFormat(WPARAM scope, const CHARFORMAT2W* given) {
    if (given == nullptr || !Complete(*given)) {
        return FALSE;
    }
    const CHARFORMAT2W change = OnlyMasked(*given);
    // SCF_DEFAULT is zero, so it is tested by equality and not as a bit.
    if (scope == SCF_DEFAULT) {
        Merge(m_default, change);
        m_styles.clear();
        return TRUE;
    }
    // Each format the change meets becomes one other format.
    std::map<int, int> made;
    auto apply = [&](int format) {
        // A format met in many runs is merged and looked up once; later runs reuse the number.
        auto [it, added] = made.try_emplace(format, 0);
        if (added) {
            it->second = Apply(format, change);
        }
        return it->second;
    };
    FormatRuns& runs = m_engine.Formats();
    if (scope & SCF_ALL) {
        runs.Change(0, runs.Length(), apply);
        // The end format is what an empty text hands to its next insertion and what the engine's
        // SetText gives to new text.
        runs.SetEndFormat(apply(runs.EndFormat()));
        return TRUE;
    }
    if (!(scope & SCF_SELECTION)) {
        return FALSE;
    }
    int start = m_engine.SelectionStart();
    int end = m_engine.SelectionEnd();
    // WordAt finds at least one character unless the text is empty, so only then does this case
    // fall through to the insertion format below.
    if (start == end && (scope & SCF_WORD)) {
        m_engine.WordAt(m_engine.Caret(), start, end);
    }
    if (start == end) {
        m_engine.SetInsertionFormat(apply(m_engine.InsertionFormat()));
        return TRUE;
    }
    runs.Change(start, end, apply);
    if (end >= runs.Length()) {
        runs.SetEndFormat(apply(runs.EndFormat()));
    }
    return TRUE;
}

DWORD RichTextFormats::GetCharFormat(WPARAM scope, CHARFORMAT2W* out) const {
    if (out == nullptr || !Complete(*out)) {
        return 0;
    }
    CHARFORMAT2W answer;
    DWORD mask = kCharFormatMembers;
    if (!(scope & SCF_SELECTION)) {
        answer = m_default;
    } else if (!m_engine.HasSelection()) {
        answer = Resolved(m_engine.InsertionFormat());
    } else {
        // Comparing each run with the first is enough: if two runs differ in a member, at least
        // one of them differs from the first. A bold run followed by a bold italic one clears
        // CFM_ITALIC and keeps CFM_BOLD.
        bool first = true;
        m_engine.Formats().ForEach(m_engine.SelectionStart(), m_engine.SelectionEnd(),
                                   [&](int, int, int format) {
                                       const CHARFORMAT2W resolved = Resolved(format);
                                       if (first) {
                                           answer = resolved;
                                           first = false;
                                       } else {
                                           mask &= ~Differences(answer, resolved);
                                       }
                                   });
    }
    answer.dwMask = mask;
    // As much of the answer as the caller's structure holds.
    const UINT size = out->cbSize;
    std::memcpy(static_cast<void*>(out), &answer, std::min<std::size_t>(size, sizeof(CHARFORMAT2W)));
    out->cbSize = size;
    return mask;
}

CHARFORMAT2W RichTextFormats::Resolved(int format) const {
    CHARFORMAT2W resolved = m_default;
    // Number 0 and numbers outside the table give the plain default.
    if (format > 0 && static_cast<std::size_t>(format) < m_table.size()) {
        Merge(resolved, m_table[static_cast<std::size_t>(format)]);
    }
    return resolved;
}

HFONT RichTextFormats::FontOf(const CHARFORMAT2W& resolved) {
    // Adding half a pixel before dividing rounds to the nearest: 220 twips give 227 / 15 = 15
    // pixels, 200 give 207 / 15 = 13. The size is negated for CreateFontW, which then takes it as
    // character height rather than cell height.
    const LONG pixels = (resolved.dwMask & CFM_SIZE) && resolved.yHeight > 0
                            ? (resolved.yHeight + kTwipsPerPixel / 2) / kTwipsPerPixel
                            : 0;
    const bool bold = (resolved.dwEffects & CFE_BOLD) != 0;
    const bool italic = (resolved.dwEffects & CFE_ITALIC) != 0;
    FontKey key{std::wstring(resolved.szFaceName, wcsnlen(resolved.szFaceName, LF_FACESIZE)),
                pixels,
                bold,
                italic,
                resolved.bCharSet,
                resolved.bPitchAndFamily};
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) {
        return it->second;
    }
    // The underline is drawn by the view, not by the font.
    HFONT font = CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? 1 : 0, 0, 0,
                             resolved.bCharSet, 0, 0, 0, resolved.bPitchAndFamily, std::get<0>(key).c_str());
    if (font != nullptr) {
        m_fonts.emplace(std::move(key), font);
    }
    return font;
}

TextRunStyles::Style RichTextFormats::StyleOf(int format) {
    if (format < 0 || static_cast<std::size_t>(format) >= m_table.size()) {
        format = 0;
    }
    const auto at = static_cast<std::size_t>(format);
    // The table may have grown since the last call, so the cache catches up with its whole size.
    if (m_styles.size() <= at) {
        m_styles.resize(m_table.size());
    }
    if (!m_styles[at]) {
        const CHARFORMAT2W resolved = Resolved(format);
        Style style;
        style.font = FontOf(resolved);
        style.underline = (resolved.dwEffects & CFE_UNDERLINE) != 0;
        // Disabled wins over a colour of the run's own. When neither applies, `colored` is not set
        // here and the text keeps the automatic colour.
        if (resolved.dwEffects & CFE_DISABLED) {
            style.colored = true;
            style.color = kDisabledTextColor;
        } else if ((resolved.dwMask & CFM_COLOR) && !(resolved.dwEffects & CFE_AUTOCOLOR)) {
            style.colored = true;
            style.color = resolved.crTextColor;
        }
        m_styles[at] = style;
    }
    return *m_styles[at];
}

}  // namespace platform
