// The plug-in host against the real plug-ins: loading from the program's
// SYS\DLL folder, every export, the refusal of a library that lacks one or
// lies elsewhere, the order in which messages and requests reach the two
// plug-ins, panel handlers and views made by name, and a picture of a dialog
// that hosts plug-in views.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "core/system/SystemInfo.h"
#include "core/tables/OpenUIBaseInfo.h"
#include "mainwnd/DuiMyView.h"
#include "mainwnd/PluginHost.h"
#include "mainwnd/QXDlg.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "startup/ProductTree.h"
#include "startup/RZB.h"
#include "support/HeadlessTest.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/IDuiDialogBuilder.h"

namespace fs = std::filesystem;

namespace {

// Makes every dialog of a layout the application's dialog class.
class QXDlgBuilder : public IDuiDialogBuilder {
public:
    // Open() depends on this: it casts what DuiSystem::CreateDuiDialog returns to CQXDlg, and the
    // cast would give null for an unrelated kind of dialog. Both strings are ignored, so no layout
    // can ask for a different class.
    CDlgBase* CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString&,
                              const CString&) override {
        return new CQXDlg(templateId, parent, activate);
    }
};

// Each test works in a scratch program folder with a log of its own, so the lines it reads back
// come from its own run. m_quote and m_trade stay empty until LoadBoth fills them, and TearDown
// gives them back.
class PluginHostUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1024, 768);
        m_folder.MakeFolder("Log");
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        DuiRegisterApplicationControls();
        DuiSystem::SetDialogBuilder(&m_builder);
        // A log of this test's own, debug lines included.
        m_savedLog = CSingletonManager::Instance()->m_spLog;
        CSingletonManager::Instance()->m_spLog = std::make_shared<CLog_File>();
        const CString base(platform::FromUtf8(m_folder.Path()).c_str());
        // The Log folder made above is the one named here. A failed assertion in SetUp skips the
        // test body but still runs TearDown, which therefore has to cope with a test that opened
        // no dialog and loaded no plug-in.
        ASSERT_EQ(CSingletonManager::Instance()->m_spLog->Init(base, base + L"\\Log"), 1);
        CSingletonManager::Instance()->m_spLog->SetMaxLevel(LogDebug);
    }
    // The order matters. Handlers and views made by the plug-ins run code that lies in their
    // libraries, so the dialog, its handlers and the toolkit go before UnloadPlugins. The log is
    // stopped and the earlier one put back only after that, so lines written while unloading can
    // still reach this test's log.
    void TearDown() override {
        if (m_dialog != nullptr && ::IsWindow(m_dialog->GetSafeHwnd())) {
            m_dialog->DestroyWindow();
            Display().RunUntilIdle();
        }
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::SetDialogBuilder(nullptr);  // the builder goes with the test
        DuiSystem::Release();
        // Also reached when nothing was loaded, and a second time after the product tree test,
        // which unloads on its own; an empty or already released block has to be accepted here.
        UnloadPlugins(m_quote, m_trade);
        CSingletonManager::Instance()->m_spLog->Stop();
        CSingletonManager::Instance()->m_spLog = m_savedLog;
        HeadlessTest::TearDown();
    }

    // Copies the plug-in files of a build folder into the scratch SYS\DLL.
    void InstallPlugins(const fs::path& from) {
        m_folder.MakeFolder("SYS/DLL");
        for (const char* name : {"libQXQuote.so", "libPQTrade.so"}) {
            // The refusal test fills the same folder once per case, with broken copies first and
            // whole ones later. Without the overwrite option copy_file would throw on the second
            // case.
            fs::copy_file(from / name, fs::path(m_folder.Path()) / "SYS/DLL" / name,
                          fs::copy_options::overwrite_existing);
        }
    }
    void InstallRealPlugins() { InstallPlugins(fs::path(LUMORA_PROGRAM_DIR) / "SYS/DLL"); }
    void LoadBoth() {
        InstallRealPlugins();
        m_quote.m_strDllPath = L"QXQuote.dll";
        m_trade.m_strDllPath = L"PQTrade.dll";
        // The assertions only leave this helper, not the calling test, so the first test checks
        // both modules again. The whole sequence writes six log lines, three per plug-in; the
        // first test pins them and later tests skip exactly six, so a new set-up call has to be
        // counted there too.
        ASSERT_TRUE(LoadQuotePlugin(m_quote, &m_builder));
        ASSERT_TRUE(LoadTradePlugin(m_trade));
        SetUpTradePlugin(m_trade, &m_builder);
        ConnectPlugins(m_quote, m_trade);
    }

    // The texts of the log so far, without time and level.
    std::vector<std::wstring> LogTexts() {
        // The log is stopped before its files are read, so this belongs at the end of a test,
        // after the last call whose line is expected. TearDown stops it once more.
        CSingletonManager::Instance()->m_spLog->Stop();
        std::vector<std::wstring> texts;
        for (const auto& entry : fs::directory_iterator(fs::path(m_folder.Path()) / "Log")) {
            // Other files in the folder are passed over. directory_iterator promises no order, so
            // the checks on the order of lines rely on one matching file per test.
            if (entry.path().filename().string().find("_msg.LOG") == std::string::npos) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // The two leading bytes are left out of the decoding. The file must hold at least
            // those two, since the size is unsigned and the subtraction would wrap around.
            const std::wstring text = platform::FromUtf16LeBytes(bytes.data() + 2, bytes.size() - 2);
            std::size_t start = 0;
            for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
                // Cuts the 30 characters in front of the text: a line of 50 characters that starts
                // at 0 ends at 50 and yields the 20 characters from 30 on, and the next line
                // starts at 52. A line must therefore be at least 30 long, and a last one without
                // a line end is not returned.
                texts.push_back(text.substr(start + 30, end - start - 30));
            }
        }
        return texts;
    }
    static std::vector<std::wstring> PluginLines(const std::vector<std::wstring>& texts) {
        std::vector<std::wstring> lines;
        for (const std::wstring& text : texts) {
            if (text.rfind(L"[QXQuote]", 0) == 0 || text.rfind(L"[PQTrade]", 0) == 0) {
                lines.push_back(text);
            }
        }
        return lines;
    }

    CQXDlg* Open(const std::wstring& layout) {
        m_dialog = dynamic_cast<CQXDlg*>(DuiSystem::CreateDuiDialog(
            CString((L"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + layout).c_str()), nullptr, L"", FALSE));
        if (m_dialog != nullptr) {
            m_dialog->ShowWindow(SW_SHOW);
            Display().RunUntilIdle();
        }
        return m_dialog;
    }

    ToolkitProgramFolder m_folder;
    QXDlgBuilder m_builder;
    QuotePluginApi m_quote;
    TradePluginApi m_trade;
    CQXDlg* m_dialog = nullptr;
    std::shared_ptr<CLog_File> m_savedLog;
};

TEST_F(PluginHostUiTest, BothPluginsLoadWithEveryExportAndTheSetUpCallsInOrder) {
    LoadBoth();
    ASSERT_NE(m_quote.m_hModule, nullptr);
    ASSERT_NE(m_trade.m_hModule, nullptr);
    for (const char* name : kQuotePluginExports) {
        EXPECT_NE(GetProcAddress(m_quote.m_hModule, name), nullptr) << name;
    }
    for (const char* name : kTradePluginExports) {
        EXPECT_NE(GetProcAddress(m_trade.m_hModule, name), nullptr) << name;
    }
    // Every kept pointer is filled; the spare slots stay null.
    EXPECT_NE(m_quote.QXDlg_OnShowMainWndDone, nullptr);
    EXPECT_NE(m_quote.QXDlg_SetRZBInfo, nullptr);
    EXPECT_EQ(m_quote.m_pSpare, nullptr);
    EXPECT_NE(m_trade.Dlg_SendCloudDown, nullptr);
    EXPECT_EQ(m_trade.m_pSpare, nullptr);
    // Each plug-in carries the program's version.
    EXPECT_EQ(GetProductVersion(m_quote.m_hModule), CString(LUMORA_VERSION_TEXT));
    EXPECT_EQ(GetProductVersion(m_trade.m_hModule), CString(LUMORA_VERSION_TEXT));

    // The two sequences differ: the quote plug-in gets the singleton manager last, the trade
    // plug-in gets it first. The comparison covers the whole list, so a call that is missing,
    // doubled or moved fails.
    const std::vector<std::wstring> expected = {
        L"[QXQuote] QXDlg_SetDuiSystem",
        L"[QXQuote] QXDlg_SetDlgBuilder",
        L"[QXQuote] QXDlg_SetSingletonManagerInstance",
        L"[PQTrade] PQTrade_SetSingletonManagerInstance",
        L"[PQTrade] PQTrade_SetDuiSystem",
        L"[PQTrade] PQTrade_SetDlgBuilder",
    };
    EXPECT_EQ(PluginLines(LogTexts()), expected);
}

TEST_F(PluginHostUiTest, ProductTreeLinesGoToTheQuotePluginsLogOnceItIsConnected) {
    // The record is shared by the whole process, so its address list is saved, replaced by one
    // entry on the local machine and put back at the end.
    RZB::_RZB& record = *CSingletonManager::GetInstance<RZB::_RZB>();
    std::vector<CString> savedCdn;
    for (int i = 0; i < static_cast<int>(record.cdn.GetSize()); ++i)
        savedCdn.push_back(record.cdn[i]);
    record.cdn.RemoveAll();
    record.cdn.Add(L"https://127.0.0.1:1/");
    GetAATreeList() = RZB::AATreeList{};
    DownloadTreeFiles();  // nothing to fetch: only its closing line
    LoadBoth();
    // The same call as before, only now with the plug-ins connected; its closing line should be
    // written by QXDlg_WriteLog in the quote plug-in. After UnloadPlugins the third call must find
    // its way back to the program's log instead of calling into a library that was given back.
    DownloadTreeFiles();
    UnloadPlugins(m_quote, m_trade);
    DownloadTreeFiles();
    record.cdn.RemoveAll();
    for (const CString& base : savedCdn)
        record.cdn.Add(base);

    std::vector<std::string> seen;
    for (const std::wstring& text : LogTexts()) {
        if (text.find(L"[QXQuote] QXDlg_WriteLog") != std::wstring::npos)
            seen.push_back("quote plug-in");
        else if (text.find(L"[Patch]下載tree檔完成") != std::wstring::npos)
            seen.push_back("program");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"program", "quote plug-in", "program"}));
}

TEST_F(PluginHostUiTest, ALibraryThatIsMissingElsewhereOrIncompleteIsRefusedWithItsMessage) {
    struct Case {
        const char* label;
        bool broken;              // the copies that each lack one export
        bool quote;               // which plug-in is loaded
        const wchar_t* path;      // as the resource index names it
        const wchar_t* expected;  // the message box
    };
    const std::wstring outside = fs::path(LUMORA_PROGRAM_DIR).wstring() + L"/SYS/DLL/QXQuote.dll";
    // The number in brackets tells the reasons apart: 127 for a missing export, 126 where no
    // library is found, 5 for one that is refused because of its folder or its name. The entry
    // with a null text has its message built in the loop, as it contains a path known only at run
    // time.
    const Case cases[] = {
        {"quote without an export", true, true, L"QXQuote.dll",
         L"ERROR: unable to find QXQuote.dll function (127)"},
        {"trade without an export", true, false, L"PQTrade.dll",
         L"ERROR: unable to find PQTrade.dll function (127)"},
        // With no path the box names the plug-in all the same.
        {"no path", false, true, L"", L"ERROR: unable to load QXQuote.dll (126)"},
        {"no file", false, true, L"SYS\\QXQuote.dll", L"ERROR: unable to load SYS\\QXQuote.dll (126)"},
        {"another folder", false, true, outside.c_str(), nullptr},
        {"climbing out", false, true, L"..\\..\\QXQuote.dll",
         L"ERROR: unable to load ..\\..\\QXQuote.dll (5)"},
        {"another name", false, true, L"PQTrade.dll", L"ERROR: unable to load PQTrade.dll (5)"},
    };
    // A real library two folders above SYS\DLL, for the path that climbs out.
    fs::copy_file(fs::path(LUMORA_PROGRAM_DIR) / "SYS/DLL/libQXQuote.so",
                  fs::path(m_folder.Path()) / "libQXQuote.so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        InstallPlugins(c.broken ? fs::path(LUMORA_BROKEN_PLUGIN_FOLDER) / "SYS/DLL"
                                : fs::path(LUMORA_PROGRAM_DIR) / "SYS/DLL");
        const std::size_t boxes = Display().MessageBoxes().size();
        bool loaded = false;
        HMODULE module = nullptr;
        if (c.quote) {
            QuotePluginApi quote;
            quote.m_strDllPath = c.path;
            loaded = LoadQuotePlugin(quote, &m_builder) != FALSE;
            module = quote.m_hModule;
            EXPECT_EQ(quote.QXDlg_SetRZBInfo, nullptr);  // no partly filled block
        } else {
            TradePluginApi trade;
            trade.m_strDllPath = c.path;
            loaded = LoadTradePlugin(trade);
            module = trade.m_hModule;
            EXPECT_EQ(trade.PQTrade_SetDuiSystem, nullptr);
        }
        EXPECT_FALSE(loaded);
        EXPECT_EQ(module, nullptr);
        ASSERT_EQ(Display().MessageBoxes().size(), boxes + 1);
        const std::wstring expected =
            c.expected != nullptr ? std::wstring(c.expected) : L"ERROR: unable to load " + outside + L" (5)";
        EXPECT_EQ(Display().MessageBoxes().back().text, expected);
        // The low four bits of the type hold the button set; an icon flag in the higher bits does
        // not matter to this check.
        EXPECT_EQ(Display().MessageBoxes().back().type & 0xF, static_cast<UINT>(MB_OK));
    }
    // Nothing of a refused library ran.
    EXPECT_TRUE(PluginLines(LogTexts()).empty());
}

