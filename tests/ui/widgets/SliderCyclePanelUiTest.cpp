// The cycle panel in a headless window: slots made from the template and
// reused as the view scrolls (by the bar, the wheel and a drag), only the
// entries that came into view refilled, clicks reported with the slot and
// the entry, the select and hover overlays, drag reordering, fills that fail
// or call back into the panel, and sizes that give nothing to divide by.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "support/PaintedControlFixture.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/SliderCyclePanel.h"

using test::PixelCanvas;
using testsupport::Bluish;
using testsupport::Greenish;
using testsupport::kWhite;

namespace {

class SliderCyclePanelUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        // The application's own tags, as the shell registers them.
        DuiRegisterApplicationControls();
        // The slot shows a 20 x 20 square at its left; the select overlay
        // is blue and the hover overlay green, both across the slot.
        m_folder.Write("skins/square.png", test::AsString(test::MakeSolidPng(20, 20, 0xFF808080u)));
        m_folder.Write("skins/select.png", test::AsString(test::MakeSolidPng(4, 4, 0xFF0000FFu)));
        m_folder.Write("skins/hover.png", test::AsString(test::MakeSolidPng(4, 4, 0xFF00FF00u)));
    }

    // A 200 x 100 panel at (10,10) with 30-pixel entries, filled with
    // `count` entries 0..count-1.
    CSliderCyclePanel* Open(int count, const std::wstring& attributes = L"", int itemSize = 30) {
        return OpenSized(count, std::to_wstring(itemSize), attributes);
    }
    // The same with the "item-size" text as the layout gives it.
    CSliderCyclePanel* OpenSized(int count, const std::wstring& itemSize, const std::wstring& attributes) {
        const std::wstring xml =
            L"<layout><cycle_panel name=\"c\" pos=\"10,10,210,110\" item-size=\"" + itemSize + L"\" " +
            attributes +
            LR"(><template><img name="square" pos="100,5,120,25" image="skins\square.png" mode="extrude"/></template>
                <select><img pos="0,0,-0,-0" image="skins\select.png" mode="extrude"/></select>
                <hover><img pos="0,0,-0,-0" image="skins\hover.png" mode="extrude"/></hover>
                </cycle_panel></layout>)";
        auto* panel = dynamic_cast<CSliderCyclePanel*>(Load(xml.c_str(), L"c"));
        if (panel == nullptr) {
            return nullptr;
        }
        for (int i = 0; i < count; ++i) {
            panel->m_vecData.push_back(std::make_shared<int>(i));
        }
        panel->m_nDataCount = count;
        panel->CreateSlotFunc = [](CControlBase*) { return new SCycleSlot; };
        panel->ItemUpdateFunc = [this](int index, SCycleSlot*, const CSliderCyclePanel::CycleData& entry) {
            m_fills.push_back(index);
            m_values.push_back(*std::static_pointer_cast<int>(entry));
        };
        panel->SetAttribute(L"virtual-height",
                            std::to_wstring(std::int64_t{count} * panel->GetPitch()).c_str(), FALSE);
        panel->OnPositionChange();
        return panel;
    }

    // The data index of each visible slot, in display order.
    static std::vector<int> SlotIndexes(CSliderCyclePanel* panel) {
        std::vector<int> indexes;
        for (int i = 0; i < panel->GetVisibleSlotCount(); ++i) {
            indexes.push_back(panel->GetVisibleSlot(i)->nDataIndex);
        }
        return indexes;
    }

    // Moves the bar as a user would, which reports the change to the panel.
    static void ScrollTo(CSliderCyclePanel* panel, int position) {
        panel->GetVScrollBar()->SetScrollCurrentPos(position);
        panel->OnMessage(1, MSG_SCROLL_CHANGE, static_cast<WPARAM>(position), 0);
    }

    std::vector<testsupport::RecordedEvent> EventsOf(UINT message) const {
        std::vector<testsupport::RecordedEvent> list;
        for (const auto& e : m_handler.events) {
            if (e.message == message) {
                list.push_back(e);
            }
        }
        return list;
    }

    std::vector<int> m_fills;
    std::vector<int> m_values;
    PixelCanvas m_canvas{300, 200, kWhite};
};

