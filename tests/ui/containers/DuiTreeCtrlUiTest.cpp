// The tree control in a headless window: nodes, columns and items built from
// XML and from code, the flat order of subtrees, collapsed nodes hiding
// their descendants, the painted toggles and check boxes, expanding and
// collapsing by click and by keys, check boxes that change only their own
// node, controls hosted in items, and trees too small to divide by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "support/PaintedControlFixture.h"
#include "ui/containers/DuiListCtrl.h"
#include "ui/containers/DuiTreeCtrl.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiXmlInclude.h"

using test::PixelCanvas;
using testsupport::Bluish;
using testsupport::Greenish;
using testsupport::kWhite;
using testsupport::Reddish;
using testsupport::Yellowish;

namespace {

class DuiTreeCtrlUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        // Toggle strip: six 16 x 16 frames; collapsed (0-2) green, expanded
        // (3-5) red.
        m_folder.Write("skins/toggle.png", test::AsString(test::MakePng(96, 16, [](int x, int) {
                           return x / 16 >= 3 ? 0xFFFF0000u : 0xFF00FF00u;
                       })));
        // Check strip: six 12 x 12 frames; unchecked yellow, checked blue.
        m_folder.Write("skins/check.png", test::AsString(test::MakePng(72, 12, [](int x, int) {
                           return x / 12 >= 2 ? 0xFF0000FFu : 0xFFFFFF00u;
                       })));
    }

    // The tree fills (10,10)-(390,290) of the dialog; nodes without items
    // are 30 high.
    CDuiTreeCtrl* LoadTree(const std::wstring& attributes, const std::wstring& children) {
        const std::wstring xml =
            L"<layout><treectrl name=\"t\" pos=\"10,10,390,290\" row-height=\"30\" header-height=\"40\" "
            L"bk-transparent=\"0\" img-toggle=\"skins\\toggle.png\" img-check=\"skins\\check.png\" " +
            attributes + L">" + children + L"</treectrl></layout>";
        return dynamic_cast<CDuiTreeCtrl*>(Load(xml.c_str(), L"t"));
    }

    std::vector<testsupport::RecordedEvent> EventsOf(UINT message) const {
        return ControlWindowTest::EventsOf(message, L"t");
    }

    void Click(CDuiTreeCtrl* tree, int x, int y) {
        tree->OnMouseMove(0, CPoint(x, y));
        tree->OnLButtonDown(MK_LBUTTON, CPoint(x, y));
        tree->OnLButtonUp(0, CPoint(x, y));
    }

    // The ids text of the shown nodes, in order.
    static std::vector<CString> Shown(CDuiTreeCtrl* tree) {
        std::vector<CString> ids;
        for (int i = 0; i < tree->GetNodeCount(); ++i) {
            if (!tree->GetNodeAt(i)->bHide) {
                ids.push_back(tree->GetNodeAt(i)->strId);
            }
        }
        return ids;
    }

    // Records whose callers named each other as parents: X (id 1) under Y
    // (id 3) and Y under X, with W (id 2) between them.
    static bool InsertNodesNamingEachOther(CDuiTreeCtrl* tree) {
        TreeNodeInfo x;
        x.nParentId = 3;
        x.strId = L"X";
        TreeNodeInfo y;
        y.nParentId = 1;
        y.strId = L"Y";
        return tree->InsertNode(0, x) == 1 && tree->InsertNode(0, L"W") == 2 && tree->InsertNode(0, y) == 3;
    }

    PixelCanvas m_canvas{400, 300, kWhite};
};

// A product tree: two markets, the first with two groups, one group holding
// two stocks.
const wchar_t* const kProducts =
    LR"(
    <node id="tw" check="0">
      <node id="semi" check="1">
        <node id="2330" check="0"/>
        <node id="2303" check="1"/>
      </node>
      <node id="fin"/>
    </node>
    <node id="us" check="0"/>)";

TEST_F(DuiTreeCtrlUiTest, SubtreesStayContiguousWhenBuiltFromCode) {
    auto* tree = LoadTree(L"", L"");
    ASSERT_NE(tree, nullptr);
    const int a = tree->InsertNode(0, L"A");
    const int b = tree->InsertNode(a, L"B");
    const int c = tree->InsertNode(a, L"C");
    const int d = tree->InsertNode(b, L"D");
    const int e = tree->InsertNode(0, L"E");
    EXPECT_EQ((std::vector<int>{a, b, c, d, e}), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Shown(tree), (std::vector<CString>{L"A", L"B", L"D", L"C", L"E"}));
    EXPECT_EQ(tree->GetNodeLevel(d), 2);
    EXPECT_EQ(tree->GetNodeLevel(e), 0);
    EXPECT_EQ(tree->GetLastDescendantIndex(a), 3);
    EXPECT_EQ(tree->GetLastDescendantIndex(c), -1);
    EXPECT_TRUE(tree->HasChildren(b));
    EXPECT_FALSE(tree->HasChildren(e));
    EXPECT_EQ(tree->FindNodeIndex(99), -1);
    EXPECT_EQ(tree->GetNodeInfo(99), nullptr);
    // Rows follow the flat order: 30 each without items.
    EXPECT_EQ(tree->GetNodeAt(2)->rcRow, CRect(0, 60, 372, 90));
    EXPECT_EQ(tree->GetContentHeight(), 150);
    // Without columns no item can be set.
    EXPECT_EQ(tree->GetColumnsWidth(), 0);
    EXPECT_FALSE(tree->SetSubItem(a, 0, L"x"));
}

TEST_F(DuiTreeCtrlUiTest, ColumnsAndItemsFromCode) {
    ClearLayout();
    auto* tree = dynamic_cast<CDuiTreeCtrl*>(
        Load(L"<layout><treectrl name=\"t\" pos=\"0,0,300,200\" header-height=\"30\"/></layout>", L"t"));
    ASSERT_NE(tree, nullptr);
    tree->InsertColumn(-1, L"Code", 100);
    tree->InsertColumn(-1, L"Name", -1);
    EXPECT_EQ(tree->GetColumnInfo(0)->rcHeader, CRect(0, 0, 100, 30));
    EXPECT_EQ(tree->GetColumnInfo(1)->rcHeader, CRect(100, 0, 300, 30));
    EXPECT_EQ(tree->GetColumnsWidth(), 300);
    EXPECT_FALSE(tree->GetHScrollBar()->GetVisible());

    const int node = tree->InsertNode(0, L"n");
    EXPECT_FALSE(tree->SetSubItem(node, 2, L"beyond"));
    EXPECT_FALSE(tree->SetSubItem(77, 0, L"no node"));
    // Setting item 1 first appends item 0 empty, with the title-font flag.
    EXPECT_TRUE(tree->SetSubItem(node, 1, L"TSMC", L"", TRUE));
    ASSERT_NE(tree->GetItemInfo(node, 0), nullptr);
    EXPECT_TRUE(tree->GetItemInfo(node, 0)->bUseTitleFont);
    EXPECT_TRUE(tree->GetItemInfo(node, 0)->strTitle.IsEmpty());
    EXPECT_EQ(tree->GetItemInfo(node, 1)->rcItem.left, 100);

    // A toggle strip 96 wide with no count has six 16-pixel frames.
    m_folder.Write("skins/arrows.png", test::AsString(test::MakeSolidPng(96, 16, 0xFF00FF00u)));
    EXPECT_TRUE(tree->SetSubItemCollapse(node, 0, L"skins\\arrows.png", 0));
    EXPECT_EQ(tree->GetItemInfo(node, 0)->nImageWidth, 16);
    EXPECT_EQ(tree->GetItemInfo(node, 0)->nImageCount, 6);

    // Columns wider than the control show the horizontal bar.
    tree->InsertColumn(-1, L"More", 150);
    EXPECT_TRUE(tree->GetHScrollBar()->GetVisible());
}

