// Character formats over a text: the run list under edits and format
// changes, the format that text put in takes, undo, and the rich-edit
// format messages answered from the runs (mixed selections, scopes, the
// default under every run).
#include <gtest/gtest.h>

#include <string>

#include "platform/window/FormatRuns.h"
#include "platform/window/RichTextFormats.h"
#include "platform/window/TextInputEngine.h"

using platform::FormatRuns;
using platform::RichTextFormats;
using platform::TextInputEngine;

namespace {

// Builds a run list through the public calls: a text of the summed length in format 0, then one
// Change for each piece. For {2,0}, {3,1}, {3,0} the length is 8 and the changes cover 0-2, 2-5
// and 5-8. Equal neighbours would be joined, so callers should pass runs whose formats alternate.
FormatRuns RunsOf(std::initializer_list<FormatRuns::Run> runs) {
    FormatRuns out;
    int length = 0;
    for (const auto& run : runs) {
        length += run.length;
    }
    out.Reset(length, 0);
    int at = 0;
    for (const auto& run : runs) {
        const int format = run.format;
        // Change passes each old format to the function and stores what it returns. This one
        // ignores the old value, so the range gets a fixed format.
        out.Change(at, at + run.length, [format](int) { return format; });
        at += run.length;
    }
    return out;
}

// Expected strings list runs as length:format. In "replace across a boundary", positions 4 to 7
// lose one character of format 1 and two of format 0. The two new ones join the two left in format
// 1, which gives "2:0 4:1 1:0". Neighbours with the same format must end up as one run.
TEST(FormatRunsTest, ReplacingAndChangingKeepsTheRunsOfTheRest) {
    struct Case {
        const char* name;
        int start;
        int end;
        int inserted;  // -1: change [start, end) to `format` instead
        int format;
        const char* expected;
    };
    // Starting from "2:0 3:1 3:0": eight characters, the middle three in format 1.
    const Case cases[] = {
        {"insert inside a run", 3, 3, 2, 1, "2:0 5:1 3:0"},
        {"insert another format inside a run", 3, 3, 1, 2, "2:0 1:1 1:2 2:1 3:0"},
        {"insert at a boundary joins the same format", 5, 5, 1, 1, "2:0 4:1 3:0"},
        {"insert at the start", 0, 0, 1, 3, "1:3 2:0 3:1 3:0"},
        {"insert at the end", 8, 8, 1, 0, "2:0 3:1 4:0"},
        {"delete across the first boundary", 1, 3, 0, 0, "1:0 2:1 3:0"},
        {"delete across both boundaries joins the neighbours", 1, 6, 0, 0, "3:0"},
        {"delete a whole run joins the neighbours", 2, 5, 0, 0, "5:0"},
        {"replace across a boundary", 4, 7, 2, 1, "2:0 4:1 1:0"},
        {"delete everything", 0, 8, 0, 0, ""},
        {"bounds past the text are clamped", 6, 99, 0, 0, "2:0 3:1 1:0"},
        {"change part of a run", 3, 4, -1, 2, "2:0 1:1 1:2 1:1 3:0"},
        {"change across runs", 1, 7, -1, 2, "1:0 6:2 1:0"},
        {"change to the neighbour's format joins", 5, 8, -1, 1, "2:0 6:1"},
        {"change everything", 0, 8, -1, 0, "8:0"},
    };
    for (const Case& c : cases) {
        FormatRuns runs = RunsOf({{2, 0}, {3, 1}, {3, 0}});
        // A negative count selects a format change, which keeps the text length, instead of a
        // replacement. Zero is a real count and means a plain deletion.
        if (c.inserted < 0) {
            const int format = c.format;
            runs.Change(c.start, c.end, [format](int) { return format; });
        } else {
            runs.Replace(c.start, c.end, c.inserted, c.format);
        }
        EXPECT_EQ(runs.Describe(), c.expected) << c.name;
        // The run lengths have to add up to the stored length after each edit. A drift between the
        // two would shift the format of later characters even where the description looks right.
        int total = 0;
        for (const auto& run : runs.Runs()) {
            total += run.length;
        }
        EXPECT_EQ(total, runs.Length()) << c.name;
    }
}

TEST(FormatRunsTest, FormatAtAndForEachCutToTheRange) {
    const FormatRuns runs = RunsOf({{2, 0}, {3, 1}, {3, 0}});
    EXPECT_EQ(runs.FormatAt(1), 0);
    EXPECT_EQ(runs.FormatAt(2), 1);
    EXPECT_EQ(runs.FormatAt(4), 1);
    EXPECT_EQ(runs.FormatAt(5), 0);
    // Position 8 is one past the last character, where no run exists, so the answer is the end
    // format.
    EXPECT_EQ(runs.FormatAt(8), runs.EndFormat());
    std::string seen;
    // The runs are cut to the range asked for: 0-2 is reported as 1-2 and 5-8 as 5-6. The end is
    // exclusive throughout.
    runs.ForEach(1, 6, [&](int start, int end, int format) {
        seen += std::to_string(start) + "-" + std::to_string(end) + ":" + std::to_string(format) + " ";
    });
    EXPECT_EQ(seen, "1-2:0 2-5:1 5-6:0 ");
}

// "abcdefgh" with "cde" in format 1: what an edit at the selection leaves.
TEST(FormatRunsTest, EditsOfTheEngineGiveNewTextTheFormatAtTheInsertionPoint) {
    struct Case {
        const char* name;
        int start;
        int end;
        const wchar_t* typed;  // null: Backspace
        int pending;           // a format set for typing at the caret, -1 none
        const char* expected;
    };
    // Typed text takes the format of the character before the caret, or of the first character at
    // the start of the text. A replacement takes the format of the first character it removes:
    // replacing 3 to 6 with "Z" gives Z format 1, so "2:0 2:1 2:0" remains. The line break counts
    // as two characters, which makes the middle run 5.
    const Case cases[] = {
        {"typing inside the range", 3, 3, L"x", -1, "2:0 4:1 3:0"},
        {"typing before the range takes the character before", 2, 2, L"x", -1, "3:0 3:1 3:0"},
        {"typing after the range continues it", 5, 5, L"x", -1, "2:0 4:1 3:0"},
        {"typing at the start takes the first character's", 0, 0, L"x", -1, "3:0 3:1 3:0"},
        {"a replacement takes the first replaced character's", 1, 3, L"XY", -1, "3:0 2:1 3:0"},
        {"a replacement from inside the range", 3, 6, L"Z", -1, "2:0 2:1 2:0"},
        {"deleting across the start of the range", 1, 3, nullptr, -1, "1:0 2:1 3:0"},
        {"deleting across the end of the range", 4, 6, nullptr, -1, "2:0 2:1 2:0"},
        {"deleting the range", 2, 5, nullptr, -1, "5:0"},
        {"backspace at the end of the range", 5, 5, nullptr, -1, "2:0 2:1 3:0"},
        {"a format set at the caret", 6, 6, L"xy", 2, "2:0 3:1 1:0 2:2 2:0"},
        {"a line break inside the range", 3, 3, L"\r\n", -1, "2:0 5:1 3:0"},
    };
    for (const Case& c : cases) {
        TextInputEngine engine(true);
        engine.SetText(L"abcdefgh");
        engine.Formats().Change(2, 5, [](int) { return 1; });
        engine.SetSelection(c.start, c.end);
        // The pending format is set after the selection because moving the caret discards it.
        if (c.pending >= 0) {
            engine.SetInsertionFormat(c.pending);
            EXPECT_EQ(engine.InsertionFormat(), c.pending) << c.name;
        }
        if (c.typed) {
            engine.ReplaceSelection(c.typed);
        } else {
            // Backspace removes the selection if there is one, otherwise the character before the
            // caret, as in the row at 5 where the middle run shrinks to 2.
            engine.DeleteBackward();
        }
        EXPECT_EQ(engine.Formats().Describe(), c.expected) << c.name;
        // Text and formats are kept separately, so their lengths have to agree after each edit.
        EXPECT_EQ(engine.Formats().Length(), engine.Length()) << c.name;
    }
}

TEST(FormatRunsTest, TheFormatSetAtTheCaretLastsUntilTheCaretMoves) {
    TextInputEngine engine;
    engine.SetText(L"abc");
    engine.MoveCaretTo(3, false);
    engine.SetInsertionFormat(4);
    // Going away and coming back to the same place is enough to drop the pending format, so "d"
    // takes format 0 from the character before it.
    engine.MoveCaretTo(1, false);
    engine.MoveCaretTo(3, false);
    engine.ReplaceSelection(L"d");
    EXPECT_EQ(engine.Formats().Describe(), "4:0");
    engine.SetInsertionFormat(4);
    engine.ReplaceSelection(L"e");
    engine.ReplaceSelection(L"f");  // continues the format of the character before
    EXPECT_EQ(engine.Formats().Describe(), "4:0 2:4");
}

TEST(FormatRunsTest, UndoBringsBackTheFormatsOfItsStepAndTheEndFormatFillsNewText) {
    TextInputEngine engine;
    engine.SetText(L"abcdef");
    engine.Formats().Change(1, 3, [](int) { return 1; });
    // The selection covers characters in formats 0, 1, 1 and 0. "X" takes the first one's format
    // and joins "ef", so the run in format 1 disappears and undo has to bring it back from the
    // saved step.
    engine.SetSelection(0, 4);
    engine.ReplaceSelection(L"X");
    EXPECT_EQ(engine.Formats().Describe(), "3:0");
    ASSERT_TRUE(engine.Undo());
    EXPECT_EQ(engine.Text(), L"abcdef");
    EXPECT_EQ(engine.Formats().Describe(), "1:0 2:1 3:0");
    // A second Undo reverses the first one, so it acts as a redo and must swap the formats
    // together with the text.
    ASSERT_TRUE(engine.Undo());  // redo
    EXPECT_EQ(engine.Formats().Describe(), "3:0");

    // An empty text types in the end's format; setting the text gives it that format.
    engine.Formats().SetEndFormat(5);
    engine.SetText(L"");
    engine.ReplaceSelection(L"q");
    EXPECT_EQ(engine.Formats().Describe(), "1:5");
    engine.SetText(L"xyz");
    EXPECT_EQ(engine.Formats().Describe(), "3:5");
}

// ---- The format messages over the runs --------------------------------------------

CHARFORMAT2W Colour(COLORREF colour) {
    // The mask names the members that the caller sets. With just the colour marked, applying this
    // format leaves weight, size and face as they are.
    CHARFORMAT2W format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = colour;
    return format;
}

// The mask bit is set for false as well: that states "not bold" explicitly, which differs from
// leaving the weight to the default.
CHARFORMAT2W Bold(bool bold) {
    CHARFORMAT2W format;
    format.dwMask = CFM_BOLD;
    format.dwEffects = bold ? CFE_BOLD : 0;
    return format;
}

// Ties a text engine to the format messages. Selection scopes read the engine's current selection,
// so the helpers set it before each message and leave it there afterwards.
class RichTextFormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine.SetText(L"abcdefgh");
        CHARFORMAT2W base;
        base.dwMask = CFM_SIZE | CFM_FACE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
        // Heights are in twips, 1440 to the inch, so at 96 pixels per inch one pixel is 15 and
        // this is 12 pixels.
        base.yHeight = 12 * 15;
        base.crTextColor = RGB(0, 0, 255);
        wcscpy(base.szFaceName, L"Sans");
        m_formats.SetDefault(base);
    }
    // Returns the mask that the message answers with, so a test can compare it with the one stored
    // in the structure.
    DWORD Get(int start, int end, CHARFORMAT2W& out) {
        m_engine.SetSelection(start, end);
        return m_formats.GetCharFormat(SCF_SELECTION, &out);
    }
    void Set(int start, int end, const CHARFORMAT2W& format, WPARAM scope = SCF_SELECTION) {
        m_engine.SetSelection(start, end);
        EXPECT_TRUE(m_formats.SetCharFormat(scope, &format));
    }

    // Declared before m_formats because members are built in this order and m_formats is
    // constructed from the engine.
    TextInputEngine m_engine;
    RichTextFormats m_formats{m_engine};
};

