// The tab control in a headless dialog: tabs loaded from the layout (custom
// shapes with preset themes, included files, hidden and outlink tabs), the
// strip painted in its three states, selection by mouse with its events and
// panels, keys handed to the selected content, tab buttons, the switch
// animation, deferred content kept as text that grows with its elements
// and the saved selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/CompactJson.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/containers/FunctionTabCtrl.h"
#include "ui/controls/DuiEdit.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::Compact;
using testsupport::Opaque;
using testsupport::RecordedEvent;

// Quotes and orders are custom tabs of theme "1" (selected fill #006D9D);
// "web" is an outlink; "hidden" takes no space.
const std::wstring kTabs =
    LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="24" item-width="80" fontname="DejaVu Sans" crtext="FFE0E0E0">
    <tab name="quotes" title="Quotes" custom-type="TopRound" custom-color="1" pos="0,25,-0,-0">
      <rect name="quotes.fill" pos="0,0,-0,-0" color="FF3070C0"/>
      <textbtn name="quotes.key" pos="10,10,60,30" title="k" shortcut="F5"/>
    </tab>
    <tab name="orders" title="Orders" custom-type="TopRound" custom-color="1" pos="0,25,-0,-0">
      <rect name="orders.fill" pos="0,0,-0,-0" color="FF40A040"/>
      <textbtn name="orders.key" pos="10,10,60,30" title="k" shortcut="F5"/>
    </tab>
    <tab name="web" title="Web" custom-type="TopRound" custom-color="1" outlink="1" action="link:https://example.com"/>
    <tab name="hidden" title="Hidden" custom-type="TopRound" visible="0"/>
    <tab name="quotes" title="Again"/>
  </tabctrl>
</body></dlg>)";

class DuiTabCtrlUiTest : public testsupport::ContainerDialogTest {
protected:
    CDuiTabCtrl* OpenTabs(const std::wstring& layout = kTabs) {
        if (OpenDialog(layout) == nullptr) {
            return nullptr;
        }
        m_dialog->SetDuiHandler(&m_handler);
        return FindAs<CDuiTabCtrl>(L"tabs");
    }
    // The tab-selected events (message 1) and tab-button presses (6).
    std::vector<std::pair<UINT, WPARAM>> TabEvents() const {
        std::vector<std::pair<UINT, WPARAM>> list;
        for (const RecordedEvent& event : m_handler.events) {
            if (event.name == L"tabs" && (event.message == 1 || event.message == 6)) {
                list.emplace_back(event.message, event.wParam);
            }
        }
        return list;
    }
    static bool PanelShown(CDuiTabCtrl* tabs, int index) {
        return tabs->GetItem(index).pControl->GetVisible() != FALSE;
    }
    CPoint TabCentre(CDuiTabCtrl* tabs, int index) { return tabs->GetItem(index).rc.CenterPoint(); }
    void ClickTab(CDuiTabCtrl* tabs, int index) {
        const CPoint centre = TabCentre(tabs, index);
        Move(centre.x, centre.y);
        Click(centre.x, centre.y);
    }

    testsupport::RecordingHandler m_handler;
};

TEST_F(DuiTabCtrlUiTest, LoadsTabsFromTheLayout) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    // The repeated name adds nothing.
    ASSERT_EQ(tabs->GetItemCount(), 4);
    const CRect expected[] = {{0, 0, 80, 24}, {80, 0, 160, 24}, {160, 0, 240, 24}, {0, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->GetItem(i).rc, expected[i]) << i;
        EXPECT_EQ(tabs->GetItem(i).nItemID, i) << i;
    }
    EXPECT_EQ(tabs->GetItem(3).bVisible, 0);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(PanelShown(tabs, 0));
    EXPECT_FALSE(PanelShown(tabs, 1));
    // Content panels are the tabs' nodes, placed by their own "pos".
    EXPECT_EQ(CRect(tabs->GetItem(0).pControl->GetRect()), CRect(0, 25, 400, 300));
    EXPECT_NE(tabs->GetItem(0).pControl->GetControl(L"quotes.fill"), nullptr);
    EXPECT_EQ(tabs->GetItem(0).strXml.rfind(L"<tab name=\"quotes\"", 0), 0u);

    // Theme "1": border #2DB6FF over black for the hovered tab, #006D9D
    // filled for the selected one, #000000 for a normal one.
    Move(120, 12);
    const platform::Surface picture = Picture();
    EXPECT_EQ(Opaque(picture.Pixel(8, 20)), 0xFF006D9Du);     // selected
    EXPECT_EQ(Opaque(picture.Pixel(88, 20)), 0xFF000000u);    // hovered: black fill
    EXPECT_EQ(Opaque(picture.Pixel(80, 12)), 0xFF2DB6FFu);    // hovered: its border
    EXPECT_EQ(Opaque(picture.Pixel(168, 20)), 0xFF000000u);   // normal
    EXPECT_EQ(Opaque(picture.Pixel(200, 100)), 0xFF3070C0u);  // the quotes panel
    EXPECT_TRUE(WritePicture("DuiTabCtrlLoaded"));
}