TEST_F(PluginHostUiTest, MessagesAreOfferedToTheQuotePluginFirstThenTheTradePlugin) {
    LoadBoth();
    // Nobody takes 1500: both are asked, quote first.
    EXPECT_EQ(OfferMessageToPlugins(&m_quote, &m_trade, 1500, 1, 2), 0);
    // The quote plug-in takes an open request and its descriptor with it; the
    // trade plug-in is not asked.
    EXPECT_EQ(OfferMessageToPlugins(&m_quote, &m_trade, WM_OPEN_UI_MANAGER_EXECUTE, 1201,
                                    reinterpret_cast<LPARAM>(new COpenUIBaseInfo)),
              1);
    // Without the trade plug-in only the quote plug-in is asked.
    EXPECT_EQ(OfferMessageToPlugins(&m_quote, nullptr, 1501, 0, 0), 0);

    // The open request leaves two lines, its message number 1391 and the function 1201 taken from
    // wParam. No PQTrade line for 1391 or 1501 shows that the trade plug-in was not asked.
    const std::vector<std::wstring> expected = {
        L"[QXQuote] QXDlg_DefWindowProc 1500", L"[PQTrade] PQTrade_DefWindowProc 1500",
        L"[QXQuote] QXDlg_DefWindowProc 1391", L"[QXQuote] QXDlg_DefWindowProc open function 1201",
        L"[QXQuote] QXDlg_DefWindowProc 1501",
    };
    std::vector<std::wstring> lines = PluginLines(LogTexts());
    lines.erase(lines.begin(), lines.begin() + 6);  // the set-up calls
    EXPECT_EQ(lines, expected);
}

