// The member-centre windows on a headless display against the simulator's
// member centre: the password and SMS sign-in dialogs driven by typed keys
// and clicks (the password eye, the code request with its countdown, the
// errors shown), the member-centre page in each sign-in way with its device
// sign-in, pictures of the three windows (MemberLoginNormal.png,
// MemberLoginOtp.png, MemberCenter.png in the build folder), and a scan of
// every file the flows wrote for the typed secrets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/system/AppFolder.h"
#include "net/KELTOTcpManager.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "startup/ClientIdentity.h"
#include "startup/DuiHandlerMemberCenter.h"
#include "startup/MemberCenterLogin.h"
#include "startup/MemberCenterWork.h"
#include "startup/ServerConnections.h"
#include "support/DialogTestKit.h"
#include "support/EncodedText.h"
#include "support/FastTimings.h"
#include "support/SimProcess.h"
#include "support/StartupState.h"
#include "ui/controls/DuiEdit.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::Utf16Le;
using testsupport::Utf8;

// The display's typing and CString take wide text, while the member constants and the test
// literals are narrow UTF-8, so typed input passes through here.
std::wstring Wide(const std::string& text) {
    return platform::FromUtf8(text);
}

using testsupport::FastTimings;

// Fixture for the dialogs. One simulator process serves a whole suite, while the folder settings,
// the server record and the connection manager are made anew for each test. A dialog is watched by
// its window handle, because the dialog and its handler delete themselves when it ends.
class MemberCenterLoginNetTest : public testsupport::DialogUiTest {
protected:
    // A failed start is only recorded here. The IsRunning assertion in SetUp then stops each test
    // of the suite before it can use the simulator.
    static void SetUpTestSuite() {
        s_sim = new SimProcess;
        if (!s_sim->Start()) {
            ADD_FAILURE() << s_sim->Error();
        }
    }
    static void TearDownTestSuite() {
        delete s_sim;
        // The derived page suite shares this static and runs SetUpTestSuite again for itself, so
        // the pointer is cleared between the two.
        s_sim = nullptr;
    }

    void SetUp() override {
        DialogUiTest::SetUp();
        ASSERT_TRUE(s_sim->IsRunning()) << s_sim->Error();
        // The simulator outlives a test, so faults and member modes set through it must not carry
        // over into the next one.
        ASSERT_TRUE(s_sim->Reset());
        Display().SetScreen(1280, 800);
        // The toolkit log at its configured level: the secrets scan reads it.
        DuiSystem::Instance()->InitLog();
        m_folder.MakeFolder("USER/SET");
        // The file carries the CA and the machine's identity, so it is written before
        // InitClientIdentity runs and before the manager opens its TLS connection.
        WriteSettings("");
        m_state = std::make_unique<StartupState>();
        InitClientIdentity();
        // One server entry, the simulator's own TLS port. The long hardware text is the HID
        // followed by the first twelve hex digits of PRODUCT_UUID: 001A2B3C4D5E, then 4C4C4544 and
        // 0037.
        auto* manager = new CKELTOTcpManager({{L"127.0.0.1", s_sim->MemberTlsPort(), 0}}, true, L"ZEP",
                                             L"com.vornel.qxzep", L"6", L"WINDOWS",
                                             L"001A2B3C4D5E4C4C45440037", L"Windows 10");
        // The short timings are set before Start, so the connection work begins with them.
        manager->SetTimings(FastTimings());
        manager->Start();
        g_pKELTOTcpManager = manager;
    }
    void TearDown() override {
        // The reverse of SetUp for the manager: it was started last and is deleted first, while
        // the display and the server record still exist. The global pointer owns it until then.
        DeleteServerManagers();
        DialogUiTest::TearDown();
        m_state.reset();
    }