TEST_F(SliderCyclePanelUiTest, AScreenfulOfSlotsServesAThousandEntries) {
    auto* panel = Open(1000);
    ASSERT_NE(panel, nullptr);
    // rows = (100 - 1 + 30) / 30 = 4: five slots, entries 0..4.
    EXPECT_EQ(panel->GetVisibleSlotCount(), 5);
    EXPECT_EQ(SlotIndexes(panel), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(m_fills, (std::vector<int>{0, 1, 2, 3, 4}));
    const std::size_t children = panel->GetControls().size();

    // (30000 - 100) x 46 / 30000 = 45: the view starts 15 pixels into entry 1,
    // and only the slot that came into view is filled.
    m_fills.clear();
    ScrollTo(panel, 46);
    EXPECT_EQ(panel->GetScrollOffsetY(), 45);
    EXPECT_EQ(SlotIndexes(panel), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m_fills, (std::vector<int>{5}));
    EXPECT_EQ(panel->GetFirstIndex(), 1);
    EXPECT_EQ(panel->GetLastIndex(), 5);
    // Where the slots are hit: the second visible slot (entry 2) starts at
    // 10 + 30 - 15.
    EXPECT_EQ(panel->GetVisibleSlot(1)->pPanel->GetDisplayRect().top, 25);

    // Back by one entry: the back slot moves to the front and is refilled.
    m_fills.clear();
    ScrollTo(panel, 0);
    EXPECT_EQ(SlotIndexes(panel), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(m_fills, (std::vector<int>{0}));

    // A jump beyond the slots refills every one, with the same panels:
    // (30000 - 100) x 15000 / 30000 = 14950 starts in entry 498.
    m_fills.clear();
    m_values.clear();
    ScrollTo(panel, 15000);
    EXPECT_EQ(m_fills, (std::vector<int>{498, 499, 500, 501, 502}));
    EXPECT_EQ(m_values, m_fills);
    EXPECT_EQ(panel->GetControls().size(), children);
}

TEST_F(SliderCyclePanelUiTest, FewEntriesMakeFewSlots) {
    auto* panel = Open(3, L"", 10);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetVisibleSlotCount(), 3);
    EXPECT_EQ(SlotIndexes(panel), (std::vector<int>{0, 1, 2}));
}

TEST_F(SliderCyclePanelUiTest, TheWheelScrollsCyclically) {
    auto* panel = Open(50);
    ASSERT_NE(panel, nullptr);
    const std::size_t children = panel->GetControls().size();
    for (int i = 0; i < 20; ++i) {
        panel->OnScroll(TRUE, 1, CPoint(50, 50), 1);
    }
    const int offset = panel->GetScrollOffsetY();
    EXPECT_GT(offset, 0);
    const int first = offset / 30;
    EXPECT_EQ(SlotIndexes(panel), (std::vector<int>{first, first + 1, first + 2, first + 3, first + 4}));
    for (int i = 0; i < 20; ++i) {
        panel->OnScroll(TRUE, 0, CPoint(50, 50), 1);
    }
    EXPECT_EQ(panel->GetScrollOffsetY(), 0);
    EXPECT_EQ(SlotIndexes(panel), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(panel->GetControls().size(), children);  // no slot was made on the way
}

TEST_F(SliderCyclePanelUiTest, ClicksSelectEntriesAndTheOverlaysShowIt) {
    auto* panel = Open(20);
    ASSERT_NE(panel, nullptr);
    // Entry 1 lies at y 40..70; a press there reports the slot and the entry.
    panel->OnMouseMove(0, CPoint(60, 55));
    panel->OnLButtonDown(MK_LBUTTON, CPoint(60, 55));
    panel->OnLButtonUp(0, CPoint(60, 55));
    auto clicks = EventsOf(MSG_CYCLE_ITEM_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].wParam, reinterpret_cast<WPARAM>(panel->GetVisibleSlot(1)));
    EXPECT_EQ(clicks[0].lParam, 1);
    EXPECT_EQ(panel->GetSelectedIndex(), 1);
    panel->OnRButtonDown(MK_RBUTTON, CPoint(60, 85));
    panel->OnLButtonDblClk(MK_LBUTTON, CPoint(60, 15));
    EXPECT_EQ(EventsOf(MSG_CYCLE_ITEM_CLICK).size(), 1u);
    ASSERT_EQ(EventsOf(MSG_CYCLE_ITEM_RDOWN).size(), 1u);
    EXPECT_EQ(EventsOf(MSG_CYCLE_ITEM_RDOWN)[0].lParam, 2);
    ASSERT_EQ(EventsOf(MSG_CYCLE_ITEM_DBLCLK).size(), 1u);
    EXPECT_EQ(EventsOf(MSG_CYCLE_ITEM_DBLCLK)[0].lParam, 0);

    // Select entry 1 again and hover it, then hover entry 3.
    panel->OnLButtonDown(MK_LBUTTON, CPoint(60, 55));
    panel->OnMouseMove(0, CPoint(60, 55));
    Paint(panel, m_canvas);
    EXPECT_TRUE(Bluish(m_canvas.At(30, 55)));  // selected, never hover-coloured
    panel->OnMouseMove(0, CPoint(60, 115 - 10));
    EXPECT_EQ(panel->GetHoverIndex(), 3);
    Paint(panel, m_canvas);
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "CyclePanel.png").string();
    ASSERT_TRUE(m_canvas.SavePng(path)) << path;
    EXPECT_TRUE(Bluish(m_canvas.At(30, 55)));
    EXPECT_TRUE(Greenish(m_canvas.At(30, 105)));
    EXPECT_FALSE(Bluish(m_canvas.At(30, 25)) || Greenish(m_canvas.At(30, 25)));
    // The slot's own square over its overlay.
    EXPECT_TRUE(testsupport::Near(m_canvas.At(120, 55), 0xFF808080u, 4));
    // Nothing is drawn outside the panel.
    EXPECT_EQ(m_canvas.At(100, 150), kWhite);
    // The strip under the vertical bar hits no entry (it pages the bar).
    ASSERT_TRUE(panel->GetVScrollBar()->IsControlVisible());
    panel->OnLButtonDown(MK_LBUTTON, CPoint(208, 85));
    EXPECT_EQ(EventsOf(MSG_CYCLE_ITEM_CLICK).size(), 2u);
}

