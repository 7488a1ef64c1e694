// The application object inside the toolkit: the dialog builder and the
// resource-load callback, the control table, the message box, the DPI
// question and the main-window loop with its display modes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DuiMessageBox.h"
#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "app/UsageTimeLog.h"
#include "core/centres/ColorCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/system/ComputerKey.h"
#include "mainwnd/QXDlg.h"
#include "mainwnd/RgnDlgBase.h"
#include "mainwnd/TradeLoginDlg.h"
#include "platform/base/LastError.h"
#include "platform/sync/KernelObject.h"
#include "platform/sync/Mutex.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/timer/TimerQueue.h"
#include "platform/window/Window.h"
#include "startup/ClientIdentity.h"
#include "startup/RZB.h"
#include "support/HeadlessTest.h"
#include "support/ScratchFolder.h"
#include "support/SystemRootScope.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::HeadlessTest;

// The root is neither "rgn_dlg" nor "aibot_dlg", so the builder answers with the ordinary
// application dialog. It needs no file from the package.
constexpr wchar_t kPlainLayout[] =
    L"<?xml version=\"1.0\"?><dlg name=\"plain\" width=\"200\" height=\"100\"><body/></dlg>";

class QXAppUiTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        const std::filesystem::path built = std::filesystem::path(LUMORA_PROGRAM_DIR) / "SYS/SET/QX.ui";
        ASSERT_TRUE(std::filesystem::exists(built)) << built << " is built with the program folder";
        m_folder.MakeFolder("SYS/SET");
        m_folder.MakeFolder("Log");
        std::filesystem::copy_file(built, m_folder.Native("SYS/SET/QX.ui"));
        m_app = std::make_unique<CQXApp>();
        // Comes after the copy because the toolkit reads its package from the program folder. It
        // also registers the application object as the dialog builder.
        ASSERT_TRUE(m_app->InitDuiSystem());
    }
    // The dialogs go first, while the application that built them still exists. The builder is
    // cleared before m_app is reset, because the toolkit holds a plain pointer to it. The seams
    // are put back to their defaults since the tests' lambdas capture the fixture or locals that
    // end with the test.
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::SetDialogBuilder(nullptr);
        GetStartupSeams() = StartupSeams();
        KillUsageTimers();
        m_app.reset();
        HeadlessTest::TearDown();
    }

    // Runs `action` from the message queue once the modal loop that the
    // test starts next is running; it goes again until it answers true.
    void WhenModal(std::function<bool()> action) {
        // The action is copied into the handler, but what it captured by reference is not, so the
        // modal call must return before the test's locals end. An answer of false posts WM_APP
        // again, which lets the loop handle other messages before the next try. After true nothing
        // more is posted.
        m_helper.SetHandler([action](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_APP && !action()) {
                PostMessageW(hwnd, WM_APP, 0, 0);
            }
            return std::nullopt;
        });
        // The helper window is made once. Later calls in the same test only replace its handler.
        if (!m_helper.Handle()) {
            m_helper.Create(WS_POPUP, 0, RECT{0, 0, 10, 10});
        }
        // Posted, not sent: the message stays in the queue until the modal loop fetches it. The
        // caller therefore starts the loop after this call.
        PostMessageW(m_helper.Handle(), WM_APP, 0, 0);
    }

    // The newest toolkit dialog with a window.
    static CDlgBase* NewestDialog() {
        // Goes from the highest index down, where the newest dialog sits. Entries without a live
        // window are passed over, and so are dialogs without a "msgbox.text" control, so what
        // comes back is a message box and not some other open dialog. Null means that the box is
        // not there yet.
        for (int index = DuiSystem::GetDuiDialogCount() - 1; index >= 0; --index) {
            CDlgBase* dialog = DuiSystem::GetDuiDialog(index);
            if (dialog && ::IsWindow(dialog->m_hWnd) && dialog->GetControl(L"msgbox.text")) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Clicks the named button of a message-box row with injected input.
    void ClickRowButton(CDlgBase* box, const wchar_t* row, const wchar_t* button) {
        // The button is looked up inside its row and not in the whole box, so a button of the same
        // name in another row cannot be hit.
        CControlBase* rowControl = box->GetControl(row);
        ASSERT_NE(rowControl, nullptr);
        CControlBase* target = rowControl->GetControl(button);
        ASSERT_NE(target, nullptr);
        // The control's rectangle is in client coordinates while the click takes screen ones,
        // hence the conversion. A button from 20 to 80 across is hit at 50.
        const RECT rect = target->GetRect();
        POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(box->m_hWnd, &point);
        Display().Click(point);
    }

    // The server and sign-in record the application reads.
    static std::shared_ptr<RZB::_RZB> Record() { return CSingletonManager::GetInstance<RZB::_RZB>(); }

    ToolkitProgramFolder m_folder;
    std::unique_ptr<CQXApp> m_app;
    // Declared before m_helper, which is given its address and so must be constructed later and
    // destroyed earlier.
    testsupport::MessageLog m_log;
    testsupport::TestWindow m_helper{"helper", &m_log};
};

TEST_F(QXAppUiTest, BuilderPicksTheDialogClassFromTheLayoutRoot) {
    // -1 marks that the launcher was not asked. Once it is asked, a missing attribute arrives as
    // 0, so the two cases stay apart.
    struct Seen {
        int width = -1;
        int height = -1;
    } aiBot;
    // Stands in for the AI-bot launcher: it notes the size it was given and returns an ordinary
    // dialog, so the checks on the class hold for its cases too.
    GetStartupSeams().createAiBotDialog = [&aiBot](UINT templateId, CWnd* parent, int activate, int width,
                                                   int height) -> CDlgBase* {
        aiBot = {width, height};
        return new CQXDlg(templateId, parent, activate);
    };
    // A layout comes by name, by text or by both. The inputs are followed by the two outcomes:
    // whether a region dialog is built and whether the launcher is asked.
    struct Case {
        const wchar_t* file;
        const wchar_t* text;
        bool region;
        bool aiBotAsked;
    };
    // The first root decides: "rgn_dlg" followed by "aibot_dlg" is a region dialog and the
    // launcher stays unasked. Text that is given counts even when the file name leads nowhere.
    // Text that is no XML, or no text at all, still yields an ordinary dialog and not null.
    const Case cases[] = {
        {L"", L"<rgn_dlg width=\"600\" height=\"400\"><body/></rgn_dlg>", true, false},
        {L"", L"<rgn_dlg/><aibot_dlg width=\"1\"/>", true, false},
        {L"no_such_layout", L"<rgn_dlg/>", true, false},
        {L"", L"<aibot_dlg width=\"80\" width=\"90\" height=\"70\"/>", false, true},
        {L"", kPlainLayout, false, false},
        {L"", L"not xml", false, false},
        {L"no_such_layout", L"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(CStringA(c.text).GetString()));
        aiBot = {};
        // Called on the application directly, the builder hands the dialog to the caller, so the
        // test deletes it.
        std::unique_ptr<CDlgBase> dialog(m_app->CreateDuiDialog(102, nullptr, 1, c.file, c.text));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dynamic_cast<CRgnDlgBase*>(dialog.get()) != nullptr, c.region);
        // Holds for region dialogs too, because the region class is itself a kind of CQXDlg. Only
        // the cast above tells them apart.
        EXPECT_NE(dynamic_cast<CQXDlg*>(dialog.get()), nullptr);
        EXPECT_EQ(aiBot.width >= 0, c.aiBotAsked);
    }
    // The later "width" wins; both are read like atoi.
    EXPECT_EQ(aiBot.width, -1);
    // The temporary pointer deletes the dialog at once, as only the size passed to the launcher
    // matters. "90x" is read as 90, and the absent height as 0.
    std::unique_ptr<CDlgBase>(
        m_app->CreateDuiDialog(102, nullptr, 1, L"", L"<aibot_dlg width=\"80\" width=\"90x\"/>"));
    EXPECT_EQ(aiBot.width, 90);
    EXPECT_EQ(aiBot.height, 0);

    // Without the AI-bot launcher such a layout is an application dialog.
    GetStartupSeams().createAiBotDialog = nullptr;
    std::unique_ptr<CDlgBase> plain(m_app->CreateDuiDialog(102, nullptr, 1, L"", L"<aibot_dlg/>"));
    EXPECT_NE(dynamic_cast<CQXDlg*>(plain.get()), nullptr);
}

TEST_F(QXAppUiTest, RegionLayoutOpensAsARegionDialogThroughTheToolkit) {
    // This is what ties the toolkit to the application: DuiSystem::CreateDuiDialog asks the
    // registered builder for the dialog object, so the root element decides the class here as
    // well.
    EXPECT_EQ(DuiSystem::GetDialogBuilder(), m_app.get());
    // The toolkit keeps this dialog in its own list. The test must not delete it, since TearDown
    // clears that list.
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><rgn_dlg width=\"300\" height=\"200\"><body/></rgn_dlg>", nullptr, L"region",
        FALSE);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dynamic_cast<CRgnDlgBase*>(dialog), nullptr);
    EXPECT_TRUE(::IsWindow(dialog->m_hWnd));

    CDlgBase* plain = DuiSystem::CreateDuiDialog(kPlainLayout, nullptr, L"plain", FALSE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CRgnDlgBase*>(plain), nullptr);
    EXPECT_NE(dynamic_cast<CQXDlg*>(plain), nullptr);
}

