// What a window shows after the paint that follows a change is what a full
// repaint of the same state shows: nothing of a container's children is
// drawn outside the container's rectangle.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"

namespace {

class DlgBasePartialPaintUiTest : public testsupport::ContainerDialogTest {
public:
    // A paint of the rectangle alone, as a window uncovered there gets.
    void PaintOnly(const RECT& rect) {
        ::InvalidateRect(m_dialog->GetSafeHwnd(), &rect, TRUE);
        Display().RunUntilIdle();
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

std::vector<PartialPaintCase> PartialPaintCases() {
    return {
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
