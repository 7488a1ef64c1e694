// Controls draw and keep only what their window can show: a control cut by
// the window's edges shows the pixels a whole one shows there, a control
// far larger than its window draws what shows, and pictures kept between
// paints (a button's fade frames, a tab's images) stay within the window's
// budget; those the window cannot keep are drawn when shown, with the same
// pixels.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/controls/DuiButton.h"
#include "ui/controls/SelectBox.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

using test::PixelCanvas;
using testsupport::kBlue;
using testsupport::kGreen;
using testsupport::kRed;
using testsupport::kWhite;

namespace {

constexpr int kCanvasWidth = 400;
constexpr int kCanvasHeight = 300;

// Four 20 x 10 frames: normal red, hover green, pressed blue, disabled grey.
test::Bytes BudgetStripPng() {
    return test::MakePng(80, 10, [](int x, int) -> std::uint32_t {
        const std::uint32_t colors[4] = {kRed, kGreen, kBlue, 0xFF808080u};
        return colors[x / 20];
    });
}

// One kind of control: its layout with "%POS%" for its place, and the
// steps that change what it shows (each given a point inside what shows).
struct ControlKind {
    const char* name;
    std::wstring layout;
    int width;
    int height;
    std::vector<std::function<void(CControlBase*, CPoint)>> steps;
};

void MouseTo(CControlBase* control, CPoint point) {
    control->OnControlMouseMove(0, point);
}
void PressAt(CControlBase* control, CPoint point) {
    control->OnControlLButtonDown(0, point);
}
void Tick(CControlBase* control, CPoint) {
    control->OnControlTimer();
}

std::vector<ControlKind> Kinds() {
    const std::wstring selectItems =
        L"<item color=\"FF0000\"/><item color=\"00A000\"/><item color=\"0000FF\"/><item color=\"FFA000\"/>"
        L"<item color=\"A000A0\"/><item color=\"00A0A0\"/><item color=\"505050\"/><item color=\"C0C000\"/>"
        L"<item color=\"803000\"/><item color=\"3080FF\"/>";
    const auto selectTab = [](CControlBase* control, CPoint) {
        static_cast<CDuiTabCtrl*>(control)->SelectItem(1);
    };
    return {
        {"button",
         LR"(<layout><button name="c" animate="1" maxindex="10" image="strip.png" img-btn="icon.png"
             title="Fade me" fontname="DejaVu Sans" pos="%POS%"/></layout>)",
         120,
         60,
         {MouseTo, Tick, Tick, PressAt}},
        {"selectbox",
         L"<layout><selectbox name=\"c\" row=\"3\" col=\"4\" crhover=\"80FFFFFF\" crselect=\"FFFF00FF\" "
         L"pos=\"%POS%\">" +
             selectItems + L"</selectbox></layout>",
         161,
         92,
         {MouseTo, PressAt}},
        {"tabctrl",
         LR"(<layout><tabctrl name="c" pos="%POS%" tab-height="30" item-width="70" fontname="DejaVu Sans"
             crtext="FFE0E0E0" space="3">
           <tab name="a" title="Quotes" custom-type="TopRound" custom-color="1"/>
           <tab name="b" title="Orders" custom-type="RcEdge" custom-color="2"/>
           <tab name="d" title="News" custom-type="RoundCorner" custom-color="0"/>
         </tabctrl></layout>)",
         240,
         60,
         {MouseTo, selectTab}},
    };
}

// The layout with the control's size at the origin; it is moved to its
// place after loading, since a negative "pos" counts from the right.
std::wstring Sized(std::wstring layout, const CRect& rc) {
    wchar_t pos[64];
    std::swprintf(pos, 64, L"0,0,%d,%d", static_cast<int>(rc.Width()), static_cast<int>(rc.Height()));
    layout.replace(layout.find(L"%POS%"), 5, pos);
    return layout;
}

CControlBase* PlaceAt(CControlBase* control, const CRect& rc) {
    if (control != nullptr) {
        control->SetRect(rc.left, rc.top, rc.right, rc.bottom);
    }
    return control;
}

class DrawingBudgetUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        // The test doubles hold the "button" slot; the real button takes it here.
        ASSERT_TRUE(DuiClaimControlSlot(DuiControlTable::Builtin, &CDuiButton::GetClassNameStatic,
                                        &DuiCreateByName<CDuiButton>));
        DuiSystem::Release();
        m_folder.Write("strip.png", test::AsString(BudgetStripPng()));
        m_folder.Write("icon.png", test::AsString(test::MakeSolidPng(14, 14, 0xFFFF00FFu)));
    }
    void TearDown() override {
        ControlWindowTest::TearDown();
        DuiClaimControlSlot(DuiControlTable::Builtin, &testsupport::TestButton::GetClassNameStatic,
                            &DuiCreateByName<testsupport::TestButton>);
        DuiSystem::Release();
    }
    // A fresh background under every paint, as a window's paint gives.
    static void PaintFresh(CControlBase* control, PixelCanvas& canvas) {
        canvas.Fill(kWhite);
        Paint(control, canvas);
    }
    // Runs the kind's steps on a control placed at `rc`, painting into
    // `canvas` after each; `check` compares what each paint shows.
    void RunSteps(const ControlKind& kind, const CRect& rc, CPoint inside, PixelCanvas& canvas,
                  const std::function<void(int)>& check) {
        CControlBase* control = PlaceAt(Load(Sized(kind.layout, rc).c_str(), L"c"), rc);
        ASSERT_NE(control, nullptr) << kind.name;
        PaintFresh(control, canvas);
        check(0);
        for (std::size_t step = 0; step < kind.steps.size(); ++step) {
            kind.steps[step](control, inside + rc.TopLeft());
            PaintFresh(control, canvas);
            check(static_cast<int>(step) + 1);
        }
        ClearLayout();
    }
};

TEST_F(DrawingBudgetUiTest, AControlCutByItsWindowShowsThePixelsOfAWholeOne) {
    for (const ControlKind& kind : Kinds()) {
        const int w = kind.width;
        const int h = kind.height;
        const CRect cuts[] = {
            {-w / 2, 100, w - w / 2, 100 + h},                                   // left edge
            {kCanvasWidth - w / 2, 100, kCanvasWidth - w / 2 + w, 100 + h},      // right edge
            {100, -h / 2, 100 + w, h - h / 2},                                   // top edge
            {100, kCanvasHeight - h / 3, 100 + w, kCanvasHeight - h / 3 + h},    // bottom edge
            {-w / 3, -h / 3, w - w / 3, h - h / 3},                              // a corner
        };
        for (const CRect& cut : cuts) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(cut.left) + "," +
                         std::to_string(cut.top));
            // The same control whole, in a canvas that holds it all.
            const CPoint shift(kCanvasWidth, kCanvasHeight);
            const test::CutPlace place = test::PlaceCut(cut, shift, CRect(0, 0, kCanvasWidth, kCanvasHeight));
            const CRect& whole = place.whole;
            const CRect& shown = place.shown;
            const CPoint& inside = place.inside;

            std::vector<std::unique_ptr<PixelCanvas>> wholeLooks;
            PixelCanvas large(3 * kCanvasWidth, 3 * kCanvasHeight, kWhite);
            RunSteps(kind, whole, inside, large, [&](int) { wholeLooks.push_back(test::CopyOf(large)); });
            PixelCanvas small(kCanvasWidth, kCanvasHeight, kWhite);
            RunSteps(kind, cut, inside, small, [&](int step) {
                ASSERT_LT(static_cast<std::size_t>(step), wholeLooks.size());
                std::string first;
                EXPECT_EQ(test::DifferingFromShifted(small, *wholeLooks[static_cast<std::size_t>(step)],
                                                     shown, shift, first),
                          0)
                    << "step " << step << " " << first;
            });
        }
    }
}

