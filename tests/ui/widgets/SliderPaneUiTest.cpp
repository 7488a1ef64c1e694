// Slider panes in a headless dialog: item panels made from the template
// div or a layout by resource name, spare records reused, clicks, right
// presses and double clicks on items, the current and the hover marks, drag
// reordering with its limits and automatic scrolling, the wheel during a
// drag, and the picture of a list with a current item.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/widgets/SliderPane.h"

using testsupport::Opaque;

namespace {

// The owner's record: remembers its number.
struct NumberedItem : SSliderItem {
    NumberedItem(CControlBase* panel, int number, std::vector<int>* deleted)
        : SSliderItem(panel), nNumber(number), pDeleted(deleted) {}
    ~NumberedItem() override {
        if (pDeleted != nullptr) {
            pDeleted->push_back(nNumber);
        }
    }
    int nNumber;
    std::vector<int>* pDeleted;
};

// Items 50 high: a grey body with a hidden blue background and a hidden
// green hover mark.
const wchar_t* const kTemplate =
    LR"(<div name="template" pos="0,0,-0,50"><rect name="body" pos="0,0,-0,-0" color="FFD0D0D0"/>)"
    LR"(<rect name="bk" pos="0,0,-0,-0" color="FF2060C0" show="0"/>)"
    LR"(<rect name="hover" pos="0,0,20,-0" color="FF20A040" show="0"/></div>)";

class SliderPaneUiTest : public testsupport::ContainerDialogTest {
protected:
    // A dialog of 400 x 300 holding a host panel; the pane is built by its
    // owner, which sets the record maker before loading, as an owner that
    // builds the pane itself does.
    CSliderPane* BuildPane(const std::wstring& attributes, const std::wstring& children = kTemplate,
                           const wchar_t* tag = L"slider_pane") {
        if (OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>)"
                       LR"(<div name="host" pos="0,0,-0,-0"/></body></dlg>)") == nullptr) {
            return nullptr;
        }
        CControlBase* host = Find(L"host");
        auto* pane = dynamic_cast<CSliderPane*>(host->CreateChildControl(tag));
        if (pane == nullptr) {
            return nullptr;
        }
        pane->CreateItemFunc = [this](CControlBase* panel) {
            return std::make_unique<NumberedItem>(panel, m_nextNumber++, &m_deleted);
        };
        DuiXmlDocument document;
        const std::wstring text = std::wstring(L"<") + tag + L" name=\"pane\" pos=\"0,0,200,300\" " +
                                  attributes + L">" + children + L"</" + tag + L">";
        if (!document.LoadText(text.c_str())) {
            return nullptr;
        }
        pane->Load(document.FirstChild());
        host->AddControl(pane);
        return pane;
    }
    // The owner's placement: items one under the other, 60 apart.
    static void PlaceItems(CSliderPane* pane) {
        for (int i = 0; i < pane->GetItemCount(); ++i) {
            CControlBase* panel = pane->GetItem(i)->pPanel;
            CString pos;
            pos.Format(L"0,%d,-0,%d", i * 60, i * 60 + 50);
            panel->SetPosText(pos);
            panel->OnPositionChange();
        }
    }
    static int NumberAt(CSliderPane* pane, int index) {
        return static_cast<NumberedItem*>(pane->GetItem(index))->nNumber;
    }
    void Repaint() {
        m_dialog->InvalidateRect(nullptr);
        Display().RunUntilIdle();
    }

    int m_nextNumber = 0;
    std::vector<int> m_deleted;
};

TEST_F(SliderPaneUiTest, LoadingMakesTheCountedItemsFromTheTemplate) {
    CSliderPane* pane = BuildPane(L"item-count=\"3\" item-bk-name=\"bk\"");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetItemPanels().size(), 3u);
    EXPECT_EQ(pane->GetItemCount(), 3);
    EXPECT_EQ(pane->GetTemplateWidth(), 200);
    EXPECT_EQ(pane->GetTemplateHeight(), 50);
    // The template div itself is gone; each item carries its children.
    for (CControlBase* child : pane->GetControls()) {
        EXPECT_TRUE(std::find(pane->GetItemPanels().begin(), pane->GetItemPanels().end(), child) !=
                        pane->GetItemPanels().end() ||
                    child->GetID() == 1 || child->GetID() == 2);
    }
    for (CControlBase* panel : pane->GetItemPanels()) {
        EXPECT_NE(panel->GetControl(L"bk"), nullptr);
    }
    // The template outlives the layout document: an item made later is whole.
    CControlBase* later = pane->AcquireItem();
    ASSERT_NE(later, nullptr);
    EXPECT_NE(later->GetControl(L"hover"), nullptr);
    EXPECT_EQ(pane->GetItemCount(), 4);

    // Destroying the pane deletes every record.
    Find(L"host")->RemoveControl(pane);
    EXPECT_EQ(m_deleted.size(), 4u);
}

