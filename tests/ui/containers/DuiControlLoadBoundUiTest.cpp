// What the controls layout loads make cost counts towards a bound of the
// window they land in, in units of a plain control, the controls a
// composite makes inside itself too, across every load into the window:
// once the bound is reached, the elements after it are left out with one
// log line, and controls that go give their units back. Elements that are
// not controls (grid rows and cells) do not count, nor do the controls an
// owner makes while no load is alive. The first tests take a bound of 40
// units; the last ones load ordinary layouts under the bounds as they are,
// and controls with windows of their own into one window over several
// loads.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/ContainerDialogTest.h"
#include "ui/containers/DuiGridCtrl.h"
#include "ui/containers/DuiMenu.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlLoadBound.h"

namespace {

std::wstring Repeat(int count, const std::wstring& text) {
    std::wstring all;
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

class DuiControlLoadBoundUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteIndex(kLogFileEntry);
        DuiRegisterApplicationControls();
    }
    bool OpenBody(const std::wstring& body) {
        return OpenDialog(L"<dlg width=\"400\" height=\"300\"><body>" + body + L"</body></dlg>") != nullptr;
    }
    void Close() {
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
    int BoundLines() const {
        return CountInLog("one window holds at most " + std::to_string(kBound) + " units of controls");
    }
    int BodyControls() const { return CountBelowBody(); }

    static constexpr int kBound = 40;
    const CDuiXmlElementBoundForTesting m_bound{CDuiXmlLoad::kMaxElements, kBound};
};

TEST_F(DuiControlLoadBoundUiTest, ControlsPastTheBoundAreLeftOutWithOneLogLine) {
    struct Case {
        const char* what;
        std::wstring body;
        const wchar_t* probe;
        int probes;    // controls named `probe` the load keeps
        int controls;  // every control kept below the body
    };
    const std::vector<Case> cases = {
        // Plain controls: exactly the bound.
        {"buttons", Repeat(100, L"<button name=\"b\" pos=\"0,0,10,10\"/>"), L"b", 40, 40},
        // A panel with its two scroll bars makes seven controls: the sixth
        // panel crosses the bound and is whole, the next one is left out.
        {"panels", Repeat(30, L"<div name=\"p\" pos=\"0,0,10,10\"/>"), L"p", 6, 42},
        // A media player hosts native windows and costs two units.
        {"media players", Repeat(30, L"<mediaplayer name=\"m\" pos=\"0,0,10,10\"/>"), L"m", 20, 20},
        // A zodiac wheel ticks every 5 ms and costs 32 units: the second
        // crosses the bound.
        {"zodiac wheels", Repeat(10, L"<ai-zodiac name=\"z\" pos=\"0,0,10,10\"/>"), L"z", 2, 2},
        // A calendar makes its 31 day cells (224 controls in all): it is
        // whole, and what follows it is left out.
        {"calendars",
         L"<dates name=\"d\" pos=\"0,0,300,300\"/><button name=\"after\" pos=\"0,0,10,10\"/>"
         L"<dates name=\"d\" pos=\"0,0,300,300\"/>",
         L"date.31", 1, 224},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = BoundLines();
        ASSERT_TRUE(OpenBody(c.body));
        EXPECT_EQ(CountNamed(c.probe), c.probes);
        EXPECT_EQ(BodyControls(), c.controls);
        EXPECT_EQ(CountNamed(L"after"), 0);
        EXPECT_EQ(BoundLines(), before + 1);
        Close();
    }
}

TEST_F(DuiControlLoadBoundUiTest, GridRowsAndCellsAreNotControls) {
    // 600 rows of two cells, far more elements than the bound, between 20
    // buttons and 100 more: the grid is whole, the buttons after it take
    // what the bound leaves.
    ASSERT_TRUE(OpenBody(Repeat(20, L"<button name=\"b\" pos=\"0,0,10,10\"/>") +
                         L"<gridctrl name=\"g\" pos=\"0,0,-0,-0\" row-height=\"20\"><column width=\"100\"/>" +
                         Repeat(600, L"<row><item title=\"t\"/><item title=\"u\"/></row>") + L"</gridctrl>" +
                         Repeat(100, L"<button name=\"b2\" pos=\"0,0,10,10\"/>")));
    auto* grid = FindAs<CDuiGridCtrl>(L"g");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetRowCount(), 600);
    const GridItemInfo* last = grid->GetSubItem(599, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->title, L"t");
    // The grid makes seven controls (itself and its scroll bars).
    EXPECT_EQ(CountNamed(L"b2"), kBound - 20 - 7);
    EXPECT_EQ(BodyControls(), kBound);
    EXPECT_EQ(BoundLines(), 1);
}