    // SystemSetting.ini with the simulator's CA, the machine and the extra lines of [SYS].
    void WriteSettings(const std::string& sys) {
        // [SYS] is written last, so the lines passed in simply follow its heading and belong to
        // it. A test that needs a setting calls this again before it opens the dialog, as the
        // countdown test does with VERIFY_TIMER.
        m_folder.Write(
            "SYS/SET/SystemSetting.ini",
            "[NET]\r\nCA_FILE=" + s_sim->CaFile() +
                "\r\n[IDENTITY]\r\nHID=001A2B3C4D5E\r\nPRODUCT_UUID=4C4C4544-0037-4A10-8031-B2C04F4E4C32\r\n"
                "[SYS]\r\n" +
                sys);
    }

    // A login dialog of the layout, shown modeless as the page's modal run
    // would show it; it removes itself (with its handler) when it ends.
    CMemberCenterLoginDlg* OpenLogin(const wchar_t* layout, int mode) {
        CMemberCenterLoginDlg* dialog = CreateMemberLoginDialog(layout);
        if (dialog == nullptr) {
            return nullptr;
        }
        m_handler = new CDuiHandlerMemberLogin(dialog, mode);
        m_handler->SetDuiObject(dialog);
        // The handler is known to the dialog and registered with the toolkit before Create, so it
        // is in place for the messages that creation brings.
        dialog->SetLoginHandler(m_handler);
        DuiSystem::RegisterDuiHandler(dialog, m_handler, CString(), FALSE);
        dialog->SetModeless(TRUE);
        if (!dialog->Create(IDD_MEMBER_LOGIN, nullptr)) {
            return nullptr;
        }
        dialog->ShowWindow(SW_SHOW);
        // Pending messages are worked off first, so that the control rectangles the clicks are
        // computed from belong to a shown window.
        Display().RunUntilIdle();
        // The handle is kept apart from the dialog pointer, which must not be used once the dialog
        // has ended. Open, Capture and the waits for closing work from this handle.
        m_window = dialog->GetSafeHwnd();
        return dialog;
    }
    bool Open() const { return ::IsWindow(m_window) != FALSE; }

