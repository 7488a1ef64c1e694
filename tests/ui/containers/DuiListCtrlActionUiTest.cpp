// Links in list rows whose actions come with the data: pressed, they run
// through the toolkit's action queue with the same checks as the actions a
// layout names (http and https links only, programs only from the program
// folder).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RowLinkActionTest.h"
#include "ui/containers/DuiListCtrl.h"

namespace {

class DuiListCtrlActionUiTest : public testsupport::RowLinkActionTest {
protected:
    void SetUp() override {
        RowLinkActionTest::SetUp();
        m_list = dynamic_cast<CDuiListCtrl*>(
            CreateMainDialog(LR"(<listctrl name="news" pos="0,0,300,200" row-height="20"/>)", L"news"));
        ASSERT_NE(m_list, nullptr);
    }

    CDuiListCtrl* m_list = nullptr;
};

TEST_F(DuiListCtrlActionUiTest, DataLinksPassTheLayoutActionChecks) {
    m_list->InsertItem(-1, L"a", L"file", L"", L"", -1, 0, L"", -1, L"", L"file", L"link:file:///etc/passwd",
                       L"shell", L"run:/bin/sh -c true");
    m_list->InsertItem(-1, L"b", L"news", L"", L"", -1, 0, L"", -1, L"", L"", L"", L"news",
                       L"link:https://example.com/news?id=2330");
    m_list->InsertItem(-1, L"c", L"empty", L"", L"", -1, 0, L"", -1, L"", L"none", L"");
    // Presses on each link as the list reports them; the queue runs them in
    // order, so once the last has opened the others were decided.
    m_list->SendMessage(MSG_BUTTON_DOWN, 2, 0);   // an empty action queues nothing
    m_list->SendMessage(MSG_BUTTON_DOWN, 0, -1);  // outside the links
    m_list->SendMessage(MSG_BUTTON_DOWN, 0, 0);
    m_list->SendMessage(MSG_BUTTON_DOWN, 0, 1);
    m_list->SendMessage(MSG_BUTTON_DOWN, 7, 1);  // no such row
    m_list->SendMessage(MSG_BUTTON_DOWN, 1, 1);
    EXPECT_TRUE(Opened().empty());  // nothing runs inside the event
    PumpUntil([] { return !Opened().empty(); });
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://example.com/news?id=2330"}));
}

}  // namespace
