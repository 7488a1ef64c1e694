// The panel without windows: its attribute table, children from XML and
// from layout files, scroll offsets and points, child events, layout state
// and the host interface.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/DC.h"
#include "support/CompactJson.h"
#include "support/ControlTestDoubles.h"
#include "support/ResourceIndex.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::Compact;
using testsupport::Index;
using testsupport::RecordingHandler;
using testsupport::TestDialog;
using testsupport::TestPanel;

namespace {

// A handler with a state of its own.
class StateHandler : public CDuiHandler {
public:
    void SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override {
        value.SetObject();
        value.AddMember("rows", rows, allocator);
    }
    void LoadState(const rapidjson::Value& value) override { loaded = Compact(value); }
    int rows = 3;
    std::string loaded;
};

// A window host outside any dialog, as a plug-in's window would offer.
class FakeHost : public IDuiHostWnd {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    CString GetAppName() override { return CString(); }
    CString GetExePath() override { return CString(); }
    CString GetAppVersion() override { return CString(); }
    int GetLanguage() override { return 0; }
    CString GetAppRegistry() override { return CString(); }
    CString GetAppCopyright() override { return CString(); }
    CString GetAppUrlHome() override { return CString(); }
    CString GetAppUrlDownload() override { return CString(); }
    int Reserved1(WPARAM, LPARAM) override { return 0; }
    int Reserved2(WPARAM, LPARAM) override { return 0; }
    int Reserved3(WPARAM, LPARAM, WPARAM, LPARAM) override { return 0; }
    int Reserved4(WPARAM, LPARAM, WPARAM) override { return 0; }
    int GetTemplateId() override { return 0; }
    int GetSkinSetting(int&, int&, COLORREF&, CString&) override { return 0; }
    int SetSkinSetting(int, int, COLORREF, LPCTSTR) override { return 0; }
    void ClientToScreen(POINT* point) override {
        point->x += 100;
        point->y += 50;
    }
    HWND GetHWND() override { return reinterpret_cast<HWND>(0x1234); }
    void SetTooltip(int controlId, LPCTSTR text, const RECT&, int) override {
        tips.push_back(std::to_wstring(controlId) + L":" + text);
    }
    void ClearTooltip() override {}
    void SetTooltipOwnerId(int id) override { owner = id; }
    int GetTooltipOwnerId() override { return owner; }

    std::vector<std::wstring> tips;
    int owner = 0;
};

class DuiPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.Write("xml/resource.xml", Index(R"(<res type="str" name="APP_NAME" value="Lumora"/>
                                <res type="xml" name="layout_split_01_trade" file="xml\split_trade.xml"/>
                                <res type="xml" name="layout_rows" file="xml\rows.xml"/>
                                <res type="xml" name="layout_no_div" file="xml\no_div.xml"/>)"));
        m_folder.Write("xml/split_trade.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<div pos="0,0,400,300">
  <div name="報價" pos="0,0,200,100"><button name="buy" pos="10,10,50,30"/></div>
  <div name="hidden" show="0" pos="0,100,200,200"/>
</div>)");
        m_folder.Write("xml/rows.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<div><button name="first" pos="0,0,10,10"/><button name="second" pos="0,10,10,20"/></div>)");
        m_folder.Write("xml/no_div.xml", R"(<?xml version="1.0" encoding="utf-8"?><layout/>)");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_dialog.SetRect(0, 0, 400, 300);
    }
    void TearDown() override { DuiSystem::ClearDialogsAndHandlers(); }

    CDuiPanel* Load(const wchar_t* layout) {
        m_dialog.LoadLayout(layout);
        return dynamic_cast<CDuiPanel*>(m_dialog.Controls().back());
    }
    // A panel made in code and owned by the test dialog.
    CDuiPanel* MakePanel(const wchar_t* name) {
        auto* panel = dynamic_cast<CDuiPanel*>(DuiSystem::CreateControlByName(L"div", nullptr, &m_dialog));
        panel->SetAttribute(L"name", name, TRUE);
        m_dialog.Controls().push_back(panel);
        return panel;
    }

    ToolkitProgramFolder m_folder;
    TestDialog m_dialog;
};