TEST_F(DuiTabCtrlUiTest, ClickingSwitchesTabsAndPanels) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    ClickTab(tabs, 1);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(tabs->GetHoverItem(), -1);
    EXPECT_FALSE(PanelShown(tabs, 0));
    EXPECT_TRUE(PanelShown(tabs, 1));
    EXPECT_EQ(Opaque(Picture().Pixel(200, 100)), 0xFF40A040u);

    // The selected tab again: nothing is sent.
    ClickTab(tabs, 1);
    // The outlink tab reports its index and keeps the selection.
    ClickTab(tabs, 2);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_TRUE(PanelShown(tabs, 1));
    ClickTab(tabs, 0);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(TabEvents(), (std::vector<std::pair<UINT, WPARAM>>{{1, 1}, {1, 2}, {1, 0}}));
    EXPECT_EQ(Opaque(Picture().Pixel(8, 20)), 0xFF006D9Du);
    EXPECT_TRUE(WritePicture("DuiTabCtrlSwitched"));
}

TEST_F(DuiTabCtrlUiTest, KeysReachOnlyTheSelectedContent) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    auto keyClicks = [&](const wchar_t* name) {
        int count = 0;
        for (const RecordedEvent& event : m_handler.events) {
            count += event.name == name && event.message == 2 ? 1 : 0;
        }
        return count;
    };
    EXPECT_TRUE(tabs->OnKeyDown(VK_F5, 1, 0));
    EXPECT_EQ(keyClicks(L"quotes.key"), 1);
    EXPECT_EQ(keyClicks(L"orders.key"), 0);
    tabs->SelectItem(1);
    EXPECT_TRUE(tabs->OnKeyDown(VK_F5, 1, 0));
    EXPECT_EQ(keyClicks(L"quotes.key"), 1);
    EXPECT_EQ(keyClicks(L"orders.key"), 1);
}

TEST_F(DuiTabCtrlUiTest, IncludedTabsContinueTheIds) {
    WriteFile("xml/more_tabs.xml", R"(<?xml version="1.0"?>
<tabctrl><tab name="a" title="A"/><tab name="b" title="B"/></tabctrl>)");
    WriteIndex("<res type=\"xml\" name=\"more_tabs\" file=\"xml\\more_tabs.xml\"/>\n");
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50">
    <tab name="first" title="First"/>
    <tab tabxml="more_tabs"/>
    <tab name="last" title="Last"/>
  </tabctrl>
</body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetItemCount(), 4);
    EXPECT_EQ(tabs->GetItem(1).strName, L"a");
    EXPECT_EQ(tabs->GetItem(3).strName, L"last");
    EXPECT_EQ(tabs->GetItem(3).nItemID, 3);
    EXPECT_EQ(tabs->GetItem(3).rc, CRect(150, 0, 200, 20));
}