// Calls the callback as the toolkit does for the package's load entries. "QXQuote" differs from
// "qxquote" only in case and must leave the quote path alone, and the "msftedit" entry must change
// none of the three paths.
TEST_F(QXAppUiTest, LoadCallbackTakesTheThreeLibraryNames) {
    m_app->OnLoadValue(L"qxquote", L"SYS\\DLL\\QXQuote.dll");
    m_app->OnLoadValue(L"pqtrade", L"SYS\\DLL\\PQTrade.dll");
    m_app->OnLoadValue(L"ntdll", L"ntdll.dll");
    m_app->OnLoadValue(L"QXQuote", L"other.dll");  // names compare with case
    m_app->OnLoadValue(L"msftedit", L"msftedit.dll");
    m_app->OnLoadValue(L"pqtrade", L"SYS\\DLL\\PQTrade2.dll");  // a later entry wins

    EXPECT_EQ(m_app->m_quote.m_strDllPath, CString(L"SYS\\DLL\\QXQuote.dll"));
    EXPECT_EQ(m_app->m_trade.m_strDllPath, CString(L"SYS\\DLL\\PQTrade2.dll"));
    // This path goes into a global, unlike the other two, which belong to members of the
    // application.
    EXPECT_EQ(g_strNtdllPath, CString(L"ntdll.dll"));
}

