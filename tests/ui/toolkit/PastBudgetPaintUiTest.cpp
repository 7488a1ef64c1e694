// A window whose controls pass its budget shows the same bytes as the same
// window with room for every picture: the controls past the budget draw
// straight into the paint, or draw their picture for one draw over scratch
// memory, and a repaint of the unchanged window makes no picture at all.
// Three window-sized controls of a kind, where the small budget holds the
// pictures of at most two: the one drawn last, on top, draws past it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/Surface.h"
#include "platform/string/Encoding.h"
#include "support/MadeUpImages.h"
#include "support/PaintAgreement.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/ScratchPicture.h"

namespace {

using testsupport::PaintCall;
using Kind = PaintCall::Kind;

// The two pictures hold the same bytes; a failure names where they differ.
void ExpectNoPixelDifference(const platform::Surface& expected, const platform::Surface& shown) {
    const testsupport::PixelDifference difference = testsupport::CompareSurfaces(expected, shown);
    EXPECT_EQ(difference.count, 0)
        << "differs in " << difference.bounds.left << "," << difference.bounds.top << ","
        << difference.bounds.right << "," << difference.bounds.bottom;
}

struct BudgetCase {
    const char* name;
    std::wstring control;  // one control; the layout holds it three times unless `alone`
    std::vector<PaintCall> calls;
    bool alone = false;
    int width = 420;
    int height = 320;
    // Under this limit in place of the least budget: a small control past it.
    std::optional<std::int64_t> tinyLimit = std::nullopt;
    // Past the budget it draws a picture for one draw, over scratch memory.
    bool overScratch = false;
};

std::wstring Thrice(const std::wstring& control) {
    return control + control + control;
}

std::wstring Tenfold(const std::wstring& control) {
    std::wstring joined;
    for (int i = 0; i < 10; ++i) {
        joined += control;
    }
    return joined;
}

class PastBudgetPaintUiTest : public testsupport::PaintAgreementTest {
protected:
    void SetUp() override {
        PaintAgreementTest::SetUp();
        m_folder.Write("xml/s64.png", test::AsString(test::MakePng(64, 64, [](int x, int y) -> std::uint32_t {
                           return ((x / 8 + y / 8) % 2 == 0) ? 0xFF80A0C0u : 0x80C04020u;
                       })));
    }

    struct Shown {
        platform::Surface surface;
        std::uint64_t madeAtRepaint = 0;
        // One-draw pictures drawn over scratch memory at the repaint.
        std::uint64_t scratchAtRepaint = 0;
        // The scratch memory the thread held after the repaint.
        std::int64_t scratchHeld = 0;
        std::int64_t kept = 0;
    };