TEST_F(SliderCyclePanelUiTest, DraggingAnEntryReordersTheData) {
    auto* panel = Open(6);
    ASSERT_NE(panel, nullptr);
    const auto values = [panel] {
        std::vector<int> list;
        for (const auto& entry : panel->m_vecData) {
            list.push_back(*std::static_pointer_cast<int>(entry));
        }
        return list;
    };
    // Entry 0 dragged upwards never swaps.
    panel->m_bDragging = true;
    panel->m_nDragIndex = 0;
    panel->OnMouseMove(MK_LBUTTON, CPoint(60, 0));
    EXPECT_EQ(values(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Dragged down by a pitch it changes places with entry 1; the slots
    // showing both are refilled.
    m_fills.clear();
    panel->OnMouseMove(MK_LBUTTON, CPoint(60, 10 + 45));
    EXPECT_EQ(values(), (std::vector<int>{1, 0, 2, 3, 4, 5}));
    EXPECT_EQ(m_fills, (std::vector<int>{0, 1}));
    Paint(panel, m_canvas);  // drawn while dragging
    panel->OnLButtonUp(0, CPoint(60, 55));
    EXPECT_FALSE(panel->m_bDragging);
    // The last entry dragged downwards never swaps.
    panel->m_bDragging = true;
    panel->m_nDragIndex = 5;
    panel->OnMouseMove(MK_LBUTTON, CPoint(60, 500));
    EXPECT_EQ(values(), (std::vector<int>{1, 0, 2, 3, 4, 5}));
    panel->OnLButtonUp(0, CPoint(60, 55));
    // The wheel is swallowed while dragging.
    panel->m_bDragging = true;
    EXPECT_TRUE(panel->OnScroll(TRUE, 1, CPoint(50, 50), 1));
    EXPECT_EQ(panel->GetScrollOffsetY(), 0);
}

TEST_F(SliderCyclePanelUiTest, DraggingPastAnEdgeScrollsCyclically) {
    auto* panel = Open(100);
    ASSERT_NE(panel, nullptr);
    const std::size_t children = panel->GetControls().size();
    panel->m_bDragging = true;
    panel->m_nDragIndex = 2;
    panel->OnMouseMove(MK_LBUTTON, CPoint(60, 150));  // below the panel
    int previous = panel->GetScrollOffsetY();
    for (int tick = 0; tick < 10; ++tick) {
        panel->OnTimer();
        EXPECT_GT(panel->GetScrollOffsetY(), previous) << tick;
        previous = panel->GetScrollOffsetY();
    }
    const int first = previous / 30;
    EXPECT_EQ(SlotIndexes(panel), (std::vector<int>{first, first + 1, first + 2, first + 3, first + 4}));
    EXPECT_EQ(panel->GetControls().size(), children);
    // Above the panel it scrolls back.
    panel->OnMouseMove(MK_LBUTTON, CPoint(60, 0));
    panel->OnTimer();
    EXPECT_LT(panel->GetScrollOffsetY(), previous);
    // Released, the ticks leave it alone.
    panel->OnLButtonUp(0, CPoint(60, 0));
    const int settled = panel->GetScrollOffsetY();
    panel->OnTimer();
    EXPECT_EQ(panel->GetScrollOffsetY(), settled);
}

TEST_F(SliderCyclePanelUiTest, ScrollsAreReportedWhenAsked) {
    auto* panel = Open(100);
    ASSERT_NE(panel, nullptr);
    const auto reported = [this] {
        std::vector<WPARAM> offsets;
        for (const auto& e : m_handler.events) {
            if (e.name == L"c" && e.message == MSG_SCROLL_CHANGE) {
                offsets.push_back(e.wParam);
            }
        }
        return offsets;
    };
    panel->OnScroll(TRUE, 1, CPoint(50, 50), 1);
    EXPECT_TRUE(reported().empty());
    panel->m_bReportScroll = true;
    panel->OnScroll(TRUE, 1, CPoint(50, 50), 1);
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0], static_cast<WPARAM>(panel->GetScrollOffsetY()));
    EXPECT_GT(panel->GetScrollOffsetY(), 0);
    // A bar at its end is passed on with wParam 0.
    panel->OnMessage(1, MSG_SCROLL_END, 0, 2);
    bool ended = false;
    for (const auto& e : m_handler.events) {
        ended = ended || (e.name == L"c" && e.message == MSG_SCROLL_END && e.wParam == 0 && e.lParam == 2);
    }
    EXPECT_TRUE(ended);
}