TEST_F(QXAppUiTest, TheProductIdPicksThePackagesEditionOverlay) {
    // An overlay index for the edition "ABC" beside the package; "VRX" is
    // the base edition and reads none.
    m_folder.Write("xml_ABC/resource.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                   "<res type=\"str\" name=\"edition.probe\" value=\"ABC overlay\"/></root>");
    // The overlay for "VRX" exists on disk, so an empty probe proves that it was skipped and not
    // merely absent.
    m_folder.Write("xml_VRX/resource.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                   "<res type=\"str\" name=\"edition.probe\" value=\"VRX overlay\"/></root>");
    struct Case {
        const wchar_t* productId;
        const wchar_t* probe;
    };
    // "ABC" comes first on purpose: the later cases expect an empty string, which also shows that
    // an overlay's strings do not outlast the next start of the toolkit.
    for (const Case& c : {Case{L"ABC", L"ABC overlay"}, Case{L"VRX", L""}, Case{L"", L""}}) {
        SCOPED_TRACE(std::string(CStringA(c.productId).GetString()));
        Record()->pid = c.productId;
        // The product id is looked at during this call, so the record must be filled before it,
        // and the toolkit is started again for each edition.
        ASSERT_TRUE(m_app->InitDuiSystem());
        EXPECT_EQ(DuiSystem::Instance()->GetString(L"edition.probe"), CString(c.probe));
        // The main package itself is read in every edition.
        EXPECT_FALSE(DuiSystem::Instance()->GetXmlFile(L"dlg_main").IsEmpty());
    }
    *Record() = RZB::_RZB();
}

TEST_F(QXAppUiTest, TheSystemNameGoesIntoTheServerRecordWhichTheIdentityNames) {
    // Puts a scratch folder in the place of the system root, so the name is read from the file
    // written here and not from the machine that runs the test. The name is joined from NAME and
    // VERSION_ID with a space: "Lumora Test OS" and "7" give "Lumora Test OS 7".
    SystemRootScope root;
    root.Write("/etc/os-release", "NAME=\"Lumora Test OS\"\nVERSION_ID=\"7\"\n");
    *Record() = RZB::_RZB();

    m_app->RecordOsName();

    EXPECT_EQ(g_strOsName, CString(L"Lumora Test OS 7"));
    EXPECT_EQ(Record()->platform_os, CString(L"Lumora Test OS 7"));
    // The client identity of the update window sends the record's name.
    InitClientIdentity();
    // The identity copies the name out of the record, so InitClientIdentity has to run after
    // RecordOsName.
    EXPECT_EQ(GetClientIdentity().osName, CString(L"Lumora Test OS 7"));
    EXPECT_EQ(GetClientIdentity().memberOsName, CString(L"Lumora Test OS 7"));
    *Record() = RZB::_RZB();
    // These are globals that outlive the fixture, so they are emptied here for the tests that
    // follow.
    g_strProgramFolder.Empty();
    g_strHardwareId.Empty();
}