TEST_F(DuiTreeCtrlUiTest, CollapsedNodesHideTheirDescendantsFromXml) {
    auto* tree = LoadTree(L"",
                          LR"(<column width="200"/><column width="-1"/>
        <node id="tw" collapse="1"><item title="Taiwan"/>
          <node id="semi"><node id="2330"/></node>
        </node>
        <node id="us" collapse="0"><node id="aapl"/></node>)");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetNodeCount(), 5);
    EXPECT_EQ(Shown(tree), (std::vector<CString>{L"tw", L"us", L"aapl"}));
    // A node with items takes the header height, others the row height.
    EXPECT_EQ(tree->GetContentHeight(), 40 + 30 + 30);
    EXPECT_EQ(tree->GetShownNodeCount(), 3);
}

TEST_F(DuiTreeCtrlUiTest, PaintedTogglesAndChecksFollowTheNodes) {
    auto* tree = LoadTree(L"crrowhover=\"0\"", kProducts);
    ASSERT_NE(tree, nullptr);
    tree->GetNodeInfo(2)->bCollapse = TRUE;  // "semi" collapsed
    tree->LayoutNodes();
    Paint(tree, m_canvas);
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "TreeNodes.png").string();
    ASSERT_TRUE(m_canvas.SavePng(path)) << path;
    // Shown: tw, semi (collapsed), fin, us.
    EXPECT_EQ(Shown(tree), (std::vector<CString>{L"tw", L"semi", L"fin", L"us"}));
    // tw: expanded toggle (red) at x 0, unchecked box (yellow) after it.
    EXPECT_TRUE(Reddish(m_canvas.At(10 + 8, 10 + 15)));
    EXPECT_TRUE(Yellowish(m_canvas.At(10 + 16 + 6, 10 + 3 + 6)));
    // semi: collapsed toggle (green) one unit in, checked box (blue).
    EXPECT_TRUE(Greenish(m_canvas.At(10 + 16 + 8, 40 + 15)));
    EXPECT_TRUE(Bluish(m_canvas.At(10 + 32 + 6, 40 + 3 + 6)));
    // fin: a deeper node without children shows no toggle.
    EXPECT_FALSE(Greenish(m_canvas.At(10 + 16 + 8, 70 + 15)) || Reddish(m_canvas.At(10 + 16 + 8, 70 + 15)));
    // us: a top-level node without children still shows its toggle.
    EXPECT_TRUE(Reddish(m_canvas.At(10 + 8, 100 + 15)));
}

TEST_F(DuiTreeCtrlUiTest, ClicksOnTogglesAndItemsExpandAndCollapse) {
    auto* tree = LoadTree(L"",
                          LR"(<column width="200"/>
        <node id="tw"><item title="Taiwan"/><node id="semi"/><node id="fin"/></node>
        <node id="us"><node id="aapl"/></node>)");
    ASSERT_NE(tree, nullptr);
    Paint(tree, m_canvas);
    // A click on the toggle of "us" (top 10 + 40 + 30 + 30 = 110).
    Click(tree, 10 + 8, 110 + 15);
    EXPECT_EQ(Shown(tree), (std::vector<CString>{L"tw", L"semi", L"fin", L"us"}));
    Click(tree, 10 + 8, 110 + 15);
    EXPECT_EQ(Shown(tree), (std::vector<CString>{L"tw", L"semi", L"fin", L"us", L"aapl"}));
    // A click on the item of "tw" collapses it too, and sends no press.
    Click(tree, 10 + 100, 10 + 20);
    EXPECT_EQ(Shown(tree), (std::vector<CString>{L"tw", L"us", L"aapl"}));
    EXPECT_TRUE(EventsOf(MSG_BUTTON_DOWN).empty());
    Paint(tree, m_canvas);
    // A press beside the items of a node without them reports -1.
    Click(tree, 10 + 200, 50 + 15);
    const auto presses = EventsOf(MSG_BUTTON_DOWN);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].wParam, static_cast<WPARAM>(tree->GetNodeAt(3)->nId));
    EXPECT_EQ(static_cast<int>(presses[0].lParam), -1);
    // A double click on a row outside its toggle and items names the node.
    tree->OnLButtonDblClk(MK_LBUTTON, CPoint(10 + 200, 80 + 15));
    const auto doubles = EventsOf(MSG_BUTTON_DBLCLK);
    ASSERT_EQ(doubles.size(), 1u);
    EXPECT_EQ(doubles[0].wParam, static_cast<WPARAM>(tree->GetNodeAt(4)->nId));
}

TEST_F(DuiTreeCtrlUiTest, CheckBoxesChangeOnlyTheirOwnNode) {
    auto* tree = LoadTree(L"", kProducts);
    ASSERT_NE(tree, nullptr);
    Paint(tree, m_canvas);
    // "semi" (id 2, second row): box at x 32 (level 1 toggle, then its own).
    Click(tree, 10 + 32 + 6, 40 + 3 + 6);
    EXPECT_EQ(tree->GetNodeInfo(2)->nCheck, 0);
    EXPECT_EQ(tree->GetNodeInfo(1)->nCheck, 0);  // the parent keeps its state
    EXPECT_EQ(tree->GetNodeInfo(3)->nCheck, 0);  // and so do the children
    EXPECT_EQ(tree->GetNodeInfo(4)->nCheck, 1);
    // "us" (top level, no children, sixth row): the box is where it is
    // drawn, after the toggle such a node still shows.
    Click(tree, 10 + 16 + 6, 10 + 5 * 30 + 3 + 6);
    EXPECT_EQ(tree->GetNodeInfo(6)->nCheck, 1);
    Click(tree, 10 + 16 + 6, 10 + 3 + 6);
    EXPECT_EQ(tree->GetNodeInfo(1)->nCheck, 1);
    const auto changes = EventsOf(kMsgRowCheckChange);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].wParam, 2u);
    EXPECT_EQ(static_cast<int>(changes[0].lParam), 0);
    EXPECT_EQ(changes[1].wParam, 6u);
    EXPECT_EQ(changes[2].wParam, 1u);
    EXPECT_EQ(static_cast<int>(changes[2].lParam), 1);
    // Nothing collapsed on the way.
    EXPECT_EQ(tree->GetShownNodeCount(), 6);
}

