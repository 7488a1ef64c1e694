// Option call/put search panels in a headless dialog: the pre-drawn badge
// strips, badges drawn by state on black, the select and deselect
// callbacks, hover, disabled and overlapping badges, the content height and
// the wheel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/widgets/DuiOptionCallPutSearch.h"

using testsupport::Opaque;

namespace {

std::uint32_t StripPixel(Gdiplus::Bitmap* strip, int x, int y) {
    Gdiplus::Color colour;
    strip->GetPixel(x, y, &colour);
    return colour.GetValue();
}

OptionBadge Badge(int image, int left, int top, int state = 0) {
    OptionBadge badge;
    badge.nImage = image;
    badge.nState = state;
    badge.nBaseState = state == 3 ? 3 : 0;
    badge.rc = RECT{left, top, left + 24, top + 24};
    badge.bDrawn = true;
    return badge;
}

const wchar_t* const kPanel =
    LR"(<dlg width="320" height="220" crbk="FFFFFF"><body>)"
    LR"(<option_search_panel name="search" pos="0,0,300,200"/>)"
    LR"(</body></dlg>)";

class DuiOptionCallPutSearchUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        ASSERT_NE(OpenDialog(kPanel), nullptr);
        m_panel = FindAs<CDuiOptionCallPutSearch>(L"search");
        ASSERT_NE(m_panel, nullptr);
        m_panel->SetLineCount(2);
        m_panel->Badges() = {Badge(0, 10, 10), Badge(1, 34, 10), Badge(0, 10, 40, 3)};
        m_panel->m_fnSelect = [this](std::vector<OptionBadge>* badges) {
            m_calls.push_back(L"select");
            EXPECT_EQ(badges, &m_panel->Badges());
        };
        m_panel->m_fnDeselect = [this] { m_calls.push_back(L"deselect"); };
        Repaint();
    }
    void Repaint() {
        m_panel->UpdateControl(TRUE, FALSE);
        Display().RunUntilIdle();
    }
    std::uint32_t At(int x, int y) { return Opaque(Picture().Pixel(x, y)); }

    CDuiOptionCallPutSearch* m_panel = nullptr;
    std::vector<std::wstring> m_calls;
};

TEST_F(DuiOptionCallPutSearchUiTest, EachStripHoldsTheFourLooks) {
    Gdiplus::Bitmap* buy = m_panel->GetBadgeStrip(0);
    Gdiplus::Bitmap* sell = m_panel->GetBadgeStrip(1);
    ASSERT_NE(buy, nullptr);
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(buy->GetWidth(), 96u);
    EXPECT_EQ(buy->GetHeight(), 24u);
    // The square side of each badge, clear of the glyph.
    EXPECT_EQ(StripPixel(buy, 0 * 24 + 21, 2), 0xFFE1E1E1u);
    EXPECT_EQ(StripPixel(buy, 2 * 24 + 21, 2), 0xFFFF0000u);  // selected: a red tag
    EXPECT_EQ(StripPixel(buy, 3 * 24 + 21, 2) >> 24, 0x66u);  // disabled: 40 % opaque
    EXPECT_EQ(StripPixel(sell, 2 * 24 + 2, 2), 0xFF008400u);
    // Buy badges are round on the left, sell badges on the right.
    EXPECT_EQ(StripPixel(buy, 1, 0) >> 24, 0u);
    EXPECT_EQ(StripPixel(sell, 22, 0) >> 24, 0u);
}

TEST_F(DuiOptionCallPutSearchUiTest, ClicksSelectAndDeselectBadges) {
    EXPECT_EQ(At(200, 150), 0xFF000000u);  // the black ground
    EXPECT_EQ(At(10 + 21, 12), 0xFFE1E1E1u);

    struct Case {
        CPoint point;
        BOOL taken;
        std::vector<std::wstring> calls;
        int state;  // of the first badge
    };
    const Case cases[] = {
        {{20, 20}, TRUE, {L"select"}, 2}, {{20, 20}, TRUE, {L"deselect"}, 0},
        {{20, 20}, TRUE, {L"select"}, 2}, {{200, 150}, FALSE, {}, 2},
        {{20, 50}, TRUE, {}, 2},  // the disabled badge: handled, unchanged
    };
    for (const Case& c : cases) {
        m_calls.clear();
        EXPECT_EQ(m_panel->OnControlLButtonDown(0, c.point), c.taken);
        EXPECT_EQ(m_calls, c.calls);
        EXPECT_EQ(m_panel->Badges()[0].nState, c.state);
    }
    EXPECT_EQ(m_panel->Badges()[2].nState, 3);
    Display().RunUntilIdle();
    EXPECT_EQ(At(10 + 21, 12), 0xFFFF0000u);
    EXPECT_TRUE(WritePicture("DuiOptionCallPutSearch"));
}

