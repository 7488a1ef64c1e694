// Links in grid cells whose actions come with the data: pressed, they run
// through the toolkit's action queue with the same checks as the actions a
// layout names (http and https links only, programs only from the program
// folder).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RowLinkActionTest.h"
#include "ui/containers/DuiGridCtrl.h"

namespace {

class DuiGridCtrlActionUiTest : public testsupport::RowLinkActionTest {
protected:
    void SetUp() override {
        RowLinkActionTest::SetUp();
        m_grid = dynamic_cast<CDuiGridCtrl*>(
            CreateMainDialog(LR"(<gridctrl name="quotes" pos="0,0,300,200" row-height="20">
              <column width="100"/><column width="100"/><column width="100"/>
            </gridctrl>)",
                             L"quotes"));
        ASSERT_NE(m_grid, nullptr);
    }

    CDuiGridCtrl* m_grid = nullptr;
};

TEST_F(DuiGridCtrlActionUiTest, DataLinksPassTheLayoutActionChecks) {
    const int row = m_grid->InsertRow(-1, L"2330");
    ASSERT_TRUE(m_grid->SetSubItemLink(row, 0, L"file", L"link:file:///etc/passwd"));
    ASSERT_TRUE(m_grid->SetSubItemLink(row, 1, L"shell", L"run:/bin/sh -c true"));
    ASSERT_TRUE(m_grid->SetSubItemLink(row, 2, L"news", L"link:https://example.com/quote?id=2330"));
    // A press on each link cell, as the grid reports it; the queue runs them
    // in order, so once the last has opened the first two were decided.
    for (int column = 0; column < 3; ++column) {
        m_grid->SendMessage(MSG_BUTTON_DOWN, static_cast<WPARAM>(row), static_cast<LPARAM>(column));
    }
    EXPECT_TRUE(Opened().empty());  // nothing runs inside the event
    PumpUntil([] { return !Opened().empty(); });
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://example.com/quote?id=2330"}));
}

}  // namespace
