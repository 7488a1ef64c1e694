/*
 * Holds an edit control's text, its selection as an anchor and a caret, the format runs that
 * parallel the text, and one undo step. Typing, replacing and deleting all end in ReplaceRange,
 * which fits the new text to the limit, remembers the old state, then changes text and runs
 * together. SetText replaces everything and starts without undo. Moving the caret or setting the
 * selection ends the current typing run and drops the format waiting for the next insertion.
 */
#include "platform/window/TextInputEngine.h"

#include <algorithm>
#include <cwctype>

namespace platform {
namespace {

bool IsHighSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Everything from U+2E80 up counts, which takes in both halves of a surrogate pair, so a word scan
// does not stop between them.
bool IsWordCharacter(wchar_t c) {
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c >= 0x2E80;
}

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == 0x3000;
}

// The first line of a text, for single-line engines.
std::wstring_view FirstLine(std::wstring_view text) {
    const auto end = text.find_first_of(L"\r\n");
    return end == std::wstring_view::npos ? text : text.substr(0, end);
}

// Line breaks as "\r\n", for multiline engines: a lone "\n" or "\r" counts as one.
std::wstring NormaliseBreaks(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r') {
            out += L"\r\n";
            // The "\n" of an existing pair is skipped so that the break is not doubled:
            // "a\r\nb\rc" becomes "a\r\nb\r\nc".
            if (i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
        } else if (c == L'\n') {
            out += L"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Steps over a surrogate pair or a "\r\n" as one unit: in "a\r\n", index 3 goes to 1, not 2.
int TextInputEngine::PreviousBoundary(std::wstring_view text, int index) {
    index = std::clamp(index, 0, static_cast<int>(text.size()));
    if (index == 0) {
        return 0;
    }
    int previous = index - 1;
    if (previous > 0 && ((IsLowSurrogate(text[previous]) && IsHighSurrogate(text[previous - 1])) ||
                         (text[previous] == L'\n' && text[previous - 1] == L'\r'))) {
        --previous;
    }
    return previous;
}

int TextInputEngine::NextBoundary(std::wstring_view text, int index) {
    const int length = static_cast<int>(text.size());
    index = std::clamp(index, 0, length);
    if (index == length) {
        return length;
    }
    int next = index + 1;
    if (next < length && ((IsHighSurrogate(text[index]) && IsLowSurrogate(text[next])) ||
                          (text[index] == L'\r' && text[next] == L'\n'))) {
        ++next;
    }
    return next;
}

// Moves back, never forward, when the index falls inside a pair. FitPrefix relies on this to stay
// within its room.
int TextInputEngine::SnapToBoundary(std::wstring_view text, int index) {
    const int length = static_cast<int>(text.size());
    index = std::clamp(index, 0, length);
    if (index > 0 && index < length &&
        ((IsLowSurrogate(text[index]) && IsHighSurrogate(text[index - 1])) ||
         (text[index] == L'\n' && text[index - 1] == L'\r'))) {
        return index - 1;
    }
    return index;
}

std::wstring_view TextInputEngine::FitPrefix(std::wstring_view text, int room) {
    if (room <= 0) {
        return {};
    }
    if (static_cast<int>(text.size()) <= room) {
        return text;
    }
    // The cut may come out shorter than the room: "ab\r\n" with room for 3 gives "ab", since half
    // a line break is not kept.
    return text.substr(0, static_cast<std::size_t>(SnapToBoundary(text, room)));
}

void TextInputEngine::SetText(std::wstring_view text) {
    m_text = m_multiline ? NormaliseBreaks(text) : std::wstring(text);
    // The end format outlives the old text and becomes the format of all the new text. The limit
    // is not applied here.
    m_formats.Reset(Length(), m_formats.EndFormat());
    m_pendingFormat = -1;
    m_anchor = 0;
    m_caret = 0;
    // The remembered state belongs to the text just replaced, so it can no longer be restored.
    m_canUndo = false;
    m_typingEnd = -1;
}

void TextInputEngine::SetLimit(int limit) {
    m_limit = limit <= 0 ? kLargestLimit : limit;
}

// Selected characters count as free because an insertion replaces them: with 10 characters, 4
// selected and a limit of 12, the room is 6. Text longer than the limit gives 0.
int TextInputEngine::Room() const {
    const int kept = Length() - (SelectionEnd() - SelectionStart());
    return std::max(0, m_limit - kept);
}

std::wstring TextInputEngine::SelectedText() const {
    return m_text.substr(static_cast<std::size_t>(SelectionStart()),
                         static_cast<std::size_t>(SelectionEnd() - SelectionStart()));
}

void TextInputEngine::SetSelection(int start, int end) {
    m_typingEnd = -1;
    m_pendingFormat = -1;
    // A start of -1 drops the selection and leaves the caret where it is.
    if (start == -1) {
        m_anchor = m_caret;
        return;
    }
    // A negative end means the end of the text, so (0, -1) selects everything.
    if (end < 0 || end > Length()) {
        end = Length();
    }
    start = std::clamp(start, 0, Length());
    // A reversed range keeps its direction: (5, 2) puts the anchor at 5 and the caret at 2, so
    // extending it moves the lower side.
    if (start > end) {
        std::swap(start, end);
        m_anchor = SnapToBoundary(m_text, end);
        m_caret = SnapToBoundary(m_text, start);
        return;
    }
    m_anchor = SnapToBoundary(m_text, start);
    m_caret = SnapToBoundary(m_text, end);
}

void TextInputEngine::MoveCaretTo(int index, bool extend) {
    m_typingEnd = -1;
    m_pendingFormat = -1;
    m_caret = SnapToBoundary(m_text, index);
    if (!extend) {
        m_anchor = m_caret;
    }
}

int TextInputEngine::HardLineStart(int index) const {
    index = std::clamp(index, 0, Length());
    while (index > 0 && m_text[index - 1] != L'\n' && m_text[index - 1] != L'\r') {
        --index;
    }
    return index;
}

int TextInputEngine::HardLineEnd(int index) const {
    index = std::clamp(index, 0, Length());
    while (index < Length() && m_text[index] != L'\r' && m_text[index] != L'\n') {
        ++index;
    }
    return index;
}

void TextInputEngine::WordAt(int index, int& start, int& end) const {
    index = std::clamp(index, 0, Length());
    // At the end of the text the last character is examined, so a caret behind the last word still
    // finds that word.
    if (index == Length() && index > 0) {
        --index;
    }
    start = index;
    end = index;
    if (index >= Length()) {
        return;
    }
    const bool word = IsWordCharacter(m_text[index]);
    const bool space = IsSpace(m_text[index]);
    auto same = [&](wchar_t c) { return word ? IsWordCharacter(c) : (space ? IsSpace(c) : false); };
    // Characters that are neither word nor space, such as punctuation, stand alone, and a "\r\n"
    // counts as one.
    if (!word && !space) {
        end = NextBoundary(m_text, index);
        return;
    }
    while (start > 0 && same(m_text[start - 1])) {
        --start;
    }
    while (end < Length() && same(m_text[end])) {
        ++end;
    }
}

void TextInputEngine::Move(Motion motion, bool extend) {
    int target = m_caret;
    // Without extending, a selection collapses to its side first.
    if (!extend && HasSelection() && (motion == Motion::CharLeft || motion == Motion::CharRight)) {
        MoveCaretTo(motion == Motion::CharLeft ? SelectionStart() : SelectionEnd(), false);
        return;
    }
    switch (motion) {
        case Motion::CharLeft:
            target = PreviousBoundary(m_text, m_caret);
            break;
        case Motion::CharRight:
            target = NextBoundary(m_text, m_caret);
            break;
        case Motion::WordLeft:
            // Spaces before the caret are skipped first: in "foo bar " from 8 the target goes to
            // 7, then to the start of "bar" at 4.
            while (target > 0 && IsSpace(m_text[target - 1])) {
                --target;
            }
            if (target > 0) {
                int start = 0;
                int end = 0;
                WordAt(target - 1, start, end);
                target = start;
            }
            break;
        case Motion::WordRight:
            if (target < Length()) {
                int start = 0;
                int end = 0;
                WordAt(target, start, end);
                target = end;
            }
            // Trailing spaces belong to the move, so from 1 in "foo bar" the caret lands at 4, the
            // start of the next word.
            while (target < Length() && IsSpace(m_text[target])) {
                ++target;
            }
            break;
        case Motion::LineStart:
            target = HardLineStart(m_caret);
            break;
        case Motion::LineEnd:
            target = HardLineEnd(m_caret);
            break;
        case Motion::TextStart:
            target = 0;
            break;
        case Motion::TextEnd:
            target = Length();
            break;
    }
    MoveCaretTo(target, extend);
}

// Must run before the text changes. While typing goes on exactly where it last ended, the older
// snapshot is kept, so one undo removes the whole typed run.
void TextInputEngine::RememberForUndo(bool typing, int at) {
    if (typing && m_canUndo && m_typingEnd == at) {
        return;
    }
    m_undoText = m_text;
    m_undoFormats = m_formats;
    m_undoAnchor = m_anchor;
    m_undoCaret = m_caret;
    m_canUndo = true;
}

// Replacing takes the format of the first replaced character, and inserting takes that of the
// character before. At the start of the text the first character's format is used.
int TextInputEngine::FormatAtInsertion(int start, int end) const {
    if (end > start) {
        return m_formats.FormatAt(start);
    }
    if (start > 0) {
        return m_formats.FormatAt(start - 1);
    }
    return m_formats.FormatAt(0);  // the end's when the text is empty
}

int TextInputEngine::InsertionFormat() const {
    if (m_pendingFormat >= 0 && !HasSelection()) {
        return m_pendingFormat;
    }
    return FormatAtInsertion(SelectionStart(), SelectionEnd());
}

// Expects 0 <= start <= end <= Length(); the range is not checked here.
TextInputEngine::Edit TextInputEngine::ReplaceRange(int start, int end, std::wstring_view text, bool typing) {
    Edit result;
    std::wstring prepared;
    if (m_multiline) {
        prepared = NormaliseBreaks(text);
    } else {
        prepared = std::wstring(FirstLine(text));
    }
    const int kept = Length() - (end - start);
    const std::wstring_view fitted = FitPrefix(prepared, std::max(0, m_limit - kept));
    result.truncated = fitted.size() < prepared.size();
    // Nothing to insert or remove, so the undo step and the pending format stay as they are.
    // `truncated` can still be true, which tells the caller that the limit refused the text.
    if (fitted.empty() && start == end) {
        return result;
    }
    // Read before the runs change, because the replaced characters' format is gone afterwards.
    const int format = m_pendingFormat >= 0 && start == end ? m_pendingFormat : FormatAtInsertion(start, end);
    RememberForUndo(typing && start == end, start);
    m_text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), fitted);
    // The runs must cover the same length as the text, so this uses the same range and the fitted
    // size.
    m_formats.Replace(start, end, static_cast<int>(fitted.size()), format);
    m_pendingFormat = -1;
    m_caret = start + static_cast<int>(fitted.size());
    m_anchor = m_caret;
    m_typingEnd = typing ? m_caret : -1;
    result.changed = true;
    return result;
}

// Up to two units count as typing, which lets a surrogate pair or a "\r\n" continue a run.
TextInputEngine::Edit TextInputEngine::ReplaceSelection(std::wstring_view text) {
    // One typed character continues a typing run; anything longer is a step of its own.
    const bool typing = text.size() <= 2 && !HasSelection();
    return ReplaceRange(SelectionStart(), SelectionEnd(), text, typing);
}

TextInputEngine::Edit TextInputEngine::DeleteBackward() {
    if (HasSelection()) {
        return ReplaceRange(SelectionStart(), SelectionEnd(), {}, false);
    }
    if (m_caret == 0) {
        return {};
    }
    // Deletions do not count as typing, so each one is an undo step of its own.
    return ReplaceRange(PreviousBoundary(m_text, m_caret), m_caret, {}, false);
}

TextInputEngine::Edit TextInputEngine::DeleteForward() {
    if (HasSelection()) {
        return ReplaceRange(SelectionStart(), SelectionEnd(), {}, false);
    }
    if (m_caret == Length()) {
        return {};
    }
    return ReplaceRange(m_caret, NextBoundary(m_text, m_caret), {}, false);
}

bool TextInputEngine::Undo() {
    if (!m_canUndo) {
        return false;
    }
    std::swap(m_text, m_undoText);
    std::swap(m_formats, m_undoFormats);
    m_pendingFormat = -1;
    std::swap(m_anchor, m_undoAnchor);
    std::swap(m_caret, m_undoCaret);
    // Without this, typing at the old place would join the earlier run and take no new snapshot.
    m_typingEnd = -1;
    // The swapped-out state stays as the step back, so undoing again redoes.
    return true;
}

}  // namespace platform
