// The function tab control in a headless dialog: views built when their tab
// is entered and torn down when it is left with their handler's state kept
// in between, the special views built once, the main-order messages to the
// main window, new views given to a tab from the template, deleted tabs and
// restored selections.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/ContainerDialogTest.h"
#include "support/MadeUpImages.h"
#include "ui/containers/FunctionTabCtrl.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/IDuiDialogBuilder.h"

namespace {

// What the views' handlers did, in order: "made:<panel>:<key>",
// "restored:<panel>:<value>".
std::vector<std::wstring> g_viewLog;

// A view's handler whose state is one number.
class ViewHandler : public CDuiHandler {
public:
    explicit ViewHandler(std::wstring panel) : m_panel(std::move(panel)) {}
    void SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override {
        value.SetObject();
        value.AddMember("value", number, allocator);
    }
    void LoadState(const rapidjson::Value& value) override {
        if (value.IsObject() && value.HasMember("value") && value["value"].IsInt()) {
            number = value["value"].GetInt();
        }
        g_viewLog.push_back(L"restored:" + m_panel + L":" + std::to_wstring(number));
    }
    int number = 0;

private:
    std::wstring m_panel;
};

// A dialog that makes a ViewHandler for "ViewHandler" and records the
// main-order messages it is posted.
class ViewDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;
    void CreatePanelHandler(CControlBase* panel, const CString& handlerName) override {
        if (handlerName != L"ViewHandler") {
            return;
        }
        auto* handler = new ViewHandler(std::wstring(panel->GetName().GetString()));
        DuiSystem::AddDuiHandler(handler);
        g_viewLog.push_back(L"made:" + std::wstring(panel->GetName().GetString()) + L":" +
                            std::wstring(GetCreateParam().GetString()));
        panel->SetDuiHandler(handler);
    }
    static std::vector<UINT> posted;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == kMainOrderViewEntered || message == kMainOrderViewLeft) {
            posted.push_back(message);
        }
        return CDlgBase::OnWndMsg(message, wParam, lParam, result);
    }
};
std::vector<UINT> ViewDialog::posted;

class ViewDialogBuilder : public IDuiDialogBuilder {
public:
    CDlgBase* CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString&,
                              const CString&) override {
        return new ViewDialog(templateId, parent, activate);
    }
};

const std::wstring kFunctionTabs =
    LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
  <functabctrl name="tabs" pos="0,0,-0,-0" tab-height="24" item-width="80" fontname="DejaVu Sans">
    <tab name="tab.a" title="A" custom-type="TopRound" pos="0,25,-0,-0"><div name="view.a" pos="0,0,-0,-0" xml="view_a"/></tab>
    <tab name="tab.b" title="B" custom-type="TopRound" pos="0,25,-0,-0"><div name="view.b" pos="0,0,-0,-0" xml="view_b"/></tab>
    <tab name="tab.q" title="Query" custom-type="TopRound" pos="0,25,-0,-0"><div name="view.q" pos="0,0,-0,-0" xml="view_stock_trade_query"/></tab>
    <tab name="tab.m" title="Order" custom-type="TopRound" pos="0,25,-0,-0"><div name="view.m" pos="0,0,-0,-0" xml="view_main_order"/></tab>
  </functabctrl>
</body></dlg>)";

std::string ViewFile(const char* colour, const char* title = "") {
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?><div handler="ViewHandler" title=")") +
           title + R"("><rect pos="0,0,-0,-0" color=")" + colour + R"("/></div>)";
}

class FunctionTabCtrlUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        g_viewLog.clear();
        ViewDialog::posted.clear();
        DuiSystem::SetDialogBuilder(&m_builder);
        WriteFile("xml/view_a.xml", ViewFile("FF3070C0"));
        WriteFile("xml/view_b.xml", ViewFile("FF40A040"));
        WriteFile("xml/view_q.xml", ViewFile("FFE0B040"));
        WriteFile("xml/view_m.xml", ViewFile("FFC03030"));
        WriteFile("xml/view_long.xml", ViewFile("FF808080", "Seventeen letters"));
        WriteFile("wide.png", test::AsString(test::MakeSolidPng(360, 24, 0xFF5B6164u)));
        WriteIndex(R"(<res type="xml" name="view_a" file="xml\view_a.xml"/>
<res type="xml" name="view_b" file="xml\view_b.xml"/>
<res type="xml" name="view_stock_trade_query" file="xml\view_q.xml"/>
<res type="xml" name="view_main_order" file="xml\view_m.xml"/>
<res type="xml" name="view_long" file="xml\view_long.xml"/>
<res type="str" name="TabWidth_17" value="IDB_TAB_W17"/>
<res type="img" name="IDB_TAB_W17" file="wide.png"/>
)");
    }
    void TearDown() override {
        ContainerDialogTest::TearDown();
        DuiSystem::SetDialogBuilder(nullptr);
    }
    CFunctionTabCtrl* OpenTabs() {
        if (OpenDialog(kFunctionTabs) == nullptr) {
            return nullptr;
        }
        return FindAs<CFunctionTabCtrl>(L"tabs");
    }
    // The view handler inside a tab's panel, when the view is built.
    static ViewHandler* HandlerOf(CFunctionTabCtrl* tabs, int index) {
        CControlBase* panel = tabs->GetItem(index).pControl;
        for (CControlBase* child : panel->GetControls()) {
            if (child->IsClassName(L"div")) {
                return dynamic_cast<ViewHandler*>(child->GetDuiHandler());
            }
        }
        return nullptr;
    }
    std::vector<UINT> Posted() {
        Display().RunUntilIdle();
        return ViewDialog::posted;
    }

    ViewDialogBuilder m_builder;
};

TEST_F(FunctionTabCtrlUiTest, LoadingBuildsTheSelectedAndTheSpecialViews) {
    CFunctionTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetFunctionTabCount(), 4);
    EXPECT_EQ(tabs->GetFunctionTab(1).strViewName, L"view_b");
    EXPECT_NE(HandlerOf(tabs, 0), nullptr);
    EXPECT_EQ(HandlerOf(tabs, 1), nullptr);  // built when entered
    EXPECT_NE(HandlerOf(tabs, 2), nullptr);  // trade query: built at once
    EXPECT_NE(HandlerOf(tabs, 3), nullptr);  // main order: built at once
    EXPECT_FALSE(tabs->GetItem(3).pControl->GetVisible());
    // The main-order view's handler was made with its behaviour key.
    EXPECT_NE(std::find(g_viewLog.begin(), g_viewLog.end(), L"made:view.m:0pc_v8801"), g_viewLog.end());
    EXPECT_EQ(Posted(), std::vector<UINT>{kMainOrderViewLeft});
    EXPECT_EQ(Picture().Pixel(200, 100) | 0xFF000000u, 0xFF3070C0u);
    EXPECT_TRUE(WritePicture("FunctionTabCtrlLoaded"));
}

TEST_F(FunctionTabCtrlUiTest, SwitchingTearsDownAndRebuildsViewsWithTheirState) {
    CFunctionTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    HandlerOf(tabs, 0)->number = 7;
    g_viewLog.clear();

    const CPoint b = tabs->GetItem(1).rc.CenterPoint();
    Move(b.x, b.y);
    Click(b.x, b.y);
    ASSERT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(HandlerOf(tabs, 0), nullptr);  // A torn down, its panel empty
    EXPECT_EQ(tabs->GetItem(0).pControl->GetControl(L"view.a"), nullptr);
    EXPECT_EQ(tabs->GetItem(0).pControl->GetName(), L"tab.a");
    EXPECT_EQ(tabs->GetFunctionTab(0).strState, R"({"value":7})");
    ASSERT_NE(HandlerOf(tabs, 1), nullptr);
    EXPECT_EQ(Picture().Pixel(200, 100) | 0xFF000000u, 0xFF40A040u);
    HandlerOf(tabs, 1)->number = 3;

    const CPoint a = tabs->GetItem(0).rc.CenterPoint();
    Move(a.x, a.y);
    Click(a.x, a.y);
    ASSERT_NE(HandlerOf(tabs, 0), nullptr);
    EXPECT_EQ(HandlerOf(tabs, 0)->number, 7);
    EXPECT_EQ(tabs->GetFunctionTab(1).strState, R"({"value":3})");
    EXPECT_EQ(g_viewLog, (std::vector<std::wstring>{L"made:view.b:", L"restored:view.b:0", L"made:view.a:",
                                                    L"restored:view.a:7"}));
    EXPECT_EQ(Picture().Pixel(200, 100) | 0xFF000000u, 0xFF3070C0u);
    EXPECT_TRUE(WritePicture("FunctionTabCtrlSwitched"));
}

