// The login window: what each application message of the sign-in does to
// the window, the server record and the jobs it starts.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "mainwnd/PluginContract.h"
#include "mainwnd/TradeLoginDlg.h"
#include "net/CheckConnect.h"
#include "platform/string/Encoding.h"
#include "startup/Announcement.h"
#include "startup/RZB.h"
#include "support/ControlTestDoubles.h"
#include "support/DialogTestKit.h"
#include "ui/controls/DuiEdit.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::RoutedDialog;

// What the stand-ins of the one-shot jobs saw; they run on timer threads.
std::atomic<int> g_signInRuns{0};
// Receives the handle the job was started with, so a test can check that the job was told to
// answer the right login window.
std::atomic<HWND> g_signInWindow{nullptr};
std::atomic<int> g_detailRuns{0};
std::wstring g_detailId;  // written before the job posts, read after the post arrived

// The sign-in job's stand-in: the member centre accepts at once.
void CALLBACK AcceptingSignIn(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    // The timer callback has one free parameter, and the sign-in job uses it for the handle of the
    // window to answer.
    const auto window = reinterpret_cast<HWND>(user);
    // The handle and the count are stored before the post. A loop that ended because of that post
    // therefore finds both already set.
    g_signInWindow = window;
    ++g_signInRuns;
    PostMessageW(window, CTradeLoginDlg::WM_MEMBER_LOGIN_DONE, 0, 0);
}

// The detail job's stand-in: the detail arrived.
void CALLBACK ArrivingDetail(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    // The job owns its request: the unique_ptr frees it when the callback returns, after its id
    // and dialog have been used.
    std::unique_ptr<SAnnouncementDetailRequest> request(reinterpret_cast<SAnnouncementDetailRequest*>(user));
    g_detailId = request->id.GetString();
    ++g_detailRuns;
    PostMessageW(request->dialog, CTradeLoginDlg::WM_ANNOUNCEMENT_DETAIL, 0, 0);
}

// Copies a text with new[], including its terminator, so that its address can travel in a message
// parameter. The tests pass the pointer on and do not free it themselves.
wchar_t* HeapText(const wchar_t* text) {
    const std::size_t length = std::wcslen(text);
    auto* copy = new wchar_t[length + 1];
    std::wcscpy(copy, text);
    return copy;
}

class TradeLoginDlgUiTest : public testsupport::DialogUiTest {
protected:
    void SetUp() override {
        DialogUiTest::SetUp();
        // The jobs run on real timer threads: the loops wait for their posts.
        Display().UseClock(nullptr);
        // ReadIdList looks for the list of read announcements in this folder.
        m_folder.MakeFolder("USER/UPDATE");
        *Record() = RZB::_RZB();
        g_checkConnect = checkconnect::_checkConnect();
        g_signInRuns = 0;
        g_signInWindow = nullptr;
        g_detailRuns = 0;
        g_detailId.clear();
    }
    void TearDown() override {
        *Record() = RZB::_RZB();
        g_checkConnect = checkconnect::_checkConnect();
        DialogUiTest::TearDown();
    }
    static std::shared_ptr<RZB::_RZB> Record() { return CSingletonManager::GetInstance<RZB::_RZB>(); }