TEST_F(DuiTabCtrlUiTest, ItemWidthsFitTheStrip) {
    struct Case {
        const wchar_t* widths;
        int tabs;
        int expected;
    };
    const Case cases[] = {
        {L"item-width=\"150\" item-width-min=\"60\"", 4, 100},  // shrink to 400 / 4
        {L"item-width=\"150\" item-width-min=\"60\"", 8, 60},   // never below the minimum
        {L"item-width=\"70\" item-width-min=\"60\"", 4, 70},    // fits as it is
        {L"", 2, 33},                                           // each its own width
    };
    for (const Case& c : cases) {
        std::wstring layout = std::wstring(LR"(<dlg width="400" height="300"><body><tabctrl name="tabs" )") +
                              L"pos=\"0,0,-0,-0\" tab-height=\"20\" " + c.widths + L">";
        for (int i = 0; i < c.tabs; ++i) {
            layout += L"<tab name=\"t" + std::to_wstring(i) + L"\" custom-width=\"33\"/>";
        }
        layout += L"</tabctrl></body></dlg>";
        CDuiTabCtrl* tabs = OpenTabs(layout);
        ASSERT_NE(tabs, nullptr) << c.widths;
        EXPECT_EQ(tabs->GetItem(c.tabs - 1).rc.Width(), c.expected) << c.widths << " " << c.tabs;
        EXPECT_EQ(tabs->GetItem(c.tabs - 1).rc.left, (c.tabs - 1) * c.expected) << c.widths;
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

TEST_F(DuiTabCtrlUiTest, SeparatorsAndSpacesBetweenTabs) {
    WriteFile("sep.png", test::AsString(test::MakeSolidPng(4, 20, 0xFF808080u)));
    WriteIndex("<res type=\"img\" name=\"SEP\" file=\"sep.png\"/>\n");
    for (const wchar_t* gap : {L"img-sep=\"skin:SEP\"", L"space=\"4\""}) {
        CDuiTabCtrl* tabs = OpenTabs(std::wstring(LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50" )") +
                                     gap +
                                     LR"(>
    <tab name="a"/><tab name="b"/><tab name="c"/>
  </tabctrl></body></dlg>)");
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->GetItem(1).rc.left, 54) << gap;
        EXPECT_EQ(tabs->GetItem(2).rc.left, 108) << gap;
        ASSERT_EQ(tabs->GetSeparators().size(), 2u);
        const bool image = std::wstring(gap).find(L"img-sep") != std::wstring::npos;
        EXPECT_EQ(tabs->GetSeparators()[0], image ? CRect(50, 0, 54, 20) : CRect()) << gap;
        if (image) {
            EXPECT_EQ(Opaque(Picture().Pixel(52, 10)), 0xFF808080u);
        }
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

TEST_F(DuiTabCtrlUiTest, HiddenAndActiveTabsChooseTheSelection) {
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50">
    <tab name="a" visible="0"/><tab name="b"/><tab name="c" active="true"/><tab name="d" active="true"/>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetCurSel(), 3);  // the later "active" wins
    EXPECT_EQ(tabs->GetItem(1).rc.left, 0);
    // Deleting the selected last tab falls back to the last visible one.
    tabs->DeleteItem(3);
    EXPECT_EQ(tabs->GetItemCount(), 3);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_TRUE(PanelShown(tabs, 2));
    tabs->DeleteItemByName(L"c");
    EXPECT_EQ(tabs->GetCurSel(), 1);
    tabs->DeleteItem(7);  // out of range: nothing
    tabs->DeleteItemByName(L"nobody");
    EXPECT_EQ(tabs->GetItemCount(), 2);
    EXPECT_EQ(tabs->AddNewTab(L"view", 0), 1);
    EXPECT_EQ(tabs->GetItemCount(), 2);
}

TEST_F(DuiTabCtrlUiTest, ATabButtonPressReportsWithoutSelecting) {
    WriteFile("close.png", test::AsString(test::MakeSolidPng(40, 10, 0xFFFF0000u)));
    WriteIndex("<res type=\"img\" name=\"CLOSE\" file=\"close.png\"/>\n");
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="24" item-width="80" img-tabbtn="skin:CLOSE" tabbtnpos="-15,3">
    <tab name="a" title="A"/><tab name="b" title="B"/>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    // "-15,3": 15 from the tab's right edge, 3 + 3 below its top.
    EXPECT_EQ(tabs->GetItem(1).rcButton, CRect(145, 6, 155, 16));
    Move(150, 10);
    EXPECT_EQ(tabs->GetItem(1).buttonState, 1);
    Click(150, 10);
    EXPECT_EQ(tabs->GetItem(1).buttonState, 2);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(TabEvents(), (std::vector<std::pair<UINT, WPARAM>>{{6, 1}}));
    EXPECT_EQ(Opaque(Picture().Pixel(150, 10)), 0xFFFF0000u);
}

TEST_F(DuiTabCtrlUiTest, TheSwitchSlidesForTheConfiguredTicks) {
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50" animate="1" animate-count="10">
    <tab name="a" pos="0,20,-0,-0"><rect pos="0,0,-0,-0" color="FF3070C0"/></tab>
    <tab name="b" pos="0,20,-0,-0"><rect pos="0,0,-0,-0" color="FF40A040"/></tab>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    for (int target : {1, 0}) {
        tabs->SelectItem(target);
        int ticks = 0;
        while (tabs->IsAnimating() && ticks < 100) {
            tabs->OnControlTimer();
            ++ticks;
            if (ticks == 5) {
                // Halfway: both panels show, the new one entering.
                const platform::Surface picture = Picture();
                const std::uint32_t left = Opaque(picture.Pixel(10, 100));
                const std::uint32_t right = Opaque(picture.Pixel(390, 100));
                EXPECT_NE(left, right) << target;
                if (target == 1) {
                    WritePicture("DuiTabCtrlSliding");
                }
            }
        }
        EXPECT_EQ(ticks, 10) << target;
        EXPECT_FALSE(tabs->OnControlTimer());
    }
}

TEST_F(DuiTabCtrlUiTest, DeferredContentIsBuiltOnFirstSelection) {
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50" optimization="1">
    <tab name="a" pos="0,20,-0,-0"><rect name="a.fill" pos="0,0,-0,-0" color="FF3070C0"/></tab>
    <tab name="b" pos="0,20,-0,-0"><rect name="b.fill" pos="0,0,-0,-0" color="FF40A040"/></tab>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    EXPECT_NE(tabs->GetItem(0).pControl->GetControl(L"a.fill"), nullptr);
    EXPECT_EQ(tabs->GetItem(1).pControl->GetControl(L"b.fill"), nullptr);
    tabs->SelectItem(1);
    EXPECT_NE(tabs->GetItem(1).pControl->GetControl(L"b.fill"), nullptr);
    EXPECT_EQ(Opaque(Picture().Pixel(200, 100)), 0xFF40A040u);
}

TEST_F(DuiTabCtrlUiTest, AKeptTabCopyGrowsWithItsElementsNotWithTheirDepth) {
    // Every tab keeps its node's text for content built later; the first
    // tab's content is built at load, from that copy in the deferred cases.
    struct Case {
        const wchar_t* control;
        const wchar_t* attributes;
    };
    const Case controls[] = {{L"tabctrl", L""}, {L"tabctrl", L" optimization=\"1\""}, {L"functabctrl", L""}};
    for (const Case& c : controls) {
        for (const int depth : {1, 500, 4000}) {
            SCOPED_TRACE(testing::Message() << platform::ToUtf8(c.control) << platform::ToUtf8(c.attributes)
                                            << " depth " << depth);
            WriteIndex(kLogFileEntry);
            const int refusals = CountInLog(DepthRefusal());
            const std::wstring tab =
                LR"(<tab name="deep" pos="0,20,-0,-0">)"
                LR"(<div name="first" pos="0,0,-0,-0" action="a&#10;b &amp; c"/>)" +
                NestedDivs(L"d", depth) + L"</tab>";
            ASSERT_NE(OpenDialog(std::wstring(LR"(<dlg width="400" height="300"><body><)") + c.control +
                                 LR"( name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50")" +
                                 c.attributes + L">" + tab + L"</" + c.control + L"></body></dlg>"),
                      nullptr);
            auto* tabs = FindAs<CDuiTabCtrl>(L"tabs");
            ASSERT_NE(tabs, nullptr);
            auto* functionTabs = dynamic_cast<CFunctionTabCtrl*>(tabs);
            const std::wstring& kept =
                functionTabs != nullptr ? functionTabs->GetFunctionTab(0).strXml : tabs->GetItem(0).strXml;
            EXPECT_LE(kept.size(), tab.size());
            // Read back, the copy gives the same content: the body, the
            // control and its tab are three levels of the bound.
            const int reachable = DuiSystem::kMaxXmlDepth - 2;
            EXPECT_EQ(CountNamed(L"d"), std::min(depth, reachable));
            EXPECT_EQ(CountInLog(DepthRefusal()), refusals + (depth > reachable ? 1 : 0));
            ASSERT_NE(Find(L"first"), nullptr);
            EXPECT_EQ(Find(L"first")->GetAction(), L"a\nb & c");
            m_dialog->DestroyWindow();
            m_dialog = nullptr;
        }
    }
}

TEST_F(DuiTabCtrlUiTest, TheSelectionIsSavedAndRestored) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    ClickTab(tabs, 1);
    rapidjson::Document document(rapidjson::kObjectType);
    tabs->SaveState(document, document.GetAllocator());
    const std::string saved = Compact(document);
    EXPECT_EQ(saved.rfind(R"({"tabs":{"select":1,)", 0), 0u) << saved;
    m_dialog->DestroyWindow();
    m_handler.events.clear();

    tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->LoadState(document);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_TRUE(PanelShown(tabs, 1));
    EXPECT_EQ(TabEvents(), (std::vector<std::pair<UINT, WPARAM>>{{1, 1}}));  // as a click does

    for (const char* text : {R"({"tabs":{"select":-1}})", R"({"tabs":{"select":99}})",
                             R"({"tabs":{"select":"0"}})", R"({"other":{"select":0}})"}) {
        rapidjson::Document state;
        state.Parse(text);
        tabs->LoadState(state);
        EXPECT_EQ(tabs->GetCurSel(), 1) << text;
    }
    // A hidden control saves nothing.
    tabs->SetAttribute(L"show", L"0", FALSE);
    rapidjson::Document hidden(rapidjson::kObjectType);
    tabs->SaveState(hidden, hidden.GetAllocator());
    EXPECT_EQ(Compact(hidden), "{}");
}

