// The link and hide buttons driven through the headless window: their
// clickable areas, colours, the browser opener and the messages.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/TextLayout.h"
#include "platform/string/Encoding.h"
#include "platform/system/OpenUrl.h"
#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "ui/controls/HideButton.h"
#include "ui/controls/LinkButton.h"

using test::PixelCanvas;
using testsupport::kWhite;

namespace {

// Looser than the shared colour probes: thin anti-aliased strokes of text.
bool ReddishText(std::uint32_t p) {
    // Blue is not tested, so magenta would pass too. White fails on its green of 0xFF, and so does
    // a pixel half blended with white, whose green is about 0x80.
    return ((p >> 16) & 0xFF) > 0xB0 && ((p >> 8) & 0xFF) < 0x60;
}
// Green is left open, so a cyan stroke would pass as well; white is ruled out by its red channel.
bool BluishText(std::uint32_t p) {
    return (p & 0xFF) > 0xB0 && ((p >> 16) & 0xFF) < 0x60;
}
// The limit is 0x80 here rather than 0xB0, because the hide button's normal colour 00A000 has a
// green of 0xA0 and would fail the higher one.
bool GreenishText(std::uint32_t p) {
    return ((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
}

// Compares whole 32-bit values, so one step in one channel counts as a difference. The loops run
// over the size of a, and b must be at least as large.
int DifferingPixels(const PixelCanvas& a, const PixelCanvas& b) {
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            differing += a.At(x, y) != b.At(x, y) ? 1 : 0;
        }
    }
    return differing;
}

// Puts a recording function in place of the URL opener for the length of each test. RecordOpener
// is static and has no object of its own, so it reaches the running test through s_current.
class LinkButtonUiTest : public testsupport::ControlWindowTest {
protected:
    // s_current is set before the opener is swapped, because RecordOpener uses the pointer without
    // a check.
    void SetUp() override {
        ControlWindowTest::SetUp();
        s_current = this;
        m_previousOpener = platform::SetUrlOpenerSpawnerForTesting(&LinkButtonUiTest::RecordOpener);
    }
    // Undoes SetUp in reverse: the previous opener returns first, so RecordOpener can no longer be
    // called once s_current is null.
    void TearDown() override {
        platform::SetUrlOpenerSpawnerForTesting(m_previousOpener);
        s_current = nullptr;
        ControlWindowTest::TearDown();
    }
    // The opener stand-in: what would be opened, and how many events the
    // handler had seen by then.
    static bool RecordOpener(const std::vector<std::string>& argv) {
        // Takes the last argument as the address, so argv must not be empty.
        s_current->m_opened.push_back(argv.back());
        // The number of events seen at this moment lets a test prove whether the opener ran before
        // or after the click was reported.
        s_current->m_messagesAtOpen = s_current->m_handler.Messages().size();
        return true;
    }

    static inline LinkButtonUiTest* s_current = nullptr;
    platform::UrlOpenerSpawner m_previousOpener = nullptr;

    // Kept across the paints of one test. Old ink stays on it, so the tests fill it with white
    // before a count that has to be zero.
    PixelCanvas m_canvas{400, 300, kWhite};
    std::vector<std::string> m_opened;
    std::size_t m_messagesAtOpen = 0;
};

TEST_F(LinkButtonUiTest, ClickOpensTheAddressThenReportsTheClick) {
    auto* link =
        dynamic_cast<CLinkButton*>(Load(LR"(<layout><linkbtn name="l" title="Market news"
        href="https://news.example.com/tw" crtext="FF0000FF" crhover="FFFF0000" pos="10,10,210,40"/></layout>)",
                                        L"l"));
    ASSERT_NE(link, nullptr);
    // Before the first paint there is no clickable area.
    Display().Click(Screen(20, 25));
    // The control's rectangle already covers the point (20, 25), so the missing messages show that
    // the clickable area comes from painting and not from the layout position.
    EXPECT_TRUE(MessagesOf(L"l").empty());

    Paint(link, m_canvas);
    // The glyph shapes depend on the font in use, so the count has a low bound instead of an exact
    // number.
    EXPECT_GT(m_canvas.Count(RECT{10, 10, 210, 40}, BluishText), 10);
    // Read after the paint, which is what sets it.
    const CRect text = link->GetTextRect();
    EXPECT_EQ(text.left, 10);
    EXPECT_GT(text.Width(), 20);
    // The area ends before the control does. The last step of this test needs that gap for its
    // click at text.right + 20.
    EXPECT_LT(text.right, 210);

