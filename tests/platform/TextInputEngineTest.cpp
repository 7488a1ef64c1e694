// The text-input engine without a window: editing at the caret, the limit,
// selection motions, line breaks and undo.
#include <gtest/gtest.h>

#include "platform/window/TextInputEngine.h"

using platform::TextInputEngine;
using Motion = TextInputEngine::Motion;

namespace {

// Returns an engine holding the text with a bare caret. The text goes in first, so the caret index
// refers to it, and since SetText clears the undo history, a test starts with nothing to undo.
TextInputEngine With(const std::wstring& text, int caret, bool multiline = false) {
    TextInputEngine engine(multiline);
    engine.SetText(text);
    engine.MoveCaretTo(caret, false);
    return engine;
}

TEST(TextInputEngineTest, TypingInsertsAtTheCaretAndReplacesTheSelection) {
    TextInputEngine engine = With(L"abcd", 2);
    EXPECT_TRUE(engine.ReplaceSelection(L"X").changed);
    EXPECT_EQ(engine.Text(), L"abXcd");
    EXPECT_EQ(engine.Caret(), 3);

    // The text is now "abXcd", so 1 to 4 covers "bXc". One character replaces three, and the caret
    // lands after it at 1 + 1 = 2.
    engine.SetSelection(1, 4);
    engine.ReplaceSelection(L"中");
    EXPECT_EQ(engine.Text(), L"a中d");
    EXPECT_EQ(engine.Caret(), 2);
    EXPECT_FALSE(engine.HasSelection());
}

TEST(TextInputEngineTest, TheLimitCutsInsertedTextAtACharacterBoundary) {
    struct Case {
        std::wstring text;
        int limit;
        std::wstring typed;
        std::wstring expected;
        bool truncated;
    };
    const std::wstring pair = {0xD840, 0xDC00};  // one character outside the basic plane, as UTF-16
    // Limits count UTF-16 units, so a pair needs two free. Dropping the line break in the last row
    // is not reported as truncation, although only one unit was free.
    const Case cases[] = {
        {L"ab", 4, L"cde", L"abcd", true},
        {L"ab", 5, L"cde", L"abcde", false},
        {L"abcd", 4, L"x", L"abcd", true},
        {L"ab", 3, pair, L"ab", true},  // no room for both halves: nothing
        {L"ab", 4, pair + L"c", L"ab" + pair, true},
        {L"ab", 3, L"\r\n", L"ab", false},  // a single line keeps only the first line
    };
    for (const Case& c : cases) {
        TextInputEngine engine = With(c.text, static_cast<int>(c.text.size()));
        engine.SetLimit(c.limit);
        const auto edit = engine.ReplaceSelection(c.typed);
        EXPECT_EQ(engine.Text(), c.expected) << c.typed.size();
        EXPECT_EQ(edit.truncated, c.truncated) << c.typed.size();
    }
}

TEST(TextInputEngineTest, SelectionRangesFollowTheSystemEditRules) {
    TextInputEngine engine = With(L"hello", 0);
    // An end of -1 reaches to the end of the text.
    engine.SetSelection(1, -1);
    EXPECT_EQ(engine.SelectedText(), L"ello");
    // A reversed range is ordered for start and end, but the caret stays at the second argument.
    engine.SetSelection(4, 2);
    EXPECT_EQ(engine.SelectionStart(), 2);
    EXPECT_EQ(engine.SelectionEnd(), 4);
    EXPECT_EQ(engine.Caret(), 2);
    // A start of -1 drops the selection and leaves the caret where it was, ignoring the second
    // argument.
    engine.SetSelection(-1, 0);
    EXPECT_FALSE(engine.HasSelection());
    EXPECT_EQ(engine.Caret(), 2);
}

TEST(TextInputEngineTest, MotionsStepOverPairsAndLineBreaksAndExtendWithShift) {
    // Indices: a 0, the pair 1 and 2, b 3, the line break 4 and 5, "cd ef" 6 to 10.
    const std::wstring text = std::wstring(L"a") + wchar_t(0xD840) + wchar_t(0xDC00) + L"b\r\ncd ef";
    TextInputEngine engine = With(text, 1, true);
    engine.Move(Motion::CharRight, false);
    EXPECT_EQ(engine.Caret(), 3);
    engine.Move(Motion::CharRight, false);
    engine.Move(Motion::CharRight, false);
    EXPECT_EQ(engine.Caret(), 6);  // after "\r\n" as one step
    engine.Move(Motion::LineEnd, true);
    EXPECT_EQ(engine.SelectedText(), L"cd ef");
    // The anchor stays at 6 while the caret goes from 11 back to 9, the start of "ef".
    engine.Move(Motion::WordLeft, true);
    EXPECT_EQ(engine.SelectedText(), L"cd ");
    engine.Move(Motion::CharLeft, false);
    EXPECT_EQ(engine.Caret(), 6);  // collapses to the selection's start
    engine.MoveCaretTo(2, false);
    EXPECT_EQ(engine.Caret(), 1);  // never inside a pair
}

TEST(TextInputEngineTest, DeletingRemovesWholeCharacters) {
    TextInputEngine engine = With(std::wstring(L"x") + wchar_t(0xD840) + wchar_t(0xDC00), 3);
    engine.DeleteBackward();
    EXPECT_EQ(engine.Text(), L"x");
    // The caret sits before "\r\n", and one delete must take both units, or a lone "\n" would
    // remain.
    TextInputEngine lines = With(L"a\r\nb", 1, true);
    lines.DeleteForward();
    EXPECT_EQ(lines.Text(), L"ab");
}

TEST(TextInputEngineTest, UndoRevertsATypingRunAsOneStepAndUndoingAgainRedoes) {
    TextInputEngine engine = With(L"ab", 2);
    // Three separate edits with no caret move between them form one undo step.
    for (wchar_t c : std::wstring(L"cde")) {
        engine.ReplaceSelection(std::wstring(1, c));
    }
    ASSERT_TRUE(engine.CanUndo());
    engine.Undo();
    EXPECT_EQ(engine.Text(), L"ab");
    // The second call swaps the undone run back in, so undo is its own redo.
    engine.Undo();
    EXPECT_EQ(engine.Text(), L"abcde");

    engine.SetText(L"set");
    EXPECT_FALSE(engine.CanUndo());
    EXPECT_FALSE(engine.Undo());
}

TEST(TextInputEngineTest, MultilineTextKeepsCarriageReturnLineBreaks) {
    TextInputEngine engine(true);
    engine.SetText(L"a\nb\rc");
    EXPECT_EQ(engine.Text(), L"a\r\nb\r\nc");
    // Length() is 7 here, not the 5 units passed in, because each lone break grew to two.
    engine.MoveCaretTo(engine.Length(), false);
    engine.ReplaceSelection(L"\n");
    EXPECT_EQ(engine.Text(), L"a\r\nb\r\nc\r\n");
}

}  // namespace