TEST_F(RichTextFormatsTest, AMixedSelectionClearsTheMaskOfWhatDiffers) {
    Set(2, 5, Colour(RGB(255, 0, 0)));
    Set(3, 7, Bold(true));
    struct Case {
        int start;
        int end;
        DWORD cleared;
        COLORREF colour;  // of the first selected character
        bool bold;
    };
    // The two changes leave 0-2 plain, 2-3 red, 3-5 red and bold, 5-7 bold and 7-8 plain. For 5-8
    // the weight differs, so CFM_BOLD is cleared, yet the value reported is still that of the
    // first character, which is bold.
    const Case cases[] = {
        {0, 2, 0, RGB(0, 0, 255), false},        {2, 3, 0, RGB(255, 0, 0), false},
        {3, 5, 0, RGB(255, 0, 0), true},         {1, 3, CFM_COLOR, RGB(0, 0, 255), false},
        {2, 4, CFM_BOLD, RGB(255, 0, 0), false}, {0, 8, CFM_COLOR | CFM_BOLD, RGB(0, 0, 255), false},
        {5, 8, CFM_BOLD, RGB(0, 0, 255), true},
    };
    for (const Case& c : cases) {
        CHARFORMAT2W read;
        const DWORD mask = Get(c.start, c.end, read);
        EXPECT_EQ(mask, read.dwMask) << c.start << "-" << c.end;
        // Members on which the whole selection agrees keep their bits, and only those that differ
        // are removed.
        EXPECT_EQ(mask, platform::kCharFormatMembers & ~c.cleared) << c.start << "-" << c.end;
        EXPECT_EQ(read.crTextColor, c.colour) << c.start << "-" << c.end;
        EXPECT_EQ((read.dwEffects & CFE_BOLD) != 0, c.bold) << c.start << "-" << c.end;
        EXPECT_EQ(read.yHeight, 12 * 15);
        EXPECT_EQ(std::wstring(read.szFaceName), L"Sans");
    }
    EXPECT_EQ(m_engine.Formats().Length(), 8);
}