TEST_F(DuiControlLoadBoundUiTest, LazyTabsSelectedOneByOneStopAtTheWindowsBound) {
    // Three tabs of eight buttons built at their selections, each a load of
    // its own: the tab control, its three panels and the first tab's buttons
    // make 30 units, the second tab's 38, and the third tab gets two.
    std::wstring tabs;
    for (int t = 0; t < 3; ++t) {
        tabs += L"<tab name=\"t" + std::to_wstring(t) + L"\" title=\"T\">" +
                Repeat(8, L"<button name=\"b\" pos=\"0,0,10,10\"/>") + L"</tab>";
    }
    ASSERT_TRUE(
        OpenBody(L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"24\" item-width=\"80\" "
                 L"optimization=\"1\">" +
                 tabs + L"</tabctrl>"));
    auto* tabControl = FindAs<CDuiTabCtrl>(L"tabs");
    ASSERT_NE(tabControl, nullptr);
    ASSERT_EQ(CountNamed(L"b"), 8);
    tabControl->SelectItem(1);
    EXPECT_EQ(CountNamed(L"b"), 16);
    EXPECT_EQ(BoundLines(), 0);
    tabControl->SelectItem(2);
    EXPECT_EQ(CountNamed(L"b"), 18);
    EXPECT_EQ(BodyControls(), kBound);
    tabControl->SelectItem(0);
    tabControl->SelectItem(2);
    EXPECT_EQ(BoundLines(), 1);
}

TEST_F(DuiControlLoadBoundUiTest, ControlsThatGoGiveTheirUnitsBack) {
    // Three panels in a fourth (28 units) load a file of eight buttons each:
    // the second is cut at the bound, and once the first panel has gone the
    // third loads whole.
    WriteFile("xml/eight.xml", "<?xml version=\"1.0\"?><div>" +
                                   platform::ToUtf8(Repeat(8, L"<button name=\"e\" pos=\"0,0,10,10\"/>")) +
                                   "</div>");
    WriteIndex(std::string(kLogFileEntry) + "<res type=\"xml\" name=\"eight\" file=\"xml\\eight.xml\"/>\n");
    ASSERT_TRUE(
        OpenBody(L"<div name=\"outer\" pos=\"0,0,-0,-0\"><div name=\"a\" pos=\"0,0,-0,-0\"/>"
                 L"<div name=\"b\" pos=\"0,0,-0,-0\"/><div name=\"c\" pos=\"0,0,-0,-0\"/></div>"));
    auto* outer = FindAs<CDuiPanel>(L"outer");
    auto* a = FindAs<CDuiPanel>(L"a");
    auto* b = FindAs<CDuiPanel>(L"b");
    auto* c = FindAs<CDuiPanel>(L"c");
    ASSERT_TRUE(outer != nullptr && a != nullptr && b != nullptr && c != nullptr);
    ASSERT_TRUE(a->LoadXmlFile(L"eight"));
    b->LoadXmlFile(L"eight");
    EXPECT_EQ(CountNamed(L"e"), 12);
    EXPECT_EQ(BoundLines(), 1);
    outer->RemoveControl(a);
    ASSERT_TRUE(c->LoadXmlFile(L"eight"));
    EXPECT_EQ(CountNamed(L"e"), 12);
    EXPECT_EQ(BodyControls(), 7 * 3 + 12);
    EXPECT_EQ(BoundLines(), 1);
}