    Display().MoveMouse(Screen(text.left + 5, text.CenterPoint().y));
    // State 1 is the pointer-over state, which the next paint shows in crhover.
    EXPECT_EQ(link->GetButtonState(), 1);
    // Without the fill, blue strokes left from the first paint could break the zero count below.
    m_canvas.Fill(kWhite);
    Paint(link, m_canvas);
    EXPECT_GT(m_canvas.Count(RECT{10, 10, 210, 40}, ReddishText), 10);
    EXPECT_EQ(m_canvas.Count(RECT{10, 10, 210, 40}, BluishText), 0);

    // Drops what the earlier steps sent, so that m_messagesAtOpen counts from the press of this
    // click.
    m_handler.events.clear();
    Display().Click(Screen(text.left + 5, text.CenterPoint().y));
    EXPECT_EQ(m_opened, (std::vector<std::string>{"https://news.example.com/tw"}));
    EXPECT_EQ(m_messagesAtOpen, 1u);  // after the press, before the click
    // Message 1 comes from the press and 2 from the click. With the count of 1 above, the order is
    // press, opener, click.
    EXPECT_EQ(MessagesOf(L"l"), (std::vector<UINT>{1, 2}));

    // Right of the text but inside the control: nothing.
    Display().MoveMouse(Screen(text.right + 20, text.CenterPoint().y));
    EXPECT_EQ(link->GetButtonState(), 0);
    Display().Click(Screen(text.right + 20, text.CenterPoint().y));
    // The events were not cleared since the good click, so 2 means that nothing was added.
    EXPECT_EQ(MessagesOf(L"l").size(), 2u);
}

TEST_F(LinkButtonUiTest, RepaintsOutlineTheTitleNoMoreAndAChangeShowsAsOnAFreshButton) {
    auto* link =
        dynamic_cast<CLinkButton*>(Load(LR"(<layout><linkbtn name="l" title="Market news"
        fontname="DejaVu Sans" fontwidth="14" align="center" valign="middle" pos="10,10,210,40"/></layout>)",
                                        L"l"));
    ASSERT_NE(link, nullptr);
    Paint(link, m_canvas);
    const CRect text = link->GetTextRect();
    // A running count, read here so that the check below can use the difference and ignore the
    // outlines made by the first paint.
    const auto outlined = platform::gdi::TextCharactersOutlined();
    // The picture made again, under the pointer and after it left.
    for (const POINT pointer :
         {Screen(300, 200), Screen(text.left + 3, text.CenterPoint().y), Screen(300, 200)}) {
        Display().MoveMouse(pointer);
        // Marks the control's picture as out of date. Without this the paint could reuse the old
        // picture, and the outline count would stay at 0 without proving anything.
        link->SetUpdate(FALSE);
        Paint(link, m_canvas);
    }
    // All three repaints, the hover one included, manage with the characters outlined by the first
    // paint.
    EXPECT_EQ(platform::gdi::TextCharactersOutlined() - outlined, 0u);

    struct Change {
        // Serves both as the trace label and as the name by which the fresh button is looked up,
        // so it must equal the name attribute in the layout.
        const char* what;
        std::function<void()> apply;
        const wchar_t* fresh;  // a button named after the change, made with it
    };
    // The changes add up on the same link: the font step keeps the new title, and the width step
    // keeps that title and size 20. Each fresh layout repeats the changes made before it, so
    // reordering or dropping an entry breaks the match for those that follow.
    const std::vector<Change> changes = {
        {"title", [&] { link->SetTitle(L"Quotes, charts and market news"); },
         LR"(<layout><linkbtn name="title" title="Quotes, charts and market news" fontname="DejaVu Sans" fontwidth="14"
             align="center" valign="middle" pos="10,10,210,40"/></layout>)"},
        {"font", [&] { link->SetFont(L"DejaVu Sans", 20, 0); },
         LR"(<layout><linkbtn name="font" title="Quotes, charts and market news" fontname="DejaVu Sans" fontwidth="20"
             align="center" valign="middle" pos="10,10,210,40"/></layout>)"},
        {"width", [&] { link->SetRect(10, 10, 330, 40); },
         LR"(<layout><linkbtn name="width" title="Quotes, charts and market news" fontname="DejaVu Sans" fontwidth="20"
             align="center" valign="middle" pos="10,10,330,40"/></layout>)"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        link->SetUpdate(FALSE);
        // Both pictures start from a white canvas of the same size, so a difference can come from
        // the two buttons alone.
        PixelCanvas changed(400, 300, kWhite);
        Paint(link, changed);
        // The dialog is not replaced here, unlike in the scheme test below, because link is still
        // needed in the next round.
        auto* fresh = dynamic_cast<CLinkButton*>(Load(change.fresh, platform::FromUtf8(change.what).c_str()));
        ASSERT_NE(fresh, nullptr);
        PixelCanvas made(400, 300, kWhite);
        Paint(fresh, made);
        EXPECT_EQ(DifferingPixels(changed, made), 0);
        // Equal pixels would not reveal a stale clickable area, so the rectangles are compared
        // too.
        EXPECT_EQ(link->GetTextRect(), fresh->GetTextRect());
    }
}