TEST_F(QXAppUiTest, EveryApplicationControlClassIsCreatableAfterStartUp) {
    // The caller owns the records, so the loop deletes each one after use. Later only the vector's
    // size is read.
    std::vector<DuiControlFactory*> records = DuiMakeControlRecords(DuiControlTable::Application);
    for (DuiControlFactory* record : records) {
        const CString tag = record->getClassName();
        SCOPED_TRACE(std::string(CStringA(tag).GetString()));
        // Goes by tag through the toolkit's registered factories, not through the record at hand.
        // A class that is in the table but was not registered at start-up would give null.
        std::unique_ptr<CControlBase> control(DuiSystem::CreateControlByName(tag, nullptr, nullptr));
        EXPECT_NE(control, nullptr);
        delete record;
    }
    // The start-up registered the table once, after the toolkit's own.
    const std::size_t before = DuiSystem::Instance()->GetControlFactoryCount();
    // Registering does not look for duplicates: a second call adds the whole table again. The
    // growth by exactly records.size() shows that, and it is why start-up must do it just once.
    DuiRegisterApplicationControls();
    EXPECT_EQ(DuiSystem::Instance()->GetControlFactoryCount(), before + records.size());
}

TEST_F(QXAppUiTest, MessageBoxShowsItsTypeAndAnswersTheButtonPressed) {
    struct Case {
        UINT type;
        const wchar_t* row;
        const wchar_t* button;
        int answer;
    };
    // The low bits of the type choose the button row: 0x14 is MB_YESNO (4) with the icon flag
    // 0x10, and it still shows "msgbox.type.4".
    const Case cases[] = {
        {MB_YESNO, L"msgbox.type.4", L"button.yes", IDYES},
        {0x14, L"msgbox.type.4", L"button.no", IDNO},
        {MB_OKCANCEL, L"msgbox.type.1", L"button.cancel", IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<std::wstring> shown;
        // The action answers false until the box has a visible window, and the helper then tries
        // again. A click before that would reach nothing.
        WhenModal([&] {
            CDlgBase* box = NewestDialog();
            if (box == nullptr || !::IsWindowVisible(box->m_hWnd)) {
                return false;
            }
            // Collects the visible rows among the ten names before the click, because the click
            // ends the box.
            for (int row = 0; row <= 9; ++row) {
                CString name;
                name.Format(L"msgbox.type.%d", row);
                if (CControlBase* control = box->GetControl(name); control && control->GetVisible()) {
                    shown.push_back(name.GetString());
                }
            }
            ClickRowButton(box, c.row, c.button);
            return true;
        });
        // Blocks until the click ends the modal loop, so the locals that the action captured by
        // reference are still alive when it runs.
        EXPECT_EQ(DuiMessageBox(L"text", L"title", c.type, 300, L"15,40,-15,-40"), c.answer);
        // Exactly one row may be visible. A second one would offer buttons that do not belong to
        // the type.
        EXPECT_EQ(shown, std::vector<std::wstring>{c.row});
    }
    // A box whose layout is missing answers 0.
    DuiSystem::Release();
    // No action is queued here: without a layout no box opens and the call returns at once.
    EXPECT_EQ(DuiMessageBox(L"text", CString(), MB_YESNO, 0, CString()), 0);
}

TEST_F(QXAppUiTest, DpiQuestionAnsweredByTheUserDecidesTheValue) {
    // Without "dlg_msgbox_dpi" the question falls back to the message box.
    struct Case {
        const wchar_t* button;
        const wchar_t* value;
    };
    // "Yes" leads to "unaware" and "no" to "aware", the reverse of what the function's name
    // suggests.
    for (const Case& c : {Case{L"button.yes", L"unaware"}, Case{L"button.no", L"aware"}}) {
        SCOPED_TRACE(std::string(CStringA(c.button).GetString()));
        WhenModal([&] {
            CDlgBase* box = NewestDialog();
            if (box == nullptr || !::IsWindowVisible(box->m_hWnd)) {
                return false;
            }
            ClickRowButton(box, L"msgbox.type.4", c.button);
            return true;
        });
        EXPECT_EQ(AskDpiAware(), CString(c.value));
    }
}

TEST_F(QXAppUiTest, ScaledScreenAsksAndWritesTheAnswer) {
    // The text stored below "[SYS]", the button pressed and the line that must be in the file
    // afterwards.
    struct Case {
        const char* stored;
        const wchar_t* button;
        const char* written;
    };
    // "Aware" in another case is no known value: the question comes.
    const Case cases[] = {{"", L"button.yes", "DPI_AWARE=unaware"},
                          {"DPI_AWARE=Aware\r\n", L"button.no", "DPI_AWARE=aware"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        m_folder.Write("USER/SET/USER_SET.Ini", std::string("[SYS]\r\n") + c.stored);
        // Queued before ApplyDpiAwareSetting, which opens the question itself and does not return
        // until it is answered.
        WhenModal([&] {
            CDlgBase* box = NewestDialog();
            if (box == nullptr || !::IsWindowVisible(box->m_hWnd)) {
                return false;
            }
            ClickRowButton(box, L"msgbox.type.4", c.button);
            return true;
        });
        // The system shows 1920 pixels of a 2400-pixel mode: it scales by 125%.
        ApplyDpiAwareSetting(m_folder.Win(L"USER\\SET\\USER_SET.Ini"), 2400, 1920);
        std::ifstream in(m_folder.Native("USER/SET/USER_SET.Ini"));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The search respects case, so a stored "DPI_AWARE=Aware" that was left alone cannot pass
        // for the expected "DPI_AWARE=aware".
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
    }
}

// ---- The main-window loop -------------------------------------------------------

class ClosingBillboard : public CDuiHandler {
public:
    // Ends the dialog during its own initialisation, so the main-window loop is not held up. The
    // cast guards against a handler attached to something that is no dialog.
    void OnInit() override {
        if (auto* dialog = dynamic_cast<CDlgBase*>(GetDuiObject()))
            dialog->DoOK();
    }
};

// Drives the real main-window loop with a scripted main window. The seams record what the loop
// asked for and feed it exit codes, so a test sees the order of the passes without a person.
class MainLoopUiTest : public QXAppUiTest {
protected:
    void SetUp() override {
        QXAppUiTest::SetUp();
        // The member the sign-in left in the server record.
        Record()->pid = L"ZEP";
        Record()->uid = L"U0012345";
        Record()->account = L"A123";
        StartupSeams& seams = GetStartupSeams();
        // Records the request, then opens the plain layout whatever layout was asked for. The
        // tests check the name passed, not the look of the window.
        seams.createMainDialog = [this](int mode, bool recreated, const CString& layout) -> CDlgBase* {
            m_passes.push_back({mode, recreated, layout.GetString()});
            CDlgBase* dialog = DuiSystem::CreateDuiDialog(kPlainLayout, nullptr, L"main", FALSE);
            return dialog;
        };
        seams.runMainDialog = [this](CDlgBase*) {
            // The codes are taken from the front, one for each pass. When none is left the answer
            // is kExitProgram, so the loop ends even with an empty script.
            const int code = m_exitCodes.empty() ? CQXApp::kExitProgram : m_exitCodes.front();
            if (!m_exitCodes.empty()) {
                m_exitCodes.erase(m_exitCodes.begin());
            }
            // Taken while a pass runs, so windows left over from an earlier pass would raise the
            // count.
            m_dialogsAtRun.push_back(DuiSystem::GetDuiDialogCount());
            return code;
        };
        // The billboard stands until the quote host is connected; here it
        // closes as soon as it shows.
        seams.createBillboardHandler = []() -> CDuiHandler* { return new ClosingBillboard; };
    }
    void TearDown() override {
        *Record() = RZB::_RZB();
        QXAppUiTest::TearDown();
    }
    // The current file name for the member set up above: uid "U0012345" and product id "ZEP" give
    // "WZEP12345".
    std::string ModeFile() const { return m_folder.Native("USER/SCR/WZEP12345_dialog_mode.ini"); }

    // What the loop asked for in one pass. The defaulted comparison lets a test compare the whole
    // list at once.
    struct Pass {
        int mode;
        bool recreated;
        std::wstring layout;
        bool operator==(const Pass&) const = default;
    };
    std::vector<Pass> m_passes;
    std::vector<int> m_exitCodes;
    std::vector<int> m_dialogsAtRun;
};

TEST_F(MainLoopUiTest, ModeSwitchRecreatesTheMainWindowAndIsRemembered) {
    // An exit code other than kExitProgram is the next display mode: 2 opens the second pass with
    // the lite layout, 1 the third with the single-line one, and then the program ends.
    m_exitCodes = {2, 1, CQXApp::kExitProgram};

    m_app->RunMainDialogLoop();

    // Only the first pass counts as not recreated, and its mode 0 goes with an empty layout name.
    const std::vector<Pass> expected = {
        {0, false, L""}, {2, true, L"dlg_main_lite"}, {1, true, L"dlg_main_single_line"}};
    EXPECT_EQ(m_passes, expected);
    // The mode of the last pass that ended the program is not written.
    std::ifstream in(ModeFile());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("mode=1"), std::string::npos) << text;
    EXPECT_EQ(m_app->m_nLastMode, 1);
    // Each pass starts from a cleared toolkit: the old main window went.
    ASSERT_EQ(m_dialogsAtRun.size(), 3u);
    // Equal counts mean that the windows of the pass before were removed and did not pile up.
    EXPECT_EQ(m_dialogsAtRun[1], m_dialogsAtRun[0]);
    EXPECT_EQ(m_dialogsAtRun[2], m_dialogsAtRun[0]);
}

TEST_F(MainLoopUiTest, StoredModeAndOldModeFileAreUsed) {
    // Another product id moves the old file to the current name once.
    m_folder.Write("USER/SCR/U0012345_dialog_mode.ini", "[dialog]\r\nmode=2\r\n");

    m_app->RunMainDialogLoop();

    ASSERT_FALSE(m_passes.empty());
    EXPECT_EQ(m_passes[0].mode, 2);
    EXPECT_EQ(m_passes[0].layout, L"dlg_main_lite");
    // The file is moved, not copied. If the old one stayed, there would be two stored modes for
    // one member.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Native("USER/SCR/U0012345_dialog_mode.ini")));
    EXPECT_TRUE(std::filesystem::exists(ModeFile()));
}

TEST_F(MainLoopUiTest, OwnEditionKeepsTheOldModeFileInPlace) {
    Record()->pid = L"VRX";
    m_folder.Write("USER/SCR/U0012345_dialog_mode.ini", "[dialog]\r\nmode=1\r\n");
    // 0 is a display mode too, so it leads to a second pass and is written to the file. Only
    // kExitProgram ends the loop.
    m_exitCodes = {0, CQXApp::kExitProgram};

    m_app->RunMainDialogLoop();

    ASSERT_EQ(m_passes.size(), 2u);
    EXPECT_EQ(m_passes[0].mode, 1);
    std::ifstream in(m_folder.Native("USER/SCR/U0012345_dialog_mode.ini"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("mode=0"), std::string::npos) << text;
}

// In these samples the current name is "W", the product id and the last five characters of the old
// key. "U0012345" gives "12345". Without a uid the old key is "W", product id and account, so
// "WZEPA1" gives "ZEPA1" and the current name "WZEPZEPA1".
TEST_F(MainLoopUiTest, DisplayModeFileNamesFollowTheUserKey) {
    const DisplayModeFileNames withUid = MakeDisplayModeFileNames(L"F", L"U0012345", L"ZEP", L"A1");
    EXPECT_EQ(withUid.current, CString(L"F\\WZEP12345_dialog_mode.ini"));
    EXPECT_EQ(withUid.old, CString(L"F\\U0012345_dialog_mode.ini"));
    const DisplayModeFileNames withoutUid = MakeDisplayModeFileNames(L"F", L"", L"ZEP", L"A1");
    EXPECT_EQ(withoutUid.current, CString(L"F\\WZEPZEPA1_dialog_mode.ini"));
    EXPECT_EQ(withoutUid.old, CString(L"F\\WZEPA1_dialog_mode.ini"));
    // A uid or account that is not a plain key names no file.
    const DisplayModeFileNames outside = MakeDisplayModeFileNames(L"F", L"..\\..\\x", L"ZEP", L"A1/..");
    // A key with dots and separators could lead out of the folder, so both are dropped as if
    // empty. The old key is then "WZEP", shorter than five characters, and it is used whole:
    // "WZEP" and "WZEP".
    EXPECT_EQ(outside.current, CString(L"F\\WZEPWZEP_dialog_mode.ini"));
    EXPECT_EQ(outside.old, CString(L"F\\WZEP_dialog_mode.ini"));
}

TEST_F(MainLoopUiTest, MessageFromThePumpPrecreatesTheMainDialogHidden) {
    MSG msg{};
    msg.message = CQXApp::kMsgPrecreateMainDialog;
    // Called directly, without a running pump. The window is made ahead of the loop and must stay
    // hidden until the loop shows it.
    m_app->PreTranslateMessage(&msg);

    ASSERT_EQ(m_passes.size(), 1u);
    EXPECT_FALSE(m_passes[0].recreated);
    ASSERT_NE(m_app->m_pMainDlg, nullptr);
    EXPECT_FALSE(::IsWindowVisible(m_app->m_pMainDlg->m_hWnd));
    // The colour centre knows the main window from here on.
    EXPECT_EQ(CSingletonManager::GetInstance<CColorCenter>()->m_hMainDlgWnd, m_app->m_pMainDlg->m_hWnd);
    // The centre is shared by the whole process. TearDown destroys the window, so the handle is
    // cleared before it goes stale.
    CSingletonManager::GetInstance<CColorCenter>()->m_hMainDlgWnd = nullptr;
}

}  // namespace

// ---- The closing stage -------------------------------------------------------------

namespace {

// Records the relaunch instead of starting the test program again.
class RelaunchRecordingApp : public CQXApp {
public:
    using CQXApp::RunClosingStage;

    int relaunches = 0;
    // Both flags start false, so a relaunch that does not happen cannot pass the checks.
    bool lockFreeAtRelaunch = false;
    bool closingDialogGoneAtRelaunch = false;
    std::function<void()> atRelaunch;  // what the test looks at then

protected:
    // Called by the closing stage. It looks at the state at that very moment, because afterwards
    // the test could no longer tell whether the lock was given up before or after the relaunch.
    bool Relaunch() override {
        ++relaunches;
        if (atRelaunch) {
            atRelaunch();
        }
        // Creating a named mutex that still exists succeeds but sets ERROR_ALREADY_EXISTS, so the
        // error is read straight after the call and before CloseHandle. Closing the probe matters
        // too, as it would otherwise hold the name itself.
        const HANDLE probe = CreateMutexW(nullptr, TRUE, L"Global\\ZEP");
        lockFreeAtRelaunch = probe != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
        CloseHandle(probe);
        closingDialogGoneAtRelaunch = m_pMainWnd == nullptr;
        return true;
    }
};

// Starts from the plain headless fixture because the tests create their own application objects.
// The runtime folder is private, so the lock cannot meet that of a program running on the same
// machine.
class ClosingStageUiTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().UseClock(&Clock(), true);
        m_runtime.MakeFolder("run");
        // The XDG rules want the runtime folder to be open to its owner only.
        chmod(m_runtime.Native("run").c_str(), 0700);
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // need not stay valid after the variable changes.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_oldRuntime = old;
        }
        setenv("XDG_RUNTIME_DIR", m_runtime.Native("run").c_str(), 1);
    }
    void TearDown() override {
        if (m_oldRuntime.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
        }
        HeadlessTest::TearDown();
    }

    ToolkitProgramFolder m_folder;
    ScratchFolder m_runtime;
    std::string m_oldRuntime;
};