// Each of these made one memory bitmap of its whole size (or several) and
// drew nothing once that passed what a bitmap may be.
TEST_F(DrawingBudgetUiTest, AControlFarLargerThanItsWindowDrawsWhatShows) {
    PixelCanvas canvas(kCanvasWidth, kCanvasHeight, kWhite);
    const CPoint probe(200, 150);

    CControlBase* button =
        PlaceAt(Load(LR"(<layout><button name="c" image="strip.png" pos="0,0,10,10"/></layout>)", L"c"),
                CRect(-4000, -4000, 5000, 5000));
    ASSERT_NE(button, nullptr);
    PaintFresh(button, canvas);
    EXPECT_EQ(canvas.At(probe.x, probe.y), kRed);
    MouseTo(button, probe);
    PaintFresh(button, canvas);
    EXPECT_EQ(canvas.At(probe.x, probe.y), kGreen);
    ClearLayout();

    // 4 x 4 cells of 4,000 pixels: the probe lies in cell (2, 2), item 10.
    std::wstring items;
    for (int i = 0; i < 16; ++i) {
        items += i == 10 ? L"<item color=\"0000FF\"/>" : L"<item color=\"FF0000\"/>";
    }
    CControlBase* box = PlaceAt(Load((L"<layout><selectbox name=\"c\" row=\"4\" col=\"4\" crhover=\"80FFFFFF\" "
                                      L"pos=\"0,0,10,10\">" +
                                      items + L"</selectbox></layout>")
                                         .c_str(),
                                     L"c"),
                                CRect(-8000, -8000, 8000, 8000));
    ASSERT_NE(box, nullptr);
    PaintFresh(box, canvas);
    EXPECT_EQ(canvas.At(probe.x, probe.y), kBlue);
    MouseTo(box, probe);
    PaintFresh(box, canvas);
    EXPECT_NE(canvas.At(probe.x, probe.y), kBlue);  // tinted
    EXPECT_NE(canvas.At(probe.x, probe.y), kWhite);
    ClearLayout();

    // Tabs 9,000 high whose images would be 3 x 3,000 x 9,000 each.
    auto* tabs = dynamic_cast<CDuiTabCtrl*>(
        Load(LR"(<layout><tabctrl name="c" pos="0,0,10,10" tab-height="9000">
               <tab name="a" custom-type="RcEdge" custom-width="3000"
                    custom-color="&lt;#000000, #FF0000&gt;, &lt;#000000, #00FF00&gt;, &lt;#000000, #0000FF&gt;"/>
               <tab name="b" custom-type="RcEdge" custom-width="3000"
                    custom-color="&lt;#000000, #FF0000&gt;, &lt;#000000, #00FF00&gt;, &lt;#000000, #0000FF&gt;"/>
             </tabctrl></layout>)",
             L"c"));
    ASSERT_NE(tabs, nullptr);
    PlaceAt(tabs, CRect(-1000, -4000, 5000, 5000));
    tabs->SelectItem(1);
    PaintFresh(tabs, canvas);
    EXPECT_EQ(canvas.At(probe.x, probe.y), kRed);
    tabs->SelectItem(0);
    PaintFresh(tabs, canvas);
    EXPECT_EQ(canvas.At(probe.x, probe.y), kBlue);
    EXPECT_LE(CDrawingBudget::GetKeptPixels(tabs->GetControlHWND()),
              CDrawingBudget::GetLimit(std::int64_t{kCanvasWidth} * kCanvasHeight));
}