TEST_F(DuiTabCtrlUiTest, TheStateKeyIsTheNameInTheAnsiCodePage) {
    ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
  <tabctrl name="分頁" pos="0,0,-0,-0" tab-height="24" item-width="80">
    <tab name="a" title="A" pos="0,25,-0,-0"><rect pos="0,0,-0,-0" color="FF3070C0"/></tab>
    <tab name="b" title="B" pos="0,25,-0,-0"><rect pos="0,0,-0,-0" color="FF40A040"/></tab>
  </tabctrl>
</body></dlg>)"),
              nullptr);
    auto* tabs = FindAs<CDuiTabCtrl>(L"分頁");
    ASSERT_NE(tabs, nullptr);
    // CP950: "分頁" is A4 C0 AD B6.
    rapidjson::Document document;
    document.Parse("{\"\xA4\xC0\xAD\xB6\":{\"select\":1}}");
    ASSERT_FALSE(document.HasParseError());
    tabs->LoadState(document);
    EXPECT_EQ(tabs->GetCurSel(), 1);

    rapidjson::Document saved(rapidjson::kObjectType);
    tabs->SaveState(saved, saved.GetAllocator());
    EXPECT_EQ(Compact(saved).rfind("{\"\xA4\xC0\xAD\xB6\":{\"select\":1", 0), 0u) << Compact(saved);
}

TEST_F(DuiTabCtrlUiTest, ATabNameWrittenTwiceInTheStateReadsItsFirstMember) {
    ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="24" item-width="80">
    <tab name="a" title="A" pos="0,25,-0,-0"><edit name="e" pos="0,0,100,20"/></tab>
    <tab name="b" title="B" pos="0,25,-0,-0"><edit name="f" pos="0,0,100,20"/></tab>
  </tabctrl>
</body></dlg>)"),
              nullptr);
    auto* tabs = FindAs<CDuiTabCtrl>(L"tabs");
    auto* first = FindAs<CDuiEdit>(L"e");
    auto* second = FindAs<CDuiEdit>(L"f");
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    rapidjson::Document document;
    document.Parse(
        R"({"tabs":{"a":{"e":{"text":"one"}},"b":{"f":{"text":"three"}},"a":{"e":{"text":"two"}}}})");
    ASSERT_FALSE(document.HasParseError());
    tabs->LoadState(document);
    EXPECT_EQ(first->GetTitle(), CString(L"one"));
    EXPECT_EQ(second->GetTitle(), CString(L"three"));
}

TEST_F(DuiTabCtrlUiTest, AVerticalStripStacksItsTabsDownTheLeft) {
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-type="vertical" tab-width="60" item-height="30" tab-top-pading="5">
    <tab name="a" custom-type="RoundCorner" custom-width="60" pos="61,0,-0,-0"><rect pos="0,0,-0,-0" color="FF3070C0"/></tab>
    <tab name="b" custom-type="RoundCorner" custom-width="60" pos="61,0,-0,-0"><rect pos="0,0,-0,-0" color="FF40A040"/></tab>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetItem(0).rc, CRect(0, 5, 60, 35));
    EXPECT_EQ(tabs->GetItem(1).rc, CRect(0, 35, 60, 65));
    // RoundCorner images are as high as "tab-height" says; none here, so the
    // tabs have no image and show the background.
    ClickTab(tabs, 1);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(Opaque(Picture().Pixel(200, 150)), 0xFF40A040u);
    EXPECT_TRUE(WritePicture("DuiTabCtrlVertical"));
}

