// Links in tree items whose actions come with the data: pressed, they run
// through the toolkit's action queue with the same checks as the actions a
// layout names (http and https links only, programs only from the program
// folder).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RowLinkActionTest.h"
#include "ui/containers/DuiTreeCtrl.h"

namespace {

class DuiTreeCtrlActionUiTest : public testsupport::RowLinkActionTest {
protected:
    void SetUp() override {
        RowLinkActionTest::SetUp();
        m_tree = dynamic_cast<CDuiTreeCtrl*>(CreateMainDialog(
            LR"(<treectrl name="news" pos="0,0,300,200" row-height="20"><column width="100"/><column width="100"/></treectrl>)",
            L"news"));
        ASSERT_NE(m_tree, nullptr);
    }

    CDuiTreeCtrl* m_tree = nullptr;
};

TEST_F(DuiTreeCtrlActionUiTest, DataLinksPassTheLayoutActionChecks) {
    const int first = m_tree->InsertNode(0, L"a");
    const int second = m_tree->InsertNode(first, L"b");
    ASSERT_TRUE(m_tree->SetSubItemLink(first, 0, L"file", L"link:file:///etc/passwd"));
    ASSERT_TRUE(m_tree->SetSubItemLink(first, 1, L"shell", L"run:/bin/sh -c true"));
    ASSERT_TRUE(m_tree->SetSubItemLink(second, 1, L"news", L"link:https://example.com/news?id=2330"));
    ASSERT_TRUE(m_tree->SetSubItem(second, 0, L"plain"));
    // Presses on each item as the tree reports them (wParam a node id); the
    // queue runs them in order, so once the last has opened the others were
    // decided.
    m_tree->SendMessage(MSG_BUTTON_DOWN, second, 0);  // no action
    m_tree->SendMessage(MSG_BUTTON_DOWN, first, -1);  // outside the items
    m_tree->SendMessage(MSG_BUTTON_DOWN, first, 0);
    m_tree->SendMessage(MSG_BUTTON_DOWN, first, 1);
    m_tree->SendMessage(MSG_BUTTON_DOWN, 77, 1);      // no such node
    m_tree->SendMessage(MSG_BUTTON_DOWN, second, 5);  // no such item
    m_tree->SendMessage(MSG_BUTTON_DOWN, second, 1);
    EXPECT_TRUE(Opened().empty());  // nothing runs inside the event
    PumpUntil([] { return !Opened().empty(); });
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://example.com/news?id=2330"}));
}

}  // namespace