TEST_F(RichTextFormatsTest, TheDefaultStaysUnderEveryMemberARunDoesNotSet) {
    Set(2, 5, Bold(true));
    // A new default colour reaches the bold run too; a new default weight does not.
    CHARFORMAT2W change = Colour(RGB(0, 128, 0));
    // The change marks the weight but leaves CFE_BOLD out, so it turns bold off in the default and
    // italic on.
    change.dwMask |= CFM_BOLD | CFM_ITALIC;
    change.dwEffects = CFE_ITALIC;
    EXPECT_TRUE(m_formats.SetCharFormat(SCF_DEFAULT, &change));
    CHARFORMAT2W read;
    Get(3, 4, read);
    // This character's run sets only the weight. It therefore reads the new colour and italic from
    // the default and stays bold by its own setting.
    EXPECT_EQ(read.crTextColor, RGB(0, 128, 0));
    EXPECT_EQ(read.dwEffects & (CFE_BOLD | CFE_ITALIC), CFE_BOLD | CFE_ITALIC);
    Get(0, 1, read);
    EXPECT_EQ(read.dwEffects & (CFE_BOLD | CFE_ITALIC), CFE_ITALIC);
    EXPECT_EQ(m_formats.GetCharFormat(SCF_DEFAULT, &read), platform::kCharFormatMembers);
    EXPECT_EQ(read.crTextColor, RGB(0, 128, 0));

    // The host's format replaces the default the same way.
    CHARFORMAT2W host = m_formats.Default();
    host.dwMask |= CFM_DISABLED;
    host.dwEffects |= CFE_DISABLED;
    m_formats.SetDefault(host);
    // Disabling reaches the text through the default, so the style of the bold run and of format 0
    // both show the disabled colour.
    EXPECT_EQ(m_formats.StyleOf(m_engine.Formats().FormatAt(3)).color, platform::kDisabledTextColor);
    EXPECT_EQ(m_formats.StyleOf(0).color, platform::kDisabledTextColor);
}