TEST_F(DuiTabCtrlUiTest, ACutTitleIsMarkedForItsTooltip) {
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="40" fontname="DejaVu Sans">
    <tab name="long" title="A title far too long for forty pixels"/><tab name="short" title="Ok"/>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    Picture();
    EXPECT_EQ(tabs->GetItem(0).bNeedTip, 1);
    EXPECT_EQ(tabs->GetItem(1).bNeedTip, 0);
}

TEST_F(DuiTabCtrlUiTest, NoTabsZeroSizesAndZeroCountsAreHarmless) {
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,0,0" animate="1" animate-count="0" item-width-min="10"/>
</body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->SelectItem(0), 0);
    EXPECT_FALSE(tabs->OnControlTimer());
    tabs->SetItemWidth(50, 10, TRUE);
    Picture();
    m_dialog->DestroyWindow();

    tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50" animate="1" animate-count="0">
    <tab name="a"/><tab name="b"/>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    tabs->SelectItem(1);
    int ticks = 0;
    while (tabs->IsAnimating() && ticks < 1000) {
        tabs->OnControlTimer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 1);  // a count below one slides in one tick
    Picture();
}

// A content panel stand-in that counts how often it is marked for redraw
// and shown or hidden.
class TabPanelProbe : public CControlBase {
public:
    using CControlBase::CControlBase;
    void SetUpdate(BOOL update, COLORREF unused) override {
        ++marks;
        CControlBase::SetUpdate(update, unused);
    }
    void SetVisible(BOOL visible) override {
        ++visibilityChanges;
        CControlBase::SetVisible(visible);
    }
    int marks = 0;
    int visibilityChanges = 0;
};

// A tab added by code with a panel of its own.
void AddCodeTab(CDuiTabCtrl* tabs, int id, int width, int index = -1) {
    CControlBase* panel = tabs->CreateContentPanel(L"div");
    tabs->AddControl(panel);
    CString name;
    name.Format(L"code%d", id);
    tabs->InsertImageItem(index, id, name, L"T", CString(), CString(), panel, -1, 0, width);
}

// Tabs added one by one in a strip whose tabs keep their own widths, where
// every insertion fits the strip again and settles the panels: an earlier
// tab's panel is marked for redraw and hidden a fixed number of times, not
// once per tab added. Once drawn, the content is marked again by the next
// insertion.
TEST_F(DuiTabCtrlUiTest, AddingTabsTouchesEarlierPanelsAFixedNumberOfTimes) {
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20"><tab name="first" custom-width="30"/></tabctrl>
</body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    auto* probe = new TabPanelProbe(m_dialog->GetSafeHwnd(), tabs);
    tabs->AddControl(probe);
    tabs->InsertImageItem(-1, 1, L"probe", L"Probe", CString(), CString(), probe, -1, 0, 30);
    probe->marks = 0;
    probe->visibilityChanges = 0;
    for (int id = 2; id < 42; ++id) {
        AddCodeTab(tabs, id, 30);
    }
    EXPECT_LE(probe->marks, 2);
    EXPECT_LE(probe->visibilityChanges, 2);
    EXPECT_FALSE(probe->GetVisible());
    EXPECT_TRUE(PanelShown(tabs, 0));
    EXPECT_FALSE(PanelShown(tabs, 40));
    EXPECT_EQ(tabs->GetItem(41).rc, CRect(41 * 30, 0, 42 * 30, 20));
    EXPECT_EQ(tabs->GetCurrentItemWidth(), 30);
    Picture();
    const int marks = probe->marks;
    AddCodeTab(tabs, 42, 30);
    EXPECT_GT(probe->marks, marks);
}

// Tabs added by code, at the end and in the middle, stand where a layout of
// the whole strip puts them, whatever sizes the strip gives its tabs.
TEST_F(DuiTabCtrlUiTest, AddedTabsStandWhereAWholeLayoutPutsThem) {
    WriteFile("sep.png", test::AsString(test::MakeSolidPng(4, 20, 0xFF808080u)));
    WriteFile("close.png", test::AsString(test::MakeSolidPng(40, 10, 0xFFFF0000u)));
    WriteIndex(
        "<res type=\"img\" name=\"SEP\" file=\"sep.png\"/>\n"
        "<res type=\"img\" name=\"CLOSE\" file=\"close.png\"/>\n");
    const wchar_t* strips[] = {
        L"tab-height=\"20\"",
        L"tab-height=\"20\" item-width=\"50\" img-sep=\"skin:SEP\"",
        L"tab-height=\"20\" item-width=\"150\" item-width-min=\"20\" space=\"3\"",
        L"tab-height=\"20\" tab-left-pading=\"7\" img-tabbtn=\"skin:CLOSE\" tabbtnpos=\"-15,3\"",
        L"",
        L"tab-type=\"vertical\" tab-width=\"60\"",
        L"tab-type=\"vertical\" tab-width=\"60\" item-height=\"30\" space=\"2\"",
    };
    for (const wchar_t* strip : strips) {
        CDuiTabCtrl* tabs = OpenTabs(std::wstring(LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" )") +
                                     strip +
                                     LR"(>
    <tab name="a" custom-width="40"/><tab name="b" custom-width="0" visible="0"/><tab name="c" custom-width="25"/>
  </tabctrl></body></dlg>)");
        ASSERT_NE(tabs, nullptr) << strip;
        for (int id = 3; id < 15; ++id) {
            AddCodeTab(tabs, id, 10 + id * 3, id % 4 == 0 ? id / 2 : -1);
        }
        struct Placed {
            CRect tab;
            CRect button;
        };
        std::vector<Placed> added;
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            added.push_back({tabs->GetItem(i).rc, tabs->GetItem(i).rcButton});
        }
        const std::vector<CRect> separators = tabs->GetSeparators();
        const int itemWidth = tabs->GetCurrentItemWidth();
        const int tabHeight = tabs->GetTabHeight();
        const int tabWidth = tabs->GetTabWidth();
        // The same rectangle again: every tab is laid out anew.
        const CRect rect(tabs->GetRect());
        tabs->SetControlRect(rect.left, rect.top, rect.right, rect.bottom);
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            EXPECT_EQ(tabs->GetItem(i).rc, added[static_cast<size_t>(i)].tab) << strip << " " << i;
            EXPECT_EQ(tabs->GetItem(i).rcButton, added[static_cast<size_t>(i)].button) << strip << " " << i;
        }
        EXPECT_EQ(tabs->GetSeparators(), separators) << strip;
        EXPECT_EQ(tabs->GetCurrentItemWidth(), itemWidth) << strip;
        EXPECT_EQ(tabs->GetTabHeight(), tabHeight) << strip;
        EXPECT_EQ(tabs->GetTabWidth(), tabWidth) << strip;
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