// With the window's budget spent, a control keeps no picture and draws what
// it shows at each paint: the same pixels, state after state.
TEST_F(DrawingBudgetUiTest, PicturesTheWindowCannotKeepAreDrawnWhenShownWithTheSamePixels) {
    std::vector<ControlKind> kinds = Kinds();
    kinds.push_back({"extruded tabs",
                     LR"(<layout><tabctrl name="c" pos="%POS%" tab-height="30" item-width="90" tabimg-mode="extrude"
                         fontname="DejaVu Sans">
                       <tab name="a" title="Quotes" custom-type="TopRound" custom-width="40" custom-color="1"/>
                       <tab name="b" title="Orders" custom-type="RcEdge_OffBottom" custom-width="40" custom-color="2"/>
                     </tabctrl></layout>)",
                     200,
                     40,
                     kinds[2].steps});
    kinds.push_back({"vertical tabs",
                     LR"(<layout><tabctrl name="c" pos="%POS%" tab-type="vertical" tab-width="60" item-height="40"
                         fontname="DejaVu Sans">
                       <tab name="a" title="Quotes" custom-type="RoundCorner" custom-width="60" custom-color="1"/>
                       <tab name="b" title="Orders" custom-type="TopRound" custom-width="60" custom-color="2"/>
                     </tabctrl></layout>)",
                     80,
                     120,
                     kinds[2].steps});
    for (const ControlKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Cut by the left edge too: what is drawn when shown is cut the same way.
        for (const CRect& rc : {CRect(20, 20, 20 + kind.width, 20 + kind.height),
                                CRect(-kind.width / 3, 40, kind.width - kind.width / 3, 40 + kind.height)}) {
            const CPoint inside(kind.width / 2, kind.height / 3);
            std::vector<std::unique_ptr<PixelCanvas>> keptLooks;
            PixelCanvas canvas(kCanvasWidth, kCanvasHeight, kWhite);
            RunSteps(kind, rc, inside, canvas, [&](int) { keptLooks.push_back(test::CopyOf(canvas)); });
            // Everything the window may keep is taken.
            CDrawingBudget::Grant spent = CDrawingBudget::Take(CDrawingBudget::ForWindow(m_hwnd),
                                                               std::int64_t{1} << 40, std::int64_t{1} << 40);
            ASSERT_TRUE(spent.IsHeld());
            RunSteps(kind, rc, inside, canvas, [&](int step) {
                ASSERT_LT(static_cast<std::size_t>(step), keptLooks.size());
                EXPECT_EQ(CDrawingBudget::GetKeptPixels(m_hwnd), spent.GetPixels()) << "step " << step;
                std::string first;
                EXPECT_EQ(
                    test::DifferingFromShifted(canvas, *keptLooks[static_cast<std::size_t>(step)],
                                               CRect(0, 0, kCanvasWidth, kCanvasHeight), CPoint(0, 0), first),
                    0)
                    << "step " << step << " " << first;
            });
        }
    }
}

// 40 fading buttons of 128 x 128 with 60 steps would keep 42 M pixels of
// frames; the window keeps what its budget allows and draws the rest.
TEST_F(DrawingBudgetUiTest, KeptFramesStayWithinTheWindowsBudget) {
    std::wstring layout = L"<layout>";
    for (int i = 0; i < 40; ++i) {
        layout += L"<button name=\"b" + std::to_wstring(i) +
                  L"\" animate=\"1\" maxindex=\"60\" image=\"strip.png\" pos=\"10,10,138,138\"/>";
    }
    layout += L"</layout>";
    ASSERT_NE(Load(layout.c_str(), L"b0"), nullptr);
    PixelCanvas canvas(kCanvasWidth, kCanvasHeight, kWhite);
    for (CControlBase* button : m_dialog->Controls()) {
        PaintFresh(button, canvas);
        EXPECT_EQ(canvas.At(70, 70), kRed);
    }
    const std::int64_t kept = CDrawingBudget::GetKeptPixels(m_hwnd);
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, CDrawingBudget::GetLimit(std::int64_t{kCanvasWidth} * kCanvasHeight));
    // The last one keeps no frames; hovered, it fades as the first does.
    CControlBase* first = m_dialog->Controls().front();
    CControlBase* last = m_dialog->Controls().back();
    for (CControlBase* button : {first, last}) {
        MouseTo(button, CPoint(70, 70));
        for (int tick = 0; tick < 3; ++tick) {
            Tick(button, CPoint());
        }
    }
    PaintFresh(first, canvas);
    const std::uint32_t fading = canvas.At(70, 70);
    EXPECT_NE(fading, kRed);
    EXPECT_NE(fading, kGreen);
    PaintFresh(last, canvas);
    EXPECT_EQ(canvas.At(70, 70), fading);
    // The controls gone, so are their kept frames.
    ClearLayout();
    EXPECT_EQ(CDrawingBudget::GetKeptPixels(m_hwnd), 0);
}