TEST_F(DuiTreeCtrlUiTest, ArrowKeysWalkIntoCollapsedNodesAndOpenThem) {
    std::wstring many;
    for (int i = 0; i < 20; ++i) {
        many += L"<node id=\"n" + std::to_wstring(i) + L"\"/>";
    }
    auto* tree =
        LoadTree(L"down-row=\"1\"", L"<node id=\"top\" collapse=\"1\"><node id=\"child\"/></node>" + many);
    ASSERT_NE(tree, nullptr);
    Paint(tree, m_canvas);
    Click(tree, 10 + 200, 10 + 15);  // the row of "top", beside its toggle
    EXPECT_EQ(tree->GetCurrentRow(), 0);
    m_dialog->SetFocusControl(tree);
    tree->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(tree->GetCurrentRow(), 1);
    EXPECT_FALSE(tree->GetNodeAt(1)->bHide);  // the collapsed parent opened
    EXPECT_FALSE(tree->GetNodeAt(0)->bCollapse);
    // Down to the last node: it comes into view, whole.
    for (int i = 0; i < 30; ++i) {
        tree->OnKeyDown(VK_DOWN, 1, 0);
    }
    EXPECT_EQ(tree->GetCurrentRow(), 21);
    Paint(tree, m_canvas);
    const CRect last = tree->GetNodeAt(21)->rcRow;
    EXPECT_GE(last.top, tree->GetVirtualTop());
    EXPECT_LE(last.bottom - tree->GetVirtualTop(), 280);
    for (int i = 0; i < 30; ++i) {
        tree->OnKeyDown(VK_UP, 1, 0);
    }
    EXPECT_EQ(tree->GetCurrentRow(), 0);
    Paint(tree, m_canvas);
    EXPECT_EQ(tree->GetVirtualTop(), 0);

    // The wheel moves by rows.
    EXPECT_TRUE(tree->OnControlScroll(TRUE, 1, CPoint(100, 100), 2));
    Paint(tree, m_canvas);
    EXPECT_GT(tree->GetVirtualTop(), 0);
    // A turn of less than a notch (0 steps) still moves one row.
    const int twoRows = tree->GetVirtualTop();
    EXPECT_TRUE(tree->OnControlScroll(TRUE, 0, CPoint(100, 100), 0));
    Paint(tree, m_canvas);
    EXPECT_GT(tree->GetVirtualTop(), 0);
    EXPECT_LT(tree->GetVirtualTop(), twoRows);
}

// A record whose caller named the node itself as its parent: the walk up
// the parents ends, and the tree still lays out and paints.
TEST_F(DuiTreeCtrlUiTest, ANodeNamedAsItsOwnParentEndsTheWalkUp) {
    auto* tree = LoadTree(L"", L"");
    ASSERT_NE(tree, nullptr);
    const int a = tree->InsertNode(0, L"A");
    TreeNodeInfo self;
    self.nParentId = a + 1;  // the id the record is about to get
    self.strId = L"self";
    const int id = tree->InsertNode(0, self);
    ASSERT_EQ(id, a + 1);
    EXPECT_LE(tree->GetNodeLevel(id), tree->GetNodeCount() + 1);
    EXPECT_EQ(tree->GetNodeLevel(a), 0);
    Paint(tree, m_canvas);
}

// Records whose callers named each other as parents: X (id 1) under Y and
// Y (id 3) under X. Inserting under either of them, opening the new node and
// painting all end.
TEST_F(DuiTreeCtrlUiTest, NodesNamingEachOtherAsParentsStillTakeNodes) {
    auto* tree = LoadTree(L"", L"");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(InsertNodesNamingEachOther(tree));
    for (const int parent : {1, 3}) {
        const int id = tree->InsertNode(parent, L"child");
        ASSERT_GT(id, 3) << parent;
        EXPECT_EQ(tree->GetNodeInfo(id)->nParentId, parent);
        EXPECT_GE(tree->GetLastDescendantIndex(parent), 0) << parent;
        EXPECT_EQ(tree->EnsureNodeVisible(id), 1) << parent;
    }
    EXPECT_EQ(tree->GetNodeCount(), 5);
    Paint(tree, m_canvas);
}

// Records whose callers named each other as parents, and a top-level V (it
// goes after W, the last top-level node, so before Y). The walk down the
// last children from Y reaches X, which stands before Y: it ends there, so a
// node inserted under Y goes right after Y, never before its parent.
TEST_F(DuiTreeCtrlUiTest, ANodeUnderRecordsNamingEachOtherGoesRightAfterItsParent) {
    auto* tree = LoadTree(L"", L"");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(InsertNodesNamingEachOther(tree));
    ASSERT_EQ(tree->InsertNode(0, L"V"), 4);
    const int underY = tree->InsertNode(3, L"under Y");
    EXPECT_EQ(tree->FindNodeIndex(underY), tree->FindNodeIndex(3) + 1);
    const int underX = tree->InsertNode(1, L"under X");
    EXPECT_GT(tree->FindNodeIndex(underX), tree->FindNodeIndex(1));
    EXPECT_EQ(tree->GetLastDescendantIndex(3), tree->FindNodeIndex(underY));
    EXPECT_EQ(Shown(tree), (std::vector<CString>{L"X", L"W", L"V", L"Y", L"under Y", L"under X"}));
}

// A control that counts how often it is shown or hidden.
class TreeVisibilityProbe : public CControlBase {
public:
    using CControlBase::CControlBase;
    void SetVisible(BOOL visible) override {
        ++changes;
        CControlBase::SetVisible(visible);
    }
    int changes = 0;
};

// A probe hosted by the item of a node under a collapsed top-level node.
TreeVisibilityProbe* HostProbeUnderAHiddenNode(CDuiTreeCtrl* tree) {
    const int top = tree->InsertNode(0, L"top", -1, 0, 0, TRUE);
    const int hidden = tree->InsertNode(top, L"hidden");
    if (!tree->SetSubItem(hidden, 0, L"h")) {
        return nullptr;
    }
    auto* probe = new TreeVisibilityProbe(tree->GetHWND(), tree);
    tree->AddControl(probe);
    tree->GetItemInfo(hidden, 0)->vecControl.push_back(probe);
    return probe;
}

// An insertion lays out the nodes from the first one it moved (or one
// changed since the last layout), not the whole tree: the control of a
// hidden node near the top is hidden once however many nodes follow.
TEST_F(DuiTreeCtrlUiTest, InsertionsLayOutOnlyTheNodesTheyMove) {
    auto* tree = LoadTree(L"", L"<column width=\"200\"/>");
    ASSERT_NE(tree, nullptr);
    TreeVisibilityProbe* probe = HostProbeUnderAHiddenNode(tree);
    ASSERT_NE(probe, nullptr);
    for (int i = 0; i < 50; ++i) {
        tree->InsertNode(0, L"n");
    }
    EXPECT_FALSE(probe->GetVisible());
    EXPECT_LE(probe->changes, 2);
    EXPECT_TRUE(tree->GetNodeAt(1)->bHide);
    EXPECT_EQ(tree->GetContentHeight(), 51 * 30);
    EXPECT_EQ(tree->GetShownNodeCount(), 51);
}