TEST_F(RichTextFormatsTest, ScopesReachAllTheWordOrTheNextTyping) {
    m_engine.SetText(L"buy 2330 now");
    // The word at the caret.
    const CHARFORMAT2W red = Colour(RGB(255, 0, 0));
    const CHARFORMAT2W bold = Bold(true);
    const CHARFORMAT2W black = Colour(RGB(0, 0, 0));
    // Position 6 lies within "2330", which covers 4 to 8, so the word scope changes those four
    // characters although nothing is selected.
    m_engine.MoveCaretTo(6, false);
    EXPECT_TRUE(m_formats.SetCharFormat(SCF_SELECTION | SCF_WORD, &red));
    EXPECT_EQ(m_engine.Formats().Describe(), "4:0 4:1 4:0");
    // Nothing selected: what is typed next.
    m_engine.MoveCaretTo(12, false);
    EXPECT_TRUE(m_formats.SetCharFormat(SCF_SELECTION, &bold));
    CHARFORMAT2W read;
    // With an empty selection the query reports the format waiting for the next typing, so bold
    // shows up before a character carries it.
    m_formats.GetCharFormat(SCF_SELECTION, &read);
    EXPECT_EQ(read.dwEffects & CFE_BOLD, CFE_BOLD);
    m_engine.ReplaceSelection(L"!");
    EXPECT_EQ(m_engine.Formats().Describe(), "4:0 4:1 4:0 1:2");
    // All of it, and the end: typing into an emptied text keeps the format.
    EXPECT_TRUE(m_formats.SetCharFormat(SCF_ALL, &black));
    Get(0, 13, read);
    EXPECT_EQ(read.dwMask & CFM_COLOR, CFM_COLOR);
    EXPECT_EQ(read.crTextColor, RGB(0, 0, 0));
    // An end of -1 selects up to the end of the text, so the delete empties it and no character is
    // left to pass its format on.
    m_engine.SetSelection(0, -1);
    m_engine.DeleteBackward();
    m_engine.ReplaceSelection(L"x");
    m_formats.GetCharFormat(SCF_SELECTION, &read);
    EXPECT_EQ(read.crTextColor, RGB(0, 0, 0));
    // A format of no known size is refused.
    CHARFORMAT2W tiny;
    // cbSize tells the receiver which version of the structure it was given, so a size that fits
    // none is refused before its members are used.
    tiny.cbSize = 8;
    EXPECT_FALSE(m_formats.SetCharFormat(SCF_ALL, &tiny));
}

TEST_F(RichTextFormatsTest, EqualFormatsShareOneNumber) {
    Set(0, 2, Colour(RGB(255, 0, 0)));
    Set(4, 6, Colour(RGB(255, 0, 0)));
    const auto& runs = m_engine.Formats().Runs();
    // Two red pieces and the default text between and after them make four runs. The red ones must
    // carry the same number, or equal neighbours could not be joined.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].format, runs[2].format);
    // Back to the default colour is a format of its own (the colour set), not 0.
    Set(0, 8, Colour(RGB(0, 0, 255)));
    EXPECT_EQ(m_engine.Formats().Runs().size(), 1u);
}

}  // namespace
