// The main window's application messages: every id of its two tables driven
// into a main window with recording plug-ins, a recording global handler and
// hosted views; what each row does, what it posts and whether the message
// goes on to the plug-ins. Heap arguments are made fresh for each row, so
// the sanitizer build shows a row that leaks or frees twice.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "mainwnd/DuiMyView.h"
#include "mainwnd/PluginHost.h"
#include "mainwnd/QXMainHandler.h"
#include "mainwnd/QXMainDlg.h"
#include "net/CheckConnect.h"
#include "net/TelegramFunction.h"
#include "platform/com/Bstr.h"
#include "platform/mfc/WinApp.h"
#include "platform/window/Message.h"
#include "startup/JumpPoint.h"
#include "startup/ProductTree.h"
#include "startup/RZB.h"
#include "support/DialogTestKit.h"
#include "support/HostedTestWindow.h"
#include "ui/controls/DuiEdit.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::HostedTestWindow;

// Everything the fakes saw, in order.
std::vector<std::wstring> g_log;

// Small values as they are, pointers as "ptr", so that a row can say what
// reached the receiver without knowing addresses.
std::wstring Arg(UINT_PTR value) {
    // 0x10000 is the border: 61536 in a posted system command still prints as a number, while a
    // heap address prints as ptr. A plain argument used in a row therefore has to stay below
    // 65536.
    return value < 0x10000 ? std::to_wstring(value) : L"ptr";
}

void Log(const std::wstring& line) {
    g_log.push_back(line);
}

// Limits the plug-in lines to the ids from 1100 to 1499 and the power event. Without it the
// ordinary window messages, such as those of painting and focus, could get into the log and no row
// could be compared exactly.
bool Recorded(UINT message) {
    return message == WM_POWERBROADCAST || (message >= 1100 && message < 1500);
}

int QuoteLoggingDefWindowProc(UINT message, WPARAM, LPARAM) {
    if (Recorded(message)) {
        Log(L"quote " + std::to_wstring(message));
    }
    // The quote plug-in says it took 1160: the trade plug-in still sees it.
    return message == WM_PLUGIN_BROADCAST ? 1 : 0;
}
// Never takes a message, so for the second table the window goes on to its own work after both
// plug-ins were asked.
int TradeLoggingDefWindowProc(UINT message, WPARAM, LPARAM) {
    if (Recorded(message)) {
        Log(L"trade " + std::to_wstring(message));
    }
    return 0;
}
int QuoteSetRZBInfo(checkconnect::_checkConnect&) {
    Log(L"call QXDlg_SetRZBInfo");
    return 0;
}
void QuoteLoggingWriteLog(CString text, wchar_t level, bool) {
    Log(std::wstring(L"log ") + level + L" " + text.GetString());
}
CString QuoteMarketType(CString code) {
    // Stocks are market 01, kind 01; a code starting "TX" is a future.
    return code.Left(2) == L"TX" ? CString(L"0301") : CString(L"0101");
}
void QuoteFuzzyView(CDuiEdit*, int value, int kind) {
    Log(L"call QXDlg_ControlFUZZYVIew " + std::to_wstring(value) + L" " + std::to_wstring(kind));
}
// Only its address matters. Row 1407 has to fetch the profile from the quote plug-in and hand the
// same pointer to the trade plug-in, which logs "profile" for this address and "other" for
// anything else.
int g_profile = 0;
void* QuoteAllStockProfile() {
    Log(L"call QXDlg_GetAllStockProfile");
    return &g_profile;
}
void TradeSetAllStockProfile(void* profile) {
    Log(std::wstring(L"call PQTrade_SetAllStockProfile ") + (profile == &g_profile ? L"profile" : L"other"));
}
void TradeOnLoginDone() {
    Log(L"call PQTrade_OnLoginDone");
}
void TradeGetAccount(std::vector<CUserDetailInfo>& accounts) {
    Log(L"call PQTrade_GetAccount");
    // One account per market letter. Row 1339 passes all three on, which gives the 3 in its line,
    // while row 1274 keeps only two of them.
    for (const char* market : {"S", "F", "O"}) {
        CUserDetailInfo account;
        account.m_texts = {market, "9A95", "0123456", "", ""};
        account.m_strName = L"王小明";
        account.m_mapText[0] = CString(L"text0-") + CString(market);
        accounts.push_back(account);
    }
}
void TradeSendInventoryStock(std::string a, std::string b, std::string c, HWND window) {
    Log(L"call PQTrade_SendInventoryStock " + std::wstring(a.begin(), a.end()) + L" " +
        std::wstring(b.begin(), b.end()) + L" " + std::wstring(c.begin(), c.end()) + L" " +
        Arg(reinterpret_cast<UINT_PTR>(window)));
}
void TradeSendCloudDown(std::vector<CUserDetailInfo>& accounts, CString text, HWND window) {
    Log(L"call Dlg_SendCloudDown " + std::to_wstring(accounts.size()) + L" " + text.GetString() + L" " +
        Arg(reinterpret_cast<UINT_PTR>(window)));
}

// The global handler every event reaches; the controls' own events (those
// with a message) are not the tables' business.
class EventRecorder : public CDuiHandler {
public:
    // Each registered recorder writes its own line, so an event to all global handlers shows once
    // per recorder, and an event aimed at one handler shows once.
    LRESULT OnDuiMessage(UINT, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != 0) {
            return 0;
        }
        Log(L"event " + std::wstring(name.GetString()) + L" " + std::to_wstring(message) + L" " +
            Arg(wParam) + L" " + Arg(lParam));
        return 0;
    }
};

// A control that records the split page it is asked to load.
class SplitRecorder : public CControlBase {
public:
    using CControlBase::CControlBase;
    BOOL LoadSplitPage(const CString& page, const CString& parameter) override {
        Log(L"call LoadSplitPage " + std::wstring(page.GetString()) + L" " + parameter.GetString());
        return TRUE;
    }
};

// A heap argument of the kind 1306, 1370 and 1383 carry.
class ReplyObject : public CMessageObject {
public:
    std::string text = "reply";
};