TEST_F(SliderPaneUiTest, ALayoutsItemCountIsBoundedByTheControlsItsItemsHold) {
    const auto controlsOf = [](const CControlBase* control, const auto& self) -> int {
        int count = 1;
        for (const CControlBase* child : control->GetControls()) {
            count += self(child, self);
        }
        return count;
    };
    struct Case {
        const wchar_t* count;
        const wchar_t* children;
        bool bounded;
    };
    const Case cases[] = {
        {L"3", kTemplate, false},
        {L"5000", kTemplate, true},
        {L"2147483647", LR"(<div name="template" pos="0,0,-0,50"/>)", true},
        {L"-5", kTemplate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.count));
        CSliderPane* pane = BuildPane(std::wstring(L"item-count=\"") + c.count + L"\"", c.children);
        ASSERT_NE(pane, nullptr);
        const int items = static_cast<int>(pane->GetItemPanels().size());
        EXPECT_EQ(pane->GetItemCount(), items);
        if (!c.bounded) {
            EXPECT_EQ(items, std::max(0, _wtoi(c.count)));
        } else {
            // Items are made until they hold the bound: one more would not fit.
            ASSERT_GT(items, 0);
            const int each = controlsOf(pane->GetItemPanels()[0], controlsOf);
            EXPECT_GE(items * each, CSliderPane::kMaxLoadedControls);
            EXPECT_LT((items - 1) * each, CSliderPane::kMaxLoadedControls);
        }
        // An owner may still add items of its own.
        EXPECT_NE(pane->AcquireItem(), nullptr);
    }
}

TEST_F(SliderPaneUiTest, ASpareRecordIsReusedBeforeAnythingIsCreated) {
    CSliderPane* pane = BuildPane(L"item-count=\"1\"");
    ASSERT_NE(pane, nullptr);
    CControlBase* spare = pane->CreateChildControl(L"div");
    ASSERT_NE(spare, nullptr);
    pane->AddControl(spare);
    const std::size_t children = pane->GetControls().size();
    pane->AddSpareItem(std::make_unique<NumberedItem>(spare, 99, &m_deleted));

    EXPECT_EQ(pane->AcquireItem(), spare);
    EXPECT_EQ(pane->GetControls().size(), children);
    EXPECT_EQ(NumberAt(pane, 1), 99);
    // The queue is empty again: the next one is new.
    CControlBase* fresh = pane->AcquireItem();
    EXPECT_NE(fresh, spare);
    EXPECT_EQ(pane->GetControls().size(), children + 1);
}

TEST_F(SliderPaneUiTest, AttributesAreTakenAsTheirTablesSay) {
    CSliderPane* pane = BuildPane(L"direction=\"horizontal\"");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetDirection(), 1);
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        bool taken;
    };
    const Case cases[] = {
        {L"direction", L"Vertical", false},  // case-sensitive
        {L"direction", L"diagonal", false},
        {L"template-xml", L"items.xml", true},
        {L"template-xml", L"xml:items.xml", true},
        {L"template-xml", L"skins\\list\\item.xml", true},
        // Layout names from XML are resource names, never paths.
        {L"template-xml", L"/etc/passwd", false},
        {L"template-xml", L"..\\..\\outside.xml", false},
        {L"template-xml", L"xml/../../outside.xml", false},
        {L"template-xml", L"C:\\layouts\\item.xml", false},
        {L"fit-item-size", L"1", true},
        {L"unknown", L"1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pane->SetAttribute(c.name, c.value, FALSE) != E_FAIL, c.taken) << c.name << L"=" << c.value;
    }
    EXPECT_EQ(pane->GetDirection(), 1);
    struct FitCase {
        const wchar_t* value;
        BOOL fit;
    };
    for (const FitCase& c : {FitCase{L"2", TRUE}, FitCase{L"true", TRUE}, FitCase{L"TRUE", FALSE},
                             FitCase{L"0", FALSE}, FitCase{L"yes", FALSE}}) {
        pane->SetAttribute(L"fit-item-size", c.value, FALSE);
        EXPECT_EQ(pane->IsFitItemSize(), c.fit) << c.value;
    }
}