TEST_F(DuiPanelTest, AttributeTable) {
    CDuiPanel* panel = MakePanel(L"p");
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        BOOL loading;
        HRESULT result;
    };
    const Case results[] = {
        {L"scroll-width", L"12", FALSE, 1},
        {L"virtual-height", L"600", FALSE, 1},
        {L"toast-rect", L"1,2,3,4", FALSE, 1},
        {L"normal_scroll_skin", L"0", TRUE, 1},
        {L"normal_scroll_skin", L"0", FALSE, 0},
        {L"arrow-up", L"missing.png", TRUE, 1},
        {L"handler", L"", TRUE, E_FAIL},
        {L"img-scroll", L"", TRUE, E_FAIL},
        {L"img-scroll", L"skin:NONE", TRUE, E_FAIL},
        {L"img-scrollh", L"missing.png", TRUE, E_FAIL},
        {L"xml", L"", TRUE, E_FAIL},
        {L"xml", L"no_such_layout", TRUE, 1},
        {L"no-such-name", L"1", TRUE, E_FAIL},
    };
    for (const Case& c : results) {
        EXPECT_EQ(panel->SetAttribute(c.name, c.value, c.loading), c.result)
            << platform::ToUtf8(c.name) << "=" << platform::ToUtf8(c.value);
    }
    EXPECT_EQ(panel->GetScrollWidth(), 12);  // "0" changed nothing
    EXPECT_EQ(panel->GetToastRect(), CString(L"1,2,3,4"));
    EXPECT_TRUE(panel->GetControls().size() == 2u);  // a missing layout adds nothing

    // "swap": a positive number or exactly "true".
    const std::pair<const wchar_t*, BOOL> swaps[] = {{L"TRUE", FALSE}, {L"2", TRUE},   {L"true", TRUE},
                                                     {L"0", FALSE},    {L"-1", FALSE}, {L"1", TRUE}};
    for (const auto& [value, target] : swaps) {
        EXPECT_EQ(panel->SetAttribute(L"swap", value, TRUE), 1);
        EXPECT_EQ(panel->IsDropTarget(), target) << platform::ToUtf8(value);
    }

    // The standard skin makes the bars 10 wide, even without its images.
    EXPECT_EQ(panel->SetAttribute(L"normal_scroll_skin", L"1", TRUE), 1);
    EXPECT_EQ(panel->GetScrollWidth(), 10);
}

TEST_F(DuiPanelTest, ScrollOffsetsAndPointsFollowTheBars) {
    CDuiPanel* panel = Load(
        LR"(<layout><div name="p" pos="0,0,300,200" virtual-height="600" scroll="1">
        <button name="b" pos="10,300,60,330"/><rect name="strip" id="2"/></div></layout>)");
    ASSERT_NE(panel, nullptr);
    CDuiScrollVertical* bar = panel->GetVScrollBar();
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_FALSE(panel->GetHScrollBar()->GetVisible());
    EXPECT_EQ(CRect(bar->GetRect()), CRect(292, 0, 300, 200));
    EXPECT_EQ(bar->GetScrollMaxRange(), 600);
    // A layout child with id 2 is placed as the horizontal bar would be.
    EXPECT_EQ(CRect(m_dialog.Find(L"strip")->GetRect()), CRect(0, 192, 292, 200));
    // The children lay out in the content area.
    EXPECT_EQ(CRect(panel->GetLayoutRect()), CRect(0, 0, 300, 600));
    EXPECT_TRUE(panel->IsContentOverflow());

    bar->SetScrollCurrentPos(200);
    EXPECT_EQ(panel->GetScrollOffsetY(), 133);  // (600 - 200) * 200 / 600
    EXPECT_EQ(panel->GetScrollOffsetX(), 0);
    CPoint point(10, 20);
    panel->TransformPoint(point);
    EXPECT_EQ(point, CPoint(10, 153));
    EXPECT_EQ(m_dialog.Find(L"b")->GetOffset(), CPoint(0, 133));  // children know the offset

    // The wheel moves the bar by a row (40 of its range), down for flag 1.
    EXPECT_TRUE(panel->OnControlScroll(TRUE, 1, CPoint(5, 5), 1));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 240);
    EXPECT_TRUE(panel->OnControlScroll(TRUE, 0, CPoint(5, 5), 1));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 200);

    // Content exactly the panel's height: no bar, yet the wheel still moves it.
    CDuiPanel* exact =
        Load(LR"(<layout><div name="e" pos="0,0,300,200" virtual-height="200" scroll="1"/></layout>)");
    EXPECT_FALSE(exact->GetVScrollBar()->GetVisible());
    EXPECT_FALSE(exact->IsContentOverflow());
    EXPECT_TRUE(exact->OnControlScroll(TRUE, 1, CPoint(5, 5), 1));
    EXPECT_EQ(exact->GetVScrollBar()->GetScrollCurrentPos(), 40);
    EXPECT_EQ(exact->GetScrollOffsetY(), 0);

    // Without "scroll" the bar shows, but points and the wheel stay the panel's.
    CDuiPanel* still = Load(LR"(<layout><div name="s" pos="0,0,300,200" virtual-height="600"/></layout>)");
    EXPECT_TRUE(still->GetVScrollBar()->GetVisible());
    still->GetVScrollBar()->SetScrollCurrentPos(300);
    EXPECT_EQ(still->GetScrollOffsetY(), 200);
    CPoint unchanged(10, 20);
    still->TransformPoint(unchanged);
    EXPECT_EQ(unchanged, CPoint(10, 20));
    EXPECT_FALSE(still->OnControlScroll(TRUE, 1, CPoint(5, 5), 1));
    EXPECT_FALSE(still->IsContentOverflow());
    EXPECT_EQ(CRect(still->GetLayoutRect()), CRect(0, 0, 0, 0));
}

