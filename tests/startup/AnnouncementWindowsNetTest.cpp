// The login window's announcement list control and the announcement detail
// and important-announcement windows on a headless display; the detail is
// fetched from the simulator's information server as the login window does.
// Pictures: LoginAnnouncement.png, AnnouncementDetail.png,
// AnnouncementImportant.png in the build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/RZBTcpManager.h"
#include "platform/string/Encoding.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "startup/Announcement.h"
#include "startup/AnnouncementWindows.h"
#include "startup/ClientIdentity.h"
#include "startup/ServerConnections.h"
#include "support/DialogTestKit.h"
#include "support/EncodedText.h"
#include "support/SimProcess.h"
#include "support/StartupState.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiLoginAnnouncement.h"
#include "ui/widgets/SliderPane.h"

namespace {

using testsupport::Utf8;

// Drives the login window's announcement list and the two announcement windows on a test display,
// reading their controls by name and closing the windows with a click. The detail test goes
// through the whole path: a reply is staged in the simulator, fetched by the timer callback into
// the startup record, and shown by a dialog opened afterwards. That order matters, because
// OpenWindow hands the dialog no announcement of its own. One simulator process serves the suite
// and is reset before each test, while the startup record is made anew for each.
class AnnouncementWindowsNetTest : public testsupport::DialogUiTest {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess;
        if (!s_sim->Start()) {
            // The process object stays after a failed start, so SetUp can still ask it IsRunning
            // and end each test with its error text.
            ADD_FAILURE() << s_sim->Error();
        }
    }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override {
        DialogUiTest::SetUp();
        ASSERT_TRUE(s_sim->IsRunning()) << s_sim->Error();
        // The simulator outlives a test, so it is reset here to keep replies staged by one test
        // from answering the next.
        ASSERT_TRUE(s_sim->Reset());
        DuiRegisterApplicationControls();
        m_folder.MakeFolder("USER/SET");
        // Must be written before InitClientIdentity below reads the settings. CA_FILE names the
        // simulator's certificate file for the TLS connection, and HID fixes the hardware id so
        // that it does not depend on the machine's adapter.
        m_folder.Write("SYS/SET/SystemSetting.ini",
                       "[NET]\r\nCA_FILE=" + s_sim->CaFile() + "\r\n[IDENTITY]\r\nHID=001A2B3C4D5E\r\n");
        // The record has to exist before InitClientIdentity, which fills its identity members.
        m_state = std::make_unique<StartupState>();
        InitClientIdentity();
    }
    void TearDown() override {
        // The managers go first, while the display and the startup record that their replies end
        // up in still exist; the record goes last.
        DeleteServerManagers();
        DialogUiTest::TearDown();
        m_state.reset();
    }

    // A modeless dialog of the layout with the handler made for it.
    template <typename Handler>
    CDlgBase* OpenWindow(const wchar_t* layout) {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(layout, nullptr, CString(), FALSE);
        if (dialog == nullptr) {
            return nullptr;
        }
        auto* handler = new Handler(dialog);
        handler->SetDuiObject(dialog);
        // The handler is attached before the dialog is shown, and the display then runs until
        // idle, so callers read the controls after the pending messages are handled.
        DuiSystem::RegisterDuiHandler(dialog, handler, CString(), TRUE);
        dialog->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        return dialog;
    }
    static std::string Text(CDlgBase* dialog, const wchar_t* name) {
        auto* control = dynamic_cast<CControlBaseFont*>(dialog->GetControl(name));
        return control != nullptr ? Utf8(control->GetTitle()) : std::string("<none>");
    }
    static bool Visible(CDlgBase* dialog, const wchar_t* name) {
        CControlBase* control = dialog->GetControl(name);
        // False stands for hidden and for missing alike. A test that expects false therefore needs
        // another case that expects true to show the control exists.
        return control != nullptr && control->GetVisible();
    }
    POINT Centre(CDlgBase* dialog, const wchar_t* name) {
        CControlBase* control = dialog->GetControl(name);
        if (control == nullptr) {
            control = dialog->GetBaseControl(name);
        }
        EXPECT_NE(control, nullptr) << Utf8(name);
        const RECT rect = control != nullptr ? control->GetRect() : RECT{};
        // The middle is taken in client coordinates and then converted, since Click is given
        // screen coordinates. A missing control is recorded as a failure and yields the client
        // origin, so the test goes on.
        POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ::ClientToScreen(dialog->GetSafeHwnd(), &point);
        return point;
    }
    void Stage(const std::string& members) {
        // The argument is a whole JSON object starting with its brace. That brace is cut off and
        // the rest joined to the command: {"service":"x"} becomes {"cmd":"stage","service":"x"}.
        const auto reply = s_sim->Command(R"({"cmd":"stage",)" + members.substr(1));
        ASSERT_TRUE(reply.contains("ok") && reply.at("ok").as_bool()) << members;
    }
    // The detail asked for as the login window asks: the callback on its
    // timer thread, the window told by message 1316.
    bool FetchDetail(const wchar_t* id) {
        // Set by the window's handler, which runs on this thread while the loop below takes
        // messages. The timer thread never touches it, so a plain bool is enough.
        bool ready = false;
        testsupport::MessageLog log;
        testsupport::TestWindow window("login", &log);
        window.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_ANNOUNCEMENT_DETAIL_READY) {
                ready = true;
                return 0;
            }
            return std::nullopt;
        });
        HWND hwnd = window.Create(WS_OVERLAPPEDWINDOW, 0, RECT{0, 0, 100, 100});
        auto* request = new SAnnouncementDetailRequest{hwnd, id};
        if (timeSetEvent(1, 1, &AnnouncementDetailProc, reinterpret_cast<DWORD_PTR>(request), TIME_ONESHOT) ==
            0) {
            // A result of 0 means no timer was set and the callback will not run. Otherwise the
            // callback frees the request, so it must not be deleted here after a successful call.
            delete request;
            return false;
        }
        // Moves the clock by the timer's delay of 1 ms, which makes the one-shot timer due.
        Display().AdvanceTime(1);
        while (!ready) {
            MSG message{};
            // Blocks until a message comes, which leaves the callback time for its round trip to
            // the server. WM_QUIT gives 0 and an error gives -1; both end the loop with ready
            // still false.
            if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
                break;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return ready;
    }

    // The information server's manager over the simulator's TLS port.
    static void UseInformationServer() {
        SRZBManagerTimings timings;
        // The heartbeat is put far beyond the length of a test, and the pauses between connection
        // attempts are kept short so that a retry costs little time.
        timings.heartbeatInterval = 3600000;
        timings.nextServerPause = 10;
        timings.passPauseStep = 10;
        timings.maxPassPause = 50;
        auto* manager =
            new CRZBTcpManager({{L"127.0.0.1", s_sim->InfoTlsPort(), 0}}, true, L"ZEP", L"com.vornel.qxzep",
                               L"6", L"WINDOWS", L"001A2B3C4D5E", L"Windows 10");
        // The timings are set before Start so that the connection works with them from its first
        // attempt.
        manager->SetTimings(timings);
        manager->Start();
        // The announcement calls take no manager argument, so the started manager is handed over
        // through this global.
        g_pRZBTcpManager = manager;
    }

    static SimProcess* s_sim;
    std::unique_ptr<StartupState> m_state;
};

