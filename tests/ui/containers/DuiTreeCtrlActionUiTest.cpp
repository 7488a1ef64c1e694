// Links in tree items whose actions come with the data: pressed, they run
// through the toolkit's action queue with the same checks as the actions a
// layout names (http and https links only, programs only from the program
// folder).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/OpenUrl.h"
#include "support/HeadlessTest.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/containers/DuiTreeCtrl.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

std::vector<std::string> g_opened;

bool RecordOpener(const std::vector<std::string>& argv) {
    g_opened.push_back(argv.back());
    return true;
}

class DuiTreeCtrlActionUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_opened.clear();
        m_previousOpener = platform::SetUrlOpenerSpawnerForTesting(&RecordOpener);
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_main = DuiSystem::CreateDuiDialog(
            LR"(<?xml version="1.0"?><dlg width="300" height="200">
            <body><treectrl name="news" pos="0,0,300,200" row-height="20"><column width="100"/><column width="100"/></treectrl></body></dlg>)",
            nullptr, L"dlg_main", FALSE);
        ASSERT_NE(m_main, nullptr);
        m_tree = dynamic_cast<CDuiTreeCtrl*>(m_main->GetControl(L"news"));
        ASSERT_NE(m_tree, nullptr);
    }
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        platform::SetUrlOpenerSpawnerForTesting(m_previousOpener);
        HeadlessTest::TearDown();
    }
    // The worker posts back to this thread: pump until done or time is up.
    void PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Display().RunUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    ToolkitProgramFolder m_folder;
    platform::UrlOpenerSpawner m_previousOpener = nullptr;
    CDlgBase* m_main = nullptr;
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
    EXPECT_TRUE(g_opened.empty());  // nothing runs inside the event
    PumpUntil([] { return !g_opened.empty(); });
    EXPECT_EQ(g_opened, (std::vector<std::string>{"https://example.com/news?id=2330"}));
}

}  // namespace