TEST_F(SliderPaneUiTest, ATemplateLayoutIsLoadedByResourceName) {
    WriteFile("xml/slider_item.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<div><rect name=\"from_file\" pos=\"0,0,10,10\" "
              "color=\"FF000000\"/></div>\n");
    CSliderPane* pane = BuildPane(L"template-xml=\"slider_item.xml\" item-count=\"2\"", L"");
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetItemPanels().size(), 2u);
    EXPECT_NE(pane->GetItemPanels()[1]->GetControl(L"from_file"), nullptr);
}

TEST_F(SliderPaneUiTest, ButtonsOnItemsReportAndMarkTheCurrentItem) {
    // 4 items of 60 in a pane of 300 with wheel scrolling: the content
    // fits, then overflows once virtual height 400 is set.
    CSliderPane* pane = BuildPane(L"item-count=\"4\" item-bk-name=\"bk\" scroll=\"1\"");
    ASSERT_NE(pane, nullptr);
    PlaceItems(pane);
    std::vector<std::wstring> reports;
    auto name = [pane](CControlBase* panel) {
        for (int i = 0; i < pane->GetItemCount(); ++i) {
            if (pane->GetItem(i)->pPanel == panel) {
                return std::to_wstring(i);
            }
        }
        return std::wstring(L"?");
    };
    pane->ItemClickFunc = [&](CControlBase* panel) { reports.push_back(L"click " + name(panel)); };
    pane->ItemDblClickFunc = [&](CControlBase* panel) { reports.push_back(L"double " + name(panel)); };

    Click(100, 75);  // item 1
    EXPECT_EQ(reports, std::vector<std::wstring>{L"click 1"});
    EXPECT_EQ(pane->GetCurrentBackground(), pane->GetItem(1)->pPanel->GetControl(L"bk"));
    EXPECT_TRUE(pane->GetCurrentBackground()->GetVisible());

    // Between items nothing is hit.
    reports.clear();
    Click(100, 115);
    EXPECT_TRUE(reports.empty());

    // A right press without a receiver changes nothing; with one it does.
    CControlBase* currentBefore = pane->GetCurrentBackground();
    Move(100, 15);
    Display().Click(Screen(100, 15), platform::MouseButton::Right);
    Display().RunUntilIdle();
    EXPECT_EQ(pane->GetCurrentBackground(), currentBefore);
    pane->ItemRClickFunc = [&](CControlBase* panel) { reports.push_back(L"right " + name(panel)); };
    Move(100, 20);
    Display().Click(Screen(100, 20), platform::MouseButton::Right);
    Display().RunUntilIdle();
    EXPECT_EQ(reports, std::vector<std::wstring>{L"right 0"}) << reports.size();
    EXPECT_EQ(pane->GetCurrentBackground(), pane->GetItem(0)->pPanel->GetControl(L"bk"));
    EXPECT_FALSE(pane->GetItem(1)->pPanel->GetControl(L"bk")->GetVisible());

    reports.clear();
    Display().DoubleClick(Screen(100, 195));
    Display().RunUntilIdle();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), L"double 3");
    EXPECT_EQ(pane->GetCurrentBackground(), pane->GetItem(3)->pPanel->GetControl(L"bk"));

    // With the vertical bar shown, its strip over an item is not the item's.
    pane->SetAttribute(L"virtual-height", L"400", FALSE);
    pane->OnPositionChange();
    ASSERT_TRUE(pane->GetVScrollBar()->GetVisible());
    reports.clear();
    Click(200 - pane->GetScrollWidth() / 2, 75);
    EXPECT_TRUE(reports.empty());
    Click(100, 75);
    EXPECT_EQ(reports, std::vector<std::wstring>{L"click 1"});
}

TEST_F(SliderPaneUiTest, TheHoverMarkFollowsTheMouseOverItems) {
    CSliderPane* pane = BuildPane(L"item-count=\"3\" item-bk-name=\"bk\" item-hover=\"hover\"");
    ASSERT_NE(pane, nullptr);
    PlaceItems(pane);
    CControlBase* hoverA = pane->GetItem(0)->pPanel->GetControl(L"hover");
    CControlBase* hoverB = pane->GetItem(1)->pPanel->GetControl(L"hover");

    Move(100, 25);
    EXPECT_TRUE(hoverA->GetVisible());
    Move(100, 85);
    EXPECT_TRUE(hoverB->GetVisible());
    EXPECT_FALSE(hoverA->GetVisible());
    // Between the items the mark stays where it was.
    Move(100, 115);
    EXPECT_TRUE(hoverB->GetVisible());
    EXPECT_EQ(pane->GetCurrentHover(), hoverB);
    Repaint();
    const platform::Surface picture = Picture();
    EXPECT_EQ(Opaque(picture.Pixel(10, 85)), 0xFF20A040u);  // B's hover mark
    EXPECT_EQ(Opaque(picture.Pixel(10, 25)), 0xFFD0D0D0u);  // A's body
    EXPECT_TRUE(WritePicture("SliderPaneHover"));
}