SimProcess* AnnouncementWindowsNetTest::s_sim = nullptr;

// Two children carry the names of built-in ones, text.title and text.date, and text.note is new,
// so the test can tell restyling from adding.
const wchar_t kListLayout[] =
    LR"(<?xml version="1.0" encoding="utf-8"?><dlg name="login" width="420" height="260"><base/><body>
    <announcement name="ann" pos="10,40,-10,-10" title_height="40" title_clr="FF336699">
      <text name="text.title" title="最新公告" font="font.member"/>
      <text name="text.date" font="font.member"/>
      <text name="text.note" pos="-60,0,-0,20" title="3則"/>
    </announcement></body></dlg>)";

TEST_F(AnnouncementWindowsNetTest, TheListControlTakesItsLayoutAndShowsItsItems) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(kListLayout, nullptr, CString(), FALSE);
    ASSERT_NE(dialog, nullptr);
    dialog->ShowWindow(SW_SHOW);
    Display().RunUntilIdle();
    // The cast succeeds only if the announcement element was built as this class, which relies on
    // the control registration in SetUp.
    auto* list = dynamic_cast<CDuiLoginAnnouncement*>(dialog->GetControl(L"ann"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetTitleHeight(), 40);
    const RECT whole = list->GetRect();
    // Searches below the list control only. ASSERT cannot be used in a lambda that returns a
    // value, so a missing name is recorded and gives an empty rectangle.
    const auto rectOf = [&](const wchar_t* name) {
        CControlBase* control = DuiSystem::FindControlByName(list, name);
        EXPECT_NE(control, nullptr) << Utf8(name);
        return control != nullptr ? control->GetRect() : RECT{};
    };
    // The title height moves the title area and the list, not the strip and its line.
    EXPECT_EQ(rectOf(L"div.title_area").bottom, whole.top + 40);
    EXPECT_EQ(rectOf(L"panel.announcement").top, whole.top + 40);
    // The strip ends at 29 and the line starts at 28, so they overlap by one pixel; both stay
    // there although the title height is 40.
    EXPECT_EQ(rectOf(L"rect.title_color").bottom, whole.top + 29);
    EXPECT_EQ(rectOf(L"line.sperate").top, whole.top + 28);
    // A named built-in child is restyled, not doubled; other children are added.
    int titles = 0;
    // A search by name returns a single control and would not reveal a second text.title, so the
    // title area's children are counted.
    for (CControlBase* control : list->GetTitleArea()->GetControls()) {
        titles += control->GetName() == L"text.title";
    }
    EXPECT_EQ(titles, 1);
    auto* title = dynamic_cast<CControlBaseFont*>(DuiSystem::FindControlByName(list, L"text.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Utf8(title->GetTitle()), "最新公告");
    EXPECT_NE(DuiSystem::FindControlByName(list, L"text.note"), nullptr);
    EXPECT_TRUE(list->IsChildrenLoaded());
    EXPECT_EQ(list->SetAttribute(L"no_such_attribute", L"1", FALSE), E_FAIL);

    // Rows from the item template, as the login window fills them.
    CSliderPane* pane = list->GetSliderPane();
    ASSERT_NE(pane, nullptr);
    const wchar_t* const rows[][2] = {{L"系統維護公告", L"2026-12-14"},
                                      {L"新功能上線：條件選股", L"2026-12-10"},
                                      {L"年終休市時間", L"2026-12-01"}};
    int top = 0;
    for (const auto& row : rows) {
        CControlBase* item = pane->AcquireItem();
        ASSERT_NE(item, nullptr);
        CString pos;
        // The caller stacks the rows itself, 28 high each: 0 to 28, 28 to 56, 56 to 84.
        pos.Format(L"0,%d,-0,%d", top, top + 28);
        item->SetAttribute(L"pos", pos, FALSE);
        item->OnPositionChange();
        top += 28;
        auto* itemTitle = dynamic_cast<CControlBaseFont*>(DuiSystem::FindControlByName(item, L"item.title"));
        auto* itemDate = dynamic_cast<CControlBaseFont*>(DuiSystem::FindControlByName(item, L"item.date"));
        ASSERT_NE(itemTitle, nullptr);
        ASSERT_NE(itemDate, nullptr);
        itemTitle->SetTitle(row[0]);
        itemDate->SetTitle(row[1]);
    }
    EXPECT_EQ(pane->GetItemPanels().size(), 3u);
    // The row texts were set after the first drawing, so the window is drawn again before the
    // picture is taken.
    dialog->InvalidateRect(nullptr);
    Display().RunUntilIdle();
    EXPECT_TRUE(Display().CaptureToPng(dialog->GetSafeHwnd(), "LoginAnnouncement.png"));
}

TEST_F(AnnouncementWindowsNetTest, DetailWindowFromTheServersAnswer) {
    UseInformationServer();
    struct Case {
        const char* reply;
        bool more;
    };
    // The record lives on from one case to the next. The reply without a url comes second, so the
    // hidden button also shows that the first reply's url no longer counts.
    const Case cases[] = {
        {R"({"code":"00000","t":"系統維護公告","d":"12月20日 02:00 至 06:00 暫停服務。","k":"1","sdt":"2026-12-14","url":"https://example.invalid/a"})",
         true},
        {R"({"code":"00000","t":"年終休市時間","d":"12月31日休市。","k":"1","sdt":"2026-12-01"})", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.more);
        Stage(std::string(R"({"service":"announcement_detail","reply":)") + test.reply + "}");
        ASSERT_TRUE(FetchDetail(L"101"));
        CDlgBase* dialog = OpenWindow<CDuiHandlerAnnouncementDetail>(L"dlg_announcement_detail");
        ASSERT_NE(dialog, nullptr);
        // Kept because the click below destroys the window; after it only the handle is used, not
        // the dialog pointer.
        const HWND hwnd = dialog->GetSafeHwnd();
        EXPECT_EQ(Text(dialog, L"text.date"), test.more ? "刊登日期：2026-12-14" : "刊登日期：2026-12-01");
        EXPECT_EQ(Visible(dialog, L"detail.more"), test.more);
        EXPECT_TRUE(Visible(dialog, L"Annencement.panel"));
        // Only the first case takes the picture, so the second does not overwrite it.
        if (test.more) {
            EXPECT_EQ(Text(dialog, L"text.title"), "系統維護公告");
            EXPECT_EQ(Text(dialog, L"text.content"), "12月20日 02:00 至 06:00 暫停服務。");
            EXPECT_TRUE(Display().CaptureToPng(hwnd, "AnnouncementDetail.png"));
        }
        Display().Click(Centre(dialog, L"detail.exit"));
        EXPECT_FALSE(::IsWindow(hwnd));
    }
}

TEST_F(AnnouncementWindowsNetTest, ImportantWindowShowsThePublishedAnnouncement) {
    // The record is filled by hand here, so this window needs neither a staged reply nor the
    // server manager.
    RZB::_RZB& record = StartupState::Record();
    record.pub_t = L"重要：交易時間調整";
    record.pub_d = L"自 2027 年 1 月 2 日起，盤後交易時間調整為 14:00 至 14:30。";
    record.pub_sdt = L"2026-12-14";
    CDlgBase* dialog = OpenWindow<CDuiHandlerAnnouncementInportant>(L"dlg_announcement_important");
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = dialog->GetSafeHwnd();
    EXPECT_EQ(Text(dialog, L"text.title"), "重要：交易時間調整");
    EXPECT_EQ(Text(dialog, L"text.date"), "刊登日期：2026-12-14");
    EXPECT_EQ(Text(dialog, L"text.content"), Utf8(record.pub_d));
    EXPECT_TRUE(Display().CaptureToPng(hwnd, "AnnouncementImportant.png"));
    Display().Click(Centre(dialog, L"detail.close"));
    EXPECT_FALSE(::IsWindow(hwnd));
}

}  // namespace
