// A paint draws the controls over the rectangle it paints: after controls
// are added, removed, moved, hidden, shown, put in another order or the
// window is resized, a paint of a small rectangle over the change leaves on
// screen what a render of every control, each afresh, shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/ProbeDialogTest.h"
#include "ui/widgets/MainForceInvestPreferWinRate.h"

namespace {

using testsupport::ProbeFill;
using testsupport::ProbePos;

// A layout of many small fills in rows, veils over some of them, and a few
// named controls the cases change.
std::wstring IndexLayout() {
    std::wstring body;
    for (int i = 0; i < 300; ++i) {
        // Thirty fills to a row, 13 pixels apart and 12 wide, leave a one-pixel gap of background
        // between them. Fill 31 lands at (13, 13) and the last, 299, at (377, 117), so the grid
        // ends at y 129 and the green fill lies clear of it.
        const int x = (i % 30) * 13;
        const int y = (i / 30) * 13;
        body += L"<probefill crfill=\"" + std::wstring(i % 3 == 0 ? L"804020" : L"206080") + L"\" " +
                ProbePos(x, y, x + 12, y + 12) + L"/>";
    }
    body += L"<probefill name=\"red\" crfill=\"FF0000\" " + ProbePos(40, 40, 90, 90) + L"/>";
    // Comes after the red fill in the list, so it is drawn over it. The two share 70,60 to 90,90,
    // the rectangle that the reorder case paints first.
    body += L"<probeveil name=\"veil\" " + ProbePos(70, 60, 150, 120) + L"/>";
    body += L"<probefill name=\"green\" crfill=\"00FF00\" " + ProbePos(200, 150, 240, 190) + L"/>";
    // Negative values count from the right and bottom edges: -60 is x 340 in a client area 400
    // wide and x 420 in one 480 wide. The corner veil below covers part of this fill at any size.
    body += L"<probefill name=\"blue\" crfill=\"0000FF\" pos=\"-60,-60,-20,-20\"/>";
    body += L"<probeveil name=\"corner\" pos=\"-80,-50,-30,-10\"/>";
    return body;
}

class DuiPaintIndexUiTest : public testsupport::ProbeDialogTest {
public:
    void TearDown() override {
        // The case loop empties this list after its own deletes, so only controls it did not reach
        // are deleted here and none is deleted twice.
        for (CControlBase* control : m_spare) {
            delete control;
        }
        ProbeDialogTest::TearDown();
    }

    void Settle() { Display().RunUntilIdle(); }

    // Paints the rectangle alone.
    void PaintOnly(CDlgBase* dialog, const RECT& rect) {
        // InvalidateRect adds to whatever is already waiting to be painted. The paint is limited
        // to this rectangle only if nothing else is pending, which is why cases call Settle before
        // it when an earlier step asked for a repaint.
        InvalidateRect(dialog->GetSafeHwnd(), &rect, TRUE);
        Display().RunUntilIdle();
    }

    // The first pixel where the window differs from a render of every
    // control of its lists, each afresh, over its fill colour; empty when
    // none does.
    std::string DifferenceFromFreshRender(CDlgBase* dialog) {
        // Lets every pending paint finish, then captures the window before any control is marked
        // or drawn below. Capturing later could show pictures that this function made itself.
        Display().RunUntilIdle();
        const platform::Surface shown = Display().Capture(dialog->GetSafeHwnd());
        CRect client;
        dialog->GetClientRect(&client);
        const HDC windowDc = GetDC(dialog->GetSafeHwnd());
        CDC memory;
        memory.CreateCompatibleDC(CDC::FromHandle(windowDc));
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(CDC::FromHandle(windowDc), client.Width(), client.Height());
        CBitmap* previous = memory.SelectObject(&bitmap);
        memory.FillSolidRect(&client, dialog->GetFillColor());
        // The order is the drawing order, with areas under controls. Changing it would change
        // which control ends up on top in the reference picture.
        const std::vector<std::vector<CControlBase*>*> lists = {
            &dialog->GetBodyAreaControls(), &dialog->GetBaseAreaControls(), &dialog->GetBodyControls(),
            &dialog->GetBaseControls()};
        // Every control is marked before the first one is drawn, so that none of them draws from a
        // picture it kept from an earlier paint.
        for (auto* list : lists) {
            for (CControlBase* control : *list) {
                control->SetUpdate(FALSE);
            }
        }
        for (auto* list : lists) {
            for (CControlBase* control : *list) {
                // Each control gets the whole client rectangle, so no small paint rectangle
                // decides here what is drawn.
                control->Draw(memory, client);
            }
        }
        std::string difference;
        // Pixels are compared by the client's coordinates, so a capture of another size is
        // reported at once and the loops below do not run.
        if (shown.Width() != client.Width() || shown.Height() != client.Height()) {
            difference = "sizes differ";
        }
        // The scan goes row by row and stops at the first mismatch: the inner break leaves the row
        // and the filled string ends the outer loop. The result is the topmost difference, and the
        // leftmost in its row.
        for (int y = 0; y < client.Height() && difference.empty(); ++y) {
            for (int x = 0; x < client.Width(); ++x) {
                if (platform::PixelToColor(shown.Pixel(x, y)) != GetPixel(memory.GetSafeHdc(), x, y)) {
                    difference = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    break;
                }
            }
        }
        // The bitmap must be out of the memory DC before both are destroyed at the end of the
        // function.
        memory.SelectObject(previous);
        ReleaseDC(dialog->GetSafeHwnd(), windowDc);
        // The controls drew their new pictures here: the window paints all
        // again from them.
        InvalidateRect(dialog->GetSafeHwnd(), nullptr, TRUE);
        Display().RunUntilIdle();
        return difference;
    }