// Sizes and starting states are used by the rows: layout_full ends 33 above the bottom of a dialog
// 400 high, which gives the 367 of row 1265, and order_bar starts hidden so that 1255 can show it.
// The edit starts at 10.00 for the price steps.
const wchar_t kMessageTargetsLayout[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg name=\"dlg_main\" width=\"640\" height=\"400\"><body>"
    L"<text name=\"status.text\" pos=\"0,0,200,20\" title=\"\"/>"
    L"<rect name=\"status.bk\" pos=\"0,20,200,40\" show=\"0\"/>"
    L"<text name=\"stock.title\" pos=\"0,40,100,60\" title=\"\"/>"
    L"<text name=\"quote.title\" pos=\"100,40,200,60\" title=\"\"/>"
    L"<edit name=\"price.edit\" pos=\"200,40,300,60\" title=\"10.00\"/>"
    L"<div name=\"layout_full\" pos=\"3,75,-3,-33\"/>"
    L"<div name=\"order_bar\" pos=\"0,-30,-0,-0\" show=\"0\"/>"
    L"<textbtn name=\"statusbar_btn_order\" pos=\"300,0,360,20\" title=\"開啟下單\"/>"
    L"</body></dlg>";

class QXMainDlgMessagesUiTest : public testsupport::DialogUiTest {
protected:
    void SetUp() override {
        DialogUiTest::SetUp();
        // The application's own tags ("myview"), as the shell registers them.
        DuiRegisterApplicationControls();
        WriteTestLayouts();
        g_log.clear();
        g_checkConnect = {};
        // Only a mark that is not null: no library is loaded, and the pointers set below lead
        // straight to the recording functions. A row that needs a further export has to get a fake
        // here first.
        m_quote.m_hModule = reinterpret_cast<HMODULE>(&m_quote);
        m_quote.QXDlg_DefWindowProc = &QuoteLoggingDefWindowProc;
        m_quote.QXDlg_SetRZBInfo = &QuoteSetRZBInfo;
        m_quote.QXDlg_WriteLog = &QuoteLoggingWriteLog;
        m_quote.QXDlg_GetStockMarketType = &QuoteMarketType;
        m_quote.QXDlg_ControlFUZZYVIew = &QuoteFuzzyView;
        m_quote.QXDlg_GetAllStockProfile = &QuoteAllStockProfile;
        m_trade.m_hModule = reinterpret_cast<HMODULE>(&m_trade);
        m_trade.PQTrade_DefWindowProc = &TradeLoggingDefWindowProc;
        m_trade.PQTrade_OnLoginDone = &TradeOnLoginDone;
        m_trade.PQTrade_GetAccount = &TradeGetAccount;
        m_trade.PQTrade_SendInventoryStock = &TradeSendInventoryStock;
        m_trade.Dlg_SendCloudDown = &TradeSendCloudDown;
        m_trade.PQTrade_SetAllStockProfile = &TradeSetAllStockProfile;
        CQXMainDlg::Services services;
        // The services keep pointers to members of this fixture, which is why TearDown replaces
        // them with an empty set. They are in place before the dialog is made, so its creation
        // already finds them.
        services.quote = &m_quote;
        services.trade = &m_trade;
        services.requestRestart = [] { Log(L"call restart"); };
        services.closeBillboard = [] { Log(L"call closeBillboard"); };
        CQXMainDlg::SetServices(services);

        m_dialog = new CQXMainDlg;
        m_dialog->SetXmlContent(kMessageTargetsLayout);
        // Not the process's first main window: the daily times stay unread.
        m_dialog->SetRecreated(true);
        m_dialog->SetBusyMirror([](bool busy) { Log(L"call busy " + std::to_wstring(busy)); });
        DuiSystem::AddDuiDialog(m_dialog);
        ASSERT_TRUE(m_dialog->Create(CQXMainDlg::kTemplateId));
        m_app.m_pMainWnd = m_dialog;
        DuiSystem::AddDuiHandler(new EventRecorder);

        // One hosted view of the main window, one of the news dialog.
        CDuiMyView::AddViewSource([](CWnd* parent, const CString&, const CString&) -> CWnd* {
            // Serves every type, so the view in the news dialog gets a window from here as well.
            // Receiver() tells the two apart by comparing handles.
            return new HostedTestWindow(parent->GetSafeHwnd(), RECT{0, 0, 5, 5}, RGB(0, 0, 0));
        });
        m_view = std::make_unique<CDuiMyView>(m_dialog->GetSafeHwnd(), m_dialog);
        m_view->SetAttribute(L"pos", L"10,100,110,200", TRUE);
        m_view->SetAttribute(L"type", L"quote.list", TRUE);
        m_view->OnInit();
        ASSERT_NE(m_view->GetNativeHwnd(), nullptr);
        m_peer.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});

        auto record = CSingletonManager::GetInstance<RZB::_RZB>();
        record->quote.RemoveAll();
        record->quote.Add(RZB::_quote_server{L"10.20.30.40", 443});
        record->quote_index = 0;
        // Each band reads from, up to and tick, the tick in ten-thousandths: 500 is 0.05. In the
        // securities list 10.00 falls into the second band, so row 1410 steps it to 10.05 and row
        // 1411 brings it back to 10.00.
        g_vSecuritiesJumpPoints = {{L"01", L"", {{0, 10, 100}, {10, 50, 500}, {50, 1000, 1000}}}};
        g_vMarket03JumpPoints = {{L"TX", L"", {{0, 100000, 10000}}}};
        Display().RunUntilIdle();
        // Creating the dialog and the view can leave posts of its own. They are taken off and
        // forgotten here, so that the first row starts with an empty queue and an empty log.
        Drain();
        g_log.clear();
    }
    void TearDown() override {
        // The view was made with the main window as an argument, so it goes before
        // ClearDialogsAndHandlers ends that window. The application's pointer is cleared before
        // that too, so nothing can reach a dialog through it that is gone.
        m_view.reset();
        m_app.m_pMainWnd = nullptr;
        DuiSystem::ClearDialogsAndHandlers();
        CDuiMyView::ClearViewSources();
        // Static state that outlives the test: the services still point to m_quote and m_trade of
        // this fixture, which are about to go.
        CQXMainDlg::SetServices({});
        g_vSecuritiesJumpPoints.clear();
        g_vMarket03JumpPoints.clear();
        g_checkConnect = {};
        DialogUiTest::TearDown();
    }

    // Layouts the rows open: the news page with its body view, the trade
    // queries and the error box.
    void WriteTestLayouts() {
        // The index ties the name a row's code opens to a file of the scratch folder. The layouts
        // hold just what the tests look for: the body view of the news, and the text field that
        // receives the stock code in the price window.
        m_folder.Write("xml/test_index.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                       "<res type=\"xml\" name=\"dlg_news\" file=\"xml\\test_news.xml\"/>"
                       "<res type=\"xml\" name=\"win_stock_trade_query\" file=\"xml\\test_query.xml\"/>"
                       "<res type=\"xml\" name=\"dlg_ErrMsgBox\" file=\"xml\\test_errbox.xml\"/>"
                       "<res type=\"xml\" name=\"dlg_quotesdetail\" file=\"xml\\test_price.xml\"/>"
                       "</root>");
        m_folder.Write("xml/test_news.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"dlg_news\" width=\"300\" "
                       "height=\"200\"><body><myview name=\"view_newsbody\" type=\"news\" "
                       "pos=\"0,0,100,100\"/></body></dlg>");
        m_folder.Write("xml/test_query.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"Win_stock_trade_query\" "
                       "width=\"300\" height=\"200\"><body/></dlg>");
        m_folder.Write("xml/test_errbox.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"dlg_ErrMsgBox\" width=\"300\" "
                       "height=\"200\"><body/></dlg>");
        m_folder.Write(
            "xml/test_price.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"dlg_quotesdetail\" width=\"800\" "
            "height=\"420\"><body><text name=\"view_adstkref_stkID\" pos=\"0,0,100,20\"/>"
            "</body></dlg>");
        ASSERT_TRUE(DuiSystem::Instance()->LoadResourceXml(L"xml\\test_index.xml", L""));
    }

    // Takes every posted message off the queue without running it and logs
    // it by receiver; heap arguments that the receiver would own are freed
    // here.
    void Drain() {
        MSG msg{};
        // No window is given, so the posts to the view, the peer and the news body are collected
        // along with those to the main window. The loop runs until the queue is empty, including
        // posts made by a dispatched message.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // System messages such as paint and timer run as usual, which the timer test needs.
            // WM_SYSCOMMAND is held back although it lies below WM_USER: the 61536 in the rows is
            // SC_CLOSE, and running it would ask the main window under test to close.
            if (msg.message < WM_USER && msg.message != WM_SYSCOMMAND) {
                DispatchMessageW(&msg);
                continue;
            }
            // Logged instead of run, so a row shows that 1279 was posted without a restart taking
            // place, and a posted 1255 has no effect until a row sends it.
            Log(L"post " + Receiver(msg.hwnd) + L" " + std::to_wstring(msg.message) + L" " + Arg(msg.wParam) +
                L" " + Arg(msg.lParam));
            FreePosted(msg);
        }
    }
    std::wstring Receiver(HWND hwnd) const {
        if (hwnd == m_dialog->GetSafeHwnd()) {
            return L"self";
        }
        if (hwnd == m_view->GetNativeHwnd()) {
            return L"view";
        }
        if (hwnd == m_peer.Handle()) {
            return L"peer";
        }
        return L"other";
    }
    static void FreePosted(const MSG& msg) {
        // Each case casts to the very type that was posted, and the argument is not always wParam:
        // 1188 carries its callback in lParam. A further message that posts a heap object needs a
        // case here, or the tests leak it.
        switch (msg.message) {
            case WM_SHOW_LITE_ORDER:
                delete reinterpret_cast<SOrderRecord*>(msg.wParam);
                break;
            case WM_RECONNECT_AA_TREE:
                delete reinterpret_cast<std::function<void(bool)>*>(msg.lParam);
                break;
            case WM_PORTFOLIO_DOWNLOADED:
            case WM_PORTFOLIO_UPLOADED:
                delete reinterpret_cast<CStringA*>(msg.wParam);
                break;
            case WM_SHOW_MESSAGE:
                delete reinterpret_cast<CString*>(msg.wParam);
                break;
            case WM_RZB_TELEGRAM_RESULT: {
                // The only posted object that is run: calling it delivers the telegram's answer to
                // the request's callback. The unique_ptr frees it even if the call throws.
                std::unique_ptr<std::function<void()>> call(
                    reinterpret_cast<std::function<void()>*>(msg.wParam));
                (*call)();
                break;
            }
            default:
                break;
        }
    }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        g_log.clear();
        // The handler runs inside SendMessage and logs its direct calls; its posts are logged only
        // by the Drain that follows. A row therefore lists calls first and posts last, whatever
        // order the handler used.
        const LRESULT result = m_dialog->SendMessage(message, wParam, lParam);
        Drain();
        return result;
    }

    template <typename T>
    static WPARAM Heap(T* object) {
        // Takes an object from new; from then on it belongs to the window that gets the message,
        // and the test does not touch it again.
        return reinterpret_cast<WPARAM>(object);
    }
    static WPARAM HeapText(const wchar_t* text) {
        // Comes from new[], so the receiver has to free it with delete[]. It is one character
        // longer than the text for the ending zero: 2330 takes five.
        auto* copy = new wchar_t[wcslen(text) + 1];
        wcscpy(copy, text);
        return reinterpret_cast<WPARAM>(copy);
    }
    CString TitleOf(const wchar_t* name) {
        auto* control = dynamic_cast<CControlBaseFont*>(m_dialog->GetControl(name));
        // A missing control gives a title of its own, so it cannot pass for one whose title is
        // empty.
        return control != nullptr ? control->GetTitle() : CString(L"<none>");
    }

    CWinApp m_app;
    QuotePluginApi m_quote;
    TradePluginApi m_trade;
    CQXMainDlg* m_dialog = nullptr;
    std::unique_ptr<CDuiMyView> m_view;
    testsupport::MessageLog m_peerLog;
    // Declared after m_peerLog, whose address it is given: members are made in this order and
    // destroyed in reverse, so the log outlives the window.
    testsupport::TestWindow m_peer{"peer", &m_peerLog};
    std::vector<SAccountListRecord> m_accounts;
};