// The layout after an insertion takes in what changed since the last one:
// an item set on an earlier node (its row takes the header height), a node
// collapsed through its record, a first child that indents its parent's
// check box and first item, a node inserted in the middle.
TEST_F(DuiTreeCtrlUiTest, InsertionsLayOutEarlierChangesToo) {
    auto* tree = LoadTree(L"", L"<column width=\"200\"/>");
    ASSERT_NE(tree, nullptr);
    const int a = tree->InsertNode(0, L"A");
    tree->InsertNode(a, L"B");
    const int c = tree->InsertNode(0, L"C", 0);
    ASSERT_TRUE(tree->SetSubItem(a, 0, L"a"));
    ASSERT_TRUE(tree->SetSubItem(c, 0, L"c"));
    tree->InsertNode(0, L"D");
    // A and C have items (40 high), B and D not (30).
    EXPECT_EQ(tree->GetNodeAt(1)->rcRow, CRect(0, 40, 372, 70));
    EXPECT_EQ(tree->GetNodeAt(2)->rcRow, CRect(0, 70, 372, 110));
    EXPECT_EQ(tree->GetContentHeight(), 140);
    EXPECT_EQ(tree->GetItemInfo(c, 0)->rcItem.left, 0);
    EXPECT_EQ(tree->GetNodeInfo(c)->rcCheck.left, 0);
    tree->GetNodeInfo(a)->bCollapse = TRUE;
    const int e = tree->InsertNode(c, L"E");
    EXPECT_EQ(Shown(tree), (std::vector<CString>{L"A", L"C", L"E", L"D"}));
    EXPECT_EQ(tree->FindNodeIndex(e), 3);
    // C's first child gives it its toggle: its box and first item move in.
    EXPECT_EQ(tree->GetItemInfo(c, 0)->rcItem.left, 16);
    EXPECT_EQ(tree->GetNodeInfo(c)->rcCheck.left, 16);
    EXPECT_EQ(tree->GetNodeAt(4)->rcRow, CRect(0, 110, 372, 140));
    EXPECT_EQ(tree->GetContentHeight(), 140);
    // A node under the collapsed A is hidden; the rows after it stay.
    const int f = tree->InsertNode(a, L"F");
    EXPECT_TRUE(tree->GetNodeInfo(f)->bHide);
    EXPECT_EQ(tree->GetNodeAt(5)->rcRow, CRect(0, 110, 372, 140));
    EXPECT_EQ(tree->GetShownNodeCount(), 4);
}

// Every element of a tree counts once against the bound of its load:
// columns, nodes at the root and nested, the items of nodes and the
// controls items host. What the load took is read from the count: the
// takes that remain after it.
TEST_F(DuiTreeCtrlUiTest, EachElementOfATreeCountsOnceAgainstTheLoadBound) {
    const struct {
        const wchar_t* children;
        int elements;
        int nodes;
    } cases[] = {
        {L"<column/><column/>", 2, 0},
        {L"<node/><node/><node/>", 3, 3},
        {L"<column/><node><item title=\"a\"/><item title=\"b\"/></node>", 4, 1},
        {L"<column/><column/><node><item><button pos=\"0,0,10,10\"/></item><item/><node><item/></node></node>"
         L"<node/>",
         9, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.children, c.children + std::wcslen(c.children)));
        ClearLayout();
        const CDuiXmlLoad load;
        auto* tree = LoadTree(L"", c.children);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetNodeCount(), c.nodes);
        int left = 0;
        while (CDuiXmlLoad::TakeElement(L"probe")) {
            ++left;
        }
        EXPECT_EQ(CDuiXmlLoad::kMaxElements - left, c.elements);
    }
}

// Items past the bound are left out, and the nodes after them keep only
// what the bound let in; one line tells of it. The walk over the tree's
// children takes its two columns and three nodes first, then each node's
// items in turn: with eight elements left, the second node keeps one item
// and the third none.
TEST_F(DuiTreeCtrlUiTest, ItemsPastTheElementBoundAreLeftOutWithOneLogLine) {
    WriteIndex(
        "<res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>\n"
        "<res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/>\n");
    const std::string line =
        "one load reads at most " + std::to_string(CDuiXmlLoad::kMaxElements) + " elements";
    const auto logged = [this, &line] {
        const std::string log = m_folder.ReadFile("Log/dui.log");
        int count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++count;
        }
        return count;
    };
    const CDuiXmlLoad load;
    for (int i = 0; i < CDuiXmlLoad::kMaxElements - 8; ++i) {
        ASSERT_TRUE(CDuiXmlLoad::TakeElement(L"filler"));
    }
    std::wstring nodes = L"<column width=\"100\"/><column width=\"100\"/>";
    for (int i = 0; i < 3; ++i) {
        nodes += L"<node><item title=\"a\"/><item title=\"b\"/></node>";
    }
    auto* tree = LoadTree(L"", nodes);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetColumnCount(), 2);
    ASSERT_EQ(tree->GetNodeCount(), 3);
    EXPECT_EQ(tree->GetNodeAt(0)->items.size(), 2u);
    EXPECT_EQ(tree->GetNodeAt(1)->items.size(), 1u);
    EXPECT_TRUE(tree->GetNodeAt(2)->items.empty());
    EXPECT_EQ(logged(), 1);
}

// A column added at the end lays out no node again: a control its owner
// shows over a hidden node stays as the owner left it until a layout
// reaches that node, as a whole layout does.
TEST_F(DuiTreeCtrlUiTest, ColumnsAddedAtTheEndLayOutNoNodeAgain) {
    auto* tree = LoadTree(L"", L"<column width=\"200\"/>");
    ASSERT_NE(tree, nullptr);
    TreeVisibilityProbe* probe = HostProbeUnderAHiddenNode(tree);
    ASSERT_NE(probe, nullptr);
    tree->InsertNode(0, L"n");
    ASSERT_FALSE(probe->GetVisible());
    for (int i = 0; i < 20; ++i) {
        probe->SetVisible(TRUE);
        tree->InsertColumn(-1, L"c", 10);
        tree->InsertNode(0, L"n");
        EXPECT_TRUE(probe->GetVisible()) << i;
    }
    EXPECT_EQ(tree->GetColumnCount(), 21);
    tree->LayoutNodes();
    EXPECT_FALSE(probe->GetVisible());
}

// A hosted control that counts how often it is marked for redraw and how
// often it renders (draws while marked), as a control with a cached picture
// does.
class TreeRedrawProbe : public CControlBase {
public:
    using CControlBase::CControlBase;
    void SetUpdate(BOOL update, COLORREF unused) override {
        marks += update ? 0 : 1;
        CControlBase::SetUpdate(update, unused);
    }
    void DrawControl(CDC&, CRect) override {
        renders += m_bUpdate ? 0 : 1;
        m_bUpdate = TRUE;
    }
    RECT GetRect() override {
        ++rectsAsked;
        return CControlBase::GetRect();
    }
    int marks = 0;
    int renders = 0;
    int rectsAsked = 0;  // by walks over the tree's children
};

// Columns and nodes added to a tree whose items host controls mark those
// controls for redraw about once until they are drawn, and do not walk past
// them (as a report of the horizontal bar placed again did), not once per
// addition; a paint still renders each control in view once, and an
// addition after a paint marks them again.
TEST_F(DuiTreeCtrlUiTest, AdditionsMarkHostedControlsOnceUntilTheyAreDrawn) {
    auto* tree = LoadTree(L"", L"<column width=\"200\"/>");
    ASSERT_NE(tree, nullptr);
    std::vector<TreeRedrawProbe*> probes;
    for (int i = 0; i < 6; ++i) {
        const int id = tree->InsertNode(0, L"n");
        ASSERT_TRUE(tree->SetSubItem(id, 0, L"n"));
        auto* probe = new TreeRedrawProbe(m_hwnd, tree);
        probe->SetRect(20, 60, 60, 70);  // no "pos": kept where it is, in view
        tree->AddControl(probe);
        tree->GetItemInfo(id, 0)->vecControl.push_back(probe);
        probes.push_back(probe);
    }
    tree->LayoutNodes();
    Paint(tree, m_canvas);
    const auto take = [&probes](int TreeRedrawProbe::*count) {
        std::vector<int> counts;
        for (TreeRedrawProbe* probe : probes) {
            counts.push_back(std::exchange(probe->*count, 0));
        }
        return counts;
    };
    take(&TreeRedrawProbe::marks);
    take(&TreeRedrawProbe::renders);
    take(&TreeRedrawProbe::rectsAsked);
    const std::vector<int> once(probes.size(), 1);
    const std::vector<std::function<void()>> additions = {
        [tree] { tree->InsertColumn(-1, L"c", 10); },
        [tree] { tree->InsertNode(0, L"more"); },
        [tree] { tree->InsertColumn(0, L"first", 10); },
    };
    for (std::size_t a = 0; a < additions.size(); ++a) {
        for (int i = 0; i < 30; ++i) {
            additions[a]();
        }
        // Once, and once more when a scroll bar comes or goes over them.
        for (const int marks : take(&TreeRedrawProbe::marks)) {
            EXPECT_GE(marks, 1) << a;
            EXPECT_LE(marks, 2) << a;
        }
        for (const int asked : take(&TreeRedrawProbe::rectsAsked)) {
            EXPECT_LE(asked, 2) << a;
        }
        Paint(tree, m_canvas);
        EXPECT_EQ(take(&TreeRedrawProbe::renders), once) << a;
        take(&TreeRedrawProbe::marks);
        // The paint places each control and walks the children once, not
        // once for each control placed before it.
        for (const int asked : take(&TreeRedrawProbe::rectsAsked)) {
            EXPECT_LE(asked, 3) << a;
        }
    }
}

