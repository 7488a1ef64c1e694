// What a window shows after the paint that follows a change is what a full
// repaint of the same state shows: a change inside a container reaches the
// controls drawn over it, nothing is drawn outside a container's rectangle,
// and a kept picture is drawn again when a state it shows changes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/toolkit/ControlBaseFont.h"

namespace {

class DlgBasePartialPaintUiTest : public testsupport::ContainerDialogTest {
public:
    using ContainerDialogTest::Click;
    using ContainerDialogTest::FindAs;

    // A paint of the rectangle alone, as a window uncovered there gets.
    void PaintOnly(const RECT& rect) {
        ::InvalidateRect(m_dialog->GetSafeHwnd(), &rect, TRUE);
        Display().RunUntilIdle();
    }
    void SetTitle(const wchar_t* name, const wchar_t* title) {
        auto* control = FindAs<CControlBaseFont>(name);
        ASSERT_NE(control, nullptr) << "no control " << CStringA(name).GetString();
        control->SetTitle(title);
    }
};

// How many pixels differ, and the first of them.
std::string Differences(const platform::Surface& shown, const platform::Surface& expected) {
    if (shown.Width() != expected.Width() || shown.Height() != expected.Height()) {
        return "sizes differ";
    }
    int count = 0;
    std::string first;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            if (shown.Pixel(x, y) != expected.Pixel(x, y)) {
                if (count++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels, first at " + first;
}

struct PartialPaintCase {
    const char* name;
    std::wstring body;
    std::function<void(DlgBasePartialPaintUiTest&)> change;
};

// A check box drawn over the text "t" inside `container`, a layout whose
// "%TEXT%" stands for the text.
std::wstring UnderCheckBox(const std::wstring& container) {
    std::wstring body = container;
    const std::wstring text = LR"(<text name="t" pos="10,10,190,40" title="before" crtext="FFFFFF00"/>)";
    body.replace(body.find(L"%TEXT%"), 6, text);
    return body + LR"(<chkbtn name="over" pos="0,0,240,130" title="over"/>)";
}

std::vector<PartialPaintCase> PartialPaintCases() {
    const auto retitle = [](DlgBasePartialPaintUiTest& test) { test.SetTitle(L"t", L"after, longer"); };
    return {
        {"a title set in a panel under a check box",
         UnderCheckBox(LR"(<div pos="20,20,220,120">%TEXT%</div>)"), retitle},
        {"a title set in nested panels under a check box",
         UnderCheckBox(LR"(<div pos="10,10,230,125"><div pos="10,10,210,110">%TEXT%</div></div>)"), retitle},
        {"a title set in a scrolled panel under a check box",
         UnderCheckBox(LR"(<div pos="20,20,220,120" virtual-height="400" scroll="1">%TEXT%</div>)"), retitle},
        {"a title set on a tab page under a check box",
         UnderCheckBox(LR"(<tabctrl pos="10,10,230,125" tab-height="20" item-width="60">)"
                       LR"(<tab name="page" title="one" pos="0,22,-0,-0">%TEXT%</tab></tabctrl>)"),
         retitle},
        {"a panel with a virtual height holding a child past its bottom",
         LR"(<div pos="277,61,298,92" virtual-height="600"><area pos="2,192,21,257" color="FFFF0000"/></div>)",
         [](DlgBasePartialPaintUiTest& test) {
             test.PaintOnly(RECT{270, 240, 310, 330});
         }},
        {"a panel holding a child past its bottom",
         LR"(<div pos="20,20,120,80"><area pos="10,10,60,150" color="FF00FF00"/></div>)",
         [](DlgBasePartialPaintUiTest& test) {
             test.PaintOnly(RECT{20, 100, 120, 180});
         }},
        {"a tab strip wider than its tab control",
         LR"(<tabctrl name="tabs" pos="20,20,137,120" tab-height="20" item-width="32">)"
         LR"(<tab title="a"/><tab title="b"/><tab title="c"/><tab title="d"/></tabctrl>)",
         [](DlgBasePartialPaintUiTest& test) {
             test.FindAs<CDuiTabCtrl>(L"tabs")->SelectItem(3);
             test.PaintOnly(RECT{137, 0, 300, 150});
         }},
        {"a button clicked takes the focus", LR"(<button name="b" pos="40,40,160,80" title="press"/>)",
         [](DlgBasePartialPaintUiTest& test) { test.Click(100, 60); }},
        {"a checked check box clicked takes the focus",
         LR"(<chkbtn name="c" pos="40,40,160,80" title="check" check="1"/>)",
         [](DlgBasePartialPaintUiTest& test) { test.Click(50, 60); }},
    };
}

TEST_F(DlgBasePartialPaintUiTest, PaintAfterAChangeShowsWhatAFullRepaintShows) {
    for (const PartialPaintCase& test : PartialPaintCases()) {
        SCOPED_TRACE(test.name);
        ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="203040"><body>)" + test.body +
                             L"</body></dlg>"),
                  nullptr);
        test.change(*this);
        const platform::Surface shown = Picture();
        m_dialog->ResetControlsUpdate();
        EXPECT_EQ(Differences(shown, Picture()), "");
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

}  // namespace