// One row per id: the arguments (made when the row runs), what the window
// answers, and everything the fakes saw, posts included, in order. A row
// that goes on down the chain shows "quote <id>" and "trade <id>".
struct Row {
    UINT id;
    std::function<std::pair<WPARAM, LPARAM>()> args;
    std::vector<std::wstring> seen;
    std::function<void()> check = {};
    LRESULT result = 1;  // kAnyResult: the dialog base answers
};

constexpr LRESULT kAnyResult = -1;

TEST_F(QXMainDlgMessagesUiTest, EveryRowOfBothTablesActsAndGoesOnOnlyWhereItShould) {
    auto none = [] { return std::pair<WPARAM, LPARAM>(0, 0); };
    auto asSent = [] { return std::pair<WPARAM, LPARAM>(7, 9); };
    auto chain = [](UINT id) {
        return std::vector<std::wstring>{L"quote " + std::to_wstring(id), L"trade " + std::to_wstring(id)};
    };
    auto plus = [](std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto* stockTitle = m_dialog->GetControl(L"stock.title");
    auto* quoteTitle = m_dialog->GetControl(L"quote.title");
    auto* edit = m_dialog->GetControl(L"price.edit");
    // A second global recorder next to the one from SetUp. Its address goes into 1368 and 1324,
    // which answer one given handler: those rows expect one event line, the rows for all handlers
    // two.
    auto* handler = new EventRecorder;
    DuiSystem::AddDuiHandler(handler);
    SplitRecorder split(m_dialog->GetSafeHwnd(), m_dialog);
    int toastTimer = 0;
    // Static text for 1207, 1402, 1410 and 1411, whose receiver must leave it alone. Rows where
    // the window takes over the text get a fresh copy from HeapText.
    static const wchar_t kStock[] = L"2330";
    const auto ptr = [](const void* p) { return reinterpret_cast<UINT_PTR>(p); };
    const WPARAM stock = ptr(kStock);
    const LPARAM peer = static_cast<LPARAM>(ptr(m_peer.Handle()));
    auto order = [](int flag) {
        // The window takes over the record; where it is posted on as 1230, FreePosted deletes it,
        // and in row 1242, which posts nothing, the window has to.
        auto* record = new SOrderRecord;
        record->m_texts[0] = "I";
        record->m_nFlag = flag;
        return reinterpret_cast<WPARAM>(record);
    };
    // Events reach both global handlers.
    auto event = [](const std::wstring& text) {
        return std::vector<std::wstring>{L"event " + text, L"event " + text};
    };

    // The rows share one dialog and build on each other, so their order counts. 1403 registers the
    // title that 1207 fills, 1404 the one for 1402; 1228 opens the order window that 1229 closes;
    // 1410 raises the price that 1411 lowers. The 1238 and 1239 rows count: up to 1, up to 2, down
    // to 1 without a busy line, down to 0 with "call busy 0".
    std::vector<Row> rows = {
        // The first steps: 1160 to both plug-ins, power events logged.
        {WM_PLUGIN_BROADCAST,
         [] { return std::pair<WPARAM, LPARAM>(Heap(new CString(L"record")), 0); },
         {L"quote 1160", L"trade 1160"}},
        {WM_POWERBROADCAST,
         [] { return std::pair<WPARAM, LPARAM>(4, 0); },
         chain(WM_POWERBROADCAST),
         {},
         kAnyResult},
        // Table A.
        {1184, asSent, event(L"AddPatchNode 0 7 9")},
        {1191, asSent, event(L"EndPatchNode 0 7 9")},
        {1403, [&] { return std::pair<WPARAM, LPARAM>(ptr(stockTitle), 0); }, chain(1403)},
        {1207,
         [&] { return std::pair<WPARAM, LPARAM>(stock, 9); },
         {L"post self 1219 ptr 9"},
         [&] { EXPECT_EQ(TitleOf(L"stock.title"), CString(L"2330")); }},
        {1274,
         [&] { return std::pair<WPARAM, LPARAM>(ptr(&m_accounts), 0); },
         {L"call PQTrade_GetAccount"},
         [&] {
             ASSERT_EQ(m_accounts.size(), 2u);  // "O" is neither securities nor futures
             EXPECT_EQ(m_accounts[1].m_texts[0], "F");
             EXPECT_EQ(m_accounts[1].m_strName, CString(L"王小明"));
             EXPECT_EQ(m_accounts[1].m_strText, CString(L"text0-F"));
         }},
        {1275,
         [] {
             return std::pair<WPARAM, LPARAM>(Heap(new SInventoryStockRequest{"a", "b", "c"}), 5);
         },
         {L"call PQTrade_SendInventoryStock a b c 5"}},
        {1279, none, {L"call restart"}},
        {1288,
         [] { return std::pair<WPARAM, LPARAM>(1, Heap(new std::string("10.20.30.40:80"))); },
         {L"call QXDlg_SetRZBInfo"},
         [] {
             EXPECT_EQ(g_checkConnect.ai, 1);
             // The address is kept only in hidden form: each digit of its first two parts becomes
             // a star, the rest and the port stay readable.
             EXPECT_EQ(g_checkConnect.aiText, CString(L"(**.**.30.40:80)"));
         }},
        {1289,
         [] { return std::pair<WPARAM, LPARAM>(0, Heap(new std::string("10.2.3.4"))); },
         {L"call QXDlg_SetRZBInfo"},
         [] {
             EXPECT_EQ(g_checkConnect.dlv, 0);
             // Here the second part has one digit and gets one star, and no port follows; the row
             // before has two digits, two stars and a port.
             EXPECT_EQ(g_checkConnect.dlvText, CString(L"(**.*.3.4)"));
         }},
        {1290,
         [] { return std::pair<WPARAM, LPARAM>(1, 0); },
         {L"call QXDlg_SetRZBInfo", L"log E 更新pike斷連線狀態 IPPort=(**.**.30.40:443), connect=1"},
         [] {
             EXPECT_EQ(g_checkConnect.quote, 1);
             // The address comes from entry lParam of the record's quote list, which SetUp fills
             // with one server. The next two rows send 1 and -1, both outside that list, and must
             // change nothing.
             EXPECT_EQ(g_checkConnect.quoteAddress, CString(L"(**.**.30.40:443)"));
         }},
        // An index outside the list changes neither the record nor the log.
        {1290,
         [] { return std::pair<WPARAM, LPARAM>(0, 1); },
         {},
         [] { EXPECT_EQ(g_checkConnect.quote, 1); }},
        {1290, [] { return std::pair<WPARAM, LPARAM>(0, static_cast<LPARAM>(-1)); }, {}},
        {1298, none, {L"post self 1279 0 0", L"post self 274 61536 0"}},
        {1305, [] { return std::pair<WPARAM, LPARAM>(Heap(new CString(L"a")), Heap(new std::string("b"))); },
         event(L"tp.html.callback.response 0 ptr ptr")},
        {1306, [] { return std::pair<WPARAM, LPARAM>(Heap(new ReplyObject), Heap(new std::string("b"))); },
         event(L"tp.query.callback.response 0 ptr ptr")},
        {1308, [] { return std::pair<WPARAM, LPARAM>(Heap(new CString(L"a")), Heap(new std::string("b"))); },
         event(L"tp.subscript.callback.refresh 0 ptr ptr")},
        {1317, [] { return std::pair<WPARAM, LPARAM>(Heap(new CString(L"a")), Heap(new std::string("b"))); },
         event(L"tp.email.callback.response 0 ptr ptr")},
        {1321, none, {L"call PQTrade_OnLoginDone"}},
        {1322, asSent, event(L"tp.login.addacc.refresh 0 7 9")},
        {1339,
         [] { return std::pair<WPARAM, LPARAM>(Heap(SysAllocString(L"cloud")), 5); },
         {L"call PQTrade_GetAccount", L"call Dlg_SendCloudDown 3 cloud 5"}},
        {1363, none, {L"post self 1269 0 0"}},
        {1364,
         [] {
             // The object decides the event: with one the handlers get tp.other.callback.ok, with
             // null tp.callback.failed, as the row after it shows. 1370 splits in the same way.
             return std::pair<WPARAM, LPARAM>(Heap(new SStringListMessage{1, {"x"}}), 0);
         },
         event(L"tp.other.callback.ok 0 ptr 0")},
        {1364, none, event(L"tp.callback.failed 0 0 0")},
        {1366,
         [&] {
             // The pair is on the heap in both rows for this id. When the control is null no page
             // is loaded, but the pair still has to be freed.
             return std::pair<WPARAM, LPARAM>(ptr(&split),
                                              Heap(new std::pair<CString, CString>(L"page", L"p")));
         },
         {L"call LoadSplitPage page p"}},
        {1366,
         [] { return std::pair<WPARAM, LPARAM>(0, Heap(new std::pair<CString, CString>(L"page", L"p"))); },
         {}},
        {1368,
         [&] { return std::pair<WPARAM, LPARAM>(ptr(handler), 9); },
         {L"event marketdynamics.open.ranking 0 0 9"}},
        {1369, none, chain(1369), {}, kAnyResult},
        {1370, [] { return std::pair<WPARAM, LPARAM>(Heap(new ReplyObject), 0); },
         event(L"tp.callback.ok 0 ptr 0")},
        {1370, none, event(L"tp.callback.failed 0 0 0")},
        {1371, [] { return std::pair<WPARAM, LPARAM>(Heap(new CString(L"a")), Heap(new CString(L"b"))); },
         event(L"tp.maindlg.W1801.callback.response 0 ptr ptr")},
        {1372, none, {}, {}, 0},
        {1373, [] { return std::pair<WPARAM, LPARAM>(Heap(SysAllocString(L"sign")), 9); },
         event(L"called.AverageCost.sign 0 ptr 9")},
        {1374, [&] { return std::pair<WPARAM, LPARAM>(5, peer); }, {L"post peer 1375 5 0"}},
        {1383, [] { return std::pair<WPARAM, LPARAM>(Heap(new ReplyObject), 0); },
         event(L"gw.wtmsg.response 0 ptr 0")},
        {1383, none, {}},
        {1386, none, event(L"sys.flash.order.update 0 0 0")},
        {1388, none, event(L"requery.report.history 0 0 0")},
        {1393,
         [] { return std::pair<WPARAM, LPARAM>(HeapText(L"203.66.1.25:8443"), 1); },
         {L"call QXDlg_SetRZBInfo"}},
        {1427, [] { return std::pair<WPARAM, LPARAM>(HeapText(L"203.66.1.25:8443"), 1); },
         plus(event(L"TradeQuery.Update 0 0 0"), {L"call QXDlg_SetRZBInfo"})},
        {1414, [&] { return std::pair<WPARAM, LPARAM>(5, peer); }, {L"post peer 1276 5 0"}},
        {1418, asSent, event(L"tp.addlogin.ca.check 0 7 9")},
        {1419, asSent, event(L"ce.addlogin.ca.check 0 7 9")},
        {1420, asSent, event(L"called.stock.account 0 7 9")},
        {1424, asSent, event(L"called.stock.account.apply 0 7 9")},
        {1425,
         [&] { return std::pair<WPARAM, LPARAM>(ptr(&toastTimer), Heap(new int(500))); },
         {},
         [&] { EXPECT_NE(toastTimer, 0); }},
        // Table B, after both plug-ins.
        {1194, asSent, plus(chain(1194), {L"post view 1190 7 1"})},
        {1200, asSent, chain(1200)},
        {1228, [&] { return std::pair<WPARAM, LPARAM>(order(1), 1); },
         plus(chain(1228), {L"post self 1266 0 0", L"post self 1255 0 0", L"post self 1230 ptr 0"}),
         [&] { EXPECT_TRUE(m_dialog->IsOrderWindowOpen()); }},
        {1255, none, chain(1255),
         [&] {
             // 1228 only posted 1255, and Drain did not run it, so the bar becomes visible first
             // in this row.
             EXPECT_TRUE(m_dialog->GetControl(L"order_bar")->GetVisible());
             EXPECT_EQ(TitleOf(L"statusbar_btn_order"), CString(L"關閉下單"));
         }},
        {1229, none, chain(1229),
         [&] {
             EXPECT_FALSE(m_dialog->IsOrderWindowOpen());
             EXPECT_FALSE(m_dialog->GetControl(L"order_bar")->GetVisible());
             EXPECT_EQ(TitleOf(L"statusbar_btn_order"), CString(L"開啟下單"));
         }},
        {1238, none, plus(chain(1238), {L"call busy 1"}), [&] { EXPECT_TRUE(m_dialog->IsBusy()); }},
        // Busy: an order that is not forced waits in the queue; a forced one opens.
        {1228, [&] { return std::pair<WPARAM, LPARAM>(order(0), 0); },
         plus(chain(1228), {L"post self 1230 ptr 0"})},
        {1228, [&] { return std::pair<WPARAM, LPARAM>(order(0), 1); },
         plus(chain(1228), {L"post self 1255 0 0", L"post self 1230 ptr 0"})},
        {1238, none, plus(chain(1238), {L"call busy 1"})},
        {1239, none, chain(1239), [&] { EXPECT_TRUE(m_dialog->IsBusy()); }},
        {1239, none, plus(chain(1239), {L"call busy 0"}), [&] { EXPECT_FALSE(m_dialog->IsBusy()); }},
        // Below zero the counter stays at zero: one 1239 ends the next 1238.
        {1239, none, plus(chain(1239), {L"call busy 0"})},
        {1238, none, plus(chain(1238), {L"call busy 1"})},
        {1239, none, plus(chain(1239), {L"call busy 0"}), [&] { EXPECT_FALSE(m_dialog->IsBusy()); }},
        {1242, [&] { return std::pair<WPARAM, LPARAM>(order(0), 0); }, chain(1242)},
        {1243, asSent, plus(chain(1243), {L"post view 1240 7 9"})},
        {1265, none, chain(1265),
         [&] { EXPECT_EQ(CRect(m_dialog->GetControl(L"layout_full")->GetRect()).bottom, 367); }},
        {1266, none, chain(1266),
         [&] { EXPECT_EQ(CRect(m_dialog->GetControl(L"layout_full")->GetRect()).bottom, 224); }},
        {1324,
         [&] { return std::pair<WPARAM, LPARAM>(HeapText(L"2330"), static_cast<LPARAM>(ptr(handler))); },
         plus(chain(1324), {L"event send.Jump.Point.List 0 0 ptr"})},
        {1404, [&] { return std::pair<WPARAM, LPARAM>(ptr(quoteTitle), 0); }, chain(1404)},
        {1402, [&] { return std::pair<WPARAM, LPARAM>(stock, 9); },
         plus(chain(1402), {L"post self 1219 ptr 9"}),
         [&] { EXPECT_EQ(TitleOf(L"quote.title"), CString(L"2330")); }},
        {1406, [] { return std::pair<WPARAM, LPARAM>(0, 4); },
         plus(chain(1406), {L"call QXDlg_ControlFUZZYVIew 4 1"})},
        {1407, none,
         plus(chain(1407), {L"call QXDlg_GetAllStockProfile", L"call PQTrade_SetAllStockProfile profile"})},
        {1408, [] { return std::pair<WPARAM, LPARAM>(0, 4); },
         plus(chain(1408), {L"call QXDlg_ControlFUZZYVIew 4 3"})},
        {1410, [&] { return std::pair<WPARAM, LPARAM>(ptr(edit), stock); }, chain(1410),
         [&] { EXPECT_EQ(TitleOf(L"price.edit"), CString(L"10.05")); }},
        {1411, [&] { return std::pair<WPARAM, LPARAM>(ptr(edit), stock); }, chain(1411),
         [&] { EXPECT_EQ(TitleOf(L"price.edit"), CString(L"10.00")); }},
        {1415, [] { return std::pair<WPARAM, LPARAM>(7, 0); },
         plus(chain(1415), event(L"TradeQuery.ChangeTable 0 7 0"))},
        {1415, [] { return std::pair<WPARAM, LPARAM>(7, 3); }, chain(1415)},
    };
    for (const UINT id :
         {1134u, 1152u, 1153u, 1154u, 1232u, 1258u, 1259u, 1303u, 1309u, 1310u, 1311u, 1320u, 1327u}) {
        // These reach the hosted view under their own id with both arguments unchanged, after both
        // plug-ins. 1194 and 1243 are written out above because they arrive as 1190 and 1240.
        rows.push_back({id, asSent, plus(chain(id), {L"post view " + std::to_wstring(id) + L" 7 9"})});
    }
    // The product-tree reload and its end are the main handler's: they
    // never reach the plug-ins (a reload without a callback keeps none).
    rows.push_back({1188, [] { return std::pair<WPARAM, LPARAM>(0, 0); }, {}});
    rows.push_back({1349, [] { return std::pair<WPARAM, LPARAM>(1, 0); }, {}});

    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "id " << row.id);
        const auto [wParam, lParam] = row.args();
        const LRESULT result = Send(row.id, wParam, lParam);
        if (row.result != kAnyResult) {
            EXPECT_EQ(result, row.result);
        }
        // The whole log has to match, so a message passed on by mistake or one event too many
        // fails as much as a missing line. The result is left out only for rows whose answer comes
        // from the dialog base.
        EXPECT_EQ(g_log, row.seen);
        if (row.check) {
            row.check();
        }
    }
}