    // The centre of a control of the open dialog, in screen coordinates.
    POINT Centre(CDlgBase* dialog, const wchar_t* name) {
        // A name without a control is reported, and the test goes on with an empty rectangle,
        // which gives the window's client origin. Otherwise the middle is taken: an edit from 100
        // to 180 across is clicked at 140.
        CControlBase* control = dialog->GetControl(name);
        EXPECT_NE(control, nullptr) << Utf8(name);
        const RECT rect = control != nullptr ? control->GetRect() : RECT{};
        POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ::ClientToScreen(dialog->GetSafeHwnd(), &point);
        return point;
    }
    // The small image at the end of an edit.
    POINT SmallImage(CDlgBase* dialog, const wchar_t* name) {
        CControlBase* control = dialog->GetControl(name);
        const RECT rect = control->GetRect();
        // The point lies 12 pixels inside the right edge, at half the height. An edit spanning 100
        // to 300 across and 40 to 70 down gives 288, 55 before the change to screen coordinates.
        // The control has to exist, since its rectangle is read directly.
        POINT point{rect.right - 2 - 10, (rect.top + rect.bottom) / 2};
        ::ClientToScreen(dialog->GetSafeHwnd(), &point);
        return point;
    }
    // The click gives the edit the focus and Tab takes it away again, as a user moving on would.
    // The text is added to what the edit holds, so tests that type a second value clear the first
    // one themselves.
    void Type(CDlgBase* dialog, const wchar_t* name, const std::string& text) {
        Display().Click(Centre(dialog, name));
        Display().TypeText(Wide(text));
        Display().PressKey(VK_TAB);
    }
    std::string Text(CDlgBase* dialog, const wchar_t* name) {
        auto* control = dynamic_cast<CControlBaseFont*>(dialog->GetControl(name));
        // The marker keeps a control that is absent, or that has no title of this kind, apart from
        // one whose title is empty. A test expecting "" therefore still fails when the control is
        // not there.
        return control != nullptr ? Utf8(control->GetTitle()) : std::string("<none>");
    }
    // Starts the one-shot work timers and handles what comes back until the
    // condition holds: each wait is on the next posted message.
    template <typename Condition>
    void PumpUntil(Condition done) {
        // One step of the display's clock lets the work timers that the click started become due.
        // Without it the loop below could wait for a result whose work had not begun.
        Display().AdvanceTime(1);
        while (!done()) {
            MSG message{};
            // GetMessageW blocks while the queue is empty and there is no time limit here, so the
            // condition has to be one that a posted message brings about. On a quit message or an
            // error the wait ends with the condition unmet, and the expectations after the call
            // show it.
            if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
                return;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
            // What the message set off is finished before the condition is looked at again, for
            // instance a dialog that closes itself.
            Display().RunUntilIdle();
        }
    }
    std::string LastOtp() {
        const auto reply =
            s_sim->Command(std::string(R"({"cmd":"member_otp","mobile":")") + kSimMemberMobile + "\"}");
        const auto* code = reply.if_contains("code");
        // An answer without a text code gives an empty string, which the callers must not take for
        // a code.
        return code != nullptr && code->is_string() ? std::string(code->as_string()) : std::string();
    }
    std::string LoginRecord() const {
        std::ifstream in(m_folder.Native("USER/SET/VRXLogin.ini"), std::ios::binary);
        // A file that does not exist reads as an empty string, so a search for LOGIN_WAY finds
        // nothing both before the first record and in a record without it.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every file of the program folder holds none of the secrets.
    void ExpectNoSecretInAnyFile(const std::vector<std::string>& secrets) {
        int files = 0;
        bool sawEvents = false;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path())) {
            // QX.ui is left out of the scan and of the count.
            if (!entry.is_regular_file() || entry.path().filename() == "QX.ui") {
                continue;
            }
            ++files;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            // Finding no secret proves little if the log stayed empty. The flag is set once
            // DuiKit.log is seen to name the handler's message method, in narrow or in UTF-16LE
            // text, which shows that the scan read a log of this very flow.
            sawEvents = sawEvents ||
                        (entry.path().filename() == "DuiKit.log" &&
                         (bytes.find("CDuiHandlerMemberLogin::OnDuiMessage") != std::string::npos ||
                          bytes.find(Utf16Le("CDuiHandlerMemberLogin::OnDuiMessage")) != std::string::npos));
            for (const std::string& secret : secrets) {
                // Each secret is looked for in both encodings a file might use. The secrets passed
                // in must not be empty: an empty text is found at position 0 of every file and
                // would fail the test.
                EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << entry.path();
                EXPECT_EQ(bytes.find(Utf16Le(secret)), std::string::npos) << secret << " in " << entry.path();
            }
        }
        // Guards against a scan of an empty folder, which would pass without having read anything.
        EXPECT_GT(files, 0);
        EXPECT_TRUE(sawEvents) << "the toolkit log was scanned";
    }
    void Capture(const char* file) { EXPECT_TRUE(Display().CaptureToPng(m_window, file)); }

    static SimProcess* s_sim;
    std::unique_ptr<StartupState> m_state;
    // Not owned: the handler goes away with its dialog, so it may be asked only while Open()
    // holds.
    CDuiHandlerMemberLogin* m_handler = nullptr;
    HWND m_window = nullptr;
};

SimProcess* MemberCenterLoginNetTest::s_sim = nullptr;

