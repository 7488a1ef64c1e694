#pragma once
// The text and selection of one text-input window, without a window: what
// every edit face of the platform (the edit class, the date field, the
// windowless rich edit) keeps and changes. Indexes are UTF-16 code units;
// the caret never stops inside a surrogate pair or a "\r\n" line break.
//
// Undo is one level deep, as the system edit has it: a run of typing at one
// place is one step, and undoing twice redoes.
//
// Each character also has a format number (FormatRuns), which only rich
// edits set: text put in takes the format at the insertion point (the one
// set there for the next typing, else that of the first replaced character,
// else that of the character before, else that of the one after, else that
// of the end of the text); the rest keep theirs. Undo brings the formats of
// its step back with the text.

#include <string>
#include <string_view>

#include "platform/window/FormatRuns.h"

namespace platform {

class TextInputEngine {
public:
    // The limit of a new engine, and the largest one EM_LIMITTEXT 0 gives.
    static constexpr int kDefaultLimit = 30000;
    static constexpr int kLargestLimit = 0x7FFFFFFE;

    struct Edit {
        bool changed = false;    // the text differs from before
        bool truncated = false;  // some of the inserted text did not fit the limit
    };

    explicit TextInputEngine(bool multiline = false) : m_multiline(multiline) {}

    // ---- Text --------------------------------------------------------------------
    const std::wstring& Text() const { return m_text; }
    int Length() const { return static_cast<int>(m_text.size()); }
    // Replaces everything; the limit does not apply (as WM_SETTEXT); the
    // caret goes to the start and the undo step is forgotten.
    void SetText(std::wstring_view text);
    bool IsMultiline() const { return m_multiline; }

    // ---- Limit -------------------------------------------------------------------
    // 0 or below gives the largest limit.
    void SetLimit(int limit);
    int Limit() const { return m_limit; }
    // Room left for inserting over the current selection.
    int Room() const;

    // ---- Selection ---------------------------------------------------------------
    int Anchor() const { return m_anchor; }
    int Caret() const { return m_caret; }
    int SelectionStart() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    int SelectionEnd() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    bool HasSelection() const { return m_anchor != m_caret; }
    std::wstring SelectedText() const;
    // EM_SETSEL: a start of -1 removes the selection (the caret stays); an
    // end of -1 (or past the text) means the end of the text. Start above
    // end puts the caret at the start.
    void SetSelection(int start, int end);
    void SelectAll() { SetSelection(0, -1); }
    // Moves the caret to an index (snapped to a character boundary); with
    // `extend` the anchor stays.
    void MoveCaretTo(int index, bool extend);

    enum class Motion { CharLeft, CharRight, WordLeft, WordRight, LineStart, LineEnd, TextStart, TextEnd };
    void Move(Motion motion, bool extend);
    // The word around an index (letters and digits run together, other
    // characters stand alone), as [start, end).
    void WordAt(int index, int& start, int& end) const;
    // Start and end of the hard line holding an index (line breaks excluded).
    int HardLineStart(int index) const;
    int HardLineEnd(int index) const;

    // ---- Editing -----------------------------------------------------------------
    // Replaces the selection by text: a single-line engine keeps only the
    // first line; text that does not fit the limit is cut at a character
    // boundary (never inside a surrogate pair or a line break).
    Edit ReplaceSelection(std::wstring_view text);
    // Backspace and Delete: the selection, else the character before or
    // after the caret (a surrogate pair or a "\r\n" as one).
    Edit DeleteBackward();
    Edit DeleteForward();

    // ---- Formats -----------------------------------------------------------------
    const FormatRuns& Formats() const { return m_formats; }
    // For changing the formats of the text as it stands (not an edit: the
    // text and the undo step stay).
    FormatRuns& Formats() { return m_formats; }
    // The format the next text put in at the selection gets.
    int InsertionFormat() const;
    // Sets that format for typing at the caret; it holds until the caret
    // or the text moves.
    void SetInsertionFormat(int format) { m_pendingFormat = format; }

    // ---- Undo --------------------------------------------------------------------
    bool CanUndo() const { return m_canUndo; }
    bool Undo();
    void EmptyUndo() { m_canUndo = false; }

    // Index helpers on any text.
    static int PreviousBoundary(std::wstring_view text, int index);
    static int NextBoundary(std::wstring_view text, int index);
    static int SnapToBoundary(std::wstring_view text, int index);
    // The longest prefix of text that is at most `room` units long and ends
    // on a character boundary.
    static std::wstring_view FitPrefix(std::wstring_view text, int room);

private:
    // Remembers the state before an edit unless the edit continues the
    // typing run that began the current undo step.
    void RememberForUndo(bool typing, int at);
    Edit ReplaceRange(int start, int end, std::wstring_view text, bool typing);
    int FormatAtInsertion(int start, int end) const;

    bool m_multiline = false;
    std::wstring m_text;
    int m_anchor = 0;
    int m_caret = 0;
    int m_limit = kDefaultLimit;
    FormatRuns m_formats;
    int m_pendingFormat = -1;  // set for the next typing at the caret, -1 when none

    bool m_canUndo = false;
    std::wstring m_undoText;
    FormatRuns m_undoFormats;
    int m_undoAnchor = 0;
    int m_undoCaret = 0;
    int m_typingEnd = -1;  // where the current typing run continues, -1 when none
};

}  // namespace platform