TEST_F(LinkButtonUiTest, CentredLinkIsClickableFromTheLeftEdgeOnly) {
    auto* link = dynamic_cast<CLinkButton*>(
        Load(LR"(<layout><linkbtn name="c" title="Go" align="center" pos="10,10,210,40"/></layout>)", L"c"));
    ASSERT_NE(link, nullptr);
    Paint(link, m_canvas);
    const CRect text = link->GetTextRect();
    // The area starts at the control's left edge, x = 10, although align="center" draws the text
    // around x = 110.
    EXPECT_EQ(text.left, 10);
    // The drawn text sits in the middle; clicking on it is outside the area.
    EXPECT_GT(m_canvas.Count(RECT{95, 10, 125, 40}, [](std::uint32_t p) { return p != kWhite; }), 5);
    Display().Click(Screen(110, text.CenterPoint().y));
    EXPECT_TRUE(MessagesOf(L"c").empty());
    // Two pixels inside the left edge, where nothing is drawn, the click counts.
    Display().Click(Screen(12, text.CenterPoint().y));
    EXPECT_EQ(MessagesOf(L"c"), (std::vector<UINT>{1, 2}));
}

TEST_F(LinkButtonUiTest, OtherSchemesAreRefusedButTheClickIsStillReported) {
    for (const wchar_t* xml :
         {LR"(<layout><linkbtn name="x" title="Run" href="file:///bin/sh" pos="10,10,210,40"/></layout>)",
          LR"(<layout><linkbtn name="x" title="Run" pos="10,10,210,40"/></layout>)"}) {
        // Both layouts name their control "x", so each round gets a new dialog. The size and the
        // handler belong to the dialog and have to be set again.
        m_dialog = std::make_unique<testsupport::TestDialog>(m_hwnd);
        m_dialog->SetRect(0, 0, 400, 300);
        m_dialog->SetDuiHandler(&m_handler);
        // Without this the second round would also find the messages of the first.
        m_handler.events.clear();
        CControlBase* link = Load(xml, L"x");
        // The click below needs this paint, since a link has no clickable area before it.
        Paint(link, m_canvas);
        Display().Click(Screen(14, 25));
        EXPECT_EQ(MessagesOf(L"x"), (std::vector<UINT>{1, 2}));
    }
    // Checked once after both rounds: neither the file: address nor the missing href reached the
    // opener.
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(LinkButtonUiTest, HideButtonRevealsItsTitleOnlyUnderThePointer) {
    auto* hide =
        dynamic_cast<CHideButton*>(Load(LR"(<layout><hidebtn name="h" text="Password" title="Show"
        crtip="FF000000" crtext="FF00A000" crhover="FFFF0000" crpush="FF0000FF" pos="10,10,250,40"/></layout>)",
                                        L"h"));
    ASSERT_NE(hide, nullptr);
    Paint(hide, m_canvas);
    const CRect title = hide->GetTitleRect();
    // Makes sure the hint area below is more than 10 pixels wide, as it runs from 10 to title.left
    // - 10.
    EXPECT_GT(title.left, 30);
    const RECT titleArea{title.left, 10, 250, 40};
    // Stops 10 pixels short of the title, so that no stroke of the title is counted as hint.
    const RECT hintArea{10, 10, title.left - 10, 40};
    auto inked = [](std::uint32_t p) { return p != kWhite; };
    EXPECT_GT(m_canvas.Count(hintArea, inked), 10);
    EXPECT_EQ(m_canvas.Count(titleArea, inked), 0);

    // Over the hint: the title appears in the normal colour.
    Display().MoveMouse(Screen(15, 20));
    EXPECT_TRUE(hide->IsRevealed());
    // Frame 1 is the one painted in crtext, which is green here.
    EXPECT_EQ(hide->GetShownFrame(), 1);
    Paint(hide, m_canvas);
    EXPECT_GT(m_canvas.Count(titleArea, GreenishText), 5);

    // Over the title: the hover colour.
    Display().MoveMouse(Screen(title.left + 3, title.CenterPoint().y));
    // Removes the green title of the previous paint, which would spoil the zero count of green
    // below.
    m_canvas.Fill(kWhite);
    Paint(hide, m_canvas);
    EXPECT_GT(m_canvas.Count(titleArea, ReddishText), 5);
    EXPECT_EQ(m_canvas.Count(titleArea, GreenishText), 0);

    Display().Click(Screen(title.left + 3, title.CenterPoint().y));
    EXPECT_EQ(MessagesOf(L"h"), (std::vector<UINT>{1, 2}));
    Display().Click(Screen(15, 20));  // the hint is not clickable
    // Still the two messages from the click on the title, so the click on the hint added none.
    EXPECT_EQ(MessagesOf(L"h").size(), 2u);

    // Leaving the control hides the title again.
    Display().MoveMouse(Screen(300, 200));
    EXPECT_FALSE(hide->IsRevealed());
    m_canvas.Fill(kWhite);
    Paint(hide, m_canvas);
    EXPECT_EQ(m_canvas.Count(titleArea, inked), 0);
}