TEST_F(DuiControlLoadBoundUiTest, ControlsAnOwnerMakesOutsideALoadAreNotCounted) {
    // The owner fills a panel with more than the bound in its own calls, then
    // a layout loads into another panel: all of that layout is made (the
    // two panels hold 14 units, the layout's buttons 26).
    WriteFile("xml/later.xml",
              "<?xml version=\"1.0\"?><div>" +
                  platform::ToUtf8(Repeat(26, L"<button name=\"later\" pos=\"0,0,10,10\"/>")) + "</div>");
    WriteIndex(std::string(kLogFileEntry) + "<res type=\"xml\" name=\"later\" file=\"xml\\later.xml\"/>\n");
    ASSERT_TRUE(OpenBody(L"<div name=\"own\" pos=\"0,0,-0,-0\"/><div name=\"host\" pos=\"0,0,-0,-0\"/>"));
    auto* own = FindAs<CDuiPanel>(L"own");
    auto* host = FindAs<CDuiPanel>(L"host");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(host, nullptr);
    for (int i = 0; i < 2 * kBound; ++i) {
        CControlBase* button = DuiSystem::CreateControlByName(L"button", own->GetHWND(), own);
        ASSERT_NE(button, nullptr);
        button->SetAttribute(L"name", L"mine", TRUE);
        own->AddControl(button);
    }
    ASSERT_TRUE(host->LoadXmlFile(L"later"));
    EXPECT_EQ(CountNamed(L"mine"), 2 * kBound);
    EXPECT_EQ(CountNamed(L"later"), 26);
    EXPECT_EQ(BoundLines(), 0);
}

// Popups and menus load their layouts before their windows exist: each is
// charged to itself, and its window, once made, stands for it.
TEST_F(DuiControlLoadBoundUiTest, EachPopupHoldsUnitsOfItsOwn) {
    WriteFile("xml/eight.xml", "<?xml version=\"1.0\"?><div>" +
                                   platform::ToUtf8(Repeat(8, L"<button name=\"e\" pos=\"0,0,10,10\"/>")) +
                                   "</div>");
    // A panel (seven units) and 60 buttons: the popup takes the panel and 33
    // buttons.
    WriteFile("xml/full.xml",
              "<?xml version=\"1.0\"?><popup width=\"100\" height=\"100\">"
              "<div name=\"host\" pos=\"0,0,-0,-0\"/>" +
                  platform::ToUtf8(Repeat(60, L"<button name=\"f\" pos=\"0,0,10,10\"/>")) + "</popup>");
    WriteFile("xml/small.xml", "<?xml version=\"1.0\"?><popup width=\"100\" height=\"100\">" +
                                   platform::ToUtf8(Repeat(10, L"<button name=\"s\" pos=\"0,0,10,10\"/>")) +
                                   "</popup>");
    WriteFile("xml/menu.xml", "<?xml version=\"1.0\"?><menu width=\"100\">" +
                                  platform::ToUtf8(Repeat(10, L"<menuitem name=\"s\" title=\"M\"/>")) +
                                  "</menu>");
    WriteIndex(std::string(kLogFileEntry) + "<res type=\"xml\" name=\"eight\" file=\"xml\\eight.xml\"/>\n");
    ASSERT_TRUE(OpenBody(L"<button name=\"b\" pos=\"0,0,10,10\"/>"));
    CWnd* owner = CWnd::FromHandle(m_dialog->GetSafeHwnd());
    const auto countIn = [](CDlgPopup* popup, const wchar_t* name) {
        std::vector<CControlBase*> pending(popup->GetControls().begin(), popup->GetControls().end());
        int count = 0;
        while (!pending.empty()) {
            CControlBase* control = pending.back();
            pending.pop_back();
            count += control->GetName() == name ? 1 : 0;
            pending.insert(pending.end(), control->GetControls().begin(), control->GetControls().end());
        }
        return count;
    };
    struct Case {
        const char* what;
        // What follows the full popup; answers the probes it made.
        std::function<int(CDlgPopup* full, std::vector<std::unique_ptr<CDlgPopup>>& made)> then;
        int probes;
    };
    const std::vector<Case> cases = {
        {"another popup",
         [&](CDlgPopup*, std::vector<std::unique_ptr<CDlgPopup>>& made) {
             made.push_back(std::make_unique<CDlgPopup>());
             made.back()->LoadXmlFile(L"small.xml");
             return countIn(made.back().get(), L"s");
         },
         10},
        {"a menu",
         [&](CDlgPopup*, std::vector<std::unique_ptr<CDlgPopup>>& made) {
             auto menu = std::make_unique<CDuiMenu>(L"", 14, 0);
             menu->SetAutoClose(FALSE);
             EXPECT_TRUE(menu->LoadXmlFile(L"menu.xml", owner, 10, 10, MSG_POPUP_MENU));
             const int items = countIn(menu.get(), L"s");
             made.push_back(std::move(menu));
             return items;
         },
         10},
        {"the full popup's panel loading a file once the popup has its window",
         [&](CDlgPopup* full, std::vector<std::unique_ptr<CDlgPopup>>&) {
             EXPECT_TRUE(full->Create(owner, CRect(0, 0, 100, 100), 1044));
             auto* host = dynamic_cast<CDuiPanel*>(full->GetControl(L"host"));
             EXPECT_NE(host, nullptr);
             if (host != nullptr) {
                 host->LoadXmlFile(L"eight");
             }
             return countIn(full, L"e");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = BoundLines();
        auto full = std::make_unique<CDlgPopup>();
        full->LoadXmlFile(L"full.xml");
        ASSERT_EQ(countIn(full.get(), L"f"), kBound - 7);
        std::vector<std::unique_ptr<CDlgPopup>> made;
        EXPECT_EQ(c.then(full.get(), made), c.probes);
        // The full popup's cut, once.
        EXPECT_EQ(BoundLines(), before + 1);
        made.clear();
        full.reset();
        Display().RunUntilIdle();
    }
}

// The bounds as they are: ordinary layouts load whole.
class DuiControlLoadUnitsUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteIndex(kLogFileEntry);
    }
    int BoundLines() const { return CountInLog("one window holds at most"); }
};