    // The login window on the shipped page, its window made but not shown.
    CTradeLoginDlg* Open() {
        auto* dialog = new CTradeLoginDlg;
        dialog->SetSignInProc(&AcceptingSignIn);
        dialog->SetDetailProc(&ArrivingDetail);
        dialog->SetXmlFile(DuiSystem::Instance()->GetXmlFile(L"dlg_login"));
        DuiSystem::AddDuiDialog(dialog);
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(dialog->Create(CTradeLoginDlg::kTemplateId, nullptr));
        return dialog;
    }
    std::string ReadIdList() const {
        // A list that was never written reads as an empty string, so a search in it finds nothing.
        std::ifstream in(m_folder.Native("USER/UPDATE/User_Instructions.ini"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(TradeLoginDlgUiTest, ShippedPageHoldsTheTradeLoginFields) {
    CTradeLoginDlg* dialog = Open();
    for (const wchar_t* name :
         {L"trade.login.account", L"trade.login.password", L"trade.login.submit", L"trade.login.message"}) {
        EXPECT_NE(dialog->GetControl(name), nullptr) << platform::ToUtf8(name);
    }
    auto* password = dynamic_cast<CDuiEdit*>(dialog->GetControl(L"trade.login.password"));
    ASSERT_NE(password, nullptr);
    EXPECT_TRUE(password->IsPassword());
}

// Each message is posted before the loop starts, so it waits in the queue and RunModalLoop handles
// it. With a text, one box appears and the loop then ends with kEndNo; with a null parameter it
// ends the same way without a box. The width differs by message: "500" for a refused trade login,
// empty for a failed member sign-in.
TEST_F(TradeLoginDlgUiTest, FailureMessagesShowTheirTextAndEndTheLoginWithNo) {
    struct Case {
        UINT message;
        const wchar_t* text;  // null: no text comes with it
        const wchar_t* width;
    };
    const Case cases[] = {
        {CTradeLoginDlg::WM_TRADE_LOGIN_FAILED, L"交易主機拒絕登入", L"500"},
        {CTradeLoginDlg::WM_TRADE_LOGIN_FAILED, nullptr, L""},
        {CTradeLoginDlg::WM_MEMBER_LOGIN_FAILED, L"登入失敗\n錯誤代碼為：80002", L""},
        {CTradeLoginDlg::WM_MEMBER_LOGIN_FAILED, nullptr, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        boxes.clear();
        CTradeLoginDlg* dialog = Open();
        // The text travels as a heap CString whose pointer the test does not keep; a null text
        // becomes a zero parameter.
        dialog->PostMessage(c.message, reinterpret_cast<WPARAM>(c.text ? new CString(c.text) : nullptr), 0);

        EXPECT_EQ(dialog->RunModalLoop(), CTradeLoginDlg::kEndNo);

        if (c.text == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.text);
            EXPECT_EQ(boxes[0].caption, L"訊息通知");
            EXPECT_EQ(boxes[0].width, c.width);
        }
        // Takes this round's window out of the system before the next round opens its own.
        DuiSystem::RemoveDuiDialog(dialog);
    }
}

TEST_F(TradeLoginDlgUiTest, AcceptedMemberSignInEndsWithOk) {
    CTradeLoginDlg* dialog = Open();
    dialog->PostMessage(CTradeLoginDlg::WM_MEMBER_LOGIN_DONE, 0, 0);
    EXPECT_EQ(dialog->RunModalLoop(), 1);
    EXPECT_TRUE(boxes.empty());
}

// Follows the whole chain: the posted record fills account and account_extra and sets trade to 1,
// then the sign-in job starts on a timer thread and posts WM_MEMBER_LOGIN_DONE, which ends the
// loop with 1.
TEST_F(TradeLoginDlgUiTest, TradeLoginRecordsTheAccountAndStartsTheMemberSignIn) {
    CTradeLoginDlg* dialog = Open();
    // Only the address of this local is posted, so it must live until the loop has handled the
    // message.
    STradeLoginRecord login;
    login.account = "A123456789";
    login.secondText = "9A95-0012345";
    dialog->PostMessage(CTradeLoginDlg::WM_TRADE_LOGIN, reinterpret_cast<WPARAM>(&login), 0);

    // The stand-in job accepts, so the window ends with OK.
    EXPECT_EQ(dialog->RunModalLoop(), 1);

    EXPECT_EQ(g_signInRuns.load(), 1);
    EXPECT_EQ(g_signInWindow.load(), dialog->GetSafeHwnd());
    EXPECT_EQ(Record()->account, CString(L"A123456789"));
    EXPECT_EQ(Record()->account_extra, CString(L"9A95-0012345"));
    EXPECT_EQ(g_checkConnect.trade, 1);
}

TEST_F(TradeLoginDlgUiTest, ASignInThatCannotStartFailsInsteadOfWaiting) {
    CTradeLoginDlg* dialog = Open();
    dialog->SetSignInProc(nullptr);
    STradeLoginRecord login;
    login.account = "A123456789";
    dialog->PostMessage(CTradeLoginDlg::WM_TRADE_LOGIN, reinterpret_cast<WPARAM>(&login), 0);

    EXPECT_EQ(dialog->RunModalLoop(), CTradeLoginDlg::kEndNo);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"登入失敗");
}

TEST_F(TradeLoginDlgUiTest, FirstLoginIsHandedToTheGlobalHandlersInsteadOfTheSignIn) {
    // The login below carries no second text, so this value shows whether an empty one overwrites
    // the record.
    Record()->account_extra = L"kept";
    auto* handler = new testsupport::RecordingHandler;
    DuiSystem::AddDuiHandler(handler);
    CTradeLoginDlg* dialog = Open();
    STradeLoginRecord login;
    login.account = "B223344556";
    login.firstLogin = true;  // and no second text
    dialog->PostMessage(CTradeLoginDlg::WM_TRADE_LOGIN, reinterpret_cast<WPARAM>(&login), 0);
    // Whatever the first-login page does, the user leaves here.
    dialog->PostMessage(CTradeLoginDlg::WM_TRADE_LOGIN_FAILED, 0, 0);

    EXPECT_EQ(dialog->RunModalLoop(), CTradeLoginDlg::kEndNo);

    EXPECT_EQ(g_signInRuns.load(), 0);
    // Counts just the one event name, since the handler may record other events as well.
    int firstLogins = 0;
    for (const auto& event : handler->events) {
        firstLogins += event.name == L"tp.login.first" ? 1 : 0;
    }
    EXPECT_EQ(firstLogins, 1);
    EXPECT_EQ(Record()->account, CString(L"B223344556"));
    EXPECT_EQ(Record()->account_extra, CString(L"kept"));
}

TEST_F(TradeLoginDlgUiTest, AskingToLeaveEndsOnlyWhenTheUserConfirms) {
    CTradeLoginDlg* dialog = Open();
    // The reply given to the confirmation box. Had Cancel closed the window, the loop would return
    // kEndNo instead of the 1 expected below.
    boxReplies = {DUI_DIALOG_CANCEL};
    dialog->PostMessage(CTradeLoginDlg::WM_ASK_EXIT, 0, 0);
    // Still open after Cancel: the sign-in that follows decides.
    dialog->PostMessage(CTradeLoginDlg::WM_MEMBER_LOGIN_DONE, 0, 0);
    EXPECT_EQ(dialog->RunModalLoop(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"確認是否要離開程式");
    EXPECT_EQ(boxes[0].caption, L"訊息通知");

    CTradeLoginDlg* second = Open();
    boxReplies = {DUI_DIALOG_OK};
    second->PostMessage(CTradeLoginDlg::WM_ASK_EXIT, 0, 0);
    EXPECT_EQ(second->RunModalLoop(), CTradeLoginDlg::kEndNo);
}

TEST_F(TradeLoginDlgUiTest, AnnouncementOfKindTwoIsMarkedReadAndEveryKindOpensItsDetail) {
    struct Case {
        const wchar_t* id;
        const wchar_t* kind;
        bool markedRead;
    };
    // Neither id contains the other, so an entry for 101 left in the list by the first round
    // cannot be mistaken for 202 in the second.
    const Case cases[] = {{L"101", L"2", true}, {L"202", L"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.id));
        g_detailRuns = 0;
        int detailPages = 0;
        CTradeLoginDlg* dialog = Open();
        // The detail page opens over the login window; closing it ends the run.
        onInit = [&](RoutedDialog& page) {
            if (page.GetName() == L"dlg_announcement_detail") {
                ++detailPages;
                page.PostMessage(MSG_DLG_END_DIALOG, DUI_DIALOG_CANCEL, 0);
                // Posted to the login window, not to the page: without it the outer loop would
                // have nothing to end it.
                dialog->PostMessage(CTradeLoginDlg::WM_MEMBER_LOGIN_DONE, 0, 0);
            }
        };
        dialog->PostMessage(CTradeLoginDlg::WM_OPEN_ANNOUNCEMENT, reinterpret_cast<WPARAM>(HeapText(c.id)),
                            reinterpret_cast<LPARAM>(HeapText(c.kind)));

        EXPECT_EQ(dialog->RunModalLoop(), 1);

        EXPECT_EQ(g_detailRuns.load(), 1);
        EXPECT_EQ(g_detailId, c.id);
        EXPECT_EQ(detailPages, 1);
        const std::string list = ReadIdList();
        EXPECT_EQ(list.find(platform::ToUtf8(c.id)) != std::string::npos, c.markedRead) << list;
        // The hook holds references to this round's locals, so it is cleared before they go out of
        // scope.
        onInit = nullptr;
        DuiSystem::RemoveDuiDialog(dialog);
    }
}

TEST_F(TradeLoginDlgUiTest, PublishedAnnouncementShowsOnceBeforeTheLoginPage) {
    Record()->pub_t = L"系統公告";
    Record()->pub_d = L"今晚系統維護";
    std::vector<std::wstring> opened;
    onInit = [&](RoutedDialog& page) {
        opened.push_back(page.GetName().GetString());
        if (page.GetName() == L"dlg_announcement_important") {
            // Closes the page without a user.
            page.PostMessage(MSG_DLG_END_DIALOG, DUI_DIALOG_CANCEL, 0);
        }
    };
    CTradeLoginDlg* dialog = Open();
    // Checked without running the login window's loop: the announcement has to appear while Open
    // makes the window.
    EXPECT_EQ(opened, std::vector<std::wstring>{L"dlg_announcement_important"});

    // Without the text there is nothing to show.
    opened.clear();
    // The title stays set, so the missing text alone must keep the page from opening.
    Record()->pub_d.Empty();
    DuiSystem::RemoveDuiDialog(dialog);
    Open();
    EXPECT_TRUE(opened.empty());
}

TEST_F(TradeLoginDlgUiTest, TradeHostStatusFillsTheConnectionRecord) {
    CTradeLoginDlg* dialog = Open();
    // SendMessage returns only after the window has handled the message, so the record can be
    // checked without a loop. The first parameter carries the address and the second the state,
    // here 1.
    dialog->SendMessage(CTradeLoginDlg::WM_TRADE_HOST, reinterpret_cast<WPARAM>(HeapText(L"10.1.2.3:8000")),
                        1);
    EXPECT_EQ(g_checkConnect.trade, 1);
    EXPECT_EQ(g_checkConnect.tradeAddress, CString(L"10.1.2.3:8000"));
    // Zero for both parameters clears the state and the address together.
    dialog->SendMessage(CTradeLoginDlg::WM_TRADE_HOST_UPDATE, 0, 0);
    EXPECT_EQ(g_checkConnect.trade, 0);
    EXPECT_EQ(g_checkConnect.tradeAddress, CString());
}

}  // namespace