TEST_F(FunctionTabCtrlUiTest, SpecialViewsStayBuiltAndTheMainOrderIsAnnounced) {
    CFunctionTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    ViewHandler* query = HandlerOf(tabs, 2);
    ViewHandler* order = HandlerOf(tabs, 3);
    query->number = 5;
    Posted();
    ViewDialog::posted.clear();
    for (int index : {2, 0, 3, 2, 3, 1}) {
        tabs->SelectItem(index);
        EXPECT_EQ(HandlerOf(tabs, 2), query) << index;
        EXPECT_EQ(HandlerOf(tabs, 3), order) << index;
    }
    EXPECT_EQ(query->number, 5);
    EXPECT_EQ(Posted(), (std::vector<UINT>{kMainOrderViewEntered, kMainOrderViewLeft, kMainOrderViewEntered,
                                           kMainOrderViewLeft}));
}

TEST_F(FunctionTabCtrlUiTest, ANewViewTakesTheTemplateAndItsTitle) {
    CFunctionTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    const std::wstring tabTemplate = CFunctionTabCtrl::BuildTabTemplate(L"報價", L"view_b");
    EXPECT_EQ(
        tabTemplate,
        L"<?xml version=\"1.0\"?>\n<tab custom-type=\"TopRound\" title=\"報價\" pos=\"0, 25, -0, -0\">\n"
        L"\t<rect pos=\"0,0,-0,-0\" color=\"5B6164\" />\n\t<div pos=\"1,1,-1,-1\" xml=\"view_b\" "
        L"/>\n</tab>\n");
    // A title with markup stays a value of the one "tab" node.
    DuiXmlDocument parsed;
    ASSERT_TRUE(parsed.LoadText(CFunctionTabCtrl::BuildTabTemplate(L"a\"><x/>", L"v").c_str()));
    EXPECT_EQ(std::wstring(parsed.Child(L"tab").Attribute(L"title").Value()), L"a\"><x/>");
    EXPECT_FALSE(parsed.Child(L"tab").Child(L"x").IsValid());

    // The selected tab gets the view at once; its long title picks the wide image.
    EXPECT_EQ(tabs->AddNewTab(L"view_long", 0), 1);
    EXPECT_EQ(tabs->GetItem(0).strText, L"Seventeen letters");
    EXPECT_EQ(tabs->GetItem(0).nFrameWidth, 120);
    EXPECT_EQ(tabs->GetFunctionTab(0).strViewName, L"view_long");
    EXPECT_NE(HandlerOf(tabs, 0), nullptr);
    EXPECT_TRUE(tabs->GetItem(0).pControl->GetVisible());
    EXPECT_EQ(Picture().Pixel(200, 100) | 0xFF000000u, 0xFF808080u);

    // Another tab gets it when it is entered; a missing layout keeps the default title.
    tabs->AddNewTab(L"view_missing", 1);
    EXPECT_EQ(tabs->GetItem(1).strText, L"新分頁");
    EXPECT_EQ(HandlerOf(tabs, 1), nullptr);
    tabs->AddNewTab(L"view_a", 1);
    EXPECT_EQ(HandlerOf(tabs, 1), nullptr);
    tabs->SelectItem(1);
    EXPECT_NE(HandlerOf(tabs, 1), nullptr);
    EXPECT_EQ(Picture().Pixel(200, 100) | 0xFF000000u, 0xFF3070C0u);
}