// Columns added one by one, at the end and in the middle, and a change of
// the control's width: every column lies where a layout of all columns
// puts it (an automatic column takes the rest of the width from where it
// starts, and the next starts where the stored widths add up to, so an
// automatic one adds -1), the width of all columns counts an automatic
// column as the rest, or 100 once nothing is left, and the items and rows
// are those of a whole layout.
TEST_F(DuiTreeCtrlUiTest, ColumnsAddedOneByOneLieWhereAWholeLayoutPutsThem) {
    auto* tree = LoadTree(L"", L"");
    ASSERT_NE(tree, nullptr);
    const int a = tree->InsertNode(0, L"A", 0);
    const int b = tree->InsertNode(a, L"B");
    const auto columns = [tree] {
        std::vector<CRect> rects;
        for (int i = 0; i < tree->GetColumnCount(); ++i) {
            rects.push_back(tree->GetColumnInfo(i)->rcHeader);
        }
        return rects;
    };
    // Every rectangle and size a layout gives.
    const auto layout = [tree, &columns] {
        std::vector<CRect> rects = columns();
        for (int i = 0; i < tree->GetNodeCount(); ++i) {
            const TreeNodeInfo* node = tree->GetNodeAt(i);
            rects.push_back(node->rcRow);
            rects.push_back(node->rcCheck);
            for (const TreeItemInfo& item : node->items) {
                rects.push_back(item.rcItem);
            }
        }
        rects.emplace_back(tree->GetColumnsWidth(), tree->GetContentHeight(),
                           tree->GetHScrollBar()->GetScrollMaxRange(), tree->GetHScrollBar()->GetVisible());
        return rects;
    };
    const auto item = [tree, a, b](int column) {
        ASSERT_TRUE(tree->SetSubItem(a, column, L"a"));
        ASSERT_TRUE(tree->SetSubItem(b, column, L"b"));
    };
    // 380 wide.
    for (const int width : {100, -1, 50, -1}) {
        tree->InsertColumn(-1, L"c", width);
        item(tree->GetColumnCount() - 1);
    }
    tree->InsertNode(0, L"C");
    EXPECT_EQ(columns(), (std::vector<CRect>{CRect(0, 0, 100, 40), CRect(100, 0, 380, 40),
                                             CRect(99, 0, 149, 40), CRect(149, 0, 380, 40)}));
    EXPECT_EQ(tree->GetColumnsWidth(), 100 + 280 + 50 + 100);
    std::vector<CRect> added = layout();
    tree->LayoutNodes();
    EXPECT_EQ(added, layout());
    // 200 wide, then one more at the end.
    tree->SetRect(10, 10, 210, 290);
    tree->InsertColumn(-1, L"c", 30);
    item(4);
    tree->InsertNode(a, L"D");
    EXPECT_EQ(columns(),
              (std::vector<CRect>{CRect(0, 0, 100, 40), CRect(100, 0, 200, 40), CRect(99, 0, 149, 40),
                                  CRect(149, 0, 200, 40), CRect(148, 0, 178, 40)}));
    EXPECT_EQ(tree->GetColumnsWidth(), 100 + 100 + 50 + 100 + 30);
    added = layout();
    tree->LayoutNodes();
    EXPECT_EQ(added, layout());
    // One in the middle moves those after it.
    tree->InsertColumn(1, L"c", 20);
    tree->InsertNode(0, L"E");
    EXPECT_EQ(columns(),
              (std::vector<CRect>{CRect(0, 0, 100, 40), CRect(100, 0, 120, 40), CRect(120, 0, 200, 40),
                                  CRect(119, 0, 169, 40), CRect(169, 0, 200, 40), CRect(168, 0, 198, 40)}));
    EXPECT_EQ(tree->GetColumnsWidth(), 100 + 20 + 80 + 50 + 100 + 30);
    // Items follow the columns of their index.
    EXPECT_EQ(tree->GetItemInfo(b, 1)->rcItem.left, 100);
    EXPECT_EQ(tree->GetItemInfo(b, 1)->rcItem.right, 120);
    added = layout();
    tree->LayoutNodes();
    EXPECT_EQ(added, layout());
}

// An owner may change a record's id and parent id through the pointer
// GetNodeInfo hands out: the lookups answer from the records as they are,
// before any layout, whatever id the owner chose.
TEST_F(DuiTreeCtrlUiTest, LookupsAnswerFromRecordsChangedThroughTheirPointers) {
    auto* tree = LoadTree(L"", L"");
    ASSERT_NE(tree, nullptr);
    const int a = tree->InsertNode(0, L"A");
    const int b = tree->InsertNode(a, L"B");
    const int c = tree->InsertNode(0, L"C");
    // Ids no counter hands out.
    int held = b;
    for (const int chosen : {0, -5, 1000}) {
        SCOPED_TRACE(chosen);
        tree->GetNodeInfo(held)->nId = chosen;
        EXPECT_EQ(tree->FindNodeIndex(chosen), 1);
        EXPECT_EQ(tree->FindNodeIndex(held), -1);
        ASSERT_NE(tree->GetNodeInfo(chosen), nullptr);
        EXPECT_EQ(tree->GetNodeInfo(chosen)->strId, L"B");
        held = chosen;
    }
    EXPECT_EQ(tree->GetNodeLevel(1000), 1);
    // A node under the id goes under its record.
    const int d = tree->InsertNode(1000, L"D");
    EXPECT_EQ(tree->FindNodeIndex(d), 2);
    EXPECT_EQ(tree->GetNodeLevel(d), 2);
    EXPECT_TRUE(tree->HasChildren(1000));
    EXPECT_EQ(tree->GetLastDescendantIndex(a), 2);
    EXPECT_EQ(Shown(tree), (std::vector<CString>{L"A", L"B", L"D", L"C"}));
    // A parent changed: the children are counted where the records say,
    // before a layout and after it.
    tree->GetNodeInfo(1000)->nParentId = c;
    EXPECT_FALSE(tree->HasChildren(a));
    EXPECT_TRUE(tree->HasChildren(c));
    tree->LayoutNodes();
    EXPECT_FALSE(tree->HasChildren(a));
    EXPECT_TRUE(tree->HasChildren(c));
    EXPECT_EQ(tree->FindNodeIndex(1000), 1);
    // An id another record holds: the first record in flat order answers.
    tree->GetNodeInfo(a)->nId = c;
    EXPECT_EQ(tree->FindNodeIndex(c), 0);
    EXPECT_EQ(tree->GetNodeInfo(c)->strId, L"A");
}