TEST_F(ClosingStageUiTest, RestartRelaunchesOnceAfterTheClosingDialogWithTheLockGiven) {
    RelaunchRecordingApp app;
    // Takes the lock first. Without it the lock would be free at the relaunch anyway and the check
    // would prove nothing.
    ASSERT_TRUE(app.CheckSingleInstance());
    app.m_bRestart = TRUE;

    app.RunClosingStage();

    EXPECT_EQ(app.relaunches, 1);
    EXPECT_TRUE(app.lockFreeAtRelaunch);
    EXPECT_TRUE(app.closingDialogGoneAtRelaunch);
    // The request is used up by the first stage, which is why the second run below starts nothing.
    EXPECT_FALSE(app.m_bRestart);

    // A closing stage without a request starts nothing.
    app.RunClosingStage();
    EXPECT_EQ(app.relaunches, 1);
}

// The closing dialog is closed (as by its close box) while the exit sequence
// still runs, or is left to end itself. Either way the sequence ends whole
// and the final shutdown runs once, before the toolkit's release and the
// relaunch: the clock's timer and its queue are deleted, the plug-ins
// unloaded.
TEST_F(ClosingStageUiTest, TheExitSequenceEndsWholeHoweverTheClosingDialogEnds) {
    // This fixture does not reset the seams, so the test saves the two it replaces and puts them
    // back at the end. Left in place, they would refer to locals that are gone.
    StartupSeams& seams = GetStartupSeams();
    const std::function<void()> savedStop = seams.stopBehaviorAnalysisClient;
    const std::function<void(CQXApp&)> savedUnload = seams.unloadPlugins;
    for (const bool closedEarly : {true, false}) {
        SCOPED_TRACE(closedEarly ? "closed while the sequence runs" : "left to end itself");
        RelaunchRecordingApp app;
        app.m_bRestart = TRUE;
        int unloads = 0;
        seams.unloadPlugins = [&unloads](CQXApp&) { ++unloads; };
        // The sequence's step that stops the behaviour-analysis client
        // closes the dialog; the sequence goes on.
        seams.stopBehaviorAnalysisClient = [&app, closedEarly] {
            // The message is only posted, so the step that closes the dialog returns first and the
            // WM_CLOSE is handled while the rest of the sequence is still to come.
            if (closedEarly) {
                ::PostMessageW(app.m_pMainWnd->GetSafeHwnd(), WM_CLOSE, 0, 0);
            }
        };
        app.m_hTimerQueue = CreateTimerQueue();
        ASSERT_NE(app.m_hTimerQueue, nullptr);
        // The period of 3600000 ms is one hour, so the callback does not fire during the test.
        // Only the deletion of the timer and its queue matters.
        ASSERT_TRUE(CreateTimerQueueTimer(
            &app.m_hClockTimer, app.m_hTimerQueue, [](PVOID, BOOLEAN) {}, nullptr, 3600000, 3600000, 0));
        // -1 would show that the relaunch was not reached, which 0 could not tell from plug-ins
        // that were still loaded.
        int unloadsAtRelaunch = -1;
        bool clockGoneAtRelaunch = false;
        // Copies the state at the relaunch, so the checks below can tell "done before it" from
        // "done by the end".
        app.atRelaunch = [&] {
            unloadsAtRelaunch = unloads;
            clockGoneAtRelaunch = app.m_hClockTimer == nullptr && app.m_hTimerQueue == nullptr;
        };

        app.RunClosingStage();

        EXPECT_EQ(app.relaunches, 1);
        EXPECT_EQ(unloadsAtRelaunch, 1);
        EXPECT_TRUE(clockGoneAtRelaunch);
        // Together with the check at the relaunch this shows that the plug-ins were unloaded
        // before it and not a second time after it.
        EXPECT_EQ(unloads, 1);
    }
    seams.stopBehaviorAnalysisClient = savedStop;
    seams.unloadPlugins = savedUnload;
}