TEST_F(SliderPaneUiTest, AHoverChildThatIsTheBackgroundChangesNothing) {
    CSliderPane* pane = BuildPane(L"item-count=\"2\" item-bk-name=\"bk\" item-hover=\"bk\"");
    ASSERT_NE(pane, nullptr);
    PlaceItems(pane);
    pane->SetCurrentItem(pane->GetItem(0)->pPanel);
    CControlBase* background = pane->GetCurrentBackground();
    ASSERT_NE(background, nullptr);
    Move(100, 30);
    EXPECT_EQ(pane->GetCurrentHover(), nullptr);
    EXPECT_TRUE(background->GetVisible());
}

TEST_F(SliderPaneUiTest, WithoutABackgroundNameNoChildIsShown) {
    // The hidden children carry names; an unnamed hidden one must stay hidden.
    CSliderPane* pane =
        BuildPane(L"item-count=\"2\"",
                  LR"(<div name="template" pos="0,0,-0,50"><rect pos="0,0,-0,-0" color="FF000000" )"
                  LR"(show="0"/></div>)");
    ASSERT_NE(pane, nullptr);
    PlaceItems(pane);
    Click(100, 25);
    EXPECT_EQ(pane->GetCurrentBackground(), nullptr);
    EXPECT_FALSE(pane->GetItem(0)->pPanel->GetControls().back()->GetVisible());
}

