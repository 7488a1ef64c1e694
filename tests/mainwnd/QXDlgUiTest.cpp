// The application's dialog class: panel handlers from the plug-ins' sources,
// the application's own window messages, and the drag cursors.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <set>

#include <string>
#include <vector>

#include "../support/BehaviorTestKit.h"
#include "../support/ControlTestDoubles.h"
#include "../support/HeadlessTest.h"
#include "core/centres/SingletonManager.h"
#include "mainwnd/QXDlg.h"
#include "net/BehaviorAnalysis.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/window/Input.h"
#include "support/InlineLayout.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::Inline;

// A panel handler that records its start.
class StartedHandler : public testsupport::RecordingHandler {
public:
    void OnInit() override {
        ++inits;
        // Taken at the moment of the start, so a test can tell a handler that was attached before
        // OnInit from one attached only afterwards.
        objectAtInit = GetDuiObject();
    }
    int inits = 0;
    CDuiObject* objectAtInit = nullptr;
};

class QXDlgUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1280, 800);
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        // The drag cursors the program ships.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(LUMORA_PROGRAM_DIR) + "/SYS/RES/CURSOR")) {
            // Binary mode keeps the pictures byte for byte. They are copied because the scratch
            // folder takes the place of the program folder in these tests.
            std::ifstream in(entry.path(), std::ios::binary);
            m_folder.Write("SYS/RES/CURSOR/" + entry.path().filename().string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
    void TearDown() override {
        // The sources are lambdas that refer to locals of the test body, which are gone by now.
        // They are dropped first, so nothing that happens while the panel and the dialogs go can
        // call them.
        CQXDlg::ClearPluginSources();
        // Made by PanelOf with the dialog as an argument, so it goes while that dialog still
        // exists. For tests that asked for no panel this deletes null, which does nothing.
        delete m_panel;
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    CQXDlg* Open(const std::wstring& layout) {
        auto* dialog = new CQXDlg(102, nullptr, 1);
        dialog->SetXmlContent(Inline(layout));
        dialog->SetModeless(TRUE);
        DuiSystem::AddDuiDialog(dialog);
        // EXPECT rather than ASSERT, because the function returns a value and ASSERT can only be
        // used in functions that return nothing. The dialog was handed to DuiSystem the line
        // before, so the fixture does not delete it itself.
        EXPECT_TRUE(dialog->Create(102));
        Display().RunUntilIdle();
        return dialog;
    }
    testsupport::TestPanel* PanelOf(CQXDlg* dialog) {
        // Call this once per test: the fixture remembers a single panel to delete. The panel is no
        // part of the layout, so it gets a handler only when a test calls CreatePanelHandler.
        m_panel = new testsupport::TestPanel(dialog->GetSafeHwnd(), dialog);
        return m_panel;
    }

    ToolkitProgramFolder m_folder;
    testsupport::TestPanel* m_panel = nullptr;
};

TEST_F(QXDlgUiTest, APanelHandlerComesFromTheFirstSourceThatKnowsTheName) {
    CQXDlg* dialog = Open(L"<dlg width=\"300\" height=\"200\" combine-dialog=\"1\"/>");
    dialog->SetCreateParam(L"2330;TW");
    testsupport::TestPanel* panel = PanelOf(dialog);

    std::vector<std::wstring> asked;
    StartedHandler* made = nullptr;
    CQXDlg::AddPanelHandlerSource([&](CControlBase* p, const CString& name) -> CDuiHandler* {
        asked.push_back(L"quote:" + std::wstring(name.GetString()));
        EXPECT_EQ(p, panel);
        return nullptr;  // the quote plug-in does not know it
    });
    CQXDlg::AddPanelHandlerSource([&](CControlBase*, const CString& name) -> CDuiHandler* {
        asked.push_back(L"trade:" + std::wstring(name.GetString()));
        if (name != L"DuiHandlerSplitTab") {
            return nullptr;
        }
        made = new StartedHandler;
        return made;
    });

    // One call does the whole job: it asks the sources in the order they were added until one
    // returns a handler, registers and attaches it, and hands over the dialog's parameter text and
    // combine flag.
    dialog->CreatePanelHandler(panel, L"DuiHandlerSplitTab");
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"quote:DuiHandlerSplitTab", L"trade:DuiHandlerSplitTab"}));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(DuiSystem::IsDuiHandlerRegistered(made));
    EXPECT_EQ(panel->GetDuiHandler(), made);
    EXPECT_EQ(made->inits, 1);
    EXPECT_EQ(made->objectAtInit, panel);  // attached before it starts
    EXPECT_EQ(made->GetCreateParam(), CString(L"2330;TW"));
    EXPECT_EQ(made->GetCombineDialog(), 1);
    EXPECT_TRUE(made->IsOutsideMainDialog());  // the dialog is not "dlg_main"
}