TEST_F(QXMainDlgMessagesUiTest, TickGroupsAndPriceStepsFollowTheJumpPoints) {
    // These lists replace the ones from SetUp for the groups of futures and options. Codes are
    // matched by their start: MTXF1 contains TX but starts with MTX and belongs to that group.
    g_vMarket03JumpPoints = {{L"TX", L"", {}}, {L"MTX", L"", {}}};
    g_vMarket04JumpPoints = {{L"TXO", L"", {}}};
    struct Group {
        const wchar_t* type;  // what the quote plug-in answers
        const wchar_t* code;
        const wchar_t* group;
    };
    // The last two characters of the type count only where they are known: 020P keeps its own
    // group while 020G falls back to 02, and 0703 stands alone while 0705 goes to 07. The codes
    // ZZF1 and TEO1, which match no list entry, get Stock.
    const Group groups[] = {
        {L"0601", L"AU9999", L"06GD"},  {L"0601", L"2330", L"06"},    {L"010H", L"1101", L"010H"},
        {L"0101", L"2330", L"01"},      {L"020G", L"6488", L"02"},    {L"020P", L"6488", L"020P"},
        {L"0703", L"x", L"0703"},       {L"0705", L"x", L"07"},       {L"0803", L"x", L"0803"},
        {L"0804", L"x", L"08"},         {L"0999", L"x", L"09"},       {L"0301", L"TXF*1", L"TX"},
        {L"0301", L"MTXF1", L"MTX"},    {L"0301", L"ZZF1", L"Stock"}, {L"0307", L"TXF1", L"ETF"},
        {L"0401", L"TXO18000", L"TXO"}, {L"0401", L"TEO1", L"Stock"}, {L"0501", L"x", L""},
    };
    // Static so that the lambda can use it without capturing: only a lambda without captures
    // converts to the plain function pointer in m_quote.
    static std::wstring s_type;
    m_quote.QXDlg_GetStockMarketType = [](CString) { return CString(s_type.c_str()); };
    for (const Group& g : groups) {
        SCOPED_TRACE(::testing::Message()
                     << CStringA(g.type).GetString() << " " << CStringA(g.code).GetString());
        s_type = g.type;
        EXPECT_EQ(m_dialog->GetTickGroup(g.code), CString(g.group));
    }

    struct Step {
        double price;
        int tick;
        bool up;
        const wchar_t* text;
    };
    // A price between two ticks goes to the neighbouring multiple, not a full tick further: 10.03
    // with tick 500 (0.05) becomes 10.05 upwards and 10.00 downwards. The tick also sets the
    // number of decimals: 524 for 10000, 52.4 for 1000, 52.50 for 2500, 1.2345 for 5.
    const Step steps[] = {
        {10.00, 100, false, L"9.99"},  {10.00, 500, true, L"10.05"}, {10.05, 500, false, L"10.00"},
        {10.03, 500, false, L"10.00"}, {10.03, 500, true, L"10.05"}, {523.0, 10000, true, L"524"},
        {52.3, 1000, true, L"52.4"},   {52.3, 2500, true, L"52.50"}, {1.234, 50, true, L"1.235"},
        {1.234, 10, false, L"1.233"},  {-1.5, 500, true, L"-1.45"},  {1.234, 5, true, L"1.2345"},
        {0.0, 0, true, L"0.01"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message()
                     << step.price << " tick " << step.tick << (step.up ? " up" : " down"));
        // A tick of 0 counts as 100, or 0.01. NextPriceByTick gets the raw 0 and has to apply that
        // itself; the formatting is given 100 here. From 0.0 upwards the result is 0.01.
        const int tick = step.tick > 0 ? step.tick : 100;
        EXPECT_EQ(
            CQXMainDlg::FormatTickPrice(CQXMainDlg::NextPriceByTick(step.price, step.tick, step.up), tick),
            CString(step.text));
    }
}