// A paint shows or hides the controls of the nodes it draws and hides those
// of the nodes drawn before, not the controls of every node.
TEST_F(DuiTreeCtrlUiTest, APaintTouchesTheHostedControlsOfTheNodesInViewOnly) {
    auto* tree = LoadTree(L"", L"<column width=\"200\"/>");
    ASSERT_NE(tree, nullptr);
    std::vector<TreeVisibilityProbe*> probes;
    for (int i = 0; i < 200; ++i) {
        const int id = tree->InsertNode(0, L"n");
        ASSERT_TRUE(tree->SetSubItem(id, 0, L"n"));
        auto* probe = new TreeVisibilityProbe(m_hwnd, tree);
        probe->SetVisible(FALSE);
        tree->AddControl(probe);
        tree->GetItemInfo(id, 0)->vecControl.push_back(probe);
        probes.push_back(probe);
    }
    tree->LayoutNodes();
    const auto changes = [&probes] {
        int sum = 0;
        for (TreeVisibilityProbe* probe : probes) {
            sum += probe->changes;
            probe->changes = 0;
        }
        return sum;
    };
    changes();
    // 280 high, 40 a row: 7 rows and a part are drawn.
    for (int paint = 0; paint < 4; ++paint) {
        tree->UpdateControl(TRUE);
        Paint(tree, m_canvas);
        EXPECT_LE(changes(), 8) << paint;
    }
    EXPECT_TRUE(tree->OnControlScroll(TRUE, 1, CPoint(100, 100), 50));
    Paint(tree, m_canvas);
    EXPECT_LE(changes(), 2 * 8);
}

TEST_F(DuiTreeCtrlUiTest, HostedControlsFollowTheirRows) {
    auto* tree = LoadTree(L"",
                          LR"(<column width="200"/>
        <node id="tw"><item title="Taiwan" content="listed"><img name="buy" pos="100,5,150,25" image="skins\check.png" mode="extrude"/></item>
          <node id="semi"><item title="semi"><img name="sell" pos="100,5,150,25" image="skins\toggle.png" mode="extrude"/></item></node>
        </node>)");
    ASSERT_NE(tree, nullptr);
    CControlBase* buy = tree->GetControl(L"buy");
    CControlBase* sell = tree->GetControl(L"sell");
    ASSERT_NE(buy, nullptr);
    ASSERT_NE(sell, nullptr);
    EXPECT_FALSE(buy->GetVisible());  // hidden until drawn
    Paint(tree, m_canvas);
    Paint(tree, m_canvas);  // the second paint draws the controls where the first placed them
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "TreeHostedControls.png").string();
    ASSERT_TRUE(m_canvas.SavePng(path)) << path;
    EXPECT_TRUE(buy->GetVisible());
    EXPECT_TRUE(sell->GetVisible());
    EXPECT_TRUE(Greenish(m_canvas.At(sell->GetRect().left + 2, sell->GetRect().top + 5)));
    // Placed inside the item of the second row (top 10 + 40).
    EXPECT_EQ(sell->GetRect().top, 10 + 40 + 1 + 5);
    // Collapsing "tw" hides the control of its child.
    Click(tree, 10 + 8, 10 + 20);
    EXPECT_FALSE(sell->GetVisible());
    Paint(tree, m_canvas);
    EXPECT_FALSE(sell->GetVisible());
    EXPECT_TRUE(buy->GetVisible());
}

TEST_F(DuiTreeCtrlUiTest, CutItemsShowAsTooltips) {
    const std::wstring longText =
        L"Taiwan Semiconductor Manufacturing Company Limited, Hsinchu Science Park, Taiwan 2330";
    const struct {
        const wchar_t* gridTip;
        std::wstring title;
        bool shown;
    } cases[] = {{L"1", longText, true}, {L"1", L"2330", false}, {L"0", longText, false}};
    for (const auto& c : cases) {
        ClearLayout();
        m_dialog->tooltips.clear();
        const std::wstring xml =
            L"<layout><treectrl name=\"t\" pos=\"10,10,150,290\" header-height=\"40\" grid-tip=\"" +
            std::wstring(c.gridTip) + L"\"><column width=\"100\"/><node><item title=\"" + c.title +
            L"\"/></node></treectrl></layout>";
        auto* tree = dynamic_cast<CDuiTreeCtrl*>(Load(xml.c_str(), L"t"));
        ASSERT_NE(tree, nullptr);
        Paint(tree, m_canvas);
        tree->OnMouseMove(0, CPoint(40, 20));
        tree->OnMouseMove(0, CPoint(45, 25));  // the same item: shown once
        tree->OnMouseMove(0, CPoint(50, 30));
        if (!c.shown) {
            EXPECT_TRUE(m_dialog->tooltips.empty()) << c.gridTip;
        } else {
            ASSERT_EQ(m_dialog->tooltips.size(), 1u);
            EXPECT_EQ(m_dialog->tooltips[0].text, c.title);
            EXPECT_EQ(m_dialog->tooltips[0].rect, CRect(10, 10, 110, 50));  // the item, in the window
        }
    }
}

TEST_F(DuiTreeCtrlUiTest, EmptyAndZeroHeightTreesPaintAndIgnoreInput) {
    const wchar_t* layouts[] = {
        L"<layout><treectrl name=\"t\" pos=\"10,10,390,290\"/></layout>",
        L"<layout><treectrl name=\"t\" pos=\"10,10,390,290\" row-height=\"0\" down-row=\"1\"><node/><node/>"
        L"</treectrl></layout>",
    };
    for (const wchar_t* layout : layouts) {
        ClearLayout();
        auto* tree = dynamic_cast<CDuiTreeCtrl*>(Load(layout, L"t"));
        ASSERT_NE(tree, nullptr);
        Paint(tree, m_canvas);
        Click(tree, 100, 20);
        tree->OnControlScroll(TRUE, 1, CPoint(100, 20), 3);
        tree->OnControlScrollStep(0, 1, CPoint(100, 20));
        m_dialog->SetFocusControl(tree);
        tree->OnKeyDown(VK_DOWN, 1, 0);
        tree->EnsureNodeVisible(2);
        tree->EnsureNodeVisible(42);
        Paint(tree, m_canvas);
    }
    ClearLayout();
    auto* tree = dynamic_cast<CDuiTreeCtrl*>(Load(layouts[0], L"t"));
    EXPECT_FALSE(tree->OnControlMouseMove(0, CPoint(100, 20)));
    EXPECT_FALSE(tree->OnControlLButtonDown(0, CPoint(100, 20)));
    EXPECT_EQ(tree->EnsureNodeVisible(1), 0);
}

// One insertion of a fill: under the node made by an earlier step (-1: at
// the root), with its collapse flag, check, whether its record carries an
// item, and whether the nodes are read right after it.
struct FillStep {
    int parentStep;
    bool collapse;
    int check;
    bool item;
    bool read;
};

// Each fill starts with four nodes at the root (steps 0 to 3).
std::vector<FillStep> FourAtTheRoot() {
    return std::vector<FillStep>(4, FillStep{-1, false, -1, false, false});
}

std::vector<FillStep> FillInDisplayOrder(int n) {
    std::vector<FillStep> steps = FourAtTheRoot();
    for (int i = 4; i < n; ++i) {
        steps.push_back({i % 4 == 0 ? -1 : i - 1, false, i % 3 == 0 ? 0 : -1, i % 5 == 0, false});
    }
    return steps;
}

