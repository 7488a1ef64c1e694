// The list, the grid and the tab control's slide draw the part of them that
// their window shows: cut by the window's edges, scrolled, hovered or
// sliding, they show there the pixels the same control shows whole in a
// larger window, and one whose rows or content pass what one picture may
// hold draws what shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/DuiListCtrl.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"

using test::PixelCanvas;
using testsupport::Bluish;
using testsupport::Greenish;
using testsupport::kWhite;
using testsupport::Reddish;

namespace {

constexpr int kShownWidth = 400;
constexpr int kShownHeight = 300;

// The window under the controls: a pattern that repeats every 20 pixels, so
// that a canvas moved by the shift below holds the same one.
std::uint32_t UnderPixel(int x, int y) {
    const std::uint32_t colours[4] = {0xFFF0E0D0u, 0xFF90A0B0u, 0xFFD0F0C0u, 0xFF606880u};
    return colours[((x % 20) / 5 + (y % 20) / 5) % 4];
}

void FillUnder(PixelCanvas& canvas) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            canvas.Set(x, y, UnderPixel(x, y));
        }
    }
}

// One control and the steps that change what it shows; each step is given
// a point inside what shows of the control (window coordinates).
struct RowKind {
    const char* name;
    std::wstring layout;  // "%POS%" for the place
    int width;
    int height;
    std::vector<std::function<void(CControlBase*, CPoint)>> steps;
};

void ScrollTo(CDuiScroll* bar, int numerator, int denominator) {
    bar->SetScrollCurrentPos(bar->GetScrollMaxRange() * numerator / denominator);
}

std::function<void(CControlBase*, CPoint)> ListAt(int numerator, int denominator) {
    return [numerator, denominator](CControlBase* control, CPoint) {
        auto* list = static_cast<CDuiListCtrl*>(control);
        ScrollTo(list->GetVScrollBar(), numerator, denominator);
        list->UpdateControl(TRUE);
    };
}

std::function<void(CControlBase*, CPoint)> GridAt(int down, int across, int denominator) {
    return [down, across, denominator](CControlBase* control, CPoint) {
        auto* grid = static_cast<CDuiGridCtrl*>(control);
        ScrollTo(grid->GetVScrollBar(), down, denominator);
        ScrollTo(grid->GetHScrollBar(), across, denominator);
        grid->UpdateControl(TRUE);
    };
}

void HoverAt(CControlBase* control, CPoint point) {
    control->OnMouseMove(0, point);
}

std::wstring ListRows(int count) {
    std::wstring rows;
    for (int i = 0; i < count; ++i) {
        const std::wstring n = std::to_wstring(i);
        rows += L"<row title=\"Row " + n + L" of the list\" content=\"detail " + n + L"\" time=\"09:" +
                std::to_wstring(10 + i % 50) + L"\" check=\"" + std::to_wstring(i % 2) + L"\"" +
                (i % 3 == 0 ? L" crback=\"FFC0D8F0\"" : L"") +
                (i % 4 == 1 ? L" link1=\"Buy\" link2=\"Sell\"" : L"") + L"/>";
    }
    return rows;
}

std::wstring GridBody(int columns, int rows) {
    std::wstring body;
    for (int c = 0; c < columns; ++c) {
        body += L"<column title=\"Col " + std::to_wstring(c) + L"\" width=\"70\"" +
                (c == 2 || c == 3 ? L" hdgroup=\"Quote\"" : L"") + L"/>";
    }
    for (int r = 0; r < rows; ++r) {
        body += L"<row check=\"" + std::to_wstring(r % 2) + L"\"" +
                (r % 3 == 0 ? L" crback=\"FFC0D8F0\"" : L"") + L">";
        for (int c = 0; c < columns; ++c) {
            body += L"<item title=\"" + std::to_wstring(r) + L"." + std::to_wstring(c) + L"\"" +
                    (c == 4 ? L" content=\"more\"" : L"") +
                    (c == 1 && r % 4 == 2 ? L"><rect pos=\"0,0,10,10\" color=\"FFB040E0\"/></item>" : L"/>");
        }
        body += L"</row>";
    }
    return body;
}