TEST_F(QXMainDlgMessagesUiTest, TheNewsBodyGetsItsPatchLineAndTheTradeQueryOpensOnce) {
    // The first message finds no news dialog and has it opened from the test index; the second
    // goes out while that dialog is open already.
    Send(1199, 7, 9);
    CDlgBase* news = DuiSystem::GetDuiDialogByName(L"dlg_news");
    ASSERT_NE(news, nullptr);
    auto* body = dynamic_cast<CDuiMyView*>(news->GetControl(L"view_newsbody"));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetNativeHwnd(), nullptr);
    // The body is not the test's own view: its post shows as "other".
    EXPECT_EQ(g_log.back(), L"post other 1184 7 9");
    Send(1199, 8, 9);
    EXPECT_EQ(g_log.back(), L"post other 1184 8 9");

    const int dialogs = DuiSystem::GetDuiDialogCount();
    Send(1415, 1, 0);
    CDlgBase* query = DuiSystem::GetDuiDialogByName(L"Win_stock_trade_query");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), dialogs + 1);
    // The query window is open now, so the message may only use it again: same pointer, same
    // number of dialogs.
    Send(1415, 2, 0);
    EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"Win_stock_trade_query"), query);
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), dialogs + 1);
}

TEST_F(QXMainDlgMessagesUiTest, ALiteWindowHandsTheOrderToTheApplicationsMainWindow) {
    auto* lite = new CQXMainDlg;
    lite->SetXmlContent(
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"dlg_main_lite\" width=\"300\" height=\"400\">"
        L"<body><div name=\"layout_lite\" pos=\"0,0,-0,-0\"/></body></dlg>");
    lite->SetRecreated(true);
    lite->SetMode(2);
    DuiSystem::AddDuiDialog(lite);
    ASSERT_TRUE(lite->Create(CQXMainDlg::kTemplateId));
    Drain();
    g_log.clear();
    // Busy or not, forced or not: the record goes to the application's main
    // window (here the first main window), which owns it from then on.
    lite->SendMessage(1238, 0, 0);
    g_log.clear();
    lite->SendMessage(1228, reinterpret_cast<WPARAM>(new SOrderRecord), 0);
    Drain();
    // Here self is the main window of the fixture, not the lite window that got the message.
    // FreePosted deletes the record, in place of the window that would own it.
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"quote 1228", L"trade 1228", L"post self 1230 ptr 0"}));
    EXPECT_FALSE(lite->IsOrderWindowOpen());
}