TEST_F(DuiPanelTest, ChildEventsGoBackToTheChildAndBarMovesAreReported) {
    RecordingHandler handler;
    m_dialog.SetDuiHandler(&handler);
    CDuiPanel* panel = Load(
        LR"(<layout><div name="p" pos="0,0,300,200" virtual-height="600">
        <button name="button.ok" pos="10,10,60,30"/><area name="zone" pos="0,0,10,10"/></div></layout>)");
    CControlBase* ok = m_dialog.Find(L"button.ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(panel->GetAreaControls().size(), 1u);
    panel->OnMessage(static_cast<UINT>(ok->GetID()), MSG_BUTTON_UP, 0, 0);
    EXPECT_EQ(m_dialog.endings, std::vector<std::wstring>{L"ok"});

    handler.events.clear();
    panel->GetVScrollBar()->ScrollRows(2);  // a bar move reported by the bar
    panel->OnMessage(1, MSG_SCROLL_CHANGE, 80, 0);
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_EQ(handler.events[0].name, L"p");
    EXPECT_EQ(handler.events[0].wParam, 80u);
    EXPECT_EQ(handler.events[0].lParam, 1);
}

// Counts how often its visibility is asked.
class VisibilityCountingControl : public CControlBase {
public:
    VisibilityCountingControl(CDuiObject* parent, int* asked)
        : CControlBase(nullptr, parent), m_pAsked(asked) {}
    BOOL IsControlVisible() override {
        ++*m_pAsked;
        return CControlBase::IsControlVisible();
    }

private:
    int* m_pAsked;
};

TEST_F(DuiPanelTest, PlacingChildrenCostsEachChildOnceAndRendersThemAllAgain) {
    // Placing each child used to ask every later child whether it shows:
    // n * n / 2 questions for n children (a year grid of 2,000 cells took
    // seconds).
    CDuiPanel* panel = Load(LR"(<layout><div name="grid" pos="0,0,400,300"/></layout>)");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsChildrenLoaded());
    constexpr int kChildren = 400;
    int asked = 0;
    std::vector<CControlBase*> children;
    for (int i = 0; i < kChildren; ++i) {
        auto* child = new VisibilityCountingControl(panel, &asked);
        CString pos;
        pos.Format(L"%d,%d,%d,%d", i % 20 * 20, i / 20 * 15, i % 20 * 20 + 25, i / 20 * 15 + 15);
        child->SetPosText(pos);
        panel->AddControl(child);
        children.push_back(child);
    }
    panel->SetUpdate(TRUE);
    asked = 0;
    panel->OnPositionChange();
    EXPECT_LE(asked, 3 * kChildren);  // a few per child, not one per pair
    for (CControlBase* child : children) {
        EXPECT_FALSE(child->GetUpdate());
    }
    EXPECT_EQ(CRect(children.back()->GetRect()), CRect(380, 285, 405, 300));

    // A repaint request of each child (a focus change reaches them all)
    // asks only the later children it overlaps: here its right neighbour.
    asked = 0;
    for (CControlBase* child : children) {
        child->UpdateControl(TRUE);
    }
    EXPECT_LE(asked, 3 * kChildren);
}