TEST_F(DuiTabCtrlUiTest, PresetThemesAndColourLists) {
    struct Preset {
        const wchar_t* given;
        const wchar_t* result;
    };
    const Preset presets[] = {
        {L"", L"<#5B6164, #000000>, <#2DB6FF, #000000>, <#0C8BCF, #0C8BCF>"},
        {L"0", L"<#5B6164, #000000>, <#2DB6FF, #000000>, <#0C8BCF, #0C8BCF>"},
        {L"1", L"<#5B6164, #000000>, <#2DB6FF, #000000>, <#006D9D, #006D9D>"},
        {L"2", L"<#5B6164, #1A2125>, <#2DB6FF, #1A2125>, <#0C8BCF, #0C8BCF>"},
        {L"3", L"3"},
    };
    for (const Preset& p : presets) {
        CString list = p.given;
        CDuiTabCtrl::SetPresetColors(list);
        EXPECT_EQ(list, p.result) << p.given;
    }
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50">
    <tab name="five" custom-type="RcEdge" custom-color="#111111,#222222,#333333,#444444,#555555"/>
    <tab name="seven" custom-type="RcEdge" custom-color="1,2,3,4,5,6,7"/>
    <tab name="six" custom-type="RcEdge_OffBottom" custom-color="FF0000,00FF00,0000FF,FFFF00,00FFFF,FF00FF"/>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetItem(0).pImage, nullptr);
    EXPECT_EQ(tabs->GetItem(1).pImage, nullptr);
    ASSERT_NE(tabs->GetItem(2).pImage, nullptr);
    EXPECT_EQ(tabs->GetItem(2).nFrameWidth, 50);
}

