// Repaint requests are served by the paint that follows them: whatever a
// burst of requests leaves on screen is what a repaint of every control
// shows, also where a control drawn later renders over the one that asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/ProbeDialogTest.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

using testsupport::FirstSurfaceDifference;
using testsupport::ProbeFill;
using testsupport::ProbePos;

// Adds nothing to the base; it only gives these tests a suite name of their own.
class DuiDamageUiTest : public testsupport::ProbeDialogTest {};

std::wstring Number(int value) {
    return std::to_wstring(value);
}

// Gives null when the name is missing or belongs to another kind of control. Most callers use the
// result unchecked, so the name must be that of a probefill in the dialog.
ProbeFill* FillNamed(CDlgBase* dialog, const std::wstring& name) {
    return dynamic_cast<ProbeFill*>(dialog->GetControl(CString(name.c_str())));
}

// A layout and the change made to it once it is on screen.
struct BurstCase {
    const char* name;
    std::wstring body;
    // Changes the looks without asking, then asks for the repaints.
    std::function<void(CDlgBase*)> burst;
};

std::vector<BurstCase> BurstCases() {
    std::vector<BurstCase> cases;
    // The two overlap in 60..120 by 40..80. There the veil has to be drawn again over the new
    // fill, and asking twice must not alter the result.
    cases.push_back({"earlier control under a later one asks twice",
                     L"<probefill name=\"under\" crfill=\"FF0000\" " + ProbePos(20, 20, 120, 80) +
                         L"/><probestripedveil name=\"over\" " + ProbePos(60, 40, 200, 140) + L"/>",
                     [](CDlgBase* dialog) {
                         ProbeFill* under = FillNamed(dialog, L"under");
                         under->SetFill(RGB(0, 200, 0));
                         under->UpdateControl(TRUE, FALSE);
                         under->UpdateControl(TRUE, FALSE);
                     }});
    // The last veil does not touch "under"; it only meets the first veil, in 180..200 by 100..140.
    // The repaint has to carry on from one overlapped control to the next to get that corner
    // right.
    cases.push_back({"a chain of controls over one another",
                     L"<probefill name=\"under\" crfill=\"FF0000\" " + ProbePos(20, 20, 120, 80) +
                         L"/><probestripedveil " + ProbePos(60, 40, 200, 140) + L"/><probestripedveil " +
                         ProbePos(100, 20, 220, 60) + L"/><probestripedveil " + ProbePos(180, 100, 300, 200) +
                         L"/>",
                     [](CDlgBase* dialog) {
                         ProbeFill* under = FillNamed(dialog, L"under");
                         under->SetFill(RGB(0, 0, 220));
                         under->UpdateControl(TRUE, FALSE);
                     }});
    cases.push_back({"a control moved under a later one",
                     L"<probefill name=\"under\" crfill=\"FF0000\" " + ProbePos(20, 20, 60, 60) +
                         L"/><probestripedveil " + ProbePos(150, 150, 260, 260) + L"/>",
                     [](CDlgBase* dialog) {
                         ProbeFill* under = FillNamed(dialog, L"under");
                         under->SetFill(RGB(250, 250, 0));
                         // No UpdateControl follows, so the request has to come from SetRect. Both
                         // places need painting: the old one at 20..60, now empty, and the new
                         // one, which lies wholly inside the veil.
                         under->SetRect(170, 170, 230, 230);
                     }});
    // More requesters than the paint tests one by one, each under its veil.
    std::wstring many;
    // Twelve columns by four rows: number 13 sits at x 30, y 60. The fills are 20 by 40 in cells
    // of 30 by 60, so they do not touch one another.
    for (int i = 0; i < 48; ++i) {
        const int x = (i % 12) * 30;
        const int y = (i / 12) * 60;
        many += L"<probefill name=\"f" + Number(i) + L"\" crfill=\"808000\" " +
                ProbePos(x, y, x + 20, y + 40) + L"/>";
    }
    // All veils come after all fills and so are drawn over them. Each covers the lower right
    // corner of its own fill, and being 25 wide from x + 10 it also reaches 5 pixels into the fill
    // of the next column.
    for (int i = 0; i < 48; ++i) {
        const int x = (i % 12) * 30 + 10;
        const int y = (i / 12) * 60 + 20;
        many += L"<probestripedveil " + ProbePos(x, y, x + 25, y + 30) + L"/>";
    }
    cases.push_back({"many requests in one burst", many, [](CDlgBase* dialog) {
                         // The step alternates between 1 and 2, giving 0, 1, 3, 4, 6, 7 and so on.
                         // Every third fill is left out, so 32 of the 48 ask, and changed fills
                         // lie beside unchanged ones under the same veils.
                         for (int i = 0; i < 48; i += 1 + i % 3) {
                             ProbeFill* fill = FillNamed(dialog, L"f" + Number(i));
                             fill->SetFill(RGB(i * 5, 255 - i * 5, 90));
                             fill->UpdateControl(TRUE, FALSE);
                         }
                     }});
    return cases;
}