TEST_F(QXMainDlgMessagesUiTest, TitlesWaitForTheirControlAndForgetOneThatWent) {
    // Never registered: nothing is titled, the message still goes on.
    Send(1207, reinterpret_cast<WPARAM>(L"2330"), 0);
    // 1207 belongs to the first table and ends there, so no plug-in lines appear, unlike 1402
    // below.
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"post self 1219 ptr 0"}));
    EXPECT_EQ(TitleOf(L"stock.title"), CString(L""));

    // A registered control that its dialog deleted is not touched.
    auto* extra = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg name=\"extra\" width=\"100\" height=\"50\"><body>"
        L"<text name=\"gone\" pos=\"0,0,50,20\"/></body></dlg>",
        nullptr, L"extra", FALSE);
    ASSERT_NE(extra, nullptr);
    Send(1404, reinterpret_cast<WPARAM>(extra->GetControl(L"gone")), 0);
    // Ends the dialog together with the control that 1404 registered. 1402 must notice that it is
    // gone: writing the title through the kept pointer would touch freed memory.
    DuiSystem::RemoveDuiDialog(extra);
    Send(1402, reinterpret_cast<WPARAM>(L"2330"), 0);
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"quote 1402", L"trade 1402", L"post self 1219 ptr 0"}));
}