TEST_F(SliderCyclePanelUiTest, AFailingFillLeavesTheOtherSlotsFilled) {
    auto* panel = Open(0);
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 4; ++i) {
        panel->m_vecData.push_back(std::make_shared<int>(i));
    }
    panel->m_nDataCount = 6;  // two more than the list holds
    panel->ItemUpdateFunc = [this](int index, SCycleSlot*, const CSliderCyclePanel::CycleData&) {
        if (index == 1) {
            throw std::runtime_error("bad entry");
        }
        if (index == 2) {
            throw 42;
        }
        m_fills.push_back(index);
    };
    panel->OnPositionChange();
    EXPECT_EQ(panel->GetVisibleSlotCount(), 5);
    EXPECT_EQ(m_fills, (std::vector<int>{0, 3}));  // 4 lies beyond the list
    // An empty fill function is caught the same way.
    panel->ItemUpdateFunc = nullptr;
    ScrollTo(panel, 10000);
    EXPECT_EQ(panel->GetVisibleSlotCount(), 5);
}

TEST_F(SliderCyclePanelUiTest, AFillMayCallBackIntoThePanel) {
    auto* panel = Open(10);
    ASSERT_NE(panel, nullptr);
    bool reentered = false;
    panel->ItemUpdateFunc = [&](int index, SCycleSlot*, const CSliderCyclePanel::CycleData&) {
        m_fills.push_back(index);
        if (!reentered) {
            reentered = true;
            // Neither lock of the panel is held here.
            panel->SwapData(8, 9);
            panel->UpdateItemDirty();
        }
    };
    m_fills.clear();
    ScrollTo(panel, 200);
    EXPECT_TRUE(reentered);
    EXPECT_FALSE(m_fills.empty());
}

