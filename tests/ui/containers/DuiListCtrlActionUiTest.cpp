// Links in list rows whose actions come with the data: pressed, they run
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
#include "ui/containers/DuiListCtrl.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

std::vector<std::string> g_opened;

bool RecordOpener(const std::vector<std::string>& argv) {
    g_opened.push_back(argv.back());
    return true;
}

class DuiListCtrlActionUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_opened.clear();
        m_previousOpener = platform::SetUrlOpenerSpawnerForTesting(&RecordOpener);
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_main = DuiSystem::CreateDuiDialog(
            LR"(<?xml version="1.0"?><dlg width="300" height="200">
            <body><listctrl name="news" pos="0,0,300,200" row-height="20"/></body></dlg>)",
            nullptr, L"dlg_main", FALSE);
        ASSERT_NE(m_main, nullptr);
        m_list = dynamic_cast<CDuiListCtrl*>(m_main->GetControl(L"news"));
        ASSERT_NE(m_list, nullptr);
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
    EXPECT_TRUE(g_opened.empty());  // nothing runs inside the event
    PumpUntil([] { return !g_opened.empty(); });
    EXPECT_EQ(g_opened, (std::vector<std::string>{"https://example.com/news?id=2330"}));
}

}  // namespace