// Every control's picture is charged to one budget: however many
// window-sized controls cover the window, what it keeps after a paint stays
// within its budget, and so does the heap the paint leaves behind.
TEST_F(DrawingBudgetUiTest, WindowSizedControlsKeepWithinTheWindowsBudgetHoweverMany) {
    const std::wstring window =
        L"0,0," + std::to_wstring(kCanvasWidth) + L"," + std::to_wstring(kCanvasHeight);
    const std::wstring kinds[] = {
        L"<chkbtn pos=\"" + window + L"\" title=\"x\"/>",
        L"<radiobtn pos=\"" + window + L"\" title=\"x\" group=\"g\"/>",
        L"<rect pos=\"" + window + L"\" color=\"3060C0\" begin-transparent=\"20\" end-transparent=\"80\"/>",
        L"<linkbtn pos=\"" + window + L"\" title=\"x\"/>",
        L"<text pos=\"" + window + L"\" title=\"x\"/>",
        // Its skin: six rounded buttons of its "width" x "height".
        L"<radiobtn pos=\"" + window + L"\" width=\"" + std::to_wstring(kCanvasWidth) + L"\" height=\"" +
            std::to_wstring(kCanvasHeight) +
            L"\" custom_skin=\"round_rectangle_skin\" title=\"x\" group=\"r\"/>",
    };
    const std::int64_t limit = CDrawingBudget::GetLimit(std::int64_t{kCanvasWidth} * kCanvasHeight);
    for (const std::wstring& kind : kinds) {
        SCOPED_TRACE(std::string(kind.begin(), kind.end()));
        // 96 of them kept 96 to 576 client areas of pixels the old way.
        std::wstring layout = L"<layout>";
        for (int i = 0; i < 96; ++i) {
            layout += kind;
        }
        layout += L"</layout>";
        PixelCanvas canvas(kCanvasWidth, kCanvasHeight, kWhite);
        // From before the load: a skin is drawn as its attributes are read.
        const std::size_t heapBefore = ::mallinfo2().uordblks + ::mallinfo2().hblkhd;
        Load(layout.c_str(), L"none");
        ASSERT_EQ(m_dialog->Controls().size(), 96u);
        for (CControlBase* control : m_dialog->Controls()) {
            Paint(control, canvas);
        }
        const std::size_t heapAfter = ::mallinfo2().uordblks + ::mallinfo2().hblkhd;
        const std::int64_t kept = CDrawingBudget::GetKeptPixels(m_hwnd);
        EXPECT_GT(kept, 0);
        EXPECT_LE(kept, limit);
        // 4 bytes a pixel, and as much again for what the paint may still hold.
        EXPECT_LE(static_cast<std::int64_t>(heapAfter) - static_cast<std::int64_t>(heapBefore),
                  2 * 4 * limit);
        ClearLayout();
        EXPECT_EQ(CDrawingBudget::GetKeptPixels(m_hwnd), 0);
    }
}