std::vector<FillStep> FillParentsFirst(int n) {
    std::vector<FillStep> steps = FourAtTheRoot();
    for (int i = 4; i < n / 2; ++i) {
        steps.push_back({-1, i % 7 == 3, i % 2 == 0 ? 1 : -1, false, false});
    }
    for (int i = 0; i < n / 2; ++i) {
        steps.push_back({i, false, 0, i % 3 == 0, false});
    }
    return steps;
}

// A chain under the first node, then one child under each chain node from
// the top down: each child goes in before the children of the chain nodes
// above it. Reads now and then, or never.
std::vector<FillStep> FillChainThenChildren(int n, bool reads) {
    std::vector<FillStep> steps = FourAtTheRoot();
    const int chain = (n - 4) / 2;
    for (int i = 0; i < chain; ++i) {
        steps.push_back({i == 0 ? 0 : 3 + i, i % 9 == 5, i % 2 == 0 ? 0 : -1, i % 3 == 0, false});
    }
    for (int i = 0; i < chain; ++i) {
        steps.push_back({4 + i, false, -1, i % 4 == 1, reads && i % 5 == 2});
    }
    return steps;
}

// Random parents; with reads, the nodes are read after about one insertion
// in three.
std::vector<FillStep> FillInRandomOrder(int n, bool reads, unsigned seed = 20261216u) {
    std::mt19937 random(seed);
    std::vector<FillStep> steps = FourAtTheRoot();
    for (int i = 4; i < n; ++i) {
        const int parent = static_cast<int>(random() % static_cast<unsigned>(i + 1)) - 1;
        const bool collapse = random() % 6 == 0;
        const int check = static_cast<int>(random() % 3) - 1;
        const bool item = random() % 4 == 0;
        steps.push_back({parent, collapse, check, item, reads && random() % 3 == 0});
    }
    return steps;
}

// Nodes under the third of the four roots, now and then under the first,
// each read at once: every run of insertions is one node long.
std::vector<FillStep> FillUnderARootReadingEach(int n) {
    std::vector<FillStep> steps = FourAtTheRoot();
    for (int i = 4; i < n; ++i) {
        steps.push_back({i % 7 == 0 ? 0 : 2, false, i % 2 == 0 ? 1 : -1, i % 5 == 0, true});
    }
    return steps;
}

// Where the nodes go: after the last node of the parent's subtree, else
// right after the parent, else at the end; the steps in flat order.
std::vector<int> FlatOrderOf(const std::vector<FillStep>& steps) {
    std::vector<int> order;
    const auto under = [&steps](int step, int ancestor) {
        for (int at = steps[step].parentStep; at >= 0; at = steps[at].parentStep) {
            if (at == ancestor) {
                return true;
            }
        }
        return false;
    };
    for (int step = 0; step < static_cast<int>(steps.size()); ++step) {
        const int parent = steps[step].parentStep;
        auto at = order.end();
        if (parent >= 0) {
            at = std::find(order.begin(), order.end(), parent) + 1;
            while (at != order.end() && under(*at, parent)) {
                ++at;
            }
        }
        order.insert(at, step);
    }
    return order;
}

