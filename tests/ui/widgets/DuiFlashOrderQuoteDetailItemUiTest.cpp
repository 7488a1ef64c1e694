// Flash-order quote rows in a headless dialog: the five zone boundaries,
// zone backgrounds and the bottom line read from pixels, the zone texts,
// and the click, double-click and right-click reports per zone.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "ui/widgets/DuiFlashOrderQuoteDetailItem.h"

namespace {

using testsupport::Opaque;
using testsupport::RecordedEvent;

// Two rows of 301 x 30 on a dark dialog: one with every colour set and a
// 2-pixel line, one bare.
const wchar_t* const kRows =
    LR"(<dlg width="320" height="100" crbk="203040"><body>)"
    LR"(<flashorder_quotedetail_item name="row" pos="0,0,301,30" crback="FF101010" line_height="2" )"
    LR"(line_color="FFC02020" bq_bkcolor="FF3060A0" price_bkcolor="FF404040" sq_bkcolor="FF30A060" )"
    LR"(bo_textcolor="FFFFFFFF" bq_textcolor="FFFFFFFF" sq_textcolor="FFFFFFFF" so_textcolor="FFFFFFFF" )"
    LR"(align="center" valign="middle" single-line="1"/>)"
    LR"(<flashorder_quotedetail_item name="bare" pos="0,50,301,80"/>)"
    LR"(</body></dlg>)";

// Opens the two rows afresh for each test. Tests call the row's mouse methods directly or send
// input through Display(), then read the outcome from the recorded events or from the painted
// pixels.
class DuiFlashOrderQuoteDetailItemUiTest : public testsupport::ContainerDialogTest {
protected:
    // A failed ASSERT here ends SetUp and makes gtest skip the test body, but TearDown still runs,
    // so TearDown must cope with a dialog that was never opened.
    void SetUp() override {
        ContainerDialogTest::SetUp();
        ASSERT_NE(OpenDialog(kRows), nullptr);
        m_dialog->SetDuiHandler(&m_handler);
        m_row = FindAs<CDuiFlashOrderQuoteDetailItem>(L"row");
        ASSERT_NE(m_row, nullptr);
        m_row->m_strBuyOrder = L"12";
        m_row->m_strBuyQuantity = L"340";
        m_row->m_strPrice = L"101.5";
        // Red FF, green B6, blue 00: the orange that the pixel search in the background test looks
        // for.
        m_row->m_clrPriceText = CColor(DWORD(0xFFFFB600));
        m_row->m_strSellQuantity = L"25";
        m_row->m_strSellOrder = L"3";
        // The texts were written straight into the fields, so the row is asked to repaint and the
        // queue is run dry before a test takes a picture.
        m_row->UpdateControl(TRUE, FALSE);
        Display().RunUntilIdle();
    }
    void TearDown() override {
        // The handler is a member of this class and is destroyed before the base part of the
        // fixture, so the dialog has to let go of its address here, before the base class tears
        // down.
        if (m_dialog != nullptr) {
            m_dialog->SetDuiHandler(nullptr);
        }
        ContainerDialogTest::TearDown();
    }
    // (message, zone) of the row's reports.
    std::vector<std::pair<UINT, WPARAM>> Reports() const {
        // Keeps just the codes the tests below expect: 2 for a click, 3 for a double click and 12
        // for a right click. Everything else the dialog sends is dropped, so a test can compare
        // the whole list, including its order and length.
        std::vector<std::pair<UINT, WPARAM>> list;
        for (const RecordedEvent& event : m_handler.events) {
            if (event.name == L"row" && (event.message == 2 || event.message == 3 || event.message == 12)) {
                list.emplace_back(event.message, event.wParam);
            }
        }
        return list;
    }

    testsupport::RecordingHandler m_handler;
    // Looked up in the open dialog by SetUp and not deleted here.
    CDuiFlashOrderQuoteDetailItem* m_row = nullptr;
};

TEST_F(DuiFlashOrderQuoteDetailItemUiTest, ZonesSplitTheRowInFifths) {
    const auto& zones = m_row->GetZones();
    ASSERT_EQ(zones.size(), 5u);
    // 301 / 5 is 60 in whole pixels, so the first four zones end at multiples of 60 and the last
    // one runs on to the row's edge. The row starts at x = 0, so these are dialog positions too.
    const int rights[] = {60, 120, 180, 240, 301};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(zones[static_cast<std::size_t>(i)].nZone, i);
        EXPECT_EQ(zones[static_cast<std::size_t>(i)].rc.right, rights[i]) << i;
        // Hit zones cover the full height, the line included.
        EXPECT_EQ(zones[static_cast<std::size_t>(i)].rc.bottom, 30);
    }
    // The remainder of the division goes to the last zone: 301 - 4 * 60 = 61.
    EXPECT_EQ(zones[4].rc.right - zones[4].rc.left, 61);
}

