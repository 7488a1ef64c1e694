// The tree control inside a real toolkit dialog: expanding and collapsing by
// mouse input through the window, the controls hosted in its items deleted
// with the tree and forgotten by the dialog, and nodes nested past the
// toolkit's bound on layout nesting.

#include <gtest/gtest.h>

#include <string>

#include "support/ContainerDialogTest.h"
#include "support/MadeUpImages.h"
#include "ui/containers/DuiTreeCtrl.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

const wchar_t* const kTreeDialogLayout =
    LR"(<dlg width="300" height="200"><body>
  <div name="holder" pos="0,0,300,200">
    <treectrl name="t" pos="0,0,300,200" row-height="30" header-height="30" img-toggle="skins\toggle.png">
      <column width="200"/>
      <node id="tw"><item title="Taiwan"><button name="buy" pos="120,2,180,28"/></item>
        <node id="2330"/><node id="2317"/>
      </node>
    </treectrl>
  </div>
</body></dlg>)";

class DuiTreeCtrlDialogUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteFile("skins/toggle.png", test::AsString(test::MakeSolidPng(96, 16, 0xFF00FF00u)));
    }
    int ShownCount(CDuiTreeCtrl* tree) {
        int shown = 0;
        for (int i = 0; i < tree->GetNodeCount(); ++i) {
            shown += tree->GetNodeAt(i)->bHide ? 0 : 1;
        }
        return shown;
    }
};

TEST_F(DuiTreeCtrlDialogUiTest, ClicksThroughTheWindowCollapseAndExpand) {
    ASSERT_NE(OpenDialog(kTreeDialogLayout), nullptr);
    auto* tree = FindAs<CDuiTreeCtrl>(L"t");
    ASSERT_NE(tree, nullptr);
    Picture();
    EXPECT_EQ(ShownCount(tree), 3);
    Click(8, 15);  // the toggle of "tw"
    EXPECT_EQ(ShownCount(tree), 1);
    Move(250, 150);
    Click(8, 15);
    EXPECT_EQ(ShownCount(tree), 3);
}

TEST_F(DuiTreeCtrlDialogUiTest, HostedControlsGoWithTheTreeAndTheDialogForgetsThem) {
    ASSERT_NE(OpenDialog(kTreeDialogLayout), nullptr);
    auto* holder = Find(L"holder");
    auto* tree = FindAs<CDuiTreeCtrl>(L"t");
    CControlBase* buy = Find(L"buy");
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(buy, nullptr);
    m_dialog->SetFocusControl(buy);
    ASSERT_EQ(m_dialog->GetFocusControl(), buy);
    holder->RemoveControl(tree);
    EXPECT_EQ(m_dialog->GetFocusControl(), nullptr);
    EXPECT_EQ(Find(L"buy"), nullptr);
    Picture();  // painting after the removal touches nothing deleted
}

// Nodes nested past the bound count with the panels above the tree: the
// body is one level, each panel one more, the tree's walk over its nodes one
// more and each node whose nested nodes load another. The nodes of the
// deepest loaded node are left out, and one line tells of it.
TEST_F(DuiTreeCtrlDialogUiTest, NodesNestedPastTheDepthBoundAreLeftOutAndLogged) {
    // One log file for every case: the lines are counted across it.
    WriteIndex(
        "<res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>\n"
        "<res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/>\n");
    const int bound = DuiSystem::kMaxXmlDepth;
    struct Case {
        int panels;  // nested around the tree
        int levels;  // of nested nodes, one node each
        int loaded;
    };
    const Case cases[] = {
        {0, bound - 1, bound - 1},  // exactly as deep as the bound lets in
        {0, bound, bound - 1},
        {0, 12000, bound - 1},  // far deeper than the stack could take
        {20, 300, bound - 21},
    };
    const std::string line = "Layout element node is nested more than " + std::to_string(bound) +
                             " deep; its children are left out";
    const auto logged = [this, &line] {
        const std::string log = m_folder.ReadFile("Log/dui.log");
        int count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++count;
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panels << " panels, " << c.levels << " levels");
        std::wstring body;
        for (int i = 0; i < c.panels; ++i) {
            body += L"<div pos=\"0,0,-0,-0\">";
        }
        body += L"<treectrl name=\"t\" pos=\"0,0,-0,-0\" row-height=\"20\">";
        for (int i = 0; i < c.levels; ++i) {
            body += L"<node id=\"n\">";
        }
        for (int i = 0; i < c.levels; ++i) {
            body += L"</node>";
        }
        body += L"</treectrl>";
        for (int i = 0; i < c.panels; ++i) {
            body += L"</div>";
        }
        const int before = logged();
        ASSERT_NE(OpenDialog(L"<dlg width=\"300\" height=\"200\"><body>" + body + L"</body></dlg>"), nullptr);
        auto* tree = FindAs<CDuiTreeCtrl>(L"t");
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetNodeCount(), c.loaded);
        EXPECT_EQ(logged() - before, c.levels > c.loaded ? 1 : 0);  // one refusal, not one per level
        Picture();
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

}  // namespace