    // Adds a fill at `rect` to the end of the dialog's body list.
    void Add(CDlgBase* dialog, COLORREF fill, const RECT& rect) {
        auto* added = new ProbeFill(dialog->GetSafeHwnd(), dialog);
        added->SetFill(fill);
        added->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        // Pushing onto the plain vector tells the dialog nothing, so the next paint has to find
        // the new control by itself. Being last, it is drawn over the other body controls.
        dialog->GetBodyControls().push_back(added);
    }

    // Takes the named control out of the dialog's lists; the test deletes it.
    void TakeOut(CDlgBase* dialog, const wchar_t* name) {
        // The control is looked up while it is still in the list. Erasing it keeps the order of
        // the rest, and the pointer moves to m_spare so the control outlives the comparison that
        // follows.
        CControlBase* control = dialog->GetControl(name);
        auto& body = dialog->GetBodyControls();
        body.erase(std::remove(body.begin(), body.end(), control), body.end());
        m_spare.push_back(control);
    }

    ProbeFill* Fill(CDlgBase* dialog, const wchar_t* name) {
        // Gives null for an unknown name or a control of another class. The cases use the result
        // unchecked, so they must name a fill of the layout.
        return dynamic_cast<ProbeFill*>(dialog->GetControl(name));
    }

    std::vector<CControlBase*> m_spare;  // taken out of a dialog's lists
};

struct IndexCase {
    const char* name;
    // Changes the dialog, then paints only what the change covers.
    std::function<void(DuiPaintIndexUiTest&, CDlgBase*)> change;
};

TEST_F(DuiPaintIndexUiTest, PaintOfAChangedPlaceShowsWhatAFreshRenderShows) {
    const std::vector<IndexCase> cases = {
        {"a control added to the lists",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             test.Add(dialog, RGB(255, 255, 0), RECT{300, 200, 340, 240});
             test.PaintOnly(dialog, RECT{300, 200, 340, 240});
         }},
        {"a control taken out of the lists",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             test.TakeOut(dialog, L"green");
             // Five pixels wider on each side than the green fill, so the background around the
             // emptied place is painted too.
             test.PaintOnly(dialog, RECT{195, 145, 245, 195});
         }},
        {"a control taken out and another added in one step",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             // One control goes and one comes, so the list is as long as before; a check of its
             // length alone would see no change.
             test.TakeOut(dialog, L"green");
             test.Add(dialog, RGB(255, 0, 255), RECT{10, 250, 60, 290});
             test.PaintOnly(dialog, RECT{10, 250, 60, 290});
             test.PaintOnly(dialog, RECT{200, 150, 240, 190});
         }},
        {"a shown control moved",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             // No rectangle is painted by hand here. The move itself has to ask for a repaint that
             // covers both the old place and the new one.
             dialog->GetControl(L"green")->SetRect(300, 20, 380, 60);
             test.Settle();
         }},
        {"a hidden control moved, then shown without a repaint request",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             CControlBase* red = dialog->GetControl(L"red");
             red->SetControlVisible(FALSE);
             test.Settle();
             // The control moves while hidden, and Settle has already painted the old place
             // without it. Only the paint of the new place can bring it back on screen.
             red->SetRect(300, 150, 360, 200);
             red->SetVisible(TRUE);
             test.PaintOnly(dialog, RECT{300, 150, 360, 200});
         }},
        {"a control hidden, then shown without a repaint request after others moved",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             CControlBase* red = dialog->GetControl(L"red");
             red->SetControlVisible(FALSE);
             test.Settle();
             // A paint runs while red is hidden, so anything kept from that paint was made without
             // red. Showing red afterwards must still bring it into the next one.
             dialog->GetControl(L"green")->SetRect(300, 20, 380, 60);
             test.Settle();
             red->SetVisible(TRUE);
             dialog->GetControl(L"veil")->SetVisible(FALSE);
             // The smallest rectangle around both changed controls: red spans 40 to 90 and the
             // veil reaches 150 across and 120 down.
             test.PaintOnly(dialog, RECT{40, 40, 150, 120});
         }},
        {"two overlapping controls put in the other order",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             auto& body = dialog->GetBodyControls();
             auto red = std::find(body.begin(), body.end(), dialog->GetControl(L"red"));
             auto veil = std::find(body.begin(), body.end(), dialog->GetControl(L"veil"));
             // Swaps the two pointers in place. The list holds the same controls at the same
             // rectangles, and only the drawing order differs, with red now above the veil.
             std::iter_swap(red, veil);
             dialog->GetControl(L"red")->SetUpdate(FALSE);
             test.PaintOnly(dialog, RECT{70, 60, 90, 90});
             dialog->GetControl(L"veil")->SetUpdate(FALSE);
             test.PaintOnly(dialog, RECT{40, 40, 150, 120});
         }},
        {"a control under a later one asks for a repaint",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             test.Fill(dialog, L"red")->SetFill(RGB(0, 255, 255));
             // SetFill changes the colour, and this call asks for the repaint. The veil lies over
             // part of red, so it has to be drawn again on top.
             dialog->GetControl(L"red")->UpdateControl(TRUE, FALSE);
             test.Settle();
         }},
        {"a control placed in another reference rectangle, by a path that asks for no repaint",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             // The green fill's 200,150,240,190 counted from the corner 100,-120 gives
             // 300,30,340,70, the first rectangle painted below. The second is the place it left.
             dialog->GetControl(L"green")->GetPosRectIn(100, -120, 500, 180);
             test.PaintOnly(dialog, RECT{300, 30, 340, 70});
             test.PaintOnly(dialog, RECT{200, 150, 240, 190});
         }},
        {"a chart moved by its own SetRect, which asks for no repaint",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             auto* chart = new CMainForceInvestPreferWinRate(dialog->GetSafeHwnd(), dialog);
             chart->SetRect(250, 200, 330, 260);
             dialog->GetBodyControls().push_back(chart);
             // Shows the chart at its first place, so that the move below has something to clear
             // away.
             test.PaintOnly(dialog, RECT{250, 200, 330, 260});
             chart->SetRect(20, 180, 100, 240);
             chart->SetUpdate(FALSE);  // its picture is redrawn: only where it lies is under test
             test.PaintOnly(dialog, RECT{20, 180, 100, 240});
             test.PaintOnly(dialog, RECT{250, 200, 330, 260});
         }},
        {"the window resized: controls placed from its far edges move",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             dialog->SetWindowPos(nullptr, 0, 0, 480, 360, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
             test.Settle();
             // The fill now lies where the new size puts it. Its own request must repaint that
             // place, with the corner veil over it.
             test.Fill(dialog, L"blue")->SetFill(RGB(255, 128, 0));
             dialog->GetControl(L"blue")->UpdateControl(TRUE, FALSE);
             test.Settle();
         }},
    };
    for (const IndexCase& test : cases) {
        SCOPED_TRACE(test.name);
        CDlgBase* dialog = Open(IndexLayout());
        // Proves that the window and the reference agree before the change, so a later difference
        // comes from the change. It also leaves the whole window painted.
        ASSERT_EQ(DifferenceFromFreshRender(dialog), "");
        test.change(*this, dialog);
        EXPECT_EQ(DifferenceFromFreshRender(dialog), "");
        for (CControlBase* control : m_spare) {
            delete control;
        }
        m_spare.clear();
        DuiSystem::RemoveDuiDialog(dialog);
        Display().RunUntilIdle();
    }
}

TEST_F(DuiPaintIndexUiTest, EachTimerRepaintOfManyControlsShowsWhatAFreshRenderShows) {
    // Many small controls each asking for its repaint in turn, a paint after
    // each: every paint covers one control.
    CDlgBase* dialog = Open(IndexLayout());
    auto& body = dialog->GetBodyControls();
    // A copy, so the loop walks a fixed set of pointers whatever a paint does with the dialog's
    // list.
    const std::vector<CControlBase*> controls(body.begin(), body.end());
    for (std::size_t i = 0; i < controls.size(); i += 7) {
        if (auto* fill = dynamic_cast<ProbeFill*>(controls[i])) {
            fill->SetFill(RGB(static_cast<int>(i % 256), 200, 100));
            fill->UpdateControl(TRUE, FALSE);
            // Paints at once. Without it the requests would gather into one larger paint, and the
            // case of one small paint per control would go untested.
            UpdateWindow(dialog->GetSafeHwnd());
        }
    }
    EXPECT_EQ(DifferenceFromFreshRender(dialog), "");
}

}  // namespace