std::vector<RowKind> RowKinds() {
    const std::wstring grid =
        L"<layout><gridctrl name=\"c\" pos=\"%POS%\" header-height=\"28\" row-height=\"24\" "
        L"img-check=\"check.png\" crsep=\"FF808080\" header-row-sep=\"1\" "
        L"crheader-bk=\"FFE0E0E0\" crrowhover=\"FFFFE080\" fontname=\"DejaVu Sans\" ";
    return {
        {"list",
         L"<layout><listctrl name=\"c\" pos=\"%POS%\" row-height=\"30\" bk-transparent=\"40\" "
         L"img-check=\"check.png\" "
         L"crsep=\"FF808080\" crrowhover=\"FFFFE080\" fontname=\"DejaVu Sans\">" +
             ListRows(60) + L"</listctrl></layout>",
         240,
         180,
         {ListAt(1, 3), ListAt(1, 2), ListAt(1, 1), HoverAt}},
        {"grid",
         grid + L"bk-transparent=\"40\">" + GridBody(9, 50) + L"</gridctrl></layout>",
         240,
         180,
         {GridAt(1, 0, 2), GridAt(1, 1, 2), GridAt(1, 1, 1), HoverAt}},
        // The fixed column is blended from the window as it always was, a
        // row lower by the first row's cut: an opaque background here.
        {"grid with a fixed column",
         grid + L"bk-transparent=\"100\" fixed-column-count=\"1\">" + GridBody(9, 50) +
             L"</gridctrl></layout>",
         240,
         180,
         {GridAt(1, 1, 3), GridAt(1, 1, 2), GridAt(1, 1, 1), HoverAt}},
    };
}

// The layout with the control at `rc` (not left of or above the origin: a
// negative place counts from the other side).
std::wstring Placed(std::wstring layout, const CRect& rc) {
    wchar_t pos[64];
    std::swprintf(pos, 64, L"%d,%d,%d,%d", static_cast<int>(rc.left), static_cast<int>(rc.top),
                  static_cast<int>(rc.right), static_cast<int>(rc.bottom));
    layout.replace(layout.find(L"%POS%"), 5, pos);
    return layout;
}

class RowPictureUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        // Six 12 x 12 frames: unchecked green, checked red.
        m_folder.Write("check.png", test::AsString(test::MakePng(72, 12, [](int x, int) {
                           return x / 12 >= 2 ? 0xFFFF0000u : 0xFF00FF00u;
                       })));
    }

    // A control loaded at the origin and moved to `rc`, which may lie left
    // of or above the window.
    CControlBase* LoadAt(const std::wstring& layout, const CRect& rc) {
        CControlBase* control = Load(Placed(layout, CRect(CPoint(0, 0), rc.Size())).c_str(), L"c");
        if (control != nullptr) {
            control->SetRect(rc.left, rc.top, rc.right, rc.bottom);
        }
        return control;
    }

    // A fresh window under every paint, as a window's paint gives; the
    // window shows from `origin` on.
    static void PaintOver(CControlBase* control, PixelCanvas& canvas, const PixelCanvas& under,
                          CPoint origin) {
        BitBlt(canvas.Dc(), 0, 0, canvas.Width(), canvas.Height(), under.Dc(), 0, 0, SRCCOPY);
        CDC dc;
        dc.Attach(canvas.Dc());
        dc.SetViewportOrg(-origin.x, -origin.y);
        control->Draw(dc, CRect(origin, CSize(canvas.Width(), canvas.Height())));
        dc.SetViewportOrg(0, 0);
        dc.Detach();
    }

    // The looks of the steps of a control placed at `rc`: one copy of the
    // canvas after each paint (the first before any step).
    std::vector<std::unique_ptr<PixelCanvas>> Looks(
        const std::wstring& layout, const CRect& rc, CPoint inside, int canvasWidth, int canvasHeight,
        CPoint origin, const std::vector<std::function<void(CControlBase*, CPoint)>>& steps) {
        std::vector<std::unique_ptr<PixelCanvas>> looks;
        PixelCanvas under(canvasWidth, canvasHeight, kWhite);
        FillUnder(under);
        PixelCanvas canvas(canvasWidth, canvasHeight, kWhite);
        CControlBase* control = Load(Placed(layout, rc).c_str(), L"c");
        EXPECT_NE(control, nullptr);
        if (control == nullptr) {
            return looks;
        }
        const auto keep = [&] {
            PaintOver(control, canvas, under, origin);
            looks.push_back(test::CopyOf(canvas));
        };
        keep();
        for (const auto& step : steps) {
            step(control, inside + rc.TopLeft());
            keep();
        }
        ClearLayout();
        return looks;
    }

    // Each look of the control cut by each edge of the window against the
    // same look of it whole in a window that holds it all. Both are laid out
    // at the same place (so that children lie where a layout puts them):
    // the window that cuts it shows from `shift` on.
    void ExpectCutShowsWhole(const char* name, const std::wstring& layout, int w, int h,
                             const std::vector<std::function<void(CControlBase*, CPoint)>>& steps) {
        const CRect cuts[] = {
            {-w / 2, 60, w - w / 2, 60 + h},                               // left edge
            {kShownWidth - w / 2, 60, kShownWidth - w / 2 + w, 60 + h},    // right edge
            {80, -h / 2, 80 + w, h - h / 2},                               // top edge
            {80, kShownHeight - h / 3, 80 + w, kShownHeight - h / 3 + h},  // bottom edge
            {-w / 3, -h / 3, w - w / 3, h - h / 3},                        // a corner
            {kShownWidth - w + w / 4, kShownHeight - h + h / 5, kShownWidth + w / 4, kShownHeight + h / 5},
        };
        const CPoint shift(kShownWidth, kShownHeight);
        const CRect window(0, 0, kShownWidth, kShownHeight);
        for (const CRect& cut : cuts) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(cut.left) + "," +
                         std::to_string(cut.top));
            const test::CutPlace place = test::PlaceCut(cut, shift, window);
            const CRect& whole = place.whole;
            const CPoint& inside = place.inside;
            const auto wholeLooks =
                Looks(layout, whole, inside, 3 * kShownWidth, 3 * kShownHeight, CPoint(0, 0), steps);
            const auto cutLooks = Looks(layout, whole, inside, kShownWidth, kShownHeight, shift, steps);
            ASSERT_EQ(wholeLooks.size(), steps.size() + 1);
            ASSERT_EQ(cutLooks.size(), wholeLooks.size());
            for (std::size_t step = 0; step < cutLooks.size(); ++step) {
                std::string first;
                EXPECT_EQ(
                    test::DifferingFromShifted(*cutLooks[step], *wholeLooks[step], window, shift, first), 0)
                    << "step " << step << " " << first;
            }
        }
    }
};