TEST_F(DuiPanelTest, AVirtualSizedPanelPlacesItsLoadedChildrenOnce) {
    // Each child of a panel with a virtual size used to place the panel and
    // so every child before it again: n * n / 2 placings for n children
    // (20,000 took minutes). The child panels report each placing (21).
    RecordingHandler handler;
    m_dialog.SetDuiHandler(&handler);
    constexpr int kChildren = 200;
    std::wstring layout = LR"(<layout><div name="p" pos="0,0,300,200" scroll="1" virtual-height="4000">)";
    for (int i = 0; i < kChildren; ++i) {
        layout += L"<div name=\"c" + std::to_wstring(i) + L"\" pos=\"10," + std::to_wstring(i * 20) +
                  L",-10," + std::to_wstring(i * 20 + 20) + L"\"/>";
    }
    CDuiPanel* panel = Load((layout + L"</div></layout>").c_str());
    ASSERT_NE(panel, nullptr);
    int placings = 0;
    for (const auto& event : handler.events) {
        placings += event.message == MSG_CONTROL_SIZE && event.name.rfind(L"c", 0) == 0 ? 1 : 0;
    }
    EXPECT_LE(placings, 2 * kChildren);
    // Placed as before: in the content area, whose height is the virtual one.
    EXPECT_TRUE(panel->IsContentOverflow());
    EXPECT_EQ(CRect(panel->GetLayoutRect()), CRect(0, 0, 300, 4000));
    EXPECT_EQ(CRect(m_dialog.Find(L"c0")->GetRect()), CRect(10, 0, 290, 20));
    EXPECT_EQ(CRect(m_dialog.Find(L"c199")->GetRect()), CRect(10, 3980, 290, 4000));
    EXPECT_TRUE(panel->GetVScrollBar()->GetVisible());
    m_dialog.SetDuiHandler(nullptr);
}

// Counts how often its rectangle is asked.
class RectCountingControl : public CControlBase {
public:
    RectCountingControl(CDuiObject* parent, int* asked) : CControlBase(nullptr, parent), m_pAsked(asked) {}
    RECT GetRect() override {
        ++*m_pAsked;
        return CControlBase::GetRect();
    }

private:
    int* m_pAsked;
};

TEST_F(DuiPanelTest, ChildrenLoadingIntoALoadedPanelPassNoSiblings) {
    // Each child loading into a panel that already holds children reported
    // its place past every child there: n * m rectangles asked for n new
    // children beside m (100,000 took a minute).
    CDuiPanel* panel = Load(LR"(<layout><div name="p" pos="0,0,400,300"/></layout>)");
    ASSERT_TRUE(panel->IsChildrenLoaded());
    constexpr int kHeld = 100;
    constexpr int kLoaded = 100;
    int asked = 0;
    for (int i = 0; i < kHeld; ++i) {
        panel->AddControl(new RectCountingControl(panel, &asked));
    }
    std::string rows = R"(<?xml version="1.0" encoding="utf-8"?><div>)";
    for (int i = 0; i < kLoaded; ++i) {
        rows += R"(<button name="r)" + std::to_string(i) + R"(" pos="0,)" + std::to_string(i * 5) + ",50," +
                std::to_string(i * 5 + 10) + R"("/>)";
    }
    m_folder.Write("xml/many_rows.xml", rows + "</div>");
    asked = 0;
    EXPECT_EQ(panel->SetAttribute(L"xml", L"xml\\many_rows.xml", TRUE), 1);
    ASSERT_NE(panel->GetControl(L"r99"), nullptr);
    EXPECT_EQ(CRect(panel->GetControl(L"r99")->GetRect()), CRect(0, 495, 50, 505));
    EXPECT_LE(asked, 5 * kHeld);  // the scroll bars' reports pass them, as they should

    // A report of a held child still covers the later children over it.
    // The panel's next drawing serves the reports made before it (here one
    // whose area misses the panel, so that nothing is drawn).
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    panel->Draw(dc, CRect(0, 0, 0, 0));
    asked = 0;
    CControlBase* last = panel->GetControl(L"r99");
    CControlBase* before = panel->GetControl(L"r98");
    before->SetUpdate(TRUE);
    last->SetUpdate(TRUE);
    before->UpdateControl(TRUE);
    panel->Draw(dc, CRect(0, 0, 0, 0));
    EXPECT_FALSE(last->GetUpdate());  // lies over it: drawn again
    EXPECT_EQ(asked, 0);              // the held children lie before it
}