// The window lets go of pictures, least recently shown first, and draws
// them again when they show: under no budget, a small one and an ample one,
// random changes of state show the same pixels after every step.
TEST_F(DrawingBudgetUiTest, RandomChangesShowTheSamePixelsUnderAnyBudget) {
    // Side by side, some cut by the window's edges, none over another: each
    // picture's background is the window's own.
    const std::wstring layout =
        LR"(<layout>
        <chkbtn name="c0" pos="10,10,150,40" title="Check" fontname="DejaVu Sans"/>
        <radiobtn name="c1" pos="160,10,300,40" title="Radio" group="g" fontname="DejaVu Sans"/>
        <radiobtn name="c2" pos="310,10,450,40" title="Other" group="g" fontname="DejaVu Sans"/>
        <button name="c3" animate="1" maxindex="10" image="strip.png" title="Fade" fontname="DejaVu Sans"
                pos="10,50,130,110"/>
        <linkbtn name="c4" pos="140,50,260,80" title="Link" fontname="DejaVu Sans"/>
        <textbtn name="c5" pos="270,50,390,80" title="Text" fontname="DejaVu Sans"/>
        <rect name="c6" pos="-30,120,90,200" color="3060C0" begin-transparent="20" end-transparent="80"/>
        <circle name="c7" pos="100,120,180,200" color="C03060"/>
        <text name="c8" pos="190,120,390,260" title="A label that wraps over a few rows of its box"
              fontname="DejaVu Sans"/>
        <chkbtn name="c9" pos="-40,210,100,240" title="Cut" fontname="DejaVu Sans"/>
        <selectbox name="c10" row="2" col="3" crhover="80FFFFFF" crselect="FFFF00FF" pos="10,250,130,290">
          <item color="FF0000"/><item color="00A000"/><item color="0000FF"/>
          <item color="FFA000"/><item color="A000A0"/><item color="00A0A0"/>
        </selectbox>
        <chkbtn name="c11" pos="300,270,460,320" title="Bottom" fontname="DejaVu Sans"/>
    </layout>)";
    constexpr int kControls = 12;
    constexpr int kSteps = 60;
    // One random walk of (control, change) pairs for every budget.
    std::mt19937 random(20261216);
    std::vector<std::pair<int, int>> walk;
    for (int i = 0; i < kSteps; ++i) {
        walk.emplace_back(static_cast<int>(random() % kControls), static_cast<int>(random() % 6));
    }
    const auto change = [](CControlBase* control, int kind) {
        const RECT rc = control->GetRect();
        const CPoint inside(std::max<LONG>(rc.left, 0) + 12, rc.top + 8);
        switch (kind) {
            case 0:
                control->OnControlMouseMove(0, inside);
                break;
            case 1:
                control->OnControlMouseMove(0, CPoint(rc.right + 500, rc.bottom + 500));
                break;
            case 2:
                // Pressed without keeping the focus: a focus frame is not
                // part of what a kept picture is drawn again for.
                control->OnControlLButtonDown(0, inside);
                control->SetControlFocus(FALSE);
                break;
            case 3:
                control->OnControlLButtonUp(0, inside);
                break;
            case 4:
                control->OnControlTimer();
                break;
            default:
                control->SetControlDisable(!control->GetDisable());
                break;
        }
    };
    // Pixels the window may keep beside what is taken: none, a little
    // (a few pictures, so that the least recently shown go) and all.
    const std::int64_t limit = CDrawingBudget::GetLimit(std::int64_t{kCanvasWidth} * kCanvasHeight);
    const std::int64_t rooms[] = {limit, 30000, 0};
    std::vector<std::unique_ptr<PixelCanvas>> looks;
    for (const std::int64_t room : rooms) {
        SCOPED_TRACE("room " + std::to_string(room));
        Load(layout.c_str(), L"c0");
        ASSERT_EQ(m_dialog->Controls().size(), static_cast<std::size_t>(kControls));
        const std::int64_t area = std::int64_t{kCanvasWidth} * kCanvasHeight;
        CDrawingBudget::Grant spent;
        PixelCanvas canvas(kCanvasWidth, kCanvasHeight, kWhite);
        for (int step = 0; step <= kSteps; ++step) {
            if (step > 0) {
                const auto [index, kind] = walk[static_cast<std::size_t>(step - 1)];
                change(m_dialog->Controls()[static_cast<std::size_t>(index)], kind);
            }
            if (room < limit) {
                // Taken so that `room` pixels are left beside what is kept.
                spent = CDrawingBudget::Grant();
                spent = CDrawingBudget::Take(CDrawingBudget::ForWindow(m_hwnd),
                                             limit - room - CDrawingBudget::GetKeptPixels(m_hwnd), area);
            }
            canvas.Fill(kWhite);
            for (CControlBase* control : m_dialog->Controls()) {
                Paint(control, canvas);
            }
            if (room == limit) {
                looks.push_back(test::CopyOf(canvas));
                continue;
            }
            EXPECT_LE(CDrawingBudget::GetKeptPixels(m_hwnd), limit) << "step " << step;
            std::string first;
            EXPECT_EQ(
                test::DifferingFromShifted(canvas, *looks[static_cast<std::size_t>(step)],
                                           CRect(0, 0, kCanvasWidth, kCanvasHeight), CPoint(0, 0), first),
                0)
                << "step " << step << " " << first;
        }
        spent = CDrawingBudget::Grant();
        ClearLayout();
    }
}