// Fills in display order, parents first, a chain and then a child under
// each chain node from the top, under one root and in random order, with
// reads between insertions or without, into two trees side by side: one
// lays out after each insertion (a record handed out before each keeps it
// on that path), the other fills in runs. They agree on everything a
// reader sees, during the fill (content height, shown nodes, the vertical
// bar, the nodes read) and after it (flat order, rows, check boxes, hidden
// nodes, lookups, hover and current rows, pixels), and the flat order is
// where the insertion rule puts the nodes.
TEST_F(DuiTreeCtrlUiTest, FillsInAnyOrderEndWhereEachInsertionsLayoutPutsThem) {
    const struct {
        const char* name;
        std::vector<FillStep> steps;
    } cases[] = {{"display order", FillInDisplayOrder(60)},
                 {"parents first", FillParentsFirst(60)},
                 {"random order", FillInRandomOrder(80, false)},
                 {"chain, then a child under each chain node from the top", FillChainThenChildren(64, false)},
                 {"the same, read now and then", FillChainThenChildren(64, true)},
                 {"under a root, read after each insertion", FillUnderARootReadingEach(50)},
                 {"random order, read now and then", FillInRandomOrder(80, true)},
                 {"random order, read now and then, another seed", FillInRandomOrder(120, true, 83u)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLayout();
        const std::wstring tree =
            L" pos=\"10,10,390,290\" row-height=\"30\" header-height=\"40\" bk-transparent=\"0\" "
            L"down-row=\"1\" "
            L"img-toggle=\"skins\\toggle.png\" img-check=\"skins\\check.png\"><column "
            L"width=\"200\"/></treectrl>";
        const std::wstring xml =
            L"<layout><treectrl name=\"a\"" + tree + L"<treectrl name=\"b\"" + tree + L"</layout>";
        m_dialog->LoadLayout(xml.c_str());
        auto* eager = dynamic_cast<CDuiTreeCtrl*>(m_dialog->Find(L"a"));
        auto* run = dynamic_cast<CDuiTreeCtrl*>(m_dialog->Find(L"b"));
        ASSERT_NE(eager, nullptr);
        ASSERT_NE(run, nullptr);
        const auto bar = [](CDuiTreeCtrl* t) {
            auto* scroll = dynamic_cast<CDuiScroll*>(t->GetControlById(1));
            return std::make_pair(scroll != nullptr && scroll->GetVisible(),
                                  scroll != nullptr ? scroll->GetScrollMaxRange() : -1);
        };
        std::vector<int> ids;
        const auto insert = [&ids, &c, &bar](CDuiTreeCtrl* eagerTree, CDuiTreeCtrl* runTree, std::size_t s) {
            const FillStep& step = c.steps[s];
            TreeNodeInfo record;
            record.nParentId = step.parentStep >= 0 ? ids[static_cast<std::size_t>(step.parentStep)] : 0;
            record.strId.Format(L"%d", static_cast<int>(s));
            record.bCollapse = step.collapse ? TRUE : FALSE;
            record.nCheck = step.check;
            if (step.item) {
                record.items.emplace_back();
                record.items.back().strTitle = record.strId;
            }
            eagerTree->GetNodeInfo(1);
            const int id = eagerTree->InsertNode(record.nParentId, record);
            ASSERT_EQ(runTree->InsertNode(record.nParentId, record), id);
            ids.push_back(id);
            ASSERT_EQ(runTree->GetContentHeight(), eagerTree->GetContentHeight()) << s;
            ASSERT_EQ(runTree->GetShownNodeCount(), eagerTree->GetShownNodeCount()) << s;
            ASSERT_EQ(runTree->GetNodeCount(), eagerTree->GetNodeCount()) << s;
            ASSERT_EQ(bar(runTree), bar(eagerTree)) << s;
            if (step.read) {
                // A read places the waiting nodes: the first, the last and
                // one between, and the new node's index.
                const int count = runTree->GetNodeCount();
                for (const int k : {0, static_cast<int>(s * 7) % count, count - 1}) {
                    const TreeNodeInfo* a = eagerTree->GetNodeAt(k);
                    const TreeNodeInfo* b = runTree->GetNodeAt(k);
                    ASSERT_TRUE(a != nullptr && b != nullptr) << s;
                    ASSERT_EQ(b->nId, a->nId) << s << " at " << k;
                    EXPECT_EQ(b->rcRow, a->rcRow) << s << " at " << k;
                    EXPECT_EQ(b->bHide, a->bHide) << s << " at " << k;
                }
                ASSERT_EQ(runTree->FindNodeIndex(id), eagerTree->FindNodeIndex(id)) << s;
            }
        };
        // Four nodes first, then a current row (pressed) and a hover row,
        // which later nodes may go in before.
        for (std::size_t s = 0; s < 4; ++s) {
            insert(eager, run, s);
        }
        for (CDuiTreeCtrl* t : {eager, run}) {
            Click(t, 300, 10 + 2 * 30 + 15);
            t->OnMouseMove(0, CPoint(300, 10 + 3 * 30 + 15));
        }
        ASSERT_EQ(run->GetCurrentRow(), 2);
        ASSERT_EQ(run->GetHoverRow(), 3);
        for (std::size_t s = 4; s < c.steps.size(); ++s) {
            insert(eager, run, s);
            if (HasFatalFailure()) {
                return;
            }
        }
        // The flat order of the insertion rule.
        std::vector<CString> expected;
        for (const int step : FlatOrderOf(c.steps)) {
            expected.push_back(CString());
            expected.back().Format(L"%d", step);
        }
        std::vector<CString> placed;
        for (int i = 0; i < run->GetNodeCount(); ++i) {
            placed.push_back(run->GetNodeAt(i)->strId);
        }
        EXPECT_EQ(placed, expected);
        ASSERT_EQ(run->GetNodeCount(), eager->GetNodeCount());
        for (int i = 0; i < run->GetNodeCount(); ++i) {
            const TreeNodeInfo* a = eager->GetNodeAt(i);
            const TreeNodeInfo* b = run->GetNodeAt(i);
            ASSERT_EQ(b->nId, a->nId) << i;
            EXPECT_EQ(b->rcRow, a->rcRow) << i;
            EXPECT_EQ(b->rcCheck, a->rcCheck) << i;
            EXPECT_EQ(b->bHide, a->bHide) << i;
            ASSERT_EQ(b->items.size(), a->items.size()) << i;
            for (std::size_t j = 0; j < a->items.size(); ++j) {
                EXPECT_EQ(b->items[j].rcItem, a->items[j].rcItem) << i;
            }
            const int id = a->nId;
            EXPECT_EQ(run->FindNodeIndex(id), i);
            EXPECT_EQ(run->GetNodeLevel(id), eager->GetNodeLevel(id)) << i;
            EXPECT_EQ(run->HasChildren(id), eager->HasChildren(id)) << i;
            EXPECT_EQ(run->GetLastDescendantIndex(id), eager->GetLastDescendantIndex(id)) << i;
        }
        EXPECT_EQ(run->GetCurrentRow(), eager->GetCurrentRow());
        EXPECT_EQ(run->GetHoverRow(), eager->GetHoverRow());
        EXPECT_EQ(run->GetNodeAt(run->GetCurrentRow())->strId, L"2");
        EXPECT_EQ(run->GetNodeAt(run->GetHoverRow())->strId, L"3");
        // The same pixels, at the top and scrolled down.
        for (int scroll = 0; scroll < 2; ++scroll) {
            PixelCanvas laidOut(400, 300, kWhite);
            PixelCanvas painted(400, 300, kWhite);
            Paint(eager, laidOut);
            Paint(run, painted);
            int differing = 0;
            for (int y = 0; y < 300; ++y) {
                for (int x = 0; x < 400; ++x) {
                    differing += painted.At(x, y) != laidOut.At(x, y) ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0) << scroll;
            eager->OnControlScroll(TRUE, 1, CPoint(100, 100), 20);
            run->OnControlScroll(TRUE, 1, CPoint(100, 100), 20);
        }
    }
}

// A tree cut by the edges of what it is drawn on shows, where it shows, the
// pixels of the same tree drawn whole: scrolled or not, columns wider than
// the tree or not; and a tree wider than a bitmap may be draws what shows.
TEST_F(DuiTreeCtrlUiTest, ATreeCutByItsTargetShowsThePixelsOfAWholeOne) {
    std::wstring nodes = L"<column width=\"150\"/><column width=\"300\"/>";
    for (int i = 0; i < 6; ++i) {
        const std::wstring n = std::to_wstring(i);
        nodes += L"<node id=\"p" + n + L"\" check=\"" + std::to_wstring(i % 2) + L"\"><item title=\"Market " +
                 n + L"\" content=\"listed\"/><item title=\"Second column of node " + n +
                 L"\"/><node id=\"c" + n + L"\" check=\"0\"/><node id=\"d" + n + L"\"><item title=\"d" + n +
                 L"\"/></node></node>";
    }
    auto* tree = LoadTree(L"", nodes);
    ASSERT_NE(tree, nullptr);
    CDuiScroll* across = nullptr;
    for (CControlBase* child : tree->GetControls()) {
        if (auto* bar = dynamic_cast<CDuiScrollHorizontal*>(child)) {
            across = bar;
        }
    }
    ASSERT_NE(across, nullptr);
    const auto paint = [tree](PixelCanvas& canvas, int originX, int originY) {
        CDC dc;
        dc.Attach(canvas.Dc());
        SetViewportOrgEx(canvas.Dc(), -originX, -originY, nullptr);
        tree->UpdateControl(TRUE);
        tree->Draw(dc, CRect(originX, originY, originX + canvas.Width(), originY + canvas.Height()));
        SetViewportOrgEx(canvas.Dc(), 0, 0, nullptr);
        dc.Detach();
    };
    const struct {
        const char* name;
        int width, height, originX, originY;
    } cuts[] = {{"right and bottom", 250, 180, 0, 0},
                {"left and top", 300, 220, 120, 90},
                {"every side", 200, 120, 60, 70},
                {"a corner only", 40, 30, 370, 270}};
    const struct {
        int rows;
        int across;
    } views[] = {{0, 0}, {3, 0}, {0, 60}, {5, 120}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.rows);
        tree->OnControlScroll(TRUE, 0, CPoint(100, 100), 100);
        tree->OnControlScroll(TRUE, 1, CPoint(100, 100), view.rows);
        across->SetScrollCurrentPos(view.across);
        PixelCanvas whole(400, 300, kWhite);
        paint(whole, 0, 0);
        for (const auto& cut : cuts) {
            SCOPED_TRACE(cut.name);
            PixelCanvas part(cut.width, cut.height, kWhite);
            paint(part, cut.originX, cut.originY);
            int differing = 0;
            for (int y = 0; y < cut.height && y + cut.originY < 300; ++y) {
                for (int x = 0; x < cut.width && x + cut.originX < 400; ++x) {
                    differing += part.At(x, y) != whole.At(x + cut.originX, y + cut.originY) ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
    // 40,000 wide: more than a bitmap's side may be.
    ClearLayout();
    m_dialog->LoadLayout(
        L"<layout><treectrl name=\"wide\" pos=\"0,0,40000,600\" row-height=\"30\" bk-transparent=\"0\" "
        L"img-toggle=\"skins\\toggle.png\"><node id=\"a\"/><node id=\"b\" "
        L"collapse=\"1\"/></treectrl></layout>");
    CControlBase* wide = m_dialog->Find(L"wide");
    ASSERT_NE(wide, nullptr);
    PixelCanvas canvas(400, 300, kWhite);
    Paint(wide, canvas);
    EXPECT_TRUE(Reddish(canvas.At(8, 15)));   // expanded
    EXPECT_TRUE(Greenish(canvas.At(8, 45)));  // collapsed
}

}  // namespace