    // The window after the calls and a whole repaint; `small`: under the
    // least budget (eight client areas).
    Shown Render(const BudgetCase& row, bool small) {
        std::optional<CDrawingBudget::ScopedNoLeastForTesting> least;
        std::optional<CDrawingBudget::ScopedLimitForTesting> limit;
        if (small && row.tinyLimit) {
            limit.emplace(*row.tinyLimit);
        } else if (small) {
            least.emplace();
        }
        Shown shown;
        CDlgBase* dialog = OpenBody(row.alone ? row.control : Thrice(row.control), row.width, row.height);
        const HWND hwnd = dialog->GetSafeHwnd();
        // Held while the window lives: a budget nothing is kept in would go
        // between paints, and with it the count of pictures made for one
        // draw.
        const std::shared_ptr<CDrawingBudget> budget = CDrawingBudget::ForWindow(hwnd);
        Display().RunUntilIdle();
        for (const PaintCall& call : row.calls) {
            Apply(dialog, call);
            Display().RunUntilIdle();
        }
        ::InvalidateRect(hwnd, nullptr, TRUE);
        Display().RunUntilIdle();
        const std::uint64_t made = CDrawingBudget::GetPicturesMade(hwnd);
        const std::uint64_t scratch = CScratchPicture::GetTakenForTesting();
        ::InvalidateRect(hwnd, nullptr, TRUE);
        Display().RunUntilIdle();
        shown.madeAtRepaint = CDrawingBudget::GetPicturesMade(hwnd) - made;
        shown.scratchAtRepaint = CScratchPicture::GetTakenForTesting() - scratch;
        shown.scratchHeld = CScratchPicture::GetHeldPixelsForTesting();
        shown.kept = CDrawingBudget::GetKeptPixels(hwnd);
        shown.surface = Display().Capture(hwnd);
        CloseDialog(dialog);
        return shown;
    }
};

TEST_F(PastBudgetPaintUiTest, ControlsPastTheBudgetShowWhatTheirPicturesShow) {
    const std::vector<BudgetCase> rows = {
        {"slider", LR"(<slider pos="0,0,-0,-0" value="40" show-text="1"/>)", {}},
        {"slider under the pointer",
         LR"(<slider pos="0,0,-0,-0" value="40"/>)",
         {{Kind::MouseMove, L"", 200, 20}}},
        {"text button", LR"(<textbtn pos="0,0,-0,-0" title="text button"/>)", {}},
        {"text button under the pointer",
         LR"(<textbtn pos="0,0,-0,-0" title="text button"/>)",
         {{Kind::MouseMove, L"", 60, 60}}},
        {"link button", LR"(<linkbtn pos="0,0,-0,-0" title="link"/>)", {}},
        {"link button under the pointer",
         LR"(<linkbtn pos="0,0,-0,-0" title="link"/>)",
         {{Kind::MouseMove, L"", 10, 160}}},
        {"function button", LR"(<funcbtn pos="0,0,-0,-0" title="f"/>)", {}},
        {"function button under the pointer",
         LR"(<funcbtn pos="0,0,-0,-0" title="f"/>)",
         {{Kind::MouseMove, L"", 60, 60}}},
        {"hide button", LR"(<hidebtn pos="0,0,-0,-0" title="x" tip="hint"/>)", {}},
        {"hide button under the pointer",
         LR"(<hidebtn pos="0,0,-0,-0" title="x" tip="hint"/>)",
         {{Kind::MouseMove, L"", 100, 100}}},
        {"split layout",
         LR"(<layout pos="0,0,-0,-0" img-split="xml/s64.png" split-width="4"><div/><div/></layout>)",
         {}},
        // An area keeps one frame: ten fill the small budget.
        {"area",
         Tenfold(LR"(<area pos="0,0,-0,-0" color="FF0000" begin-transparent="20" end-transparent="80"/>)"),
         {},
         true},
        {"area, rows",
         Tenfold(LR"(<area pos="0,0,-0,-0" color="00FF00" transparent-type="1" begin-transparent="10"/>)"),
         {},
         true},
        // An area control of a container keeps a picture over what lies
        // beneath it: when that changes, the picture is made again, as the
        // window with no room for it draws it.
        {"an area in a scrolled panel over a circle moved beneath it",
         LR"(<circle name="o" pos="352,107,478,255" color="C0A040E0" crframe="FFC03030"/>)"
         LR"(<div pos="114,163,250,187" virtual-height="418"><area pos="66,11,97,161" color="FF3060C0")"
         LR"( begin-transparent="92" end-transparent="24"/></div>)",
         {{Kind::SetRect, L"o", 194, 176, 327, 204}},
         true,
         420,
         320,
         0},
        {"an area on a tab page over a rectangle moved beneath it",
         LR"(<rect name="o" pos="300,20,360,80" color="FFF0F0F0"/>)"
         LR"(<tabctrl pos="277,159,399,300" tab-height="20" item-width="49"><tab title="a" pos="0,20,-0,-0">)"
         LR"(<area pos="75,29,98,71" color="FF202020" begin-transparent="55" end-transparent="88"/></tab></tabctrl>)",
         {{Kind::SetRect, L"o", 340, 200, 400, 260}},
         true,
         420,
         320,
         0},
        {"an area in a panel over another area of it that changes colour",
         LR"(<div pos="100,100,300,250"><area name="a" pos="10,10,120,100" color="FF3060C0")"
         LR"( begin-transparent="40" end-transparent="60"/><area pos="60,40,180,140" color="FFC03030")"
         LR"( begin-transparent="50" end-transparent="50"/></div>)",
         {{Kind::Attribute, L"a", 0, 0, 0, 0, L"color=FF30C060"}},
         true,
         420,
         320,
         0},
        {"an area in a grid over another area of it that changes colour",
         LR"(<gridctrl pos="100,100,300,250" row-height="20"><column width="60"/><area name="a")"
         LR"( pos="10,10,120,100" color="FF3060C0" begin-transparent="40" end-transparent="60"/><area)"
         LR"( pos="60,40,180,140" color="FFC03030" begin-transparent="50" end-transparent="50"/></gridctrl>)",
         {{Kind::Attribute, L"a", 0, 0, 0, 0, L"color=FF30C060"}},
         true,
         420,
         320,
         0},
        {"rounded rectangle",
         Tenfold(
             LR"(<rect pos="0,0,-0,-0" round="1" round-radius="9" color="803060C0" crframe="FF204080"/>)"),
         {},
         true},
        {"star", Tenfold(LR"(<star pos="0,0,-0,-0" color="FFC03030"/>)"), {}, true},
        {"circle", Tenfold(LR"(<circle pos="0,0,-0,-0" color="803060C0"/>)"), {}, true},
        {"triangle", Tenfold(LR"(<triangle pos="0,0,-0,-0" color="FF2050C0"/>)"), {}, true},
        {"progress bar", Tenfold(LR"(<progress pos="0,0,-0,-0" value="30"/>)"), {}, true},
        {"picture", Tenfold(LR"(<img pos="0,0,-0,-0" image="soft.png"/>)"), {}, true},
        {"button", LR"(<button pos="0,0,-0,-0" title="button" image="btn.png"/>)", {}},
        {"button under the pointer",
         LR"(<button pos="0,0,-0,-0" title="button" image="btn.png"/>)",
         {{Kind::MouseMove, L"", 200, 160}}},
        // A title wider than its button: each frame shows it once, cut at
        // the button's edge, whether the strip is kept or not (two
        // window-sized sliders fill the small budget first).
        {"a button whose title is wider than the button",
         LR"(<slider pos="0,0,-0,-0"/><slider pos="0,0,-0,-0"/>)"
         LR"(<button name="s" pos="100,100,300,200" title="a long title that wraps over lines of the button")"
         LR"( fontname="DejaVu Sans" fontwidth="14"/>)",
         {},
         true,
         407,
         331},
        {"a coloured text button whose title is wider than the button",
         LR"(<slider pos="0,0,-0,-0"/><slider pos="0,0,-0,-0"/>)"
         LR"(<txtbkbtn pos="100,100,200,140" title="a long title that runs past the button's edge"/>)",
         {},
         true},
        {"a tag button whose title is wider than the button",
         LR"(<slider pos="0,0,-0,-0"/><slider pos="0,0,-0,-0"/>)"
         LR"(<tagbtn pos="100,100,200,140" title="a long title that runs past the button's edge"/>)",
         {},
         true},
        // Stretched images away from the window's corner, past a tiny budget:
        // they sample from the corner of what they are drawn on.
        {"a progress bar of images cut by the window's edge",
         LR"(<progress pos="374,40,451,184" value="90" max-value="100" show-text="true")"
         LR"( img-back="skins\flag.png" img-fore="soft.png"/>)",
         {},
         true,
         420,
         320,
         0,
         true},
        {"a slider of images away from the window's corner",
         LR"(<slider pos="37,41,251,163" value="40" img-back="skins\flag.png" img-fore="soft.png"/>)",
         {},
         true,
         420,
         320,
         0,
         true},
        {"a stretched picture cut by the window's corner",
         LR"(<img pos="280,311,427,452" image="soft.png" mode="extrude"/>)",
         {},
         true,
         420,
         320,
         0,
         true},
        {"a circle cut by the window's edge",
         LR"(<circle pos="322,255,442,379" color="FF30A050" crframe="FF3060C0"/>)",
         {},
         true,
         420,
         320,
         0,
         true},
        // Anti-aliased shapes cut by the window's edge.
        {"a star cut by the window's edge",
         LR"(<star pos="322,255,442,379" color="FF30A050"/>)",
         {},
         true,
         420,
         320,
         0,
         true},
        {"a triangle cut by the window's edge",
         LR"(<triangle pos="322,255,442,379" color="FF30A050"/>)",
         {},
         true,
         420,
         320,
         0,
         true},
        // Kinds that draw over a new picture's black or blend onto their
        // own drawing: past the budget, a picture for one draw over scratch
        // memory, none made (ten fill the small budget; those whose
        // pictures are smaller pass a tiny one).
        {"label",
         Tenfold(LR"(<text pos="0,0,-0,-0" title="a label over lines" crtext="FF2050C0" single-line="0"/>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        {"label with a background",
         Tenfold(LR"(<text pos="0,0,-0,-0" title="a label" crtext="FF2050C0" crback="80C0A030"/>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        {"plain rectangle",
         Tenfold(LR"(<rect pos="0,0,-0,-0" color="3060C0" begin-transparent="20" end-transparent="80"/>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        {"line",
         Tenfold(LR"(<line pos="0,0,-0,-0" color="FF2050C0" line-width="3"/>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        {"pie chart",
         Tenfold(LR"(<pie_chart pos="0,0,-0,-0" inner-width="%50" inner-clr="FF000000" hint-height="20"/>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        {"win rate",
         Tenfold(LR"(<main_force_invest_prefer_win_rate pos="0,0,-0,-0"/>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        {"list",
         Tenfold(LR"(<listctrl pos="0,0,-0,-0" row-height="18"><row title="first"/><row title="second"/>)"
                 LR"(</listctrl>)"),
         {},
         true,
         420,
         320,
         0,
         true},
        {"grid",
         Tenfold(LR"(<gridctrl pos="0,0,-0,-0" row-height="18"><column width="60"/><column width="70"/>)"
                 LR"(<row><item title="a"/><item title="12"/></row></gridctrl>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        {"tree",
         Tenfold(LR"(<treectrl pos="0,0,-0,-0" row-height="18"><column width="100"/>)"
                 LR"(<node id="n"><item title="node"/><node id="m"><item title="leaf"/></node></node>)"
                 LR"(</treectrl>)"),
         {},
         true,
         420,
         320,
         0,
         true},
        {"tab strip",
         Tenfold(
             LR"(<tabctrl pos="0,0,-0,-0" tab-height="20" item-width="40"><tab title="one" pos="0,20,-0,-0"/>)"
             LR"(<tab title="two" pos="0,20,-0,-0"/></tabctrl>)"),
         {},
         true,
         420,
         320,
         0,
         true},
        {"select box",
         Tenfold(LR"(<selectbox pos="0,0,-0,-0" row="2" col="2"><item color="FF0000"/><item color="00FF00"/>)"
                 LR"(<item color="0000FF"/></selectbox>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        {"option search panel",
         Tenfold(LR"(<option_search_panel pos="0,0,-0,-0"/>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        {"quote row with a background",
         Tenfold(LR"(<flashorder_quotedetail_item pos="0,0,-0,-0" crback="FF303840" bq_bkcolor="FF3060A0")"
                 LR"( price_bkcolor="FF404040" sq_bkcolor="FF30A060" single-line="1"/>)"),
         {},
         true,
         420,
         320,
         std::nullopt,
         true},
        // A styled button draws straight, from a strip of its components
        // that past the budget is drawn for the draw only, over scratch.
        {"styled lock button", LR"(<lock_button pos="0,0,-0,-0"/>)", {}, false, 420, 320, 0, true},
        {"styled lock button under the pointer",
         LR"(<lock_button pos="0,0,-0,-0"/>)",
         {{Kind::MouseMove, L"", 60, 60}},
         false,
         420,
         320,
         0,
         true},
        {"assistant box",
         Tenfold(LR"(<richeditctrl pos="0,0,-0,-0" width="200"/>)"),
         {},
         true,
         420,
         320,
         0,
         true},
    };
    for (const BudgetCase& row : rows) {
        SCOPED_TRACE(row.name);
        const Shown roomy = Render(row, false);
        const Shown small = Render(row, true);
        // The small window kept less than three controls' pictures.
        EXPECT_LT(small.kept, roomy.kept);
        EXPECT_EQ(small.madeAtRepaint, 0u);
        if (row.overScratch) {
            EXPECT_GT(small.scratchAtRepaint, 0u);
        }
        ExpectNoPixelDifference(roomy.surface, small.surface);
    }
}

}  // namespace

namespace {

using PastBudgetAgreementUiTest = testsupport::PaintAgreementTest;

// Two window-sized buttons beside a small one whose title is wider than it:
// whether the small one's strip is kept or it draws one frame alone, a
// paint of a part of the window shows what a full repaint shows.
TEST_F(PastBudgetAgreementUiTest, AWideTitleShowsTheSameInAPartialPaintAndAFullRepaint) {
    const std::wstring body =
        LR"(<text name="h" pos="120,120,260,180" title="under" crtext="FFC03030"/>)"
        LR"(<button name="w1" pos="0,0,-0,-0" title="w"/><button name="w2" pos="0,0,-0,-0" title="w"/>)"
        LR"(<button name="s" pos="100,100,300,200" title="a long title that wraps over lines of the button")"
        LR"( fontname="DejaVu Sans" fontwidth="14"/>)"
        LR"(<text name="t" pos="110,210,300,240" title="step"/>)";
    const std::vector<testsupport::PaintCase> cases = {
        {"a label under the button hidden",
         body,
         {{Kind::Show, L"h", 0}},
         407,
         331,
         testsupport::Compared::kLastStep},
        {"a label beside the button retitled",
         body,
         {{Kind::Title, L"t", 0, 0, 0, 0, L"a step further on"}},
         407,
         331,
         testsupport::Compared::kLastStep},
        {"the button hidden and shown by itself, then exposed",
         body,
         {{Kind::SetVisible, L"s", 0}, {Kind::SetVisible, L"s", 1}, {Kind::Expose, L""}},
         407,
         331,
         testsupport::Compared::kLastStep},
    };
    ExpectEveryCaseAgrees(cases);
}

}  // namespace

namespace {

using PastBudgetTabStripUiTest = PastBudgetPaintUiTest;

std::wstring TabStrip(const std::wstring& attributes, const std::wstring& tabAttributes) {
    return L"<tabctrl " + attributes + L"><tab title=\"one\" pos=\"0,40,-0,-0\" " + tabAttributes +
           L"/><tab title=\"two\" pos=\"0,40,-0,-0\" " + tabAttributes +
           L"/><tab title=\"three\" "
           L"pos=\"0,40,-0,-0\" " +
           tabAttributes + L"/></tabctrl>";
}

// Ten window-sized tab strips past a budget that keeps nothing show what the
// same strips show from their kept bands, drawing for one draw only the part
// of the strip that shows: no picture of six bands each time.
TEST_F(PastBudgetTabStripUiTest, AStripPastTheBudgetDrawsWhatShowsAsItsBandsShowIt) {
    struct StripCase {
        BudgetCase row;
        std::int64_t stripShown;  // pixels of the strip the window shows
    };
    const std::wstring horizontal = LR"(pos="0,0,-0,-0" tab-height="40" item-width="90")";
    const std::wstring custom = LR"(custom-type="TopRound" custom-width="90")";
    const auto tenfold = [](const std::wstring& attributes, const std::wstring& tabAttributes) {
        return Tenfold(TabStrip(attributes, tabAttributes));
    };
    const std::vector<StripCase> cases = {
        {{"a strip", tenfold(horizontal, L""), {}, true, 420, 320, 0, true}, 420 * 40},
        {{"a tab hovered",
          tenfold(horizontal, L""),
          {{Kind::MouseMove, L"", 130, 20}},
          true,
          420,
          320,
          0,
          true},
         420 * 40},
        {{"another tab selected, the first hovered",
          tenfold(horizontal, L""),
          {{Kind::Click, L"", 200, 20}, {Kind::MouseMove, L"", 30, 20}},
          true,
          420,
          320,
          0,
          true},
         420 * 40},
        {{"the selected tab hovered",
          tenfold(horizontal, L""),
          {{Kind::MouseMove, L"", 30, 20}},
          true,
          420,
          320,
          0,
          true},
         420 * 40},
        {{"a vertical strip",
          tenfold(LR"(pos="0,0,-0,-0" tab-type="vertical" tab-width="70" item-height="30")", L""),
          {{Kind::MouseMove, L"", 20, 45}},
          true,
          420,
          320,
          0,
          true},
         70 * 320},
        {{"a strip cut by the window",
          tenfold(LR"(pos="250,100,700,-0" tab-height="40" item-width="90")", L""),
          {{Kind::MouseMove, L"", 350, 120}},
          true,
          420,
          320,
          0,
          true},
         170 * 40},
        {{"custom tabs",
          tenfold(horizontal, custom),
          {{Kind::MouseMove, L"", 130, 20}},
          true,
          420,
          320,
          0,
          true},
         420 * 40},
        {{"custom tabs stretched",
          tenfold(LR"(pos="0,0,-0,-0" tab-height="40" item-width="150" tabimg-mode="extrude")", custom),
          {{Kind::MouseMove, L"", 200, 20}},
          true,
          420,
          320,
          0,
          true},
         420 * 40},
        // Drawn above their band, each state's tabs reach into the band
        // before: a whole strip's composition shows that.
        {{"custom tabs drawn above their bands",
          tenfold(LR"(pos="0,0,-0,-0" tab-height="40" item-width="90" tab-top-pading="-7")", custom),
          {{Kind::MouseMove, L"", 130, 20}},
          true,
          420,
          320,
          0,
          true},
         420 * 40},
        {{"a tall strip",
          tenfold(LR"(pos="0,0,-0,-0" tab-height="300" item-width="200")", custom),
          {{Kind::MouseMove, L"", 250, 100}},
          true,
          420,
          320,
          0,
          true},
         420 * 300},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.row.name);
        const Shown roomy = Render(c.row, false);
        const Shown small = Render(c.row, true);
        EXPECT_LT(small.kept, roomy.kept);
        EXPECT_EQ(small.madeAtRepaint, 0u);
        EXPECT_GT(small.scratchAtRepaint, 0u);
        // The part that shows, and a custom tab's frame piece no larger.
        EXPECT_LE(small.scratchHeld, 2 * c.stripShown);
        ExpectNoPixelDifference(roomy.surface, small.surface);
    }
}

}  // namespace

namespace {

// One control in its own window, at the window's first paint: with no room
// for any picture it shows the bytes its kept picture shows, wherever it
// stands and however the window cuts it.
struct FirstPaintCase {
    const char* name;
    std::wstring control;
    int width;
    int height;
};

class FirstPaintPastBudgetUiTest : public testsupport::PaintAgreementTest {
protected:
    platform::Surface FirstPaint(const FirstPaintCase& row, std::optional<std::int64_t> limit) {
        std::optional<CDrawingBudget::ScopedLimitForTesting> scoped;
        if (limit) {
            scoped.emplace(*limit);
        }
        CDlgBase* dialog = OpenBody(row.control, row.width, row.height);
        Display().RunUntilIdle();
        platform::Surface shown = Display().Capture(dialog->GetSafeHwnd());
        CloseDialog(dialog);
        return shown;
    }
};

TEST_F(FirstPaintPastBudgetUiTest, AControlPastTheBudgetShowsTheKeptBytesAtItsFirstPaint) {
    const std::vector<FirstPaintCase> rows = {
        {"a tag button away from the window's corner",
         LR"(<tag_button name="c13" pos="100,100,139,201" btn-type="yellow"/>)", 420, 320},
        {"a link button cut by the window's edge",
         LR"(<linkbtn pos="408,95,591,287" title="alpha - 12.5" fontname="Noto Sans CJK TC" fontwidth="15"/>)",
         448, 395},
        {"a radio button cut by the window's edge",
         LR"x(<radiobtn pos="395,47,497,110" group="g0" title="Ünïcödé )" fontname="DejaVu Serif")x"
         LR"( fontwidth="16"/>)",
         454, 363},
        {"a check box cut by the window's bottom",
         LR"(<chkbtn pos="8,288,223,412" title="price" fontname="Noto Sans CJK TC" fontwidth="15"/>)", 490,
         355},
        {"an option combo box whose arrow its box cuts", LR"(<optcombobox pos="94,81,112,142"/>)", 200, 160},
        {"a search box away from the window's corner",
         LR"(<search_box pos="143,50,336,170" default_txt="代號/名稱" crframe="596166" crback="1A2125")"
         LR"( crtext="FFFFFF"/>)",
         420, 320},
        {"a button's stretched image away from the window's corner",
         LR"(<button pos="198,215,384,274" title="( - x" image="soft.png"/>)", 420, 320},
        {"a button's stretched image cut by the window's corner",
         LR"(<button pos="318,263,504,322" title="( - x" image="soft.png"/>)", 420, 320},
        // Shapes the window cuts at its side: drawn straight, each is
        // rasterised as the whole shape is, as its kept picture is.
        {"a star the window cuts", LR"(<star pos="51,41,651,261" color="FF3060C0"/>)", 400, 300},
        {"a framed circle the window cuts",
         LR"(<circle pos="51,41,2052,261" color="FFE05050" crframe="FF600000"/>)", 400, 300},
        {"a filled arrow cut at both sides",
         LR"(<arrow pos="-650,41,351,261" size="big" filled="1" color="FF2050C0"/>)", 400, 300},
        {"a triangle cut at both sides",
         LR"(<triangle pos="-799,41,1202,261" type="left-top" color="FF2050C0"/>)", 400, 300},
        // A title's lowest fringe reaches below a control lower than its
        // font: the kept picture ends at the control's bottom, and so does
        // a straight draw.
        {"a radio button lower than its title",
         LR"(<radiobtn pos="284,311,330,321" group="g2" title="台積電" fontname="DejaVu Sans" fontwidth="10")"
         LR"( crtext="FFE0E0E0"/>)",
         376, 417},
        {"a button lower than its title",
         LR"(<button pos="284,311,330,321" title="台積電" fontname="DejaVu Sans" fontwidth="10")"
         LR"( crtext="FFE0E0E0"/>)",
         376, 417},
        {"a check box lower than its title",
         LR"(<chkbtn pos="284,311,330,321" title="台積電" fontname="DejaVu Sans" fontwidth="10")"
         LR"( crtext="FFE0E0E0"/>)",
         376, 417},
        {"a button lower than its title of marks and CJK",
         LR"(<button pos="65,7,218,17" title="2330 成交 ạ̈b" fontname="DejaVu Sans" fontwidth="10"/>)", 380,
         339},
    };
    for (const FirstPaintCase& row : rows) {
        SCOPED_TRACE(row.name);
        const platform::Surface kept = FirstPaint(row, std::nullopt);
        const platform::Surface straight = FirstPaint(row, 0);
        ExpectNoPixelDifference(straight, kept);
    }
}

// Shapes 600 to 3,001 pixels wide at many places across the window's
// sides, each drawn straight past the budget, show their kept bytes.
TEST_F(FirstPaintPastBudgetUiTest, ShapesTheWindowCutsShowTheKeptBytesAtManyWidthsAndPlaces) {
    const std::vector<std::wstring> shapes = {
        LR"(<star pos="{x},41,{r},261" color="FF3060C0"/>)",
        LR"(<circle pos="{x},41,{r},261" color="FFE05050" crframe="FF600000"/>)",
        LR"(<arrow pos="{x},41,{r},261" size="big" filled="1" color="FF2050C0"/>)",
        LR"(<triangle pos="{x},41,{r},261" type="left-top" color="FF2050C0"/>)",
    };
    const std::vector<std::pair<int, int>> spans = {{51, 600},     {-650, 1001}, {-799, 2001},  {17, 3001},
                                                    {-1300, 1777}, {333, 2052},  {-2600, 3001}, {-5, 641},
                                                    {-211, 900},   {120, 1499},  {-1001, 2400}, {-377, 2917}};
    for (const std::wstring& shape : shapes) {
        for (const auto& [left, width] : spans) {
            std::wstring control = shape;
            control.replace(control.find(L"{x}"), 3, std::to_wstring(left));
            control.replace(control.find(L"{r}"), 3, std::to_wstring(left + width));
            const FirstPaintCase row{"", control, 400, 300};
            SCOPED_TRACE(platform::ToUtf8(control));
            ExpectNoPixelDifference(FirstPaint(row, 0), FirstPaint(row, std::nullopt));
        }
    }
}

// The assistant's wheel far wider than its window, turning: at each step of
// its turn (the halo pulsing, the wheel turned) the window shows what a full
// repaint shows, with room for its picture and with none, and both show the
// same bytes.
struct TurningWheelCase {
    const char* name;
    std::wstring wheel;
    int clickX;
    int clickY;
};

class TurningWheelPastBudgetUiTest : public testsupport::PaintAgreementTest {
protected:
    void SetUp() override {
        PaintAgreementTest::SetUp();
        DuiRegisterApplicationControls();
    }
    // The click that starts the turn, then ticks of its 10 ms timer (one,
    // three at once, one).
    static std::vector<testsupport::PaintCall> Turn(const TurningWheelCase& row) {
        return {{Kind::Click, L"", row.clickX, row.clickY},
                {Kind::Tick, L"", 10},
                {Kind::Tick, L"", 30},
                {Kind::Tick, L"", 10}};
    }
};

TEST_F(TurningWheelPastBudgetUiTest, AWheelFarWiderThanItsWindowShowsEachStepOfItsTurnAsAFullRepaint) {
    const std::vector<TurningWheelCase> rows = {
        {"a wheel and halo 32,000 wide at the window's corner",
         LR"(<ai-zodiac pos="0,0,32000,300" image="soft.png" halo-size="32000"/>)", 200, 200},
        {"a wheel and halo 32,000 wide cut at both sides",
         LR"(<ai-zodiac pos="-15900,10,16100,310" image="soft.png" halo-size="32000"/>)", 150, 200},
        {"a wheel 1,900 wide, its halo 1,900",
         LR"(<ai-zodiac pos="0,0,1900,300" image="soft.png" halo-size="1900"/>)", 200, 200},
    };
    for (const TurningWheelCase& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<testsupport::PaintCall> calls = Turn(row);
        const testsupport::PaintOutcome kept = Run(row.wheel, calls);
        EXPECT_EQ(kept.step, -1) << Repro(row.wheel, calls, kept);
        std::vector<std::optional<platform::Surface>> straight;
        {
            const CDrawingBudget::ScopedLimitForTesting none(0);
            const testsupport::PaintOutcome outcome = Run(row.wheel, calls);
            EXPECT_EQ(outcome.step, -1) << Repro(row.wheel, calls, outcome);
            straight = Shown(row.wheel, calls);
        }
        const std::vector<std::optional<platform::Surface>> roomy = Shown(row.wheel, calls);
        ASSERT_EQ(straight.size(), roomy.size());
        for (std::size_t step = 0; step < roomy.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            ASSERT_TRUE(roomy[step] && straight[step]);
            ExpectNoPixelDifference(*roomy[step], *straight[step]);
            if (step > 0) {
                // The halo pulsed, the wheel turned.
                EXPECT_GT(testsupport::CompareSurfaces(*roomy[step], *roomy[step - 1]).count, 0);
            }
        }
    }
}

}  // namespace

namespace {

// A paint of a part of the window draws afresh, past the budget, what a
// kept picture only copies: a label the window cuts on its right, scrolled
// by the wheel, then a part of it painted again (the window system
// uncovering it, or a control over it changing), or a button lower than
// its title moved. Under no budget the window shows after every step what
// it shows with room for every picture.
struct PartialPaintCase {
    const char* name;
    std::wstring body;
    std::vector<testsupport::PaintCall> calls;
    int width = 516;
    int height = 346;
};

class PartialPaintPastBudgetUiTest : public testsupport::PaintAgreementTest {
protected:
    void SetUp() override {
        PaintAgreementTest::SetUp();
        // A bar image: 4 columns (track, thumb, hover, dragged) by 3 rows.
        m_folder.Write("skins/scroll_v.png", test::AsString(test::MakePng(32, 24, [](int x, int) {
                           return x < 8 ? 0xFFD8D8D8u : 0xFF606060u;
                       })));
    }
};

std::wstring CutLabel(const std::wstring& title, const std::wstring& attributes) {
    return LR"(<text name="c3" pos="358,56,546,161" img-scroll="skins\scroll_v.png" title=")" + title +
           L"\" " + attributes + L"/>";
}

TEST_F(PartialPaintPastBudgetUiTest, APaintOfAPartShowsTheKeptBytes) {
    const std::wstring mixed =
        L"a 成交 ) ( a 12.5 the the 12.5 price 成交 成交 x 12.5 price volume volume the quote the&#10; the "
        L"alpha beta x a 12.5 ) volume the 成交 a ( ( order order price )";
    const std::wstring thai =
        L"ราคา 成交 ปริมาณ 12.5 การซื้อขาย ตลาดหุ้น ราคา 成交&#10; ราคาปิด ปริมาณ ตลาด "
        L"หุ้น ราคา ปริมาณ การซื้อขาย ตลาด 12.5";
    const std::wstring arabic =
        L"السعر ١٢٫٥ الكمية ٣٠٠ السوق السعر الكمية&#10; الأسهم ١٢٫٥ السوق السعر "
        L"الكمية ٢٣٣٠ الأسهم السعر ١٢٫٥ السوق الكمية ٣٠٠ السعر الأسهم السوق ١٢٫٥ "
        L"الكمية السعر";
    const std::wstring latin =
        L"price volume quote order the alpha beta 12.5 price volume&#10; quote order "
        L"the alpha beta price volume quote order 12.5 price volume quote order the "
        L"alpha beta price 12.5 volume";
    const std::wstring longThai = thai + L" " + thai;
    const std::wstring longArabic = arabic + L" " + arabic;
    const std::wstring light = L"crtext=\"FFE0E0E0\" fontwidth=\"13\"";
    const PaintCall wheel{Kind::Wheel, L"", 452, 108, -360};
    const PaintCall wheelAbove{Kind::Wheel, L"", 400, 75, -360};
    const std::vector<PartialPaintCase> rows = {
        {"a part exposed",
         CutLabel(mixed, L"fontname=\"DejaVu Sans\""),
         {wheel, {Kind::Expose, L"", 349, 63, 392, 137}}},
        {"a part exposed, in CJK and Thai",
         CutLabel(thai, L"fontname=\"Noto Sans CJK TC\""),
         {wheel, {Kind::Expose, L"", 349, 63, 392, 137}}},
        {"an edit over it focused, in Arabic",
         CutLabel(longArabic, L"fontname=\"DejaVu Serif\" " + light) +
             LR"(<edit name="e" pos="380,110,470,134" title="12.5"/>)",
         {wheelAbove, {Kind::Focus, L"e", 1}}},
        {"a line over it turned horizontal, in Thai",
         CutLabel(longThai, L"fontname=\"DejaVu Sans\" " + light) +
             LR"(<line name="l" pos="366,64,420,80" color="FFE0C040"/>)",
         {wheel,
          {Kind::Attribute, L"l", 0, 0, 0, 0, L"direction=horizontal"},
          {Kind::SetRect, L"l", 366, 64, 420, 66}}},
        {"a line in a list over it moved, in Latin",
         CutLabel(latin, L"fontname=\"DejaVu Serif\" " + light) +
             LR"(<listctrl name="g" pos="440,100,510,150" row-height="20"><row title="x"/>)"
             LR"(<line name="l" pos="10,10,60,14" color="FFE0C040"/></listctrl>)",
         {wheelAbove, {Kind::SetRect, L"l", 450, 120, 500, 124}}},
        // A bold title lower than its button, the button moved.
        {"a button moved lower than its bold title",
         LR"(<button name="b" pos="109,237,162,389" title="確定" image="btn.png"/>)",
         {{Kind::Font, L"b", 13, 1}, {Kind::SetRect, L"b", 282, 206, 327, 220}},
         420,
         320},
    };
    for (const PartialPaintCase& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::optional<platform::Surface>> roomy =
            Shown(row.body, row.calls, row.width, row.height);
        std::vector<std::optional<platform::Surface>> straight;
        {
            const CDrawingBudget::ScopedLimitForTesting none(0);
            straight = Shown(row.body, row.calls, row.width, row.height);
        }
        ASSERT_EQ(straight.size(), roomy.size());
        for (std::size_t step = 0; step < roomy.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            ASSERT_TRUE(roomy[step] && straight[step]);
            ExpectNoPixelDifference(*roomy[step], *straight[step]);
        }
    }
}

}  // namespace
