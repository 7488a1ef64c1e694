// The main window of the shipped layouts on an X desktop: a click on the
// system bar's "會員", pressed through XTest like a person's, opens the
// member centre with the signed-in member, the way of the sign-in and the
// buttons of that way.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mainwnd/QXMainDlg.h"
#include "platform/mfc/WinApp.h"
#include "platform/window/Window.h"
#include "startup/RZB.h"
#include "support/ToolkitProgramFolder.h"
#include "support/X11DesktopTest.h"
#include "support/XvfbServer.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::PumpUntil;

// What the member centre showed; filled inside its modal run.
struct MemberPageSeen {
    platform::X11Display* x11 = nullptr;
    // Goes up once for each completed read. The test waits for exactly 1.
    int runs = 0;
    std::vector<std::wstring> texts;    // account, way, member id
    std::vector<std::wstring> buttons;  // the visible ones
};

// Global because the timer callback is a plain function with no argument for the fixture's data.
// SetUp resets it for each test.
MemberPageSeen g_seen;

// A thread timer that reads the member centre once it is on the screen and
// closes it.
void CALLBACK ReadMemberPage(HWND, UINT, UINT_PTR timerId, DWORD) {
    // Ticks come every 20 ms, so early ones may find no dialog, or one not yet on the screen. They
    // return with the timer still running, and the next tick tries again.
    CDlgBase* page = DuiSystem::GetDuiDialogByName(L"win_memberCenter");
    if (page == nullptr || page->GetSafeHwnd() == nullptr ||
        !g_seen.x11->IsShownOnScreen(page->GetSafeHwnd())) {
        return;
    }
    ::KillTimer(nullptr, timerId);
    ++g_seen.runs;
    for (const wchar_t* name : {L"member.phoneNums", L"member.login.way", L"member.memid"}) {
        auto* label = dynamic_cast<CControlBaseFont*>(page->GetControl(name));
        // A label that is missing or of another class is recorded as "?", so the list keeps its
        // three places and a mismatch shows which one failed.
        g_seen.texts.push_back(label != nullptr ? std::wstring(label->GetTitle().GetString()) : L"?");
    }
    for (const wchar_t* name : {L"member.btn.modifyPwd", L"member.btn.deleteVerify", L"member.btn.changeNums",
                                L"member.btn.pwdLogin", L"member.btn.otpLogin"}) {
        CControlBase* button = page->GetControl(name);
        // A missing button and a hidden one look the same here: neither name is added.
        if (button != nullptr && button->IsControlVisible()) {
            g_seen.buttons.push_back(name);
        }
    }
    // Ends the modal run; the test waits until the dialog can no longer be found by its name.
    page->DoClose();
}

class QXMainHandlerX11Test : public testsupport::X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (!DesktopReady()) {
            return;
        }
        m_folder.MakeFolder("SYS/SET");
        // The built layout is copied before the DuiSystem is constructed with the path it has in
        // the folder.
        const fs::path built = fs::path(LUMORA_PROGRAM_DIR) / "SYS/SET/QX.ui";
        ASSERT_TRUE(fs::exists(built)) << built << " is built with the program folder";
        fs::copy_file(built, m_folder.Native("SYS/SET/QX.ui"));
        new DuiSystem(nullptr, nullptr, 1028, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
        DuiRegisterApplicationControls();
        // This record is a singleton that outlives the test, so its values are kept for TearDown
        // before they are overwritten.
        auto record = CSingletonManager::GetInstance<RZB::_RZB>();
        m_saved = {record->account, record->mem, record->login_way};
        record->account = L"0912345678";
        record->mem = L"M0042";
        // Way 1 must appear in the member centre as "簡訊登入", with only the deleteVerify and
        // changeNums buttons visible.
        record->login_way = 1;
        g_seen = MemberPageSeen{};
        // Set after the reset above, which clears the pointer.
        g_seen.x11 = m_x11;
    }
    void TearDown() override {
        // Repeated here because a failed ASSERT leaves the test before its own clearing.
        m_app.m_pMainWnd = nullptr;
        auto record = CSingletonManager::GetInstance<RZB::_RZB>();
        record->account = m_saved.account;
        record->mem = m_saved.mem;
        record->login_way = m_saved.way;
        X11DesktopTest::TearDown();
    }

    struct Saved {
        CString account;
        CString mem;
        int way = 0;
    };
    Saved m_saved;
    CWinApp m_app;
    ToolkitProgramFolder m_folder;
};

TEST_F(QXMainHandlerX11Test, AClickOnTheMemberButtonShowsTheSignedInMember) {
    if (!DesktopReady()) {
        return;
    }
    auto* dialog = new CQXMainDlg;
    dialog->SetMode(0);
    dialog->SetXmlName(CQXMainDlg::LayoutOfMode(0));
    ASSERT_TRUE(dialog->PrepareMainWindow());
    m_app.m_pMainWnd = dialog;
    const HWND hwnd = dialog->GetSafeHwnd();
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog->ShowWindow(SW_SHOW);
    // A click sent before the window is on the screen would miss it.
    ASSERT_TRUE(PumpUntil([&] { return m_x11->IsShownOnScreen(hwnd); }));

    CControlBase* button = dialog->GetControl(L"systembar_member");
    ASSERT_NE(button, nullptr);
    const CRect rect(button->GetRect());
    POINT middle = rect.CenterPoint();
    ::ClientToScreen(hwnd, &middle);
    ::SetTimer(nullptr, 0, 20, &ReadMemberPage);
    // The timer already runs at this point, because the member centre is read and closed from
    // inside its modal run. XTest takes screen coordinates, hence the conversion above; screen -1
    // means the one the pointer is on.
    XTestFakeMotionEvent(m_peer, -1, middle.x, middle.y, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    // Without the flush the faked events could stay in Xlib's buffer while the test waits.
    XFlush(m_peer);
    ASSERT_TRUE(PumpUntil([] {
        return g_seen.runs == 1 && DuiSystem::GetDuiDialogByName(L"win_memberCenter") == nullptr;
    })) << "the member centre did not show and close";

    EXPECT_EQ(g_seen.texts, (std::vector<std::wstring>{L"0912345678", L"簡訊登入", L"M0042"}));
    EXPECT_EQ(g_seen.buttons,
              (std::vector<std::wstring>{L"member.btn.deleteVerify", L"member.btn.changeNums"}));
    // Cleared before the dialog is removed, so the application does not keep a pointer to it.
    m_app.m_pMainWnd = nullptr;
    DuiSystem::RemoveDuiDialog(dialog);
}

}  // namespace