// ---- The login run ---------------------------------------------------------------

class LoginRunUiTest : public QXAppUiTest {
protected:
    void SetUp() override {
        QXAppUiTest::SetUp();
        *Record() = RZB::_RZB();
        // The real login window is used, so the test covers how it turns its own messages into an
        // end result.
        GetStartupSeams().createLoginDialog = []() -> CDlgBase* { return new CTradeLoginDlg; };
    }
    void TearDown() override {
        *Record() = RZB::_RZB();
        QXAppUiTest::TearDown();
    }
};

TEST_F(LoginRunUiTest, GoesOnOnlyWhenTheWindowEndsWithOkAndAnAccountSignedIn) {
    struct Case {
        const char* name;
        UINT message;  // what the login window gets while it runs
        const wchar_t* account;
        BOOL signedIn;
    };
    // Success needs both parts: "accepted without an account" gets the same message as the last
    // case and still counts as not signed in. The refusals fail although an account is in the
    // record.
    const Case cases[] = {
        {"member sign-in refused", CTradeLoginDlg::WM_MEMBER_LOGIN_FAILED, L"A123456789", FALSE},
        {"trade sign-in refused", CTradeLoginDlg::WM_TRADE_LOGIN_FAILED, L"A123456789", FALSE},
        {"accepted without an account", CTradeLoginDlg::WM_MEMBER_LOGIN_DONE, L"", FALSE},
        {"accepted", CTradeLoginDlg::WM_MEMBER_LOGIN_DONE, L"A123456789", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record()->account = c.account;
        Record()->uid = L"U0001";
        Record()->mem = L"M0001";
        // The probes' results go to the quote plug-in just before the window runs.
        GetStartupSeams().setRZBInfo = [this, &c] {
            // By this point the login window exists. The message is posted, so it waits until the
            // window's own loop runs and ends it from there.
            m_app->m_pLoginDlg->PostMessage(c.message, 0, 0);
            return 0;
        };

        EXPECT_EQ(m_app->RunLoginDialog(), c.signedIn);

        if (c.signedIn) {
            EXPECT_EQ(m_app->m_pLoginDlg, nullptr);
        }
    }
}

}  // namespace