TEST_F(RowPictureUiTest, AListOrGridCutByItsWindowShowsThePixelsOfAWholeOne) {
    for (const RowKind& kind : RowKinds()) {
        ExpectCutShowsWhole(kind.name, kind.layout, kind.width, kind.height, kind.steps);
    }
}

// Each frame of the slide between two tabs, both ways, cut by the window
// as the whole control shows it. The panels fill the part of the control
// the slide moves, so that what slides in from beyond the window is theirs
// to draw.
TEST_F(RowPictureUiTest, ASlideCutByItsWindowShowsTheFramesOfAWholeOne) {
    const auto panels = [](const std::wstring& pos) {
        return L"<tab name=\"a\" title=\"A\" pos=\"" + pos +
               L"\"><rect pos=\"0,0,-0,-0\" color=\"FF3070C0\"/><rect pos=\"20,15,90,70\" "
               L"color=\"FFF0D020\"/>"
               L"</tab><tab name=\"b\" title=\"B\" pos=\"" +
               pos +
               L"\"><rect pos=\"0,0,-0,-0\" color=\"FF40A040\"/><rect pos=\"120,40,200,120\" "
               L"color=\"FFC03030\"/></tab>";
    };
    const auto slide = [](int target) {
        return [target](CControlBase* control, CPoint) {
            auto* tabs = static_cast<CDuiTabCtrl*>(control);
            if (tabs->GetCurSel() != target) {
                tabs->SelectItem(target);
            } else {
                tabs->OnControlTimer();
            }
        };
    };
    // Eight ticks a way: the selection, then the ticks (the last ends the slide).
    std::vector<std::function<void(CControlBase*, CPoint)>> steps;
    for (int target : {1, 0}) {
        for (int i = 0; i < 9; ++i) {
            steps.push_back(slide(target));
        }
    }
    ExpectCutShowsWhole(
        "horizontal slide",
        L"<layout><tabctrl name=\"c\" pos=\"%POS%\" tab-height=\"20\" item-width=\"50\" animate=\"1\" "
        L"animate-count=\"8\">" +
            panels(L"0,20,-0,-0") + L"</tabctrl></layout>",
        240, 180, steps);
    ExpectCutShowsWhole("vertical slide",
                        L"<layout><tabctrl name=\"c\" pos=\"%POS%\" tab-type=\"vertical\" tab-width=\"40\" "
                        L"item-height=\"30\" animate=\"1\" animate-count=\"8\">" +
                            panels(L"40,0,-0,-0") + L"</tabctrl></layout>",
                        240, 180, steps);
}