TEST_F(DuiPanelTest, LayoutFilesFillThePanel) {
    CDuiPanel* panel = MakePanel(L"P");
    EXPECT_TRUE(panel->LoadXmlFile(L"layout_split_01_trade"));
    EXPECT_EQ(panel->GetLayoutFile(), CString(L"layout_split_01"));
    EXPECT_TRUE(panel->IsChildrenLoaded());
    EXPECT_EQ(CRect(panel->GetRect()), CRect(0, 0, 400, 300));
    auto* inner = dynamic_cast<CDuiPanel*>(panel->GetControl(L"報價"));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->GetControl(L"buy"), nullptr);

    const std::size_t count = panel->GetControls().size();
    EXPECT_FALSE(panel->LoadXmlFile(L"no_such_layout"));
    EXPECT_FALSE(panel->LoadXmlFile(L"layout_no_div"));
    EXPECT_EQ(panel->GetControls().size(), count);  // what it had stays

    // "xml" in a layout loads the file's children into the panel.
    CDuiPanel* rows = Load(LR"(<layout><div name="rows" xml="layout_rows" pos="0,0,100,100"/></layout>)");
    EXPECT_EQ(rows->GetLayoutFile(), CString(L"layout_rows"));
    EXPECT_NE(rows->GetControl(L"first"), nullptr);
    EXPECT_NE(rows->GetControl(L"second"), nullptr);
}

TEST_F(DuiPanelTest, LayoutStateRoundTrip) {
    CDuiPanel* panel = MakePanel(L"P");
    ASSERT_TRUE(panel->LoadXmlFile(L"layout_split_01_trade"));
    auto* handler = new StateHandler;
    DuiSystem::AddDuiHandler(handler);  // the toolkit deletes it with its panel
    panel->GetControl(L"報價")->SetDuiHandler(handler);

    rapidjson::Document document;
    document.SetObject();
    panel->SaveState(document, document.GetAllocator());
    // The hidden panel saves nothing; names and strings are in the ANSI code
    // page (CP950: "報價" is B3 F8 BB F9).
    EXPECT_EQ(
        Compact(document),
        "{\"P\":{\"xml\":\"layout_split_01\",\"\xB3\xF8\xBB\xF9\":{\"xml\":\"\",\"handler\":{\"rows\":3}}}}");

    rapidjson::Document restored;
    restored.Parse(Compact(document).c_str());
    handler->rows = 0;
    panel->LoadState(restored);
    EXPECT_EQ(handler->loaded, "{\"rows\":3}");

    // Not an object, or not this panel's name: nothing is restored.
    handler->loaded.clear();
    rapidjson::Document other;
    other.Parse("{\"Q\":{\"報價\":{\"handler\":{\"rows\":1}}},\"P\":[1]}");
    panel->LoadState(other);
    other.Parse("[1,2]");
    panel->LoadState(other);
    EXPECT_EQ(handler->loaded, "");

    // A child's name written twice: its first member is the one read.
    rapidjson::Document twice;
    twice.Parse(
        "{\"P\":{\"\xB3\xF8\xBB\xF9\":{\"handler\":{\"rows\":1}},"
        "\"\xB3\xF8\xBB\xF9\":{\"handler\":{\"rows\":2}}}}");
    ASSERT_FALSE(twice.HasParseError());
    panel->LoadState(twice);
    EXPECT_EQ(handler->loaded, "{\"rows\":1}");

    // An invisible panel writes nothing at all, not even its "xml".
    panel->SetVisible(FALSE);
    rapidjson::Document empty;
    empty.SetObject();
    panel->SaveState(empty, empty.GetAllocator());
    EXPECT_EQ(Compact(empty), "{}");
}

TEST_F(DuiPanelTest, HandlerNeedsAToolkitDialog) {
    // The test dialog is not a toolkit dialog: nobody makes the handler.
    CDuiPanel* panel = Load(LR"(<layout><div name="p" handler="quotes" pos="0,0,10,10"/></layout>)");
    EXPECT_EQ(panel->GetDuiHandler(), nullptr);
}