TEST_F(PluginHostUiTest, OtherDialogsOfferTheirMessagesToTheTradePluginThenTheQuoteDialogMaker) {
    LoadBoth();
    CQXDlg* dialog = Open(L"<dlg width=\"200\" height=\"100\"/>");
    ASSERT_NE(dialog, nullptr);
    dialog->SendMessage(1502, 0, 0);
    std::vector<std::wstring> lines = PluginLines(LogTexts());
    lines.erase(lines.begin(), lines.begin() + 6);
    const std::vector<std::wstring> expected = {
        L"[PQTrade] PQTrade_DefWindowProc 1502",
        L"[QXQuote] QXDlg_CreateDialog 1502",
    };
    // Opening and running a dialog can send further messages past the plug-ins, so only lines
    // about the test's own 1502 are compared. The order is the reverse of OfferMessageToPlugins:
    // the trade plug-in first, then QXDlg_CreateDialog of the quote plug-in rather than its
    // QXDlg_DefWindowProc.
    std::vector<std::wstring> about1502;
    for (const std::wstring& line : lines) {
        if (line.find(L" 1502") != std::wstring::npos) {
            about1502.push_back(line);
        }
    }
    EXPECT_EQ(about1502, expected);
}

TEST_F(PluginHostUiTest, PanelHandlersComeByNameFromThePluginThatKnowsThem) {
    LoadBoth();
    CQXDlg* dialog = Open(
        LR"(<dlg width="300" height="200"><body>
        <div name="quote" pos="0,0,-0,60" handler="DuiHandlerQuoteList"/>
        <div name="trade" pos="0,60,-0,120" handler="DuiHandlerTradeOrder"/>
        <div name="none" pos="0,120,-0,-0" handler="DuiHandlerNobody"/>
    </body></dlg>)");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->GetControl(L"quote")->GetDuiHandler(), nullptr);
    EXPECT_NE(dialog->GetControl(L"trade")->GetDuiHandler(), nullptr);
    EXPECT_EQ(dialog->GetControl(L"none")->GetDuiHandler(), nullptr);
    EXPECT_TRUE(DuiSystem::IsDuiHandlerRegistered(dialog->GetControl(L"quote")->GetDuiHandler()));

    std::vector<std::wstring> lines = PluginLines(LogTexts());
    lines.erase(lines.begin(), lines.begin() + 6);
    std::vector<std::wstring> handlerLines;
    for (const std::wstring& line : lines) {
        if (line.find(L"Handler") != std::wstring::npos) {
            handlerLines.push_back(line);
        }
    }
    // The quote plug-in is asked first each time. It knows the first name, so the trade plug-in
    // has no line for it; the second name costs one question to each; nobody knows the third, and
    // that panel stays without a handler while the dialog still opens.
    const std::vector<std::wstring> expected = {
        L"[QXQuote] QXDlg_GetPanelHandler DuiHandlerQuoteList",
        L"[QXQuote] panel handler started: DuiHandlerQuoteList",
        L"[QXQuote] QXDlg_GetPanelHandler DuiHandlerTradeOrder",
        L"[PQTrade] PQTrade_GetPanelHandler DuiHandlerTradeOrder",
        L"[PQTrade] panel handler started: DuiHandlerTradeOrder",
        L"[QXQuote] QXDlg_GetPanelHandler DuiHandlerNobody",
        L"[PQTrade] PQTrade_GetPanelHandler DuiHandlerNobody",
    };
    EXPECT_EQ(handlerLines, expected);
}