TEST_F(MemberCenterLoginNetTest, PasswordSignInByTypingWithTheEyeAndTheServersRefusal) {
    CMemberCenterLoginDlg* dialog = OpenLogin(L"dlg_memberNormal", CDuiHandlerMemberLogin::ModePassword);
    ASSERT_NE(dialog, nullptr);
    auto* password = dynamic_cast<CDuiEdit*>(dialog->GetControl(L"Login.edit.normalPwd"));
    ASSERT_NE(password, nullptr);
    EXPECT_TRUE(m_handler->IsPasswordHidden());

    // Each empty field is named before anything is sent.
    const long long start = s_sim->Mark();
    Display().Click(Centre(dialog, L"member.btn.login"));
    Type(dialog, L"Login.edit.normalAcc", kSimMemberAccount);
    Display().Click(Centre(dialog, L"member.btn.login"));
    // The account is checked before the password: with both empty the first box names the number,
    // and with the account filled in the second names the password. The assertion stops the test
    // before the boxes are indexed.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"手機號碼不能為空");
    EXPECT_EQ(boxes[1].text, L"密碼不能為空");
    EXPECT_EQ(boxes[1].caption, L"訊息通知");

    // The eye shows the password while it is held down.
    Type(dialog, L"Login.edit.normalPwd", "wrong#Pw");
    // Press and release are sent apart, so that the state in between can be seen. Both the
    // handler's flag and the edit's own password mode have to follow.
    Display().PressButton(SmallImage(dialog, L"Login.edit.normalPwd"));
    EXPECT_FALSE(m_handler->IsPasswordHidden());
    EXPECT_FALSE(password->IsPassword());
    Display().ReleaseButton(SmallImage(dialog, L"Login.edit.normalPwd"));
    EXPECT_TRUE(m_handler->IsPasswordHidden());
    EXPECT_TRUE(password->IsPassword());
    Capture("MemberLoginNormal.png");

    // A refused password: the server's reason, the dialog stays.
    Display().Click(Centre(dialog, L"member.btn.login"));
    PumpUntil([&] { return boxes.size() == 3; });
    // Three lines: the general failure, the server's code and the server's message.
    EXPECT_EQ(boxes[2].text, L"登入失敗\n錯誤代碼為：80101\n錯誤訊息為：帳號或密碼錯誤");
    EXPECT_TRUE(Open());
    // One frame for three clicks: the two with an empty field sent nothing, and the refusal was
    // not tried again.
    EXPECT_EQ(s_sim->Events(R"({"type":"frame","server":"member","api":139})", start).size(), 1u);
    EXPECT_EQ(LoginRecord().find("LOGIN_WAY"), std::string::npos);

    // Typed again: signed in, the way recorded with digests, the dialog gone.
    Display().Click(Centre(dialog, L"Login.edit.normalPwd"));
    // Ctrl+A selects the refused password, so the typed one replaces it. Without the selection the
    // edit would hold both texts in a row.
    Display().KeyDown(VK_CONTROL);
    Display().PressKey('A');
    Display().KeyUp(VK_CONTROL);
    Display().TypeText(Wide(kSimMemberPassword));
    Display().PressKey(VK_TAB);
    Display().Click(Centre(dialog, L"member.btn.login"));
    // From here on the dialog, its controls and m_handler are gone, and the checks use the boxes,
    // the record file and the server record.
    PumpUntil([&] { return !Open(); });
    // Still the three boxes from before: a successful sign-in shows none.
    EXPECT_EQ(boxes.size(), 3u);
    const std::string record = LoginRecord();
    EXPECT_NE(record.find("LOGIN_WAY=0"), std::string::npos) << record;
    EXPECT_TRUE(MatchMemberLogin(L"A123456789", L"Secret#Pw12"));
    EXPECT_FALSE(StartupState::Record().token.IsEmpty());
    // The refused password is searched for as well as the accepted one, since a failed attempt
    // passes through the same code and logs.
    ExpectNoSecretInAnyFile({kSimMemberPassword, "wrong#Pw", Utf8(StartupState::Record().token)});
}