TEST_F(QXDlgUiTest, APanelOfALayoutGetsTheHandlerItNames) {
    std::vector<StartedHandler*> made;
    // Added before Open, since the handler names in a layout are looked up while the dialog is
    // created. The vector would show a second request for the same panel, which a single pointer
    // would hide.
    CQXDlg::AddPanelHandlerSource([&](CControlBase*, const CString& name) -> CDuiHandler* {
        if (name != L"DuiHandlerSplitTab") {
            return nullptr;
        }
        made.push_back(new StartedHandler);
        return made.back();
    });
    CQXDlg* dialog = Open(
        LR"(<dlg width="300" height="200"><body>
        <div name="tabs" pos="0,0,-0,100" handler="DuiHandlerSplitTab"/>
        <div name="plain" pos="0,100,-0,-0" handler="Unknown"/>
    </body></dlg>)");
    ASSERT_EQ(made.size(), 1u);
    CControlBase* tabs = dialog->GetControl(L"tabs");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetDuiHandler(), made[0]);
    EXPECT_EQ(made[0]->inits, 1);
    EXPECT_EQ(dialog->GetControl(L"plain")->GetDuiHandler(), nullptr);
}

TEST_F(QXDlgUiTest, APanelOfTheMainDialogGetsAHandlerThatKnowsIt) {
    CQXDlg* dialog = Open(L"<dlg name=\"dlg_main\" width=\"300\" height=\"200\"/>");
    testsupport::TestPanel* panel = PanelOf(dialog);
    auto* handler = new StartedHandler;
    // Returns the same object on every call, so the handler may be asked for only once here.
    // CreatePanelHandler registers it with DuiSystem, so the test does not delete it.
    CQXDlg::AddPanelHandlerSource([&](CControlBase*, const CString&) -> CDuiHandler* { return handler; });
    dialog->CreatePanelHandler(panel, L"DuiHandlerSplitTab");
    // The name dlg_main in the layout makes the difference to the first test; without
    // combine-dialog the flag is 0.
    EXPECT_FALSE(handler->IsOutsideMainDialog());
    EXPECT_EQ(handler->GetCombineDialog(), 0);
}

TEST_F(QXDlgUiTest, AnUnknownHandlerNameLeavesThePanelAlone) {
    CQXDlg* dialog = Open(L"<dlg width=\"300\" height=\"200\"/>");
    testsupport::TestPanel* panel = PanelOf(dialog);
    dialog->CreatePanelHandler(panel, L"NoSuchHandler");  // no plug-in loaded
    EXPECT_EQ(panel->GetDuiHandler(), nullptr);
    int asked = 0;
    CQXDlg::AddPanelHandlerSource([&](CControlBase*, const CString&) -> CDuiHandler* {
        ++asked;
        return nullptr;
    });
    dialog->CreatePanelHandler(panel, L"NoSuchHandler");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(panel->GetDuiHandler(), nullptr);
}