TEST_F(PluginHostUiTest, ViewHostsShowThePluginViewsAndTheFocusMovesToAView) {
    LoadBoth();
    CQXDlg* dialog = Open(
        LR"(<dlg width="700" height="220"><body>
        <myview name="quote" pos="10,10,340,170" type="quote.list" param="1201"/>
        <myview name="trade" pos="350,10,-10,170" type="trade.order" param="2330"/>
        <myview name="unknown" pos="10,180,-10,-10" type="news"/>
    </body></dlg>)");
    ASSERT_NE(dialog, nullptr);
    auto* quote = dynamic_cast<CDuiMyView*>(dialog->GetControl(L"quote"));
    auto* trade = dynamic_cast<CDuiMyView*>(dialog->GetControl(L"trade"));
    auto* unknown = dynamic_cast<CDuiMyView*>(dialog->GetControl(L"unknown"));
    ASSERT_NE(quote, nullptr);
    ASSERT_NE(trade, nullptr);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(CDuiMyView::GetViewHosts(), (std::vector<CDuiMyView*>{quote, trade, unknown}));
    // Runs parallel to the list of hosts: entry i is the window of host i, so a host whose type
    // nobody serves keeps a null entry.
    const std::vector<CWnd*>& windows = CDuiMyView::GetHostedWindows();
    ASSERT_EQ(windows.size(), 3u);
    ASSERT_NE(windows[0], nullptr);
    ASSERT_NE(windows[1], nullptr);
    EXPECT_EQ(windows[2], nullptr);  // still listed, without a window

    // Each view is a visible child of the dialog at its host's rectangle.
    for (CDuiMyView* host : {quote, trade}) {
        const HWND view = host->GetNativeHwnd();
        EXPECT_EQ(::GetParent(view), dialog->GetSafeHwnd());
        EXPECT_TRUE(::IsWindowVisible(view));
        RECT rect{};
        ::GetWindowRect(view, &rect);
        // The view's rectangle is in screen coordinates and the host's in those of the dialog's
        // client area, so the corner is converted before the two are compared.
        POINT origin{rect.left, rect.top};
        ::ScreenToClient(dialog->GetSafeHwnd(), &origin);
        const RECT hostRect = host->GetRect();
        EXPECT_EQ(origin.x, hostRect.left);
        EXPECT_EQ(origin.y, hostRect.top);
        EXPECT_EQ(rect.right - rect.left, hostRect.right - hostRect.left);
    }
    // The views paint their layouts: the title row of each holds light text
    // on the view's dark background.
    const platform::Surface picture = Display().Capture(dialog->GetSafeHwnd());
    for (CDuiMyView* host : {quote, trade}) {
        const RECT rect = host->GetRect();
        // Taken four pixels inside the bottom right corner, where the view is expected to show no
        // text. A pixel counts as lit when its low byte is more than 0x60 above this one: over a
        // background byte of 0x20 it has to exceed 0x80. The scan covers 24 rows of 112 pixels.
        const std::uint32_t background = picture.Pixel(rect.right - 4, rect.bottom - 4);
        int lit = 0;
        for (int y = rect.top + 6; y < rect.top + 30; ++y) {
            for (int x = rect.left + 8; x < rect.left + 120; ++x) {
                lit += (picture.Pixel(x, y) & 0xFF) > (background & 0xFF) + 0x60 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 20);
    }
    ASSERT_TRUE(Display().CaptureToPng(
        dialog->GetSafeHwnd(), fs::path(LUMORA_PROGRAM_DIR).parent_path().string() + "/plugin_views.png"));

    // 1314 moves the control focus to the host of the window.
    EXPECT_EQ(
        dialog->SendMessage(WM_FOCUS_HOSTED_WINDOW, reinterpret_cast<WPARAM>(trade->GetNativeHwnd()), 0), 1);
    // The message answers 1 whether or not a host was found, so only the focus control tells the
    // two cases apart.
    EXPECT_EQ(dialog->GetFocusControl(), trade);
    // A window that no host hosts changes nothing.
    EXPECT_EQ(dialog->SendMessage(WM_FOCUS_HOSTED_WINDOW, reinterpret_cast<WPARAM>(dialog->GetSafeHwnd()), 0),
              1);
    EXPECT_EQ(dialog->GetFocusControl(), trade);
}

}  // namespace