TEST_F(MemberCenterLoginNetTest, SmsSignInWithTheCountdownAndANetworkFailure) {
    // Written before the dialog opens, because the handler's countdown length comes from this
    // setting.
    WriteSettings("VERIFY_TIMER=3000\r\n");
    CMemberCenterLoginDlg* dialog = OpenLogin(L"dlg_memberOtp", CDuiHandlerMemberLogin::ModeOtp);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(m_handler->GetCountdownLength(), 3000);

    // No number: the request button names it.
    Display().Click(SmallImage(dialog, L"Login.edit.otpAcc"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"手機號碼不能為空");

    // The mark follows the click without a number, so the count of code requests below covers the
    // accepted one and the click during the countdown.
    const long long start = s_sim->Mark();
    Type(dialog, L"Login.edit.otpAcc", kSimMemberMobile);
    Display().Click(SmallImage(dialog, L"Login.edit.otpAcc"));
    // The button goes off when the reply to the request has been handled, so this waits for the
    // server's acceptance and not just for the click.
    PumpUntil([&] { return !m_handler->IsCodeRequestAllowed(); });
    EXPECT_EQ(Text(dialog, L"Login.text.count"), "驗證碼已發送，3秒後可重新取得");
    Capture("MemberLoginOtp.png");
    // While counting down a click asks for nothing.
    Display().Click(SmallImage(dialog, L"Login.edit.otpAcc"));
    // The text runs 3, 2 and then the prompt to ask again. Two steps of 1000 after the first text
    // are enough to bring the button back with a length of 3000.
    Display().AdvanceTime(1000);
    EXPECT_EQ(Text(dialog, L"Login.text.count"), "驗證碼已發送，2秒後可重新取得");
    EXPECT_FALSE(m_handler->IsCodeRequestAllowed());
    Display().AdvanceTime(1000);
    EXPECT_TRUE(m_handler->IsCodeRequestAllowed());
    EXPECT_EQ(Text(dialog, L"Login.text.count"), "驗證碼已發送，若未收到\r\n請點選[取得驗證碼]重新接收");
    EXPECT_EQ(s_sim->Events(R"({"type":"frame","server":"member","api":102})", start).size(), 1u);

    // The reply of the sign-in is lost: a network failure, not a wrong code.
    const std::string first = LastOtp();
    ASSERT_FALSE(first.empty());
    Type(dialog, L"Login.edit.OtpPwd", first);
    // The fault is set before the click so that it meets this sign-in's request. AddFault gives a
    // negative number when the simulator does not take the fault.
    ASSERT_GE(s_sim->AddFault(R"({"kind":"close","server":"member","api":142})"), 0);
    Display().Click(Centre(dialog, L"member.btn.login"));
    PumpUntil([&] { return boxes.size() == 2; });
    EXPECT_EQ(boxes[1].text, L"連線登入失敗，請稍後再試。");
    EXPECT_TRUE(Open());

    // A new code (the lost sign-in used the first one up) signs in.
    Display().Click(SmallImage(dialog, L"Login.edit.otpAcc"));
    // The countdown had run out, so the click was allowed. The button going off again shows that a
    // second code was granted, and only then is it read.
    PumpUntil([&] { return !m_handler->IsCodeRequestAllowed(); });
    const std::string second = LastOtp();
    Display().Click(Centre(dialog, L"Login.edit.OtpPwd"));
    // One backspace for each character of the first code, six for a code of six digits, empties
    // the edit before the second code is typed.
    for (std::size_t i = 0; i < first.size(); ++i) {
        Display().PressKey(VK_BACK);
    }
    Display().TypeText(Wide(second));
    Display().PressKey(VK_TAB);
    Display().Click(Centre(dialog, L"member.btn.login"));
    PumpUntil([&] { return !Open(); });
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_NE(LoginRecord().find("LOGIN_WAY=1"), std::string::npos);
    // For an SMS sign-in the pair on record is the mobile number and the code that was accepted.
    EXPECT_TRUE(MatchMemberLogin(L"0912345678", CString(Wide(second).c_str())));
    ExpectNoSecretInAnyFile({first, second, Utf8(StartupState::Record().token)});
}

// Without VERIFY_TIMER the length is 0 and no countdown runs, so nothing turns the button on again
// after an accepted request. A refused request leaves it on.
TEST_F(MemberCenterLoginNetTest, WithoutAVerifyTimerTheCodeButtonStaysOffWhileTheDialogLives) {
    CMemberCenterLoginDlg* dialog = OpenLogin(L"dlg_memberOtp", CDuiHandlerMemberLogin::ModeOtp);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(m_handler->GetCountdownLength(), 0);
    // An unknown number: the server's reason, and the button stays usable.
    Type(dialog, L"Login.edit.otpAcc", "9");
    Display().Click(SmallImage(dialog, L"Login.edit.otpAcc"));
    PumpUntil([&] { return boxes.size() == 1; });
    EXPECT_EQ(boxes[0].text, L"登入失敗\n錯誤代碼為：80004\n錯誤訊息為：門號未註冊");
    EXPECT_TRUE(m_handler->IsCodeRequestAllowed());

    Display().Click(Centre(dialog, L"Login.edit.otpAcc"));
    // One backspace is enough, since the number typed before was the single digit 9.
    Display().PressKey(VK_BACK);
    Display().TypeText(Wide(kSimMemberMobile));
    // Marked after the refused request, so the one frame expected below is the accepted request,
    // and the later click adds none.
    const long long start = s_sim->Mark();
    Display().Click(SmallImage(dialog, L"Login.edit.otpAcc"));
    PumpUntil([&] { return !m_handler->IsCodeRequestAllowed(); });
    EXPECT_EQ(Text(dialog, L"Login.text.count"), "");  // no countdown to show
    Display().AdvanceTime(120000);  // well past any countdown
    EXPECT_FALSE(m_handler->IsCodeRequestAllowed());
    Display().Click(SmallImage(dialog, L"Login.edit.otpAcc"));
    Display().RunUntilIdle();
    EXPECT_EQ(s_sim->Events(R"({"type":"frame","server":"member","api":102})", start).size(), 1u);
    Display().Click(Centre(dialog, L"member.btn.cancel"));
    EXPECT_FALSE(Open());
}

// Fixture for the member-centre page. It reuses the login fixture's simulator, settings and waits,
// and stores the page's handle in the same m_window, so Open, Capture and PumpUntil serve the page
// unchanged.
class MemberCenterPageNetTest : public MemberCenterLoginNetTest {
protected:
    CDlgBase* OpenPage() {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"win_memberCenter", nullptr, CString(), FALSE);
        if (dialog == nullptr) {
            return nullptr;
        }
        m_page = new DuiHandlerMemberCenter(dialog);
        m_page->SetDuiObject(dialog);
        DuiSystem::RegisterDuiHandler(dialog, m_page, CString(), TRUE);
        dialog->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        m_window = dialog->GetSafeHwnd();
        return dialog;
    }
    // A control that does not exist counts as hidden.
    static bool Visible(CDlgBase* dialog, const wchar_t* name) {
        CControlBase* control = dialog->GetControl(name);
        return control != nullptr && control->GetVisible();
    }
    DuiHandlerMemberCenter* m_page = nullptr;
};

