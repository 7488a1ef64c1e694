#pragma once
// Character formats of a rich edit's text, for the windowless text services
// and the rich edit window class alike: the default format, a table of the
// formats that runs of the text set over it (each a CHARFORMAT2W whose mask
// names the members it sets), the text-input engine's runs numbering into
// that table (0: nothing over the default), and the answers to
// EM_SETCHARFORMAT and EM_GETCHARFORMAT. It also tells the engine's view
// how each format looks.
//
// Scopes of EM_SETCHARFORMAT: SCF_DEFAULT changes the default, so every
// character that does not set a member itself follows; SCF_ALL gives the
// members to every character and to the end of the text; SCF_SELECTION to
// the selected characters (and the end of the text when the selection
// reaches it), or, with nothing selected, to what is typed next at the
// caret; with SCF_WORD and nothing selected, to the word at the caret.
// EM_GETCHARFORMAT answers the default (SCF_DEFAULT) or the format of the
// selection, with the mask cleared for each member that differs across it;
// with nothing selected, the format typing at the caret gets. Its result
// is the mask.

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/window/TextInputEngine.h"
#include "platform/window/TextInputView.h"
#include "platform/window/TextServices.h"

namespace platform {

// The members of a character format that the rich edits keep.
inline constexpr DWORD kCharFormatMembers = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_DISABLED |
                                            CFM_CHARSET | CFM_OFFSET | CFM_FACE | CFM_COLOR | CFM_SIZE;
// The colour of disabled text.
inline constexpr COLORREF kDisabledTextColor = RGB(109, 109, 109);

class RichTextFormats final : public TextRunStyles {
public:
    explicit RichTextFormats(TextInputEngine& engine) : m_engine(engine) {}
    ~RichTextFormats();
    RichTextFormats(const RichTextFormats&) = delete;
    RichTextFormats& operator=(const RichTextFormats&) = delete;

    // ---- Default ------------------------------------------------------------------
    const CHARFORMAT2W& Default() const { return m_default; }
    // Replaces the default (the host's format); members outside its mask
    // count as unset.
    void SetDefault(const CHARFORMAT2W& format);
    // The default in a font, for the view's own font.
    HFONT DefaultFont() { return StyleOf(0).font; }

    // ---- Messages -------------------------------------------------------------------
    // EM_SETCHARFORMAT: TRUE when applied.
    BOOL SetCharFormat(WPARAM scope, const CHARFORMAT2W* given);
    // EM_GETCHARFORMAT: the mask of the members that hold.
    DWORD GetCharFormat(WPARAM scope, CHARFORMAT2W* out) const;

    // ---- Looks ----------------------------------------------------------------------
    // A format number over the default.
    CHARFORMAT2W Resolved(int format) const;
    Style StyleOf(int format) override;

    // The masked members of `given` over `into`.
    static void Merge(CHARFORMAT2W& into, const CHARFORMAT2W& given);
    // The masked members of `a` and `b` that differ.
    static DWORD Differences(const CHARFORMAT2W& a, const CHARFORMAT2W& b);
    // A format of a font's face, size, weight, slant and underline.
    static CHARFORMAT2W FormatOfFont(HFONT font);

private:
    // The number of a format set over the default, added when new.
    int Number(const CHARFORMAT2W& over);
    int Apply(int format, const CHARFORMAT2W& change);
    HFONT FontOf(const CHARFORMAT2W& resolved);

    TextInputEngine& m_engine;
    CHARFORMAT2W m_default;
    std::vector<CHARFORMAT2W> m_table{CHARFORMAT2W{}};  // 0: nothing over the default
    std::vector<std::optional<Style>> m_styles;         // by format number, made when asked
    using FontKey = std::tuple<std::wstring, LONG, bool, bool, BYTE, BYTE>;
    std::map<FontKey, HFONT> m_fonts;  // owned
};

}  // namespace platform