TEST_F(DuiDamageUiTest, BurstOfRequestsShowsWhatAFullRepaintShows) {
    for (const BurstCase& test : BurstCases()) {
        SCOPED_TRACE(test.name);
        CDlgBase* dialog = Open(test.body);
        const HWND hwnd = dialog->GetSafeHwnd();
        test.burst(dialog);
        // Both pictures must be taken before Repainted: once every control has been drawn again, a
        // request that was missed would no longer show.
        const platform::Surface shown = Shown(hwnd);
        const platform::Surface kept = ShownFromKeptPictures(hwnd);
        const platform::Surface repainted = Repainted(dialog);
        // An empty string means that the surfaces are equal; otherwise the text describes the
        // first difference.
        EXPECT_EQ(FirstSurfaceDifference(shown, repainted), "");
        EXPECT_EQ(FirstSurfaceDifference(kept, repainted), "");
        // Each case opens its own dialog, so the last one is removed and its messages are run
        // before the next begins.
        DuiSystem::RemoveDuiDialog(dialog);
        Display().RunUntilIdle();
    }
}

TEST_F(DuiDamageUiTest, RequestsBeforeAPaintAreAllServedByIt) {
    // Two requests, the second asked after the first control was drawn over:
    // the paint after both shows both.
    CDlgBase* dialog = Open(L"<probefill name=\"a\" crfill=\"FF0000\" " + ProbePos(10, 10, 110, 110) +
                            L"/><probefill name=\"b\" crfill=\"0000FF\" " + ProbePos(200, 10, 300, 110) +
                            L"/><probestripedveil " + ProbePos(50, 50, 250, 150) + L"/>");
    FillNamed(dialog, L"a")->SetFill(RGB(0, 255, 0));
    FillNamed(dialog, L"a")->UpdateControl(TRUE, FALSE);
    FillNamed(dialog, L"b")->SetFill(RGB(255, 0, 255));
    FillNamed(dialog, L"b")->UpdateControl(TRUE, FALSE);
    // UpdateWindow paints at once, and it is called only after both requests, so a single paint
    // has to serve them. The one veil lies over parts of both fills.
    UpdateWindow(dialog->GetSafeHwnd());
    const platform::Surface shown = Display().Capture(dialog->GetSafeHwnd());
    const platform::Surface kept = ShownFromKeptPictures(dialog->GetSafeHwnd());
    const platform::Surface repainted = Repainted(dialog);
    EXPECT_EQ(FirstSurfaceDifference(shown, repainted), "");
    EXPECT_EQ(FirstSurfaceDifference(kept, repainted), "");
}