TEST_F(MemberCenterPageNetTest, ThePageShowsTheSignInWayAndItsButtons) {
    struct Case {
        int way;
        const char* account;
        const char* way_text;
        std::vector<const wchar_t*> shown;
    };
    // The way decides the label and two of the five buttons: 0 is the password sign-in, 1 the SMS
    // one, and -1 stands for no member, who is offered both sign-ins instead of the device button.
    const std::vector<Case> cases = {
        {0, kSimMemberAccount, "一般登入", {L"member.btn.modifyPwd", L"member.btn.deleteVerify"}},
        {1, kSimMemberMobile, "簡訊登入", {L"member.btn.changeNums", L"member.btn.deleteVerify"}},
        {-1, "未認證", "免費試用", {L"member.btn.pwdLogin", L"member.btn.otpLogin"}},
    };
    const wchar_t* const buttons[] = {L"member.btn.modifyPwd", L"member.btn.deleteVerify",
                                      L"member.btn.changeNums", L"member.btn.pwdLogin",
                                      L"member.btn.otpLogin"};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.way);
        // The record is filled before the page opens, because the page takes its texts and buttons
        // from it.
        RZB::_RZB& record = StartupState::Record();
        record.login_way = test.way;
        record.account = test.way >= 0 ? CString(Wide(test.account).c_str()) : CString();
        record.mem = L"M0001234";
        // The two identity texts are chosen for the width rule: this one needs more than the least
        // width of 120, while the four characters of the hid stay under it.
        record.uid = L"U-2026-0000000001-LONG-IDENTIFIER";
        record.hid = L"1A2B";
        CDlgBase* dialog = OpenPage();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Text(dialog, L"member.phoneNums"), test.account);
        EXPECT_EQ(Text(dialog, L"member.login.way"), test.way_text);
        EXPECT_EQ(Text(dialog, L"member.memid"), "M0001234");
        EXPECT_EQ(Text(dialog, L"member.uid"), "uid: U-2026-0000000001-LONG-IDENTIFIER");
        for (const wchar_t* button : buttons) {
            // Searching with a string view compares the names by their text. Two pointers to equal
            // literals need not be the same.
            const bool expected = std::find(test.shown.begin(), test.shown.end(),
                                            std::wstring_view(button)) != test.shown.end();
            EXPECT_EQ(Visible(dialog, button), expected) << Utf8(button);
        }
        // The identity lines are as wide as their text, at least 120.
        const RECT uid = dialog->GetControl(L"member.uid")->GetRect();
        const RECT hid = dialog->GetControl(L"member.hid")->GetRect();
        EXPECT_GT(uid.right - uid.left, 120);
        EXPECT_EQ(hid.right - hid.left, 120);
        RECT client;
        ::GetClientRect(m_window, &client);
        // The uid line ends at the right edge of the client area and the hid line at its bottom,
        // so the widened line must have been moved as well as resized.
        EXPECT_EQ(uid.right, client.right);
        EXPECT_EQ(hid.bottom, client.bottom);
        if (test.way == 0) {
            Capture("MemberCenter.png");
        }
        // The page is closed before the next way is tried, and the idle run lets the close finish
        // before the handle is checked.
        dialog->DoCancel();
        Display().RunUntilIdle();
        EXPECT_FALSE(Open());
    }
}

