// The scrolled panel in a shown dialog, headless: content far taller than a
// bitmap may be shows what lies at the offset, a scrolled panel (also cut
// by its window) shows the pixels its content shows unscrolled, a burst
// of its children's repaint requests leaves on screen what a repaint of
// every control shows, and panels nested deep draw their content over the
// window's own pixels, holding no memory for it, in the bytes a picture
// copied in and out gives.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ProbeDialogTest.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/ScratchPicture.h"

// Named apart from the other tests of this folder, which compile together.
namespace duipanelscroll {
namespace {

using testsupport::FirstSurfaceDifference;
using testsupport::ProbeFill;
using testsupport::ProbePos;

std::wstring Number(int value) {
    return std::to_wstring(value);
}

std::wstring Hex(COLORREF colour) {
    wchar_t text[8];
    std::swprintf(text, 8, L"%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// The colour of band i of the tall content.
COLORREF BandColour(int i) {
    return RGB((i * 37) % 256, (255 - i * 11) % 256, (i * 71 + 40) % 256);
}

std::uint32_t Rgb(COLORREF colour) {
    return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

class DuiPanelScrollUiTest : public testsupport::ProbeDialogTest {
protected:
    // Moves the panel's vertical bar as a press on it does.
    void ScrollTo(CDuiPanel* panel, int position) {
        panel->GetVScrollBar()->SetScrollCurrentPos(position);
        panel->UpdateControl(TRUE, FALSE);
        Display().RunUntilIdle();
    }
};

// Content 40,000 high, in bands of 1,000 of their own colour: taller than a
// bitmap may be. What the panel shows at each offset is the content there.
TEST_F(DuiPanelScrollUiTest, ContentTallerThanABitmapShowsWhatLiesAtTheOffset) {
    constexpr int kBands = 40;
    std::wstring body =
        L"<div name=\"tall\" " + ProbePos(20, 20, 220, 220) + L" virtual-height=\"40000\" scroll=\"1\">";
    for (int i = 0; i < kBands; ++i) {
        body += L"<probefill crfill=\"" + Hex(BandColour(i)) + L"\" " +
                ProbePos(0, i * 1000, 180, i * 1000 + 1000) + L"/>";
    }
    body += L"</div>";
    CDlgBase* dialog = Open(body);
    auto* panel = dynamic_cast<CDuiPanel*>(dialog->GetControl(L"tall"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsContentOverflow());
    for (const int position : {0, 1, 12345, 25000, 39990, 40000}) {
        SCOPED_TRACE(position);
        ScrollTo(panel, position);
        const int offset = panel->GetScrollOffsetY();
        EXPECT_EQ(offset, static_cast<int>((40000LL - 200) * position / 40000));
        const platform::Surface shown = Shown(dialog->GetSafeHwnd());
        for (const int y : {20, 120, 219}) {
            const int contentY = offset + y - 20;
            EXPECT_EQ(shown.Pixel(100, y) & 0xFFFFFFu, Rgb(BandColour(contentY / 1000))) << "window y " << y;
        }
        // Beside the bands, the window's own background.
        EXPECT_EQ(shown.Pixel(205, 100) & 0xFFFFFFu, 0x203040u);
    }
    Close(dialog);
}

// Children over one another, veils rendering over what lies beneath them,
// children partly out of view at both ends.
std::wstring ScrolledChildren() {
    std::wstring body;
    for (int i = 0; i < 12; ++i) {
        body += L"<probefill crfill=\"" + Hex(BandColour(i + 3)) + L"\" " +
                ProbePos(i * 13 % 90, i * 90, i * 13 % 90 + 120, i * 90 + 130) + L"/>";
        body += L"<probestripedveil " +
                ProbePos(40 + i * 7 % 50, i * 90 + 60, 200 + i * 9 % 70, i * 90 + 150) + L"/>";
    }
    return body;
}

// A scrolled panel shows, at each offset, the pixels its children show when
// laid at that offset in a panel that does not scroll; also when the window
// cuts the panel.
TEST_F(DuiPanelScrollUiTest, ScrolledPanelShowsWhatItsContentShowsUnscrolled) {
    struct Case {
        const char* name;
        CRect panel;
    };
    const Case cases[] = {
        {"inside the window", CRect(30, 20, 300, 260)},
        {"cut by the window's right and bottom", CRect(250, 140, 520, 380)},
        {"cut by the window's bottom", CRect(10, 200, 310, 700)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring panelPos = ProbePos(c.panel.left, c.panel.top, c.panel.right, c.panel.bottom);
        CDlgBase* scrolled = Open(L"<div name=\"panel\" " + panelPos +
                                  L" virtual-height=\"1200\" scroll=\"1\">" + ScrolledChildren() + L"</div>");
        auto* panel = dynamic_cast<CDuiPanel*>(scrolled->GetControl(L"panel"));
        ASSERT_NE(panel, nullptr);
        for (const int position : {0, 300, 733, 1200}) {
            SCOPED_TRACE(position);
            ScrollTo(panel, position);
            const int offset = panel->GetScrollOffsetY();
            const platform::Surface shown = Shown(scrolled->GetSafeHwnd());
            const platform::Surface kept = ShownFromKeptPictures(scrolled->GetSafeHwnd());
            // The same children, moved up by the offset, in a panel that does
            // not scroll.
            CDlgBase* plain =
                Open(L"<div name=\"plain\" " + panelPos + L">" + ScrolledChildren() + L"</div>");
            auto* unscrolled = dynamic_cast<CDuiPanel*>(plain->GetControl(L"plain"));
            ASSERT_NE(unscrolled, nullptr);
            for (CControlBase* child : unscrolled->GetControls()) {
                if (child->GetID() != 1 && child->GetID() != 2) {
                    const RECT rect = child->GetRect();
                    child->SetRect(rect.left, rect.top - offset, rect.right, rect.bottom - offset);
                }
            }
            const platform::Surface expected = Repainted(plain);
            // The content's visible part (the bar right of it), cut to the window.
            CRect visible(c.panel.left, c.panel.top, c.panel.right - panel->GetScrollWidth(), c.panel.bottom);
            visible.IntersectRect(&visible, CRect(0, 0, 400, 300));
            EXPECT_EQ(FirstSurfaceDifference(shown, expected, visible), "");
            EXPECT_EQ(FirstSurfaceDifference(kept, expected, visible), "");
            Close(plain);
        }
        Close(scrolled);
    }
}

// Scrolled panels nested `depth` deep, each overflowing and scrolled to its
// own offset, fills and veils at every level; `cut` says which levels lie in
// a plain <div> narrower than them, which cuts them.
struct NestedCase {
    const char* name;
    int depth;
    std::function<bool(int)> cut;
    // No level is cut: no memory is held for any level's content.
    bool inPlace;
};

std::wstring NestedPanels(const NestedCase& c) {
    std::wstring body;
    for (int k = 0; k < c.depth; ++k) {
        if (c.cut(k)) {
            body += L"<div " + ProbePos(2, 3, 150 - k, 280 - k * 4) + L">";
        }
        body += L"<div name=\"p" + Number(k) + L"\" " + ProbePos(1 + k % 3, 2, 390 - k * 5, 296 - k * 4) +
                L" virtual-height=\"" + Number(700 + k * 130) + L"\" scroll=\"1\">";
        body += L"<probefill crfill=\"" + Hex(BandColour(k)) + L"\" " +
                ProbePos(k * 7 % 40, 10 + k * 31 % 200, 120 + k * 11 % 90, 400 + k * 17 % 200) + L"/>";
        body +=
            L"<probestripedveil " + ProbePos(30 + k * 5 % 60, 40 + k * 13 % 150, 260, 300 + k * 9) + L"/>";
    }
    for (int k = c.depth - 1; k >= 0; --k) {
        body += L"</div>";
        if (c.cut(k)) {
            body += L"</div>";
        }
    }
    return body;
}

TEST_F(DuiPanelScrollUiTest, NestedPanelsDrawOverTheWindowsPixelsWhatACopiedPictureGives) {
    const NestedCase cases[] = {
        {"twelve deep", 12, [](int) { return false; }, true},
        {"twelve deep, each cut", 12, [](int) { return true; }, false},
        {"every third cut", 12, [](int k) { return k % 3 == 1; }, false},
        {"the innermost cut", 6, [](int k) { return k == 5; }, false},
    };
    for (const NestedCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgBase* dialog = Open(NestedPanels(c));
        for (int k = 0; k < c.depth; ++k) {
            auto* panel = dynamic_cast<CDuiPanel*>(dialog->GetControl((L"p" + Number(k)).c_str()));
            ASSERT_NE(panel, nullptr) << k;
            ASSERT_TRUE(panel->IsContentOverflow()) << k;
            panel->GetVScrollBar()->SetScrollCurrentPos(37 + k * 61);
            panel->UpdateControl(TRUE, FALSE);
        }
        const platform::Surface shown = Repainted(dialog);
        const std::int64_t held = CScratchPicture::GetHeldPixelsForTesting();
        const platform::Surface kept = ShownFromKeptPictures(dialog->GetSafeHwnd());
        platform::Surface copied;
        {
            const CScratchPicture::ScopedCopiedForTesting copiedInAndOut;
            copied = Repainted(dialog);
        }
        EXPECT_EQ(FirstSurfaceDifference(shown, copied), "");
        EXPECT_EQ(FirstSurfaceDifference(kept, copied), "");
        if (c.inPlace) {
            EXPECT_EQ(held, 0);
        }
        Close(dialog);
    }
}

ProbeFill* FillNamed(CControlBase* panel, const wchar_t* name) {
    return dynamic_cast<ProbeFill*>(panel->GetControl(name));
}

struct BurstCase {
    const char* name;
    // Changes the looks without asking, then asks for the repaints.
    std::function<void(CDuiPanel*)> burst;
};

// Fills under veils in a panel, scrolled or not: after a burst of requests
// the window shows, and shows again from its controls' kept pictures, what a
// repaint of every control rendered afresh shows.
TEST_F(DuiPanelScrollUiTest, BurstOfChildRequestsShowsWhatAFullRepaintShows) {
    std::wstring children;
    for (int i = 0; i < 40; ++i) {
        const int left = 10 + i * 29 % 150;
        const int top = 10 + i * 23 % 190;
        children += L"<probefill name=\"fill" + Number(i) + L"\" crfill=\"" + Hex(BandColour(i)) + L"\" " +
                    ProbePos(left, top, left + 50, top + 40) + L"/>";
        children += L"<probestripedveil " + ProbePos(left + 20, top + 15, left + 90, top + 60) + L"/>";
    }
    // Reaching past the panel's right edge, over the window around it.
    children += L"<probefill name=\"edge\" crfill=\"C08020\" " + ProbePos(280, 110, 320, 150) + L"/>";
    children += L"<probestripedveil " + ProbePos(290, 100, 350, 170) + L"/>";
    const BurstCase bursts[] = {
        {"an early child under later ones asks twice",
         [](CDuiPanel* panel) {
             ProbeFill* fill = FillNamed(panel, L"fill0");
             fill->SetFill(RGB(0, 200, 0));
             fill->UpdateControl(TRUE, FALSE);
             fill->UpdateControl(TRUE, FALSE);
         }},
        {"every child asks, last first",
         [](CDuiPanel* panel) {
             const std::vector<CControlBase*> children = panel->GetControls();
             for (auto it = children.rbegin(); it != children.rend(); ++it) {
                 if (auto* fill = dynamic_cast<ProbeFill*>(*it)) {
                     fill->SetFill(RGB(250, 250, 0));
                 }
                 (*it)->UpdateControl(TRUE, FALSE);
             }
         }},
        {"a requester removed before the paint",
         [](CDuiPanel* panel) {
             ProbeFill* fill = FillNamed(panel, L"fill39");
             fill->SetFill(RGB(0, 0, 250));
             fill->UpdateControl(TRUE, FALSE);
             FillNamed(panel, L"fill0")->UpdateControl(TRUE, FALSE);
             panel->RemoveControl(fill);
         }},
        {"a requester detached before the paint",
         [](CDuiPanel* panel) {
             ProbeFill* fill = FillNamed(panel, L"fill5");
             fill->SetFill(RGB(0, 250, 250));
             fill->UpdateControl(TRUE, FALSE);
             panel->DetachControl(fill);
             delete fill;
         }},
        {"a child under a later one reaching past the panel",
         [](CDuiPanel* panel) {
             ProbeFill* fill = FillNamed(panel, L"edge");
             fill->SetFill(RGB(10, 250, 10));
             fill->UpdateControl(TRUE, FALSE);
         }},
        {"a requester moved under later children",
         [](CDuiPanel* panel) {
             ProbeFill* fill = FillNamed(panel, L"fill1");
             fill->SetFill(RGB(250, 0, 250));
             fill->UpdateControl(TRUE, FALSE);
             fill->SetRect(60, 80, 140, 150);
             fill->UpdateControl(TRUE, FALSE);
         }},
    };
    for (const wchar_t* scrolling : {L" virtual-height=\"900\" scroll=\"1\"", L""}) {
        for (const BurstCase& burst : bursts) {
            SCOPED_TRACE(std::string(burst.name) + (scrolling[0] != 0 ? " (scrolled)" : " (not scrolled)"));
            CDlgBase* dialog = Open(L"<div name=\"panel\" " + ProbePos(40, 30, 360, 280) + scrolling + L">" +
                                    children + L"</div>");
            auto* panel = dynamic_cast<CDuiPanel*>(dialog->GetControl(L"panel"));
            ASSERT_NE(panel, nullptr);
            if (panel->IsContentOverflow()) {
                ScrollTo(panel, 50);
            }
            Shown(dialog->GetSafeHwnd());
            burst.burst(panel);
            const platform::Surface shown = Shown(dialog->GetSafeHwnd());
            const platform::Surface kept = ShownFromKeptPictures(dialog->GetSafeHwnd());
            const platform::Surface repainted = Repainted(dialog);
            const CRect client(0, 0, 400, 300);
            EXPECT_EQ(FirstSurfaceDifference(shown, repainted, client), "");
            EXPECT_EQ(FirstSurfaceDifference(kept, repainted, client), "");
            Close(dialog);
        }
    }
}

}  // namespace
}  // namespace duipanelscroll
