// A window whose controls pass its budget shows the same bytes as the same
// window with room for every picture: the controls past the budget draw
// straight into the paint, and a repaint of the unchanged window makes no
// picture at all. Three window-sized controls of a kind, where the small
// budget holds the pictures of at most two: the one drawn last, on top,
// draws straight.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Surface.h"
#include "support/MadeUpImages.h"
#include "support/PaintAgreement.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DrawingBudget.h"

namespace {

using testsupport::PaintCall;
using Kind = PaintCall::Kind;

struct BudgetCase {
    const char* name;
    std::wstring control;  // one control; the layout holds it three times unless `alone`
    std::vector<PaintCall> calls;
    bool alone = false;
    int width = 420;
    int height = 320;
    // Under this limit in place of the least budget: a small control past it.
    std::optional<std::int64_t> tinyLimit = std::nullopt;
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
        Display().RunUntilIdle();
        for (const PaintCall& call : row.calls) {
            Apply(dialog, call);
            Display().RunUntilIdle();
        }
        ::InvalidateRect(hwnd, nullptr, TRUE);
        Display().RunUntilIdle();
        const std::uint64_t made = CDrawingBudget::GetPicturesMade(hwnd);
        ::InvalidateRect(hwnd, nullptr, TRUE);
        Display().RunUntilIdle();
        shown.madeAtRepaint = CDrawingBudget::GetPicturesMade(hwnd) - made;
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
         0},
        {"a slider of images away from the window's corner",
         LR"(<slider pos="37,41,251,163" value="40" img-back="skins\flag.png" img-fore="soft.png"/>)",
         {},
         true,
         420,
         320,
         0},
        {"a stretched picture cut by the window's corner",
         LR"(<img pos="280,311,427,452" image="soft.png" mode="extrude"/>)",
         {},
         true,
         420,
         320,
         0},
        {"a circle cut by the window's edge",
         LR"(<circle pos="322,255,442,379" color="FF30A050" crframe="FF3060C0"/>)",
         {},
         true,
         420,
         320,
         0},
        // Anti-aliased shapes cut by the window's edge.
        {"a star cut by the window's edge",
         LR"(<star pos="322,255,442,379" color="FF30A050"/>)",
         {},
         true,
         420,
         320,
         0},
        {"a triangle cut by the window's edge",
         LR"(<triangle pos="322,255,442,379" color="FF30A050"/>)",
         {},
         true,
         420,
         320,
         0},
    };
    for (const BudgetCase& row : rows) {
        SCOPED_TRACE(row.name);
        const Shown roomy = Render(row, false);
        const Shown small = Render(row, true);
        // The small window kept less than three controls' pictures.
        EXPECT_LT(small.kept, roomy.kept);
        EXPECT_EQ(small.madeAtRepaint, 0u);
        const testsupport::PixelDifference difference =
            testsupport::CompareSurfaces(roomy.surface, small.surface);
        EXPECT_EQ(difference.count, 0)
            << "differs in " << difference.bounds.left << "," << difference.bounds.top << ","
            << difference.bounds.right << "," << difference.bounds.bottom;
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