TEST_F(MemberCenterPageNetTest, DeviceSignInRecordsTheDeviceAndClosesThePage) {
    for (const bool challenge : {false, true}) {
        SCOPED_TRACE(challenge);
        ASSERT_TRUE(s_sim
                        ->Command(std::string(R"({"cmd":"member","challenge":)") +
                                  (challenge ? "true" : "false") + "}")
                        .at("ok")
                        .as_bool());
        // A way of 0 makes the page show the device button that is clicked below.
        StartupState::Record().login_way = 0;
        CDlgBase* dialog = OpenPage();
        ASSERT_NE(dialog, nullptr);
        Display().Click(Centre(dialog, L"member.btn.deleteVerify"));
        PumpUntil([&] { return !Open(); });
        const std::string record = LoginRecord();
        // A device sign-in is recorded as -1, the same value the page shows as the free trial.
        EXPECT_NE(record.find("LOGIN_WAY=-1"), std::string::npos) << record;
        // Account and secret are both the device's own number: the 12 characters of the HID and
        // the 32 hex digits of PRODUCT_UUID without dashes, 44 in all.
        EXPECT_TRUE(MatchMemberLogin(L"001A2B3C4D5E4C4C454400374A108031B2C04F4E4C32",
                                     L"001A2B3C4D5E4C4C454400374A108031B2C04F4E4C32"));
    }
    // A refused key answer is shown on the page, which stays.
    ASSERT_TRUE(s_sim->Command(R"({"cmd":"member","challenge":true})").at("ok").as_bool());
    // The challenge has to be on as well, since the key answer, api 141, is sent only in reply to
    // one.
    ASSERT_TRUE(s_sim->Command(R"({"cmd":"member","api":141,"code":"80005"})").at("ok").as_bool());
    CDlgBase* dialog = OpenPage();
    ASSERT_NE(dialog, nullptr);
    Display().Click(Centre(dialog, L"member.btn.deleteVerify"));
    // The first box of the whole test, so the two sign-ins above showed none.
    PumpUntil([&] { return boxes.size() == 1; });
    EXPECT_EQ(boxes[0].text, L"登入失敗\n錯誤代碼為：80005\n錯誤訊息為：simulated code 80005");
    EXPECT_TRUE(Open());
}

}  // namespace
