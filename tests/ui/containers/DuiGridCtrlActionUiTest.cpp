// Links in grid cells whose actions come with the data: pressed, they run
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
#include "ui/containers/DuiGridCtrl.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

std::vector<std::string> g_opened;

bool RecordOpener(const std::vector<std::string>& argv) {
    g_opened.push_back(argv.back());
    return true;
}

class DuiGridCtrlActionUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_opened.clear();
        m_previousOpener = platform::SetUrlOpenerSpawnerForTesting(&RecordOpener);
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_main = DuiSystem::CreateDuiDialog(
            LR"(<?xml version="1.0"?><dlg width="300" height="200">
            <body><gridctrl name="quotes" pos="0,0,300,200" row-height="20">
              <column width="100"/><column width="100"/><column width="100"/>
            </gridctrl></body></dlg>)",
            nullptr, L"dlg_main", FALSE);
        ASSERT_NE(m_main, nullptr);
        m_grid = dynamic_cast<CDuiGridCtrl*>(m_main->GetControl(L"quotes"));
        ASSERT_NE(m_grid, nullptr);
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
    EXPECT_TRUE(g_opened.empty());  // nothing runs inside the event
    PumpUntil([] { return !g_opened.empty(); });
    EXPECT_EQ(g_opened, (std::vector<std::string>{"https://example.com/quote?id=2330"}));
}

}  // namespace
