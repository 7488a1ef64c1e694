// The tree control inside a real toolkit dialog: expanding and collapsing by
// mouse input through the window, and the controls hosted in its items
// deleted with the tree and forgotten by the dialog.

#include <gtest/gtest.h>

#include "support/ContainerDialogTest.h"
#include "support/MadeUpImages.h"
#include "ui/containers/DuiTreeCtrl.h"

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

}  // namespace
