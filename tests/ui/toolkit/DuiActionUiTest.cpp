// Control actions: run by the control on a click, or queued ("taskmsg")
// through the task worker back to the main dialog's thread.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Each test starts with a main dialog of four buttons and a second dialog that exists only as a
// file until an action opens it. The files are written before any dialog is created, because the
// win: action names dlg_win.xml and needs it in the folder at click time.
class DuiActionUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        m_folder.Write("xml/dlg_win.xml", "<?xml version=\"1.0\"?><dlg name=\"dlg_win\" width=\"80\" height=\"60\"/>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        // The buttons pair the two attributes: "open" and "close" have only an action, "queued"
        // has only taskmsg, and "queuedwin" has both.
        m_main = DuiSystem::CreateDuiDialog(LR"(<?xml version="1.0"?><dlg width="300" height="200">
            <body>
              <button name="open" pos="0,0,50,30" action="win:dlg_win.xml"/>
              <button name="close" pos="60,0,110,30" action="close-window:dlg_win"/>
              <button name="queued" pos="0,40,50,70" taskmsg="1"/>
              <button name="queuedwin" pos="60,40,110,70" taskmsg="1" action="win:dlg_win.xml"/>
            </body></dlg>)",
                                            nullptr, L"dlg_main", FALSE);
        ASSERT_NE(m_main, nullptr);
    }
    void TearDown() override {
        // Dialogs go first, while the headless display of the base fixture still exists.
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }
    void Click(const wchar_t* name, UINT message = MSG_BUTTON_UP) {
        CControlBase* control = m_main->GetControl(name);
        ASSERT_NE(control, nullptr);
        // The event goes straight to the control under its own ID, so neither the pointer's
        // position nor hit testing plays a part.
        control->OnControlEvent(static_cast<UINT>(control->GetID()), message, 0, 0);
    }
    // The worker posts back to this thread: pump until done or time is up.
    void PumpUntil(const std::function<bool()>& done) {
        // Running out of time is not reported here, so callers must check the awaited state
        // afterwards.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Display().RunUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    ToolkitProgramFolder m_folder;
    CDlgBase* m_main = nullptr;
};

TEST_F(DuiActionUiTest, ClickOpensAndClosesWindowsByTheirActions) {
    Click(L"open", MSG_MOUSE_MOVE);  // not a click: nothing
    EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"dlg_win"), nullptr);
    Click(L"open");
    CDlgBase* window = DuiSystem::GetDuiDialogByName(L"dlg_win");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), static_cast<CDuiObject*>(m_main));
    Click(L"close");
    // The lookup waits until the queue is drained, so the window need not be gone the moment the
    // click returns.
    Display().RunUntilIdle();
    EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"dlg_win"), nullptr);
}

TEST_F(DuiActionUiTest, QueuedEventWithoutActionReachesTheHandlerLater) {
    testsupport::RecordingHandler handler;
    m_main->SetDuiHandler(&handler);
    Click(L"queued");
    EXPECT_TRUE(handler.events.empty());  // nothing runs inside the event
    PumpUntil([&] { return !handler.events.empty(); });
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_EQ(handler.events[0].name, L"queued");
    EXPECT_EQ(handler.events[0].message, static_cast<UINT>(MSG_BUTTON_UP));
}

TEST_F(DuiActionUiTest, QueuedActionRunsOnlyForAClick) {
    // The mouse move goes first: had it queued the action as well, its window would be opened
    // ahead of the click's.
    Click(L"queuedwin", MSG_MOUSE_MOVE);
    Click(L"queuedwin");
    PumpUntil([&] { return DuiSystem::GetDuiDialogByName(L"dlg_win") != nullptr; });
    // Two means the main dialog plus one dlg_win.
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 2);  // one window, from the click only
}

}  // namespace