TEST_F(DuiOptionCallPutSearchUiTest, HoverLightsBadgesUnderTheMouse) {
    EXPECT_TRUE(m_panel->OnControlMouseMove(0, CPoint(40, 20)));
    EXPECT_EQ(m_panel->Badges()[1].nState, 1);
    EXPECT_FALSE(m_panel->OnControlMouseMove(0, CPoint(41, 20)));  // nothing changed
    EXPECT_TRUE(m_panel->OnControlMouseMove(0, CPoint(150, 150)));
    EXPECT_EQ(m_panel->Badges()[1].nState, 0);
    // Leaving the panel straight from a badge keeps it lit.
    m_panel->OnControlMouseMove(0, CPoint(40, 20));
    EXPECT_FALSE(m_panel->OnControlMouseMove(0, CPoint(310, 20)));
    EXPECT_EQ(m_panel->Badges()[1].nState, 1);
    // Overlapping badges: a move updates both, a click only the first.
    m_panel->Badges() = {Badge(0, 100, 100), Badge(1, 110, 100)};
    EXPECT_TRUE(m_panel->OnControlMouseMove(0, CPoint(115, 110)));
    EXPECT_EQ(m_panel->Badges()[0].nState, 1);
    EXPECT_EQ(m_panel->Badges()[1].nState, 1);
    m_panel->OnControlLButtonDown(0, CPoint(115, 110));
    EXPECT_EQ(m_panel->Badges()[0].nState, 2);
    EXPECT_EQ(m_panel->Badges()[1].nState, 1);
    // Hit positions follow the stored vertical offset.
    m_panel->SetStoredOffsetY(90);
    m_calls.clear();
    m_panel->OnControlLButtonDown(0, CPoint(115, 20));
    EXPECT_EQ(m_calls, std::vector<std::wstring>{L"deselect"});
}

TEST_F(DuiOptionCallPutSearchUiTest, TheWheelMovesTheBarOnlyOverWideContent) {
    EXPECT_FALSE(m_panel->OnControlScroll(TRUE, 1, CPoint(50, 50), 1));
    m_panel->SetAttribute(L"virtual-width", L"900", FALSE);
    m_panel->OnPositionChange();
    CDuiScrollHorizontal* bar = m_panel->GetHScrollBar();
    ASSERT_NE(bar, nullptr);
    const int row = bar->GetScrollRowRange();
    m_panel->SetWheelStep(3);
    testsupport::RecordingHandler handler;
    m_dialog->SetDuiHandler(&handler);
    EXPECT_TRUE(m_panel->OnControlScroll(TRUE, 1, CPoint(50, 50), 1));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 3 * row);
    bool reported = false;
    for (const auto& event : handler.events) {
        reported = reported || (event.name == L"search" && event.message == MSG_SCROLL_CHANGE);
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(m_panel->OnControlScroll(TRUE, 0, CPoint(50, 50), 1));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
    // At the start already: still taken.
    EXPECT_TRUE(m_panel->OnControlScroll(TRUE, 0, CPoint(50, 50), 1));
    m_dialog->SetDuiHandler(nullptr);
}

TEST_F(DuiOptionCallPutSearchUiTest, TallContentScrollsByTheStoredOffset) {
    // Ten lines of 30 plus 3: 303 high, more than the panel's 200.
    m_panel->SetLineCount(10);
    m_panel->Badges() = {Badge(0, 10, 250, 2)};
    m_panel->SetStoredOffsetY(100);
    Repaint();
    EXPECT_EQ(At(10 + 21, 152), 0xFFFF0000u);
    m_panel->SetStoredOffsetY(0);
    Repaint();
    EXPECT_EQ(At(10 + 21, 152), 0xFF000000u);
}

}  // namespace