TEST_F(QXDlgUiTest, TheApplicationsMessagesAreTakenAndTheRestOfferedToThePlugins) {
    CQXDlg* dialog = Open(L"<dlg width=\"300\" height=\"200\"/>");
    const HWND hwnd = dialog->GetSafeHwnd();
    auto* global = new testsupport::RecordingHandler;
    DuiSystem::AddDuiHandler(global);

    // 1307: an event to the global handlers; both heap objects are freed.
    EXPECT_EQ(SendMessageW(hwnd, WM_TP_QUERY_CALLBACK_RESPONSE, reinterpret_cast<WPARAM>(new CString(L"r")),
                           reinterpret_cast<LPARAM>(new std::string("reply"))),
              1);
    ASSERT_EQ(global->events.size(), 1u);
    EXPECT_EQ(global->events[0].name, L"tp.query.callback.response.msg");
    EXPECT_EQ(SendMessageW(hwnd, WM_TP_QUERY_CALLBACK_RESPONSE, 0, 0), 1);  // null pointers accepted

    // 1353 with no text shows nothing; 1314 with a window no host hosts.
    EXPECT_EQ(SendMessageW(hwnd, WM_SHOW_MESSAGE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(hwnd, WM_FOCUS_HOSTED_WINDOW, reinterpret_cast<WPARAM>(hwnd), 0), 1);

    // 1367 and 1379 before the managers exist: false, the record untouched.
    for (const UINT message : {WM_QUERY_RZB_SERVER, WM_QUERY_KELTO_SERVER}) {
        // Starts as true so that the false read afterwards must have been written by the window;
        // the filled record shows in the same way that no field was touched.
        bool connected = true;
        SServerAddressRecord record{L"keep", 1, 2};
        EXPECT_EQ(SendMessageW(hwnd, message, reinterpret_cast<WPARAM>(&connected),
                               reinterpret_cast<LPARAM>(&record)),
                  1);
        EXPECT_FALSE(connected);
        EXPECT_EQ(record.host, CString(L"keep"));
        EXPECT_EQ(record.port, 1);
        EXPECT_EQ(record.secondPort, 2);
    }

    // Anything else goes to the plug-ins in order; the first taker ends it.
    std::vector<std::string> offered;
    // Sources are asked in the order they were added, here trade before quote. Zero declines and
    // lets the next one look; both decline everything but WM_APP + 5, so the other messages of the
    // dialog run as usual.
    CQXDlg::AddMessageSource([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_APP + 5) {
            offered.push_back("trade");
        }
        return 0;
    });
    CQXDlg::AddMessageSource([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_APP + 5) {
            return 0;
        }
        offered.push_back("quote");
        return 42;
    });
    // The source that took the message returned 42, but the sender gets 1: the value counts only
    // as taken or not taken.
    EXPECT_EQ(SendMessageW(hwnd, WM_APP + 5, 0, 0), 1);
    EXPECT_EQ(offered, (std::vector<std::string>{"trade", "quote"}));
}

TEST_F(QXDlgUiTest, ADroppedQueryButtonRaisesItsWindowInsteadOfOpeningASecond) {
    CQXDlg* dialog = Open(L"<dlg width=\"300\" height=\"200\"/>");
    testsupport::TestButton button(dialog->GetSafeHwnd(), dialog);
    const CString window = Inline(L"<dlg width=\"120\" height=\"80\"/>");
    // A drop from start to finish. The inline layout has no name, so the names counted below come
    // from the view that is passed in.
    auto drop = [&](const wchar_t* view) {
        dialog->BeginDragControl(&button, window, view, L"", L"2330");
        dialog->OnEndDragControl();
        Display().RunUntilIdle();
    };
    auto count = [](const wchar_t* name) {
        int found = 0;
        for (int i = 0; i < DuiSystem::GetDuiDialogCount(); ++i) {
            found += DuiSystem::GetDuiDialog(i)->GetName() == name ? 1 : 0;
        }
        return found;
    };
    drop(L"view_stock_trade_query");
    drop(L"view_stock_trade_query");
    EXPECT_EQ(count(L"Win_stock_trade_query"), 1);
    // The order view is treated differently from the query: each drop opens another window, so two
    // drops leave two.
    drop(L"view_main_order");
    drop(L"view_main_order");
    EXPECT_EQ(count(L"Win_Stock_order"), 2);
    // Any other view opens a new window and records the button's parameter
    // text with the behaviour collector.
    FeatureKeyScope recording(L"behavioranalysis", true);
    ServerTimeMainWindow serverClock(1700000000);
    // Called for its effect: it empties the collector, so the JSON read further down holds only
    // the event of the next drop.
    CSingletonManager::GetInstance<CBehaviorAnalysis>()->TakeEventsJson();
    const int before = DuiSystem::GetDuiDialogCount();
    dialog->BeginDragControl(&button, window, L"view_quote_list", L"", L"1pc_v1201,2330");
    dialog->OnEndDragControl();
    Display().RunUntilIdle();
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), before + 1);
    // The parameter text is split into its first character, the rest up to the comma and what
    // follows: 1pc_v1201,2330 becomes window 1, key pc_v1201 and extra 2330. The time is the fixed
    // server clock set above.
    EXPECT_EQ(CSingletonManager::GetInstance<CBehaviorAnalysis>()->TakeEventsJson(),
              CString(L",\"log\":{\"events\":[{\"wnd\":\"1\",\"key\":\"pc_v1201\",\"time\":1700000000,"
                      L"\"extra\":\"2330\"}]}}"));
    EXPECT_FALSE(dialog->IsItemDragPending());
    EXPECT_FALSE(dialog->IsItemDragging());
}