TEST_F(QXMainDlgMessagesUiTest, BoxesOfTheTablesShowTheirTextAndFreeIt) {
    struct Case {
        UINT id;
        std::function<std::pair<WPARAM, LPARAM>()> args;
        std::wstring text;
        std::wstring caption;
    };
    // Lives on the stack and belongs to the sender: the window reads it during the message and
    // must not free it, unlike the texts in the other cases.
    SMessageBoxRequest request{nullptr, L"asked", L"title", MB_OKCANCEL, 0, 0};
    const Case cases[] = {
        {1268, [] { return std::pair<WPARAM, LPARAM>(0, HeapText(L"text 1268")); }, L"text 1268",
         L"訊息通知"},
        {1378, [] { return std::pair<WPARAM, LPARAM>(0, HeapText(L"text 1378")); }, L"text 1378",
         L"個股狀態顯示"},
        {1394, [] { return std::pair<WPARAM, LPARAM>(0, Heap(new CString(L"text 1394"))); }, L"text 1394",
         L"訊息通知"},
        {1372, [&] { return std::pair<WPARAM, LPARAM>(reinterpret_cast<WPARAM>(&request), 0); }, L"asked",
         L"title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        boxes.clear();
        // Set before sending, because the box is shown and answered inside Send. 1372 passes this
        // answer back as its result.
        boxReplies = {DUI_DIALOG_CANCEL};
        const auto [wParam, lParam] = c.args();
        const LRESULT result = Send(c.id, wParam, lParam);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        if (c.id == 1372) {
            EXPECT_EQ(result, DUI_DIALOG_CANCEL);
        }
    }
    // A null text shows nothing.
    boxes.clear();
    Send(1268, 0, 0);
    Send(1394, 0, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QXMainDlgMessagesUiTest, AProductReloadIsAskedForAndReportedWhenDone) {
    // Cancel: nothing is reloaded, and the plug-ins still get the message.
    boxReplies = {DUI_DIALOG_CANCEL};
    Send(1334, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"quote 1334", L"trade 1334"}));

    // OK: the reload goes to the main window with its callback (freed by
    // the drain), and the next 1243 reports it once.
    boxReplies = {DUI_DIALOG_OK};
    Send(1334, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"log M 使用者按下「重載商品資訊」", L"quote 1334",
                                                L"trade 1334", L"post self 1188 0 ptr"}));
    boxes.clear();
    Send(1243, 0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"商品重載完成!"), std::wstring::npos);
    EXPECT_EQ(g_log.back(), L"post view 1240 0 0");
    boxes.clear();
    Send(1243, 0, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QXMainDlgMessagesUiTest, TheErrorBoxRestartsOnItsFirstAnswer) {
    onInit = [](testsupport::RoutedDialog& dialog) {
        if (dialog.GetName() == L"dlg_ErrMsgBox") {
            // Posted, not sent: the dialog is still being set up here, and the message waits until
            // its modal loop runs. The 1 is the first answer, the one that restarts.
            dialog.PostMessage(MSG_DLG_END_DIALOG, 1, 0);
        }
    };
    Send(1281, 0, 0);
    // The billboard is closed during the message itself; the two posts are the same pair as in row
    // 1298, the restart request and the close command.
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"call closeBillboard", L"post self 1279 0 0",
                                                L"post self 274 61536 0"}));
}