TEST_F(FunctionTabCtrlUiTest, DeletingTheSelectedTabRebuildsTheNextWithItsState) {
    CFunctionTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->SelectItem(1);
    HandlerOf(tabs, 1)->number = 4;
    tabs->SelectItem(0);
    g_viewLog.clear();
    tabs->DeleteItem(0);
    ASSERT_EQ(tabs->GetItemCount(), 3);
    ASSERT_EQ(tabs->GetFunctionTabCount(), 3);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    ASSERT_NE(HandlerOf(tabs, 0), nullptr);
    EXPECT_EQ(HandlerOf(tabs, 0)->number, 4);
    EXPECT_TRUE(tabs->GetItem(0).pControl->GetVisible());
    EXPECT_EQ(Picture().Pixel(200, 100) | 0xFF000000u, 0xFF40A040u);
}

TEST_F(FunctionTabCtrlUiTest, AViewTornDownDuringAClickLeavesNoPointerBehind) {
    CFunctionTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    // The focus on view A's content: switching by code forgets it.
    CControlBase* content = tabs->GetItem(0).pControl->GetControl(L"view.a");
    ASSERT_NE(content, nullptr);
    m_dialog->SetFocusControl(content);
    tabs->SelectItem(2);
    EXPECT_EQ(m_dialog->GetFocusControl(), nullptr);
    tabs->SelectItem(0);

    // The pointer rests on view A's content, then a click on tab B tears
    // view A down in the middle of the click's dispatch.
    Move(200, 150);
    const CPoint b = tabs->GetItem(1).rc.CenterPoint();
    Move(b.x, b.y);
    Click(b.x, b.y);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    // Input after the switch reaches only live controls.
    Move(200, 150);
    Click(200, 150);
    Display().KeyDown(VK_TAB);
    Display().KeyUp(VK_TAB);
    EXPECT_EQ(Picture().Pixel(200, 150) | 0xFF000000u, 0xFF40A040u);
}

TEST_F(FunctionTabCtrlUiTest, ARestoredSelectionBuildsItsView) {
    CFunctionTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    rapidjson::Document state;
    state.Parse(R"({"tabs":{"select":1}})");
    tabs->LoadState(state);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_NE(HandlerOf(tabs, 1), nullptr);
    EXPECT_EQ(HandlerOf(tabs, 0), nullptr);
}

TEST_F(FunctionTabCtrlUiTest, ANewViewOnATabKeepsTheTabsSavedState) {
    CFunctionTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->SelectItem(1);
    HandlerOf(tabs, 1)->number = 4;
    tabs->SelectItem(0);
    ASSERT_EQ(tabs->GetFunctionTab(1).strState, R"({"value":4})");
    // The tab's record takes the template and the view name; the state it
    // holds is handed to the view when the tab is entered.
    tabs->AddNewTab(L"view_a", 1);
    EXPECT_EQ(tabs->GetFunctionTab(1).strViewName, L"view_a");
    EXPECT_EQ(tabs->GetFunctionTab(1).strState, R"({"value":4})");
    tabs->SelectItem(1);
    ASSERT_NE(HandlerOf(tabs, 1), nullptr);
    EXPECT_EQ(HandlerOf(tabs, 1)->number, 4);
}

TEST_F(FunctionTabCtrlUiTest, DeletingTheSelectedTabBuildsTheNextViewOnlyWhenItIsNotBuilt) {
    // A special view given to a tab that is not selected is not built yet:
    // deleting the selected tab before it builds it in its place.
    CFunctionTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->AddNewTab(L"view_stock_trade_query", 1);
    ASSERT_EQ(HandlerOf(tabs, 1), nullptr);
    tabs->DeleteItem(0);
    ASSERT_EQ(tabs->GetFunctionTab(0).strViewName, L"view_stock_trade_query");
    EXPECT_NE(HandlerOf(tabs, 0), nullptr);
    EXPECT_EQ(Picture().Pixel(200, 100) | 0xFF000000u, 0xFFE0B040u);

    // The trade query built at load takes the place of a deleted tab as it is.
    m_dialog->DestroyWindow();
    tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    ViewHandler* query = HandlerOf(tabs, 2);
    tabs->SelectItem(1);
    tabs->DeleteItem(1);
    EXPECT_EQ(HandlerOf(tabs, 1), query);
    int views = 0;
    for (CControlBase* child : tabs->GetItem(1).pControl->GetControls()) {
        views += child->IsClassName(L"div") ? 1 : 0;
    }
    EXPECT_EQ(views, 1);
}

}  // namespace