TEST_F(QXDlgUiTest, ADraggedNavigationButtonShowsItsCursor) {
    // A dialog caught in the middle of a drag, as the pointer logic leaves it.
    class DraggingDialog : public CQXDlg {
    public:
        using CQXDlg::CQXDlg;
        // Sets the two members directly, so the cursor logic is tested without the mouse messages
        // that normally begin a drag.
        void DragNow(CControlBase* control) {
            m_pDragControl = control;
            m_bItemDragging = TRUE;
        }
    };
    auto* dialog = new DraggingDialog(102, nullptr, 1);
    dialog->SetXmlContent(Inline(L"<dlg width=\"300\" height=\"200\"/>"));
    DuiSystem::AddDuiDialog(dialog);
    ASSERT_TRUE(dialog->Create(102));
    const HWND hwnd = dialog->GetSafeHwnd();
    testsupport::TestButton button(hwnd, dialog);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    struct Case {
        const wchar_t* title;
        bool dragging;
        bool changes;
    };
    for (const Case& c :
         {Case{L"下單", true, true}, Case{L"自選股", true, false}, Case{L"下單", false, false}}) {
        button.SetTitle(c.title);
        // Put back before each case; otherwise a cursor left by the case before would make a
        // missing change look like a change.
        SetCursor(arrow);
        if (c.dragging) {
            dialog->DragNow(&button);
        } else {
            dialog->OnEndDragControl();
        }
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(45, 45));
        EXPECT_EQ(GetCursor(), c.changes ? dialog->GetDragCursor(c.title) : arrow)
            << platform::ToUtf8(c.title);
    }
    // Guards the first case: if the title had the arrow as its cursor, that comparison would hold
    // without any change.
    EXPECT_NE(dialog->GetDragCursor(L"下單"), arrow);
}

TEST_F(QXDlgUiTest, EveryNavigationNameHasItsOwnDrawnDragCursor) {
    // Never created as a window: GetDragCursor needs only the object.
    CQXDlg dialog(102, nullptr, 1);
    const wchar_t* titles[] = {L"報價列表", L"大盤走勢", L"即時走勢", L"選股專家", L"即時明細", L"最佳五檔",
                               L"分價統計", L"技術分析", L"個股新聞", L"零股報價", L"趨勢分析", L"相關商品",
                               L"支撐壓力", L"個股診斷", L"個股籌碼", L"個股資料", L"個股財務", L"AI智選",
                               L"下單",     L"大盤動態", L"大單流向", L"帳務",     L"進出指標"};
    // Two sets, because different handles could still carry the same picture. With 23 titles, 23
    // entries in both mean that no two names share a handle or a drawing.
    std::set<HCURSOR> cursors;
    std::set<std::vector<std::uint32_t>> pictures;
    for (const wchar_t* title : titles) {
        SCOPED_TRACE(platform::ToUtf8(title));
        const HCURSOR cursor = dialog.GetDragCursor(title);
        const platform::gdi::GdiIcon* picture = platform::gdi::IconFromHandle(cursor);
        ASSERT_NE(picture, nullptr);  // a picture of the program's, not a system cursor
        EXPECT_TRUE(picture->IsCursor());
        EXPECT_EQ(picture->Width(), 256);
        EXPECT_EQ(picture->Height(), 256);
        EXPECT_EQ(picture->HotX(), 1);
        EXPECT_EQ(picture->HotY(), 1);
        cursors.insert(cursor);
        pictures.insert(picture->Pixels());
    }
    EXPECT_EQ(cursors.size(), 23u);
    EXPECT_EQ(pictures.size(), 23u);
    // Shared by the dialogs; one cursor for both account titles; none for others.
    CQXDlg other(102, nullptr, 1);
    EXPECT_EQ(other.GetDragCursor(L"下單"), dialog.GetDragCursor(L"下單"));
    EXPECT_EQ(dialog.GetDragCursor(L"帳務"), dialog.GetDragCursor(L"證券帳務"));
    // This is why dragging that title leaves the arrow alone in the test above: there is no cursor
    // to set.
    EXPECT_EQ(dialog.GetDragCursor(L"自選股"), nullptr);
}

}  // namespace