TEST_F(DuiDamageUiTest, ResizedDialogShowsWhatAFullRepaintShows) {
    // Controls placed from the right and bottom edges move under the ones
    // drawn after them.
    std::wstring body;
    // Each fill is 30 by 30 and sits 25 further left and 15 higher than the one before, so
    // neighbours overlap by 5 by 15. The last one spans 315 to 285 from the right edge.
    for (int i = 0; i < 12; ++i) {
        body += L"<probefill crfill=\"" + std::wstring(i % 2 ? L"FF8000" : L"0080FF") + L"\" pos=\"-" +
                Number(40 + i * 25) + L",-" + Number(40 + i * 15) + L",-" + Number(10 + i * 25) + L",-" +
                Number(10 + i * 15) + L"\"/>";
    }
    // The veils are placed from the top left, so they stay where they are while the fills move
    // beneath them.
    for (int i = 0; i < 6; ++i) {
        body +=
            L"<probestripedveil " + ProbePos(100 + i * 30, 80 + i * 20, 180 + i * 30, 160 + i * 20) + L"/>";
    }
    CDlgBase* dialog = Open(body);
    // Only the size changes: SWP_NOMOVE ignores the two zeros and SWP_NOZORDER the null window.
    dialog->SetWindowPos(nullptr, 0, 0, 460, 340, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const platform::Surface shown = Shown(dialog->GetSafeHwnd());
    const platform::Surface kept = ShownFromKeptPictures(dialog->GetSafeHwnd());
    const platform::Surface repainted = Repainted(dialog);
    EXPECT_EQ(FirstSurfaceDifference(shown, repainted), "");
    EXPECT_EQ(FirstSurfaceDifference(kept, repainted), "");
}

// A control that asks for a repaint and is gone from the dialog's list when the paint comes. The
// area it asked for must still be painted.
struct LeavingCase {
    const char* name;
    // Controls drawn far from the change: with enough of them the paint
    // serves the request through the index, not a walk over every control.
    int distantControls;
    // Asks for the repaint of "under", then takes it out of the dialog's
    // lists (kept alive) before the paint; answers it for deletion.
    std::function<CControlBase*(CDlgBase*)> leave;
};

// Takes the control out of the dialog's body list, as a caller of the list
// may; the control stays alive.
CControlBase* TakenOutOfBody(CDlgBase* dialog, CControlBase* control) {
    // The reference matters: erasing from a copy would leave the dialog's own list as it was. Only
    // the pointer is removed, so whoever calls this becomes responsible for deleting the control.
    auto& body = dialog->GetBodyControls();
    body.erase(std::remove(body.begin(), body.end(), control), body.end());
    return control;
}

std::vector<LeavingCase> LeavingCases() {
    const auto hiddenThenTakenOut = [](CDlgBase* dialog) {
        CControlBase* under = dialog->GetControl(L"under");
        // Nothing else in this case asks for a repaint, so SetControlVisible itself has to.
        under->SetControlVisible(FALSE);
        return TakenOutOfBody(dialog, under);
    };
    const auto changedThenTakenOut = [](CDlgBase* dialog) {
        ProbeFill* under = FillNamed(dialog, L"under");
        under->SetFill(RGB(0, 200, 0));
        under->UpdateControl(TRUE, FALSE);
        // Hidden only after the request was made, so the request comes from a control that was
        // still visible.
        under->SetVisible(FALSE);
        return TakenOutOfBody(dialog, under);
    };
    const auto movedThenTakenOut = [](CDlgBase* dialog) {
        CControlBase* under = dialog->GetControl(L"under");
        // The new place is clear of the veil and below the distant controls. The old place under
        // the veil has to be painted without the control.
        under->SetRect(300, 200, 340, 240);
        under->SetVisible(FALSE);
        return TakenOutOfBody(dialog, under);
    };
    // The hidden and changed cases run with 0 and with 120 distant controls, so that both ways of
    // serving a request are checked with the same change.
    return {
        {"hidden, then taken out: served by the walk", 0, hiddenThenTakenOut},
        {"hidden, then taken out: served through the index", 120, hiddenThenTakenOut},
        {"changed, then taken out: served by the walk", 0, changedThenTakenOut},
        {"changed, then taken out: served through the index", 120, changedThenTakenOut},
        {"moved, then taken out: served through the index", 120, movedThenTakenOut},
    };
}

TEST_F(DuiDamageUiTest, RequestOfAControlThatLeavesTheListsBeforeThePaintIsServed) {
    for (const LeavingCase& test : LeavingCases()) {
        SCOPED_TRACE(test.name);
        // The veil encloses "under" on every side, so all of the area the control leaves has to be
        // drawn again with the veil on it.
        std::wstring body = L"<probefill name=\"under\" crfill=\"FF0000\" " + ProbePos(40, 40, 140, 120) +
                            L"/><probestripedveil " + ProbePos(20, 20, 200, 160) + L"/>";
        // 120 controls make ten rows of twelve, from x 220 to 384 and y 10 to 146. The veil ends
        // at x 200, so none of them touches the changed area.
        for (int i = 0; i < test.distantControls; ++i) {
            const int x = 220 + (i % 12) * 14;
            const int y = 10 + (i / 12) * 14;
            body += L"<probefill crfill=\"808000\" " + ProbePos(x, y, x + 10, y + 10) + L"/>";
        }
        CDlgBase* dialog = Open(body);
        CControlBase* left = test.leave(dialog);
        const platform::Surface shown = Shown(dialog->GetSafeHwnd());
        const platform::Surface kept = ShownFromKeptPictures(dialog->GetSafeHwnd());
        const platform::Surface repainted = Repainted(dialog);
        EXPECT_EQ(FirstSurfaceDifference(shown, repainted), "");
        EXPECT_EQ(FirstSurfaceDifference(kept, repainted), "");
        // Deleted only after the last picture, as the control has to outlive the paint that serves
        // its request. It is no longer in the body list, so the test has to free it.
        delete left;
        Close(dialog);
    }
}

// The same comparison for a popup, which is loaded, created and shown by hand here because Open
// makes only the owner dialog.
TEST_F(DuiDamageUiTest, PopupBurstShowsWhatAFullRepaintShows) {
    CDlgBase* owner = Open(L"");
    auto* popup = new CDlgPopup();
    DuiXmlDocument document;
    ASSERT_TRUE(
        document.LoadText(L"<popup><probefill name=\"under\" crfill=\"FF0000\" pos=\"10,10,90,90\"/>"
                          L"<probestripedveil pos=\"50,50,180,140\"/></popup>"));
    popup->Load(document.Child(L"popup"), TRUE);
    // The rectangle is 200 by 150, so the veil, which ends at 180, 140, fits inside the popup.
    ASSERT_TRUE(popup->Create(owner, CRect(100, 100, 300, 250), 1044));
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    Display().RunUntilIdle();
    auto* under = dynamic_cast<ProbeFill*>(popup->GetControl(L"under"));
    ASSERT_NE(under, nullptr);
    under->SetFill(RGB(0, 255, 0));
    under->UpdateControl(TRUE, FALSE);
    const platform::Surface shown = Shown(popup->GetSafeHwnd());
    // Clearing the controls' own update marks leaves the second picture to depend on the
    // invalidated window alone, not on anything left over from the burst.
    for (CControlBase* control : popup->GetControls()) {
        control->SetUpdate(FALSE);
    }
    // A null rectangle invalidates the whole client area.
    popup->InvalidateRect(nullptr, TRUE);
    EXPECT_EQ(FirstSurfaceDifference(shown, Shown(popup->GetSafeHwnd())), "");
    popup->DestroyWindow();
    Display().RunUntilIdle();
}

}  // namespace