// Whoever showed a panel, selecting a tab leaves only that tab's panel
// shown, and so does a layout that code asks for.
TEST_F(DuiTabCtrlUiTest, ASelectionHidesEveryOtherPanelWhoeverShowedIt) {
    for (const wchar_t* control : {L"tabctrl", L"functabctrl"}) {
        SCOPED_TRACE(platform::ToUtf8(control));
        CDuiTabCtrl* tabs =
            OpenTabs(std::wstring(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body><)") + control +
                     LR"( name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50">
    <tab name="a" pos="0,20,-0,-0"><rect pos="0,0,-0,-0" color="FF3070C0"/></tab>
    <tab name="b" pos="0,20,-0,-0"><rect pos="0,0,-0,-0" color="FF40A040"/></tab>
    <tab name="c" pos="0,20,-0,-0"><rect pos="0,0,-0,-0" color="FFC03030"/></tab>
  </)" + control + L"></body></dlg>");
        ASSERT_NE(tabs, nullptr);
        tabs->SelectItem(1);
        tabs->GetItem(2).pControl->SetControlVisible(TRUE);
        tabs->SelectItem(0);
        EXPECT_TRUE(PanelShown(tabs, 0));
        EXPECT_FALSE(PanelShown(tabs, 1));
        EXPECT_FALSE(PanelShown(tabs, 2));
        EXPECT_EQ(Opaque(Picture().Pixel(200, 150)), 0xFF3070C0u);

        tabs->SelectItem(1);
        tabs->GetItem(0).pControl->SetControlVisible(TRUE);
        tabs->RecalcLayout();
        EXPECT_FALSE(PanelShown(tabs, 0));
        EXPECT_TRUE(PanelShown(tabs, 1));
        EXPECT_FALSE(PanelShown(tabs, 2));
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

// A tab added by code with a probe for its panel.
TabPanelProbe* AddProbeTab(CDuiTabCtrl* tabs, HWND window, int id, const wchar_t* name) {
    auto* probe = new TabPanelProbe(window, tabs);
    tabs->AddControl(probe);
    tabs->InsertImageItem(-1, id, name, name, CString(), CString(), probe, -1, 0, 30);
    return probe;
}

// Files named by tab nodes that the control is reading, loaded or refused,
// leave the panels to one settling at the end: an earlier panel, the
// selected one or another, is shown or hidden a fixed number of times, not
// for every file.
TEST_F(DuiTabCtrlUiTest, IncludedFilesTouchEarlierPanelsAFixedNumberOfTimes) {
    std::string outer = R"(<?xml version="1.0"?><tabctrl>)";
    for (int i = 0; i < 20; ++i) {
        // The second names the file that is loading: refused.
        outer += R"(<tab tabxml="one_tab"/><tab tabxml="outer_tabs"/>)";
    }
    WriteFile("xml/outer_tabs.xml", outer + "</tabctrl>");
    WriteFile("xml/one_tab.xml",
              R"(<?xml version="1.0"?><tabctrl><tab title="1" custom-width="30"/></tabctrl>)");
    WriteIndex(R"(<res type="xml" name="outer_tabs" file="xml\outer_tabs.xml"/>
<res type="xml" name="one_tab" file="xml\one_tab.xml"/>
)");
    // Tabs that keep their own widths: every tab added lays the strip out
    // and settles the panels.
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20"><tab name="first" custom-width="30"/></tabctrl>
</body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    TabPanelProbe* selected = AddProbeTab(tabs, m_dialog->GetSafeHwnd(), 1, L"selected");
    TabPanelProbe* other = AddProbeTab(tabs, m_dialog->GetSafeHwnd(), 2, L"other");
    tabs->SelectItem(1);
    selected->visibilityChanges = 0;
    other->visibilityChanges = 0;
    EXPECT_EQ(tabs->LoadTabXml(L"outer_tabs"), 1);
    ASSERT_EQ(tabs->GetItemCount(), 23);
    // Hidden with every panel, shown by the first file's layout, shown
    // again at the end and by the layout after it.
    EXPECT_LE(selected->visibilityChanges, 4);
    EXPECT_LE(other->visibilityChanges, 2);
    EXPECT_TRUE(selected->GetVisible());
    EXPECT_FALSE(other->GetVisible());
    EXPECT_FALSE(PanelShown(tabs, 0));
    for (int i = 3; i < 23; ++i) {
        EXPECT_FALSE(PanelShown(tabs, i)) << i;
        EXPECT_EQ(tabs->GetItem(i).rc, CRect(i * 30, 0, i * 30 + 30, 20)) << i;
    }
}

// Tabs from included files, among files that are refused or missing, give
// the strip, the selection and the panels that the same tabs written out
// in the layout give.
TEST_F(DuiTabCtrlUiTest, IncludedTabsStandAsTheSameTabsWrittenOut) {
    const std::string included =
        R"(<tab name="x" custom-width="25" active="true"><rect pos="0,0,10,10" color="FF40A040"/></tab>)"
        R"(<tab name="first" custom-width="90"/>)"
        R"(<tab name="y" custom-width="35" visible="0"/><tab custom-width="45"/>)";
    WriteFile("xml/some_tabs.xml",
              R"(<?xml version="1.0"?><tabctrl>)" + included + R"(<tab tabxml="some_tabs"/></tabctrl>)");
    WriteIndex(R"(<res type="xml" name="some_tabs" file="xml\some_tabs.xml"/>
)");
    const std::wstring head =
        LR"(<tab name="first" custom-width="40"><rect pos="0,0,10,10" color="FF3070C0"/></tab>)";
    const std::wstring tail = LR"(<tab name="last" custom-width="20"/>)";
    const std::wstring withFiles =
        head + LR"(<tab tabxml="some_tabs"/><tab tabxml="missing_tabs"/><tab tabxml="some_tabs"/>)" + tail;
    // The file named twice: its named tabs are left out the second time.
    const std::wstring writtenOut =
        head + platform::FromUtf8(included) + LR"(<tab custom-width="45"/>)" + tail;
    const wchar_t* strips[] = {
        L"tab-height=\"20\"",
        L"tab-height=\"20\" item-width=\"150\" item-width-min=\"20\" space=\"3\"",
        L"tab-type=\"vertical\" tab-width=\"60\" item-height=\"30\"",
    };
    struct Result {
        std::vector<CRect> rects;
        std::vector<int> shown;
        std::vector<CString> names;
        int selected = 0;
        std::vector<CRect> separators;
        bool operator==(const Result&) const = default;
    };
    for (const wchar_t* strip : strips) {
        SCOPED_TRACE(platform::ToUtf8(strip));
        Result results[2];
        for (int k = 0; k < 2; ++k) {
            CDuiTabCtrl* tabs =
                OpenTabs(std::wstring(LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" )") +
                         strip + L">" + (k == 0 ? withFiles : writtenOut) + L"</tabctrl></body></dlg>");
            ASSERT_NE(tabs, nullptr);
            Result& result = results[k];
            for (int i = 0; i < tabs->GetItemCount(); ++i) {
                result.rects.push_back(tabs->GetItem(i).rc);
                result.shown.push_back(PanelShown(tabs, i) ? 1 : 0);
                result.names.push_back(tabs->GetItem(i).strName);
            }
            result.selected = tabs->GetCurSel();
            result.separators = tabs->GetSeparators();
            m_dialog->DestroyWindow();
            m_dialog = nullptr;
        }
        EXPECT_EQ(results[0].names.size(), 6u);
        EXPECT_EQ(results[0].selected, 1);
        EXPECT_TRUE(results[0] == results[1]);
    }
}

// A name is left out while a tab has it, wherever the node stands, and is
// free again once its tab is deleted.
TEST_F(DuiTabCtrlUiTest, RepeatedNamesAreLeftOutWhileATabHasThem) {
    WriteFile(
        "xml/named_tabs.xml",
        R"(<?xml version="1.0"?><tabctrl><tab name="b" title="B2"/><tab name="c" title="C"/></tabctrl>)");
    WriteFile(
        "xml/again_tabs.xml",
        R"(<?xml version="1.0"?><tabctrl><tab name="a" title="A2"/><tab name="c" title="C2"/></tabctrl>)");
    WriteIndex(R"(<res type="xml" name="named_tabs" file="xml\named_tabs.xml"/>
<res type="xml" name="again_tabs" file="xml\again_tabs.xml"/>
)");
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50">
    <tab name="a" title="A"/><tab name="b" title="B"/><tab name="a" title="A3"/><tab tabxml="named_tabs"/>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    auto titles = [&] {
        std::wstring text;
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            text += std::wstring(tabs->GetItem(i).strText.GetString()) + L" ";
        }
        return platform::ToUtf8(text);
    };
    EXPECT_EQ(titles(), "A B C ");
    EXPECT_EQ(tabs->GetItem(2).nItemID, 2);
    tabs->DeleteItemByName(L"a");
    EXPECT_EQ(tabs->FindItemByName(L"a"), -1);
    tabs->LoadTabXml(L"again_tabs");
    EXPECT_EQ(titles(), "B C A2 ");
    EXPECT_EQ(tabs->FindItemByName(L"a"), 2);
    EXPECT_EQ(tabs->FindItemByName(L"c"), 1);
    EXPECT_EQ(tabs->FindItemByName(L""), -1);
}

// Deleting tabs one by one, in a strip that fits its tabs again at every
// deletion: another tab's panel is hidden a fixed number of times, not once
// per deletion, and the tabs left stand where a whole layout puts them.
TEST_F(DuiTabCtrlUiTest, DeletingTabsTouchesOtherPanelsAFixedNumberOfTimes) {
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="150" item-width-min="5">
    <tab name="first" custom-width="30"/></tabctrl>
</body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    TabPanelProbe* probe = AddProbeTab(tabs, m_dialog->GetSafeHwnd(), 1, L"probe");
    for (int id = 2; id < 42; ++id) {
        AddCodeTab(tabs, id, 30);
    }
    probe->visibilityChanges = 0;
    for (int id = 41; id >= 4; --id) {
        if (id % 2 == 0) {
            tabs->DeleteItem(id);
        } else {
            CString name;
            name.Format(L"code%d", id);
            tabs->DeleteItemByName(name);
        }
    }
    ASSERT_EQ(tabs->GetItemCount(), 4);
    EXPECT_LE(probe->visibilityChanges, 1);
    EXPECT_FALSE(probe->GetVisible());
    EXPECT_TRUE(PanelShown(tabs, 0));
    EXPECT_FALSE(PanelShown(tabs, 3));
    std::vector<CRect> placed;
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
        placed.push_back(tabs->GetItem(i).rc);
    }
    EXPECT_EQ(placed[3], CRect(300, 0, 400, 20));
    const CRect rect(tabs->GetRect());
    tabs->SetControlRect(rect.left, rect.top, rect.right, rect.bottom);
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
        EXPECT_EQ(tabs->GetItem(i).rc, placed[static_cast<size_t>(i)]) << i;
    }
    // The selected tab deleted, the tab after it takes its place and shows.
    tabs->DeleteItem(0);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(probe->GetVisible());
    EXPECT_FALSE(PanelShown(tabs, 1));
}