TEST_F(LinkButtonUiTest, AttributesOfTheLinkAndHideButtons) {
    // The string resources that the bracketed keys in the attribute values below refer to.
    WriteIndex(R"(<res type="str" name="HOME" value="https://home.example.com"/>
                  <res type="str" name="HINT" value="Account"/>)");
    // Built without a handler or a dialog, which is enough for setting and reading attributes.
    CLinkButton link(nullptr, nullptr);
    EXPECT_EQ(link.SetAttribute(L"href", L"[HOME]/help", TRUE), 1);
    // The bracketed key is replaced and the rest is kept: "[HOME]/help" becomes the value of HOME
    // followed by "/help".
    EXPECT_EQ(link.GetLink(), L"https://home.example.com/help");
    EXPECT_EQ(link.SetAttribute(L"crdisable", L"FF010203", TRUE), 1);
    EXPECT_EQ(link.GetStateColor(3).GetColor(), 0xFF010203u);
    // The two classes do not share these attributes: the link refuses text, and further down the
    // hide button refuses href.
    EXPECT_EQ(link.SetAttribute(L"text", L"x", TRUE), E_FAIL);
    // No crhover was set on this object, so this is the built-in colour of state 1.
    EXPECT_EQ(link.GetStateColor(1).GetColor(), 0xFF1570EBu);
    EXPECT_TRUE(link.IsClassName(L"linkbtn"));
    EXPECT_FALSE(link.IsClassName(L"button"));

    CHideButton hide(nullptr, nullptr);
    EXPECT_EQ(hide.SetAttribute(L"text", L"[HINT]:", TRUE), 1);
    EXPECT_EQ(hide.GetHint(), L"Account:");
    EXPECT_EQ(hide.SetAttribute(L"crtip", L"FF445566", TRUE), 1);
    EXPECT_EQ(hide.GetHintColor().GetColor(), 0xFF445566u);
    EXPECT_EQ(hide.SetAttribute(L"href", L"https://x.example.com", TRUE), E_FAIL);
    EXPECT_EQ(hide.GetStateColor(1).GetColor(), 0xFF5DA9F2u);
    EXPECT_STREQ(hide.GetClassName(), L"hidebtn");
}

}  // namespace