TEST_F(DuiFlashOrderQuoteDetailItemUiTest, BackgroundsAndTheLineFillTheirZones) {
    // One picture serves all the probes, so they describe the same paint.
    const platform::Surface picture = Picture();
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    // The probes sit about 2 pixels inside a zone's corner, away from the centred text. With a
    // height of 30 and a 2-pixel line, y = 27 is the last row of the zone colour, and 28 and 29
    // belong to the line.
    const Probe probes[] = {
        {2, 2, 0xFF101010},    // zone 0: the row background
        {62, 2, 0xFF3060A0},   // buy quantity
        {122, 2, 0xFF404040},  // price
        {182, 2, 0xFF30A060},  // sell quantity
        {298, 2, 0xFF101010},  // zone 4: the row background
        {62, 27, 0xFF3060A0},  // the zone ends 2 pixels above the bottom
        {62, 28, 0xFFC02020},  // then the line
        {5, 29, 0xFFC02020},
        // The bare row: zones 1 to 3 opaque white, zones 0 and 4 what lies beneath.
        {2, 52, 0xFF203040},
        {62, 52, 0xFFFFFFFF},
        {150, 78, 0xFFFFFFFF},
        {298, 52, 0xFF203040},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(Opaque(picture.Pixel(p.x, p.y)), p.colour) << p.x << "," << p.y;
    }
    // The price text shows in its colour somewhere in the middle zone.
    bool priceInk = false;
    // Where the glyphs fall depends on the font, so the inside of the zone is scanned until one
    // pixel qualifies.
    for (int x = 121; x < 180 && !priceInk; ++x) {
        for (int y = 5; y < 25 && !priceInk; ++y) {
            const std::uint32_t pixel = Opaque(picture.Pixel(x, y));
            // FFB600 passes all three limits. The zone's grey 404040 fails on red, white fails on
            // blue, and an even blend of text and grey, about 9F7B20, fails too, so a pixel must
            // be nearly full text colour.
            priceInk = ((pixel >> 16) & 0xFF) > 0xC0 && ((pixel >> 8) & 0xFF) > 0x80 && (pixel & 0xFF) < 0x60;
        }
    }
    EXPECT_TRUE(priceInk);
    EXPECT_TRUE(WritePicture("DuiFlashOrderQuoteDetailItem"));
}

// A press stores its zone in the row, and a release reports when it lands in the same zone. The
// release decides the code: a right press followed by a left release in zone 0 still gives a left
// click.
TEST_F(DuiFlashOrderQuoteDetailItemUiTest, ButtonsReportTheZoneTheyStartedAndEndedIn) {
    enum Action { LeftDown, LeftUp, RightDown, RightUp, Double };
    struct Step {
        Action action;
        int x;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::pair<UINT, WPARAM>> reports;
    };
    // The order matters, because the row is not reset between cases. The lone release at 20
    // follows a completed click in zone 0, so it would report again if the earlier release had
    // left the pressed zone stored.
    const Case cases[] = {
        {"left in zone 1", {{LeftDown, 70}, {LeftUp, 80}}, {{2, 1}}},
        {"left from zone 1 to 2", {{LeftDown, 70}, {LeftUp, 130}}, {}},
        {"right in zone 4", {{RightDown, 290}, {RightUp, 250}}, {{12, 4}}},
        {"right press, left release", {{RightDown, 10}, {LeftUp, 20}}, {{2, 0}}},
        {"release without press", {{LeftUp, 20}}, {}},
        {"double click on the price", {{Double, 150}}, {{3, 2}}},
    };
    for (const Case& c : cases) {
        m_handler.events.clear();
        for (const Step& step : c.steps) {
            // The zones span the full height, so x alone picks the zone; 15 is halfway down the
            // row.
            const CPoint point(step.x, 15);
            switch (step.action) {
                case LeftDown:
                    m_row->OnControlLButtonDown(0, point);
                    break;
                case LeftUp:
                    m_row->OnControlLButtonUp(0, point);
                    break;
                case RightDown:
                    // The press returns FALSE although the row remembers its zone, as the release
                    // that follows shows.
                    EXPECT_FALSE(m_row->OnControlRButtonDown(0, point)) << c.what;
                    break;
                case RightUp:
                    m_row->OnControlRButtonUp(0, point);
                    break;
                case Double:
                    EXPECT_TRUE(m_row->OnControlLButtonDblClk(0, point)) << c.what;
                    break;
            }
        }
        EXPECT_EQ(Reports(), c.reports) << c.what;
    }

    // A disabled row says nothing.
    m_handler.events.clear();
    // Position 70 reported zone 1 while the row was enabled; now all three calls return FALSE as
    // well.
    m_row->SetDisable(TRUE);
    EXPECT_FALSE(m_row->OnControlLButtonDown(0, CPoint(70, 15)));
    EXPECT_FALSE(m_row->OnControlLButtonUp(0, CPoint(70, 15)));
    EXPECT_FALSE(m_row->OnControlLButtonDblClk(0, CPoint(70, 15)));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DuiFlashOrderQuoteDetailItemUiTest, ARealDoubleClickReportsTheClickThenTheDoubleClick) {
    // This goes through the window's own input path instead of calling the row. Position 150 lies
    // in zone 2, and the second release must not add another click after the double click.
    Display().DoubleClick(Screen(150, 15));
    Display().RunUntilIdle();
    EXPECT_EQ(Reports(), (std::vector<std::pair<UINT, WPARAM>>{{2, 2}, {3, 2}}));
}

TEST_F(DuiFlashOrderQuoteDetailItemUiTest, AttributesOutsideTheirTablesAreNotTaken) {
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        bool taken;
    };
    const Case cases[] = {
        {L"crback", L"", false},
        {L"mark_font", L"", false},
        {L"mark_font", L"no-such-font", false},
        {L"bk-transparent", L"40", true},
        {L"line_height", L"3", true},
        {L"unknown", L"1", false},
    };
    for (const Case& c : cases) {
        // Any result other than E_FAIL counts as taken.
        EXPECT_EQ(m_row->SetAttribute(c.name, c.value, FALSE) != E_FAIL, c.taken)
            << c.name << L"=" << c.value;
    }
    EXPECT_EQ(m_row->GetBackgroundPercent(), 40);
}

}  // namespace