// Each of these made one picture of its whole rows, content or place, past
// what a picture may be (32,767 a side), and drew nothing.
TEST_F(RowPictureUiTest, RowsAndContentPastWhatOnePictureHoldsDrawWhatShows) {
    std::wstring blueRows;
    for (int i = 0; i < 2000; ++i) {
        blueRows += L"<row title=\"\" check=\"0\" crback=\"FF0000FF\"/>";
    }
    std::wstring wideGrid;
    for (int c = 0; c < 400; ++c) {
        wideGrid += L"<column title=\"\" width=\"100\"/>";
    }
    for (int r = 0; r < 20; ++r) {
        wideGrid += L"<row check=\"0\" crback=\"FF0000FF\"><item title=\"\"/></row>";
    }
    const struct {
        const char* name;
        std::wstring layout;
        CRect place;
        std::function<void(CControlBase*)> prepare;
        CPoint probe;
        bool (*expected)(std::uint32_t);
    } cases[] = {
        {"a list 40,000 wide",
         L"<layout><listctrl name=\"c\" pos=\"%POS%\" row-height=\"20\" img-check=\"check.png\">" + blueRows +
             L"</listctrl></layout>",
         CRect(0, 0, 40000, 300), nullptr, CPoint(6, 10), Greenish},
        {"a list 40,000 wide, between its check boxes",
         L"<layout><listctrl name=\"c\" pos=\"%POS%\" row-height=\"20\" img-check=\"check.png\">" + blueRows +
             L"</listctrl></layout>",
         CRect(0, 0, 40000, 300), nullptr, CPoint(300, 150), Bluish},
        {"a list 40,000 high",
         L"<layout><listctrl name=\"c\" pos=\"%POS%\" row-height=\"20\" img-check=\"check.png\">" + blueRows +
             L"</listctrl></layout>",
         CRect(0, -20000, 400, 20000), nullptr, CPoint(200, 150), Bluish},
        {"a grid 40,000 wide",
         L"<layout><gridctrl name=\"c\" pos=\"%POS%\" header-height=\"20\" row-height=\"20\" "
         L"img-check=\"check.png\">" +
             wideGrid + L"</gridctrl></layout>",
         CRect(0, 0, 400, 300), nullptr, CPoint(6, 30), Greenish},
        {"a grid 40,000 wide scrolled to its end",
         L"<layout><gridctrl name=\"c\" pos=\"%POS%\" header-height=\"20\" row-height=\"20\" "
         L"img-check=\"check.png\">" +
             wideGrid + L"</gridctrl></layout>",
         CRect(0, 0, 400, 300), [](CControlBase* control) { GridAt(0, 1, 1)(control, CPoint()); },
         CPoint(200, 150), Bluish},
        {"a grid 40,000 wide whose cell holds a control",
         L"<layout><gridctrl name=\"c\" pos=\"%POS%\" header-height=\"20\" row-height=\"40\">"
         L"<column title=\"\" width=\"300\"/><row><item title=\"\"><rect name=\"cell\" pos=\"0,0,10,10\" "
         L"color=\"FFFF0000\"/></item></row></gridctrl></layout>",
         CRect(0, 0, 40000, 300), nullptr, CPoint(150, 40), Reddish},
        {"a grid of rows 40,000 high",
         L"<layout><gridctrl name=\"c\" pos=\"%POS%\" header-height=\"20\" row-height=\"40000\">"
         L"<column title=\"\" width=\"300\"/><row crback=\"FF0000FF\"><item title=\"\"/></row>"
         L"<row crback=\"FF0000FF\"><item title=\"\"/></row></gridctrl></layout>",
         CRect(0, 0, 400, 300), [](CControlBase* control) { GridAt(1, 0, 4)(control, CPoint()); },
         CPoint(200, 150), Bluish},
        {"a tab control 40,000 wide sliding",
         L"<layout><tabctrl name=\"c\" pos=\"%POS%\" tab-height=\"20\" item-width=\"50\" animate=\"1\" "
         L"animate-count=\"100000\"><tab name=\"a\" pos=\"0,20,-0,-0\"><rect pos=\"10,10,390,250\" "
         L"color=\"FFFF0000\"/></tab><tab name=\"b\" pos=\"0,20,-0,-0\"/></tabctrl></layout>",
         CRect(0, 0, 40000, 300),
         [](CControlBase* control) {
             auto* tabs = static_cast<CDuiTabCtrl*>(control);
             tabs->SelectItem(1);
             for (int i = 0; i < 50; ++i) {
                 tabs->OnControlTimer();
             }
             ASSERT_TRUE(tabs->IsAnimating());
         },
         CPoint(200, 100), Reddish},
    };
    PixelCanvas canvas(kShownWidth, kShownHeight, kWhite);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CControlBase* control = LoadAt(c.layout, c.place);
        ASSERT_NE(control, nullptr);
        if (c.prepare) {
            c.prepare(control);
        }
        canvas.Fill(kWhite);
        Paint(control, canvas);
        EXPECT_TRUE(c.expected(canvas.At(c.probe.x, c.probe.y)))
            << std::hex << canvas.At(c.probe.x, c.probe.y);
        ClearLayout();
    }
}

}  // namespace