TEST_F(DuiPanelTest, HostInterfaceOfAPanelWithoutDialog) {
    CDuiPanel* panel = dynamic_cast<CDuiPanel*>(DuiSystem::CreateControlByName(L"div", nullptr, nullptr));
    ASSERT_NE(panel, nullptr);
    IDuiHostWnd* host = panel->GetHostInterface();
    const GUID first{1, 2, 3, {4}};
    const GUID second{0xDEADBEEF, 0, 0, {}};
    for (const GUID& iid : {first, second}) {
        void* object = nullptr;
        EXPECT_EQ(host->QueryInterface(iid, &object), S_OK);
        EXPECT_EQ(object, host);
    }
    EXPECT_EQ(host->GetHWND(), nullptr);
    POINT point{7, 9};
    host->ClientToScreen(&point);
    EXPECT_EQ(point.x, 7);
    EXPECT_EQ(point.y, 9);
    EXPECT_EQ(host->GetAppName(), CString(L"Lumora"));
    EXPECT_EQ(host->GetTemplateId(), 1116);
    EXPECT_EQ(host->Reserved3(1, 2, 3, 4), 0);

    // One AddRef and one Release delete the panel, which first leaves its
    // parent's lists.
    CDuiPanel* outer = MakePanel(L"outer");
    auto* inner = dynamic_cast<CDuiPanel*>(outer->CreateChildControl(L"div"));
    ASSERT_NE(inner, nullptr);
    outer->AddControl(inner);
    ASSERT_EQ(outer->GetControls().size(), 3u);
    EXPECT_EQ(inner->GetHostInterface()->AddRef(), 1u);
    EXPECT_EQ(inner->GetHostInterface()->Release(), 0u);
    EXPECT_EQ(outer->GetControls().size(), 2u);
    delete panel;
}

TEST_F(DuiPanelTest, ControlsWithoutDialogUseTheNearestHost) {
    // A dialog-less host: the stand-in panel carries a window's host.
    FakeHost fake;
    TestPanel outer(nullptr, nullptr);
    outer.host = &fake;
    auto* panel = dynamic_cast<CDuiPanel*>(DuiSystem::CreateControlByName(L"div", nullptr, &outer));
    outer.AddControl(panel);
    auto* button = new testsupport::TestButton(nullptr, panel);
    button->SetAttribute(L"tip", L"Buy", TRUE);
    panel->AddControl(button);

    // The button asks its panel, which asks the outer host.
    EXPECT_EQ(button->GetHWND(), reinterpret_cast<HWND>(0x1234));
    POINT point{1, 2};
    button->ClientToScreen(point);
    EXPECT_EQ(point.x, 101);
    EXPECT_EQ(point.y, 52);
    button->ShowTooltip(button, L"Buy", CRect(0, 0, 5, 5), FALSE, 0);
    ASSERT_EQ(fake.tips.size(), 1u);
    EXPECT_EQ(fake.tips[0], std::to_wstring(panel->GetID()) + L":Buy");  // the panel shows it as its own
    button->SetTooltipOwnerId(77);
    EXPECT_EQ(fake.owner, 77);
    EXPECT_EQ(panel->GetHostInterface()->GetTooltipOwnerId(), 77);
}

TEST_F(DuiPanelTest, CreateChildControlNeedsAWindowOwner) {
    CDuiPanel* panel = MakePanel(L"p");
    CControlBase* child = panel->CreateChildControl(L"button");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetParent(), panel);
    EXPECT_EQ(panel->GetControls().size(), 2u);  // not appended
    delete child;
    EXPECT_EQ(panel->CreateChildControl(L"no-such-tag"), nullptr);

    CDuiPanel* orphan = dynamic_cast<CDuiPanel*>(DuiSystem::CreateControlByName(L"div", nullptr, nullptr));
    EXPECT_EQ(orphan->CreateChildControl(L"button"), nullptr);
    // Nor are children of an orphan's layout made.
    DuiXmlDocument document;
    document.LoadText(L"<div><button name=\"x\"/></div>");
    orphan->Load(document.Child(L"div"));
    EXPECT_EQ(orphan->GetControls().size(), 2u);
    EXPECT_TRUE(orphan->IsChildrenLoaded());
    delete orphan;
}

}  // namespace