TEST_F(SliderCyclePanelUiTest, RoundedClipShowsTheBackgroundInTheCorners) {
    auto* panel = Open(20);
    ASSERT_NE(panel, nullptr);
    panel->OnLButtonDown(MK_LBUTTON, CPoint(60, 15));  // entry 0 selected: blue to the corner
    panel->m_bRoundClip = true;
    Paint(panel, m_canvas);
    EXPECT_EQ(m_canvas.At(10, 10), kWhite);
    EXPECT_TRUE(Bluish(m_canvas.At(14, 14)));
}

// The entry size and the gap are held within 2^24 either way, so their sum
// (the pitch) always fits, and so do the offsets of entries far down the
// list: the 500th entry dragged from the top changes places with the one
// above it, as it would at any pitch.
TEST_F(SliderCyclePanelUiTest, LayoutNumbersTable) {
    constexpr int B = 1 << 24;
    struct Case {
        const wchar_t* itemSize;
        const wchar_t* space;
        int pitch;
        int slots;  // in the 100-pixel view: one row and one more, or none
    };
    const Case cases[] = {
        {L"16777216", L"0", B, 2},
        {L"16777217", L"0", B, 2},
        {L"2147483647", L"2147483647", 2 * B, 2},
        {L"16777217", L"-1", B - 1, 2},
        {L"30", L"2147483647", B + 30, 2},
        {L"-2147483648", L"0", -B, 0},
        {L"30", L"-2147483648", 30 - B, 0},
        {L"abc", L"12abc", 12, 10},  // (100 - 1 + 12) / 12 = 9 rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << CString(c.itemSize).GetString() << " " << CString(c.space).GetString());
        auto* panel = OpenSized(600, c.itemSize, std::wstring(L"space=\"") + c.space + L"\"");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetPitch(), c.pitch);
        EXPECT_EQ(panel->GetVisibleSlotCount(), c.slots);
        ScrollTo(panel, 300);
        Paint(panel, m_canvas);
        panel->m_bDragging = true;
        panel->m_nDragIndex = 500;
        panel->OnMouseMove(MK_LBUTTON, CPoint(60, 55));
        const bool moved = c.pitch > 0;
        EXPECT_EQ(panel->m_nDragIndex, moved ? 499 : 500);
        EXPECT_EQ(*std::static_pointer_cast<int>(panel->m_vecData[499]), moved ? 500 : 499);
        panel->OnLButtonUp(0, CPoint(60, 55));
        ClearLayout();
    }
}

TEST_F(SliderCyclePanelUiTest, ZeroPitchAndNoSlotFunctionMakeNoSlots) {
    auto* panel = Open(100, L"", 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetVisibleSlotCount(), 0);
    panel->OnScroll(TRUE, 1, CPoint(50, 50), 1);
    panel->OnLButtonDown(MK_LBUTTON, CPoint(60, 15));
    panel->m_bDragging = true;
    panel->m_nDragIndex = 0;
    panel->OnMouseMove(MK_LBUTTON, CPoint(60, 55));
    panel->OnTimer();
    Paint(panel, m_canvas);
    EXPECT_TRUE(EventsOf(MSG_CYCLE_ITEM_CLICK).empty());

    ClearLayout();
    auto* empty = Open(0);
    ASSERT_NE(empty, nullptr);
    empty->CreateSlotFunc = nullptr;
    empty->m_nDataCount = 10;
    empty->OnPositionChange();
    EXPECT_EQ(empty->GetVisibleSlotCount(), 0);
    Paint(empty, m_canvas);
}

}  // namespace