// A strip tab whose frame would start past the integer range names no frame
// of the control's image and draws none; a near one draws its frame.
TEST_F(DuiTabCtrlUiTest, AStripFrameFarPastTheImageDrawsNothing) {
    WriteFile("strip.png", test::AsString(test::MakeSolidPng(90, 20, 0xFF3070C0u)));
    WriteIndex("<res type=\"img\" name=\"STRIP\" file=\"strip.png\"/>\n");
    CDuiTabCtrl* tabs = OpenTabs(
        LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
  <tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50" image="skin:STRIP">
    <tab name="a" img-index="1"/><tab name="b" img-index="2000000000"/><tab name="c" img-index="-2000000000"/>
  </tabctrl></body></dlg>)");
    ASSERT_NE(tabs, nullptr);
    const platform::Surface picture = Picture();
    EXPECT_EQ(Opaque(picture.Pixel(25, 10)), 0xFF3070C0u);
    EXPECT_EQ(Opaque(picture.Pixel(75, 10)), 0xFFFFFFFFu);
    EXPECT_EQ(Opaque(picture.Pixel(125, 10)), 0xFFFFFFFFu);
}

// A tab's panel taken out by its address leaves nothing of itself behind: a
// panel made later at its address (the heap gives a freed block of a size
// back first) is not hidden as the tabs change, shown or not.
TEST_F(DuiTabCtrlUiTest, APanelMadeWhereARemovedTabPanelWasIsNotTakenForIt) {
    struct Case {
        const char* name;
        int removed;  // the tab whose panel goes
    };
    const Case cases[] = {{"a hidden panel", 1}, {"the shown panel", 0}};
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->SelectItem(0);
        CControlBase* panel = tabs->GetItem(c.removed).pControl;
        ASSERT_NE(panel, nullptr);
        const void* freed = panel;
        tabs->RemoveControl(panel);
        EXPECT_EQ(tabs->GetItem(c.removed).pControl, nullptr);
        CControlBase* reused = nullptr;
        for (int i = 0; i < 64 && reused == nullptr; ++i) {
            CControlBase* control = DuiSystem::CreateControlByName(L"div", nullptr, tabs);
            ASSERT_NE(control, nullptr);
            tabs->AddControl(control);
            control->SetVisible(TRUE);
            if (control == freed) {
                reused = control;
            }
        }
        // A heap that keeps freed blocks apart (the address sanitizer's)
        // gives none back: the tabs then must not touch the freed panel.
        for (const int select : {1, 0, 1}) {
            tabs->SelectItem(select);
            if (reused != nullptr) {
                EXPECT_TRUE(reused->GetVisible()) << select;
            }
        }
    }
}

}  // namespace