TEST_F(QXMainDlgMessagesUiTest, ModalRowsRunTheirDialogAndRemoveIt) {
    // 1318: a dialog and its handler run modally, then both go.
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg name=\"modal_row\" width=\"100\" height=\"50\"><body/></dlg>", nullptr,
        L"modal_row", TRUE);
    ASSERT_NE(dialog, nullptr);
    auto* handler = new EventRecorder;
    DuiSystem::AddDuiHandler(handler);
    onInit = [](testsupport::RoutedDialog& shown) {
        shown.PostMessage(MSG_DLG_END_DIALOG, DUI_DIALOG_OK, 0);
    };
    Send(1318, reinterpret_cast<WPARAM>(dialog), reinterpret_cast<LPARAM>(handler));
    EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"modal_row"), nullptr);
    EXPECT_FALSE(DuiSystem::IsDuiHandlerRegistered(handler));

    // 1405: the price pop-up of the stock, under its anchor.
    CString seenStock;
    // The values are read while the window is up, as it is removed before Send returns. 2330/2330
    // is the create parameter and the title of the text field; if the field were missing, only the
    // first half would be there.
    onInit = [&](testsupport::RoutedDialog& shown) {
        if (shown.GetName() == L"dlg_quotesdetail") {
            seenStock = shown.GetCreateParam();
            if (auto* id = dynamic_cast<CControlBaseFont*>(shown.GetControl(L"view_adstkref_stkID"))) {
                seenStock += L"/" + id->GetTitle();
            }
            shown.PostMessage(MSG_DLG_END_DIALOG, DUI_DIALOG_OK, 0);
        }
    };
    Send(1405, reinterpret_cast<WPARAM>(m_dialog->GetControl(L"stock.title")),
         reinterpret_cast<LPARAM>(L"2330"));
    EXPECT_EQ(seenStock, CString(L"2330/2330"));
    EXPECT_EQ(DuiSystem::FindDuiDialogContaining(L"dlg_quotesdetail"), nullptr);
}

TEST_F(QXMainDlgMessagesUiTest, JobsRunOnTimersAndAnswerTheirWindowByPost) {
    // Waits for a posted message of the id, logging every post on the way;
    // the timers fire when the test's clock moves.
    auto waitFor = [this](UINT id) {
        // Draining first means that a post already waiting is found without a pause. The id is
        // searched with a space on each side, so it cannot match a part of a longer number.
        // WaitMessage sleeps until something arrives, and the loop has no time limit of its own.
        for (;;) {
            Drain();
            for (const std::wstring& line : g_log) {
                if (line.find(L" " + std::to_wstring(id) + L" ") != std::wstring::npos) {
                    return;
                }
            }
            WaitMessage();
        }
    };
    // Without a member centre the portfolio jobs answer at once: empty
    // replies, and a failed upload tells the user first.
    g_log.clear();
    // Sent without the fixture's Send, so nothing is drained before the clock moves; waitFor then
    // collects the answer.
    m_dialog->SendMessage(1286, Heap(new CString(L"gsn")), 0);
    Clock().Advance(1);
    waitFor(WM_PORTFOLIO_DOWNLOADED);
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"post self 1347 ptr 0"}));
    g_log.clear();
    m_dialog->SendMessage(1287, Heap(new CString(L"}")), 0);
    Clock().Advance(1);
    waitFor(WM_PORTFOLIO_UPLOADED);
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"post self 1353 ptr 0", L"post self 1348 ptr 0"}));

    // A telegram runs on its timer, then the plug-ins see 1365 without the
    // request, which belongs to the timer thread.
    constexpr int kTestTelegram = 9901;
    // The function just returns 1, and that number must come back as the callback's result, by way
    // of the timer, the posted result and the call in FreePosted.
    RegisterTelegramFunction([](utility::CStream&, utility::CStream&) { return 1; }, kTestTelegram);
    int answered = -1;
    auto* request = new SRZBTCPMessageInfo;
    request->id = kTestTelegram;
    request->target = m_dialog->GetSafeHwnd();
    // Refers to a local of the test, which still exists because waitFor runs the callback before
    // the test returns.
    request->callback = [&answered](int result, utility::CStream&) { answered = result; };
    g_log.clear();
    m_dialog->SendMessage(WM_RZB_TELEGRAM_REQUEST, 0, reinterpret_cast<LPARAM>(request));
    EXPECT_EQ(g_log, (std::vector<std::wstring>{L"quote 1365", L"trade 1365"}));
    Clock().Advance(1);
    waitFor(WM_RZB_TELEGRAM_RESULT);
    EXPECT_EQ(answered, 1);
}

}  // namespace