TEST_F(DuiControlLoadUnitsUiTest, OrdinaryLayoutsLoadWhole) {
    struct Case {
        const char* what;
        std::wstring body;
        const wchar_t* probe;
        int probes;
    };
    const std::vector<Case> cases = {
        // 224 controls each.
        {"20 calendars", Repeat(20, L"<dates name=\"d\" pos=\"0,0,300,300\"/>"), L"d", 20},
        // Four controls each.
        {"2,000 texts", Repeat(2000, L"<text name=\"t\" pos=\"0,0,100,20\" title=\"t\"/>"), L"t", 2000},
        // One control in each row's cell.
        {"5,000 grid rows of a button",
         L"<gridctrl name=\"g\" pos=\"0,0,-0,-0\" row-height=\"20\"><column width=\"100\"/>" +
             Repeat(5000, L"<row><item><button name=\"b\" pos=\"0,0,20,20\"/></item></row>") + L"</gridctrl>",
         L"b", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"300\"><body>" + c.body + L"</body></dlg>"),
                  nullptr);
        EXPECT_EQ(CountNamed(c.probe), c.probes);
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
    EXPECT_EQ(BoundLines(), 0);
}

TEST_F(DuiControlLoadUnitsUiTest, TheLastGridRowsHoldTheirControls) {
    ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"300\"><body>"
                         L"<gridctrl name=\"g\" pos=\"0,0,-0,-0\" row-height=\"20\"><column width=\"100\"/>" +
                         Repeat(5000, L"<row><item><button pos=\"0,0,20,20\"/></item></row>") +
                         L"</gridctrl></body></dlg>"),
              nullptr);
    auto* grid = FindAs<CDuiGridCtrl>(L"g");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetRowCount(), 5000);
    for (int row : {4088, 4999}) {
        const GridItemInfo* cell = grid->GetSubItem(row, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->controls.size(), 1u) << "row " << row;
    }
}

TEST_F(DuiControlLoadUnitsUiTest, WindowedControlsAreBoundedPerWindowOverLazyTabLoads) {
    // Four tabs built at their clicks, each a load of its own into the same
    // window, each of 400 media players: the window takes the bound's worth
    // and no more; each load that cuts logs one line.
    constexpr int kPerTab = 400;
    std::wstring tabs;
    for (int t = 0; t < 4; ++t) {
        tabs += L"<tab name=\"t" + std::to_wstring(t) + L"\" title=\"T\">" +
                Repeat(kPerTab, L"<mediaplayer name=\"m\" pos=\"0,0,20,20\"/>") + L"</tab>";
    }
    ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"300\"><body>"
                         L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"24\" item-width=\"80\" "
                         L"optimization=\"1\">" +
                         tabs + L"</tabctrl></body></dlg>"),
              nullptr);
    auto* tabControl = FindAs<CDuiTabCtrl>(L"tabs");
    ASSERT_NE(tabControl, nullptr);
    EXPECT_EQ(CountNamed(L"m"), kPerTab);
    for (int t = 1; t < 4; ++t) {
        tabControl->SelectItem(t);
    }
    const int made = CountNamed(L"m");
    EXPECT_LE(made, CDuiXmlLoad::kMaxWindowedControls);
    EXPECT_GT(made, 2 * kPerTab);
    EXPECT_EQ(CountInLog("controls with windows of their own"), 2);
}

}  // namespace