TEST_F(SliderPaneUiTest, DraggingSwapsNeighboursWithinTheList) {
    struct Case {
        int dragIndex;
        int toY;  // dialog y of the move
        std::vector<int> order;
        std::vector<std::pair<int, int>> swaps;
    };
    // Items 0..3 at 0-50, 60-110, 120-170, 180-230 (centres 25, 85, 145, 205).
    const Case cases[] = {
        {0, 0, {0, 1, 2, 3}, {}},        // the first item upwards never swaps
        {3, 299, {0, 1, 2, 3}, {}},      // nor the last downwards
        {1, 85 + 24, {0, 1, 2, 3}, {}},  // less than half the height from the centre
        {1, 85 + 25, {0, 2, 1, 3}, {{1, 2}}},
        {2, 145 - 25, {0, 2, 1, 3}, {{1, 2}}},
    };
    for (const Case& c : cases) {
        m_nextNumber = 0;
        CSliderPane* pane = BuildPane(L"item-count=\"4\"");
        ASSERT_NE(pane, nullptr);
        PlaceItems(pane);
        std::vector<std::pair<int, int>> swaps;
        pane->ItemsSwappedFunc = [&](int first, int second) { swaps.emplace_back(first, second); };
        pane->BeginDrag(c.dragIndex);
        pane->OnMouseMove(0, CPoint(100, c.toY));
        std::vector<int> order;
        for (int i = 0; i < pane->GetItemCount(); ++i) {
            order.push_back(NumberAt(pane, i));
        }
        EXPECT_EQ(order, c.order) << c.dragIndex << " to " << c.toY;
        EXPECT_EQ(swaps, c.swaps) << c.dragIndex << " to " << c.toY;
        if (!c.swaps.empty()) {
            // The swapped panels exchanged places on screen.
            EXPECT_EQ(pane->GetItem(1)->pPanel->GetRect().top, 60);
            EXPECT_EQ(pane->GetItem(2)->pPanel->GetRect().top, 120);
        }
        // The release ends the drag.
        pane->OnLButtonUp(0, CPoint(100, c.toY));
        EXPECT_FALSE(pane->IsDragging());
        EXPECT_EQ(pane->GetDragIndex(), -1);
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

TEST_F(SliderPaneUiTest, WhileDraggingTheWheelIsIdleAndTheEdgesScroll) {
    CSliderPane* pane = BuildPane(L"item-count=\"8\" scroll=\"1\" virtual-height=\"480\"");
    ASSERT_NE(pane, nullptr);
    PlaceItems(pane);
    pane->OnPositionChange();
    CDuiScrollVertical* bar = pane->GetVScrollBar();
    ASSERT_TRUE(bar->GetVisible());

    pane->BeginDrag(0);
    EXPECT_TRUE(pane->OnScroll(TRUE, 1, CPoint(100, 100), 1));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);

    // The mouse held below the pane: one row per tick.
    pane->OnMouseMove(0, CPoint(100, 310));
    pane->OnTimer();
    const int afterOne = bar->GetScrollCurrentPos();
    EXPECT_GT(afterOne, 0);
    pane->OnTimer();
    EXPECT_GT(bar->GetScrollCurrentPos(), afterOne);
    // Above the pane it goes back up.
    pane->OnMouseMove(0, CPoint(100, -10));
    pane->OnTimer();
    EXPECT_LT(bar->GetScrollCurrentPos(), afterOne * 2);

    // No drag: the mouse outside scrolls nothing, the wheel does.
    pane->OnLButtonUp(0, CPoint(100, -10));
    const int resting = bar->GetScrollCurrentPos();
    pane->OnTimer();
    EXPECT_EQ(bar->GetScrollCurrentPos(), resting);
    EXPECT_TRUE(pane->OnScroll(TRUE, 1, CPoint(100, 100), 1));
    EXPECT_NE(bar->GetScrollCurrentPos(), resting);
}

TEST_F(SliderPaneUiTest, TheDraggedItemFollowsTheMouse) {
    // Overflowing content: the pane draws its items itself.
    CSliderPane* pane =
        BuildPane(L"item-count=\"8\" item-bk-name=\"bk\" scroll=\"1\" virtual-height=\"480\"");
    ASSERT_NE(pane, nullptr);
    PlaceItems(pane);
    pane->OnPositionChange();
    pane->SetCurrentItem(pane->GetItem(0)->pPanel);  // the dragged item is the blue one
    pane->BeginDrag(0);
    Move(100, 150);
    // It swapped down one place (its slot is now 60..110) and is drawn
    // centred on the cursor: 125..175.
    EXPECT_EQ(NumberAt(pane, 1), 0);
    Repaint();
    const platform::Surface picture = Picture();
    EXPECT_EQ(Opaque(picture.Pixel(100, 150)), 0xFF2060C0u);
    EXPECT_EQ(Opaque(picture.Pixel(100, 85)), 0xFFFFFFFFu);   // its slot is empty
    EXPECT_EQ(Opaque(picture.Pixel(100, 25)), 0xFFD0D0D0u);   // item 1 moved up
    EXPECT_EQ(Opaque(picture.Pixel(100, 185)), 0xFFD0D0D0u);  // item 3 in place
    EXPECT_TRUE(WritePicture("SliderPaneDragging"));
}

TEST_F(SliderPaneUiTest, AScrollBarAtAnEndIsReportedToTheParent) {
    CSliderPane* pane = BuildPane(L"item-count=\"1\"");
    ASSERT_NE(pane, nullptr);
    testsupport::RecordingHandler handler;
    Find(L"host")->SetDuiHandler(&handler);
    pane->OnMessage(1, MSG_SCROLL_END, 7, 2);
    bool reported = false;
    for (const testsupport::RecordedEvent& event : handler.events) {
        if (event.message == MSG_SCROLL_END && event.wParam == 0 && event.lParam == 2) {
            reported = true;
        }
    }
    EXPECT_TRUE(reported);
    Find(L"host")->SetDuiHandler(nullptr);
}

TEST_F(SliderPaneUiTest, AnObjectPaneReportsTheItemWithTheContentPoint) {
    auto* pane = dynamic_cast<CObjectPane*>(
        BuildPane(L"item-count=\"2\" item-bk-name=\"bk\"", kTemplate, L"object_spane"));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsClassName(L"slider_pane"));
    EXPECT_TRUE(pane->IsClassName(L"div"));
    PlaceItems(pane);
    bool sliderCalled = false;
    pane->ItemClickFunc = [&](CControlBase*) { sliderCalled = true; };
    CControlBase* clicked = nullptr;
    CPoint where;
    pane->ObjectClickFunc = [&](CControlBase* panel, CPoint point) {
        clicked = panel;
        where = point;
    };
    Click(40, 70);
    EXPECT_EQ(clicked, pane->GetItem(1)->pPanel);
    EXPECT_EQ(where, CPoint(40, 70));
    EXPECT_FALSE(sliderCalled);
    EXPECT_EQ(pane->GetCurrentBackground(), pane->GetItem(1)->pPanel->GetControl(L"bk"));
    Repaint();
    EXPECT_EQ(Opaque(Picture().Pixel(150, 70)), 0xFF2060C0u);
    EXPECT_TRUE(WritePicture("ObjectPaneCurrent"));
}

}  // namespace