// Which pictures a window lets go of when asked for room, in which order,
// and how many it looks at to find them. A script: "+a" keeps picture a
// (a tenth of the window's budget), "*a" shows it again, "!a" pins it,
// "-a" unpins it, "W" and "P" begin a paint of the whole window or of a
// part, "." ends the latest paint, "?" asks for all the room there is.
struct RoomCase {
    const char* name;
    const char* script;
    std::string letGo;  // the pictures let go of, in order
};

const RoomCase kRoomCases[] = {
    {"the least recently shown go first; a showing makes a picture the last to go", "+a +b +c *a ?", "bca"},
    // The last whole paint's pictures lie before and after pictures a later
    // partial paint showed, which may go.
    {"pictures the last whole paint showed stay, whatever came after them",
     "W +a +b . P +c *a . +d P +e ? . ?", "cde"},
    {"a whole paint that shows less frees what the one before showed", "W +a +b +c . W *b . P *a ? .", "c"},
    {"a pinned picture stays, and goes in its turn once unpinned", "+a +b +c !a !c *b ? -c -a ?", "bac"},
    // While a paint inside a paint lasts, only what it shows stays; what the
    // outer one showed stays again once it ends.
    {"a paint inside a paint", "W +a . P +b P +c . ? . ?", "cb"},
};

TEST_F(DrawingBudgetUiTest, RoomGoesLeastRecentlyShownFirstLookingOnlyAtWhatMayGo) {
    const CDrawingBudget::ScopedNoLeastForTesting smallBudget;
    constexpr std::int64_t kShown = 10;
    const std::int64_t limit = CDrawingBudget::GetLimit(kShown);
    for (const RoomCase& room : kRoomCases) {
        SCOPED_TRACE(room.name);
        const std::shared_ptr<CDrawingBudget> budget = CDrawingBudget::ForWindow(m_hwnd);
        const std::uint64_t stepsBefore = CDrawingBudget::GetRoomStepsForTesting(m_hwnd);
        std::string letGo;
        std::map<char, CDrawingBudget::Kept> kept;
        std::vector<std::unique_ptr<CDrawingBudget::PaintPass>> passes;
        for (const char* at = room.script; *at != '\0'; ++at) {
            switch (*at) {
                case '+':
                    ++at;
                    kept[*at] = CDrawingBudget::Keep(budget, limit / 10, kShown, false,
                                                     [&letGo, name = *at] { letGo += name; });
                    break;
                case '*':
                    kept[*++at].Touch();
                    break;
                case '!':
                    kept[*++at].SetPinned(true);
                    break;
                case '-':
                    kept[*++at].SetPinned(false);
                    break;
                case 'W':
                case 'P':
                    passes.push_back(std::make_unique<CDrawingBudget::PaintPass>(m_hwnd, *at == 'W'));
                    break;
                case '.':
                    passes.pop_back();
                    break;
                case '?':
                    CDrawingBudget::Admits(budget, limit, kShown);
                    break;
                default:
                    break;
            }
        }
        EXPECT_EQ(letGo, room.letGo);
        EXPECT_EQ(CDrawingBudget::GetRoomStepsForTesting(m_hwnd) - stepsBefore, letGo.size());
        std::int64_t held = 0;
        for (const auto& [name, picture] : kept) {
            EXPECT_EQ(picture.IsHeld(), letGo.find(name) == std::string::npos) << name;
            held += picture.GetPixels();
        }
        EXPECT_EQ(CDrawingBudget::GetKeptPixels(m_hwnd), held);
        passes.clear();
        kept.clear();
        EXPECT_EQ(CDrawingBudget::GetKeptPixels(m_hwnd), 0);
    }
}

}  // namespace
