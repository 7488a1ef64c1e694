// A second instance's hand-off reaches the running instance's main dialog
// and its global handlers, on the main dialog's thread.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "core/system/SharedConstants.h"
#include "platform/window/Message.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiIpcMessage.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Records the hand-off text while the block is alive (during the call).
class HandOffHandler : public CDuiHandler {
public:
    std::vector<std::wstring> texts;
    // The block is reached through lParam and may be gone after the call, so its text is copied
    // out here. A zero lParam carries no block and is skipped.
    LRESULT OnDuiMessage(UINT, const CString&, UINT, WPARAM, LPARAM lParam) override {
        if (lParam != 0) {
            const auto* block = reinterpret_cast<const DuiIpcMessage*>(lParam);
            texts.push_back(platform::FromUtf16(std::u16string_view(block->szInfo)));
        }
        return 0;
    }
};

// Plays both sides of a hand-off: the test process holds the toolkit, its main dialog and the
// receiver, while a forked child sends. Both use the same scratch runtime folder, because the
// child inherits the environment that SetUp has changed.
class DlgBaseHandOffUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        // Copied at once, because the pointer from getenv may no longer be valid after the setenv
        // below.
        m_savedRuntime = saved ? saved : "";
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        // The value "ZEP" is the application name that a sender must give; a text sent under
        // another name is dropped.
        m_folder.Write(
            "xml/resource.xml",
            "<?xml version=\"1.0\"?><root><res type=\"cfg\" name=\"appMutex\" value=\"ZEP\"/></root>");
        m_ui = new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    void TearDown() override {
        // The receiver stops first, so no hand-off can arrive while the dialogs and handlers are
        // being removed. The runtime folder is put back after that.
        m_ui->StopIpcReceiver();
        DuiSystem::ClearDialogsAndHandlers();
        // An unset variable and an empty one were both saved as an empty string, and both end up
        // unset.
        if (m_savedRuntime.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", m_savedRuntime.c_str(), 1);
        }
        HeadlessTest::TearDown();
    }
    // A second process hands over the text and ends.
    static void SendFromChild(const wchar_t* appName, const wchar_t* text) {
        const pid_t child = fork();
        if (child == 0) {
            const BOOL sent = DuiSystem::SendIpcMessage(0, 1116, 1, appName, text);
            // _exit leaves at once, without the exit handlers and static destructors that the
            // child has copied from the test process. The exit code carries the result of the
            // send.
            _exit(sent ? 0 : 1);
        }
        const std::optional<int> status = testsupport::WaitForChild(child, std::chrono::seconds(30));
        // The status is tested first, since it holds nothing when the wait ran out of time.
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "the second process " << testsupport::DescribeEnd(status);
    }
    // Pumps the UI thread until the handler has something or time is up.
    void PumpUntil(const std::function<bool()>& done) {
        // Uses the real clock, because the text comes from another process. Running out of time
        // isn't reported here, so callers must check the result themselves.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Display().RunUntilIdle();
            // The short pause keeps the loop from spinning and leaves the receiver time to take
            // the text.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    ScratchFolder m_runtime;
    std::string m_savedRuntime;
    ToolkitProgramFolder m_folder;
    DuiSystem* m_ui = nullptr;
};

TEST_F(DlgBaseHandOffUiTest, SecondInstanceTextReachesTheMainDialogHandlers) {
    CDlgBase* main = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg width=\"100\" height=\"80\"/>",
                                                nullptr, L"dlg_main", FALSE);
    ASSERT_NE(main, nullptr);
    auto* handler = new HandOffHandler();
    DuiSystem::AddDuiHandler(handler);
    // Started after the dialog and the handler exist, so the first text already finds both.
    ASSERT_TRUE(m_ui->StartIpcReceiver());

    SendFromChild(L"ZEP", L"stock:2330 台積電");
    PumpUntil([&] { return !handler->texts.empty(); });
    ASSERT_EQ(handler->texts.size(), 1u);
    EXPECT_EQ(handler->texts[0], L"stock:2330 台積電");

    // Another application's block is taken and dropped; the next one still arrives.
    SendFromChild(L"OTHER", L"ignored");
    // Each child is waited for before the next one starts, so "ignored" is sent before "second".
    // Had it been delivered, it would stand at index 1 or make a third entry.
    SendFromChild(L"ZEP", L"second");
    PumpUntil([&] { return handler->texts.size() >= 2; });
    ASSERT_EQ(handler->texts.size(), 2u);
    EXPECT_EQ(handler->texts[1], L"second");
}

TEST_F(DlgBaseHandOffUiTest, OnlyTheMainDialogTakesTheMessage) {
    CDlgBase* main = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg width=\"100\" height=\"80\"/>",
                                                nullptr, L"", FALSE);
    CDlgBase* other = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg width=\"100\" height=\"80\"/>",
                                                 nullptr, L"", FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(other, nullptr);
    // Neither dialog has a name, so the one created first is the main dialog.
    EXPECT_EQ(DuiSystem::GetMainDialogHwnd(), main->GetSafeHwnd());
    // Registering the same name again gives the same message number, which is how the test
    // addresses the dialogs as a sender would.
    const UINT message = RegisterWindowMessageW(kDuiApplicationMessageName);
    EXPECT_EQ(::SendMessage(other->GetSafeHwnd(), message, 1116, 0), 0);
    EXPECT_EQ(::SendMessage(main->GetSafeHwnd(), message, 9999, 0), 0);  // another application's id
    EXPECT_EQ(::SendMessage(main->GetSafeHwnd(), message, 1116, 0), 0);  // nothing handed over
}

}  // namespace
