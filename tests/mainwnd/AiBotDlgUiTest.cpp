// The AI-bot launcher over the main window: made from the main package
// through the application's dialog builder, layered and hidden until shown,
// kept inside the main window's "layout_full" area when dragged with the
// mouse, and its clicks reaching the quote plug-in as open requests for the
// assistant (function 9802); the companion "dlg_aibot_small" is closed by a
// single click instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindowSeams.h"
#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "core/centres/BroadCastCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/log/Log_File.h"
#include "mainwnd/AiBotDlg.h"
#include "mainwnd/OpenUIInfos.h"
#include "mainwnd/PluginContract.h"
#include "mainwnd/PluginHost.h"
#include "mainwnd/QXMainDlg.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"
#include "support/PluginStandIns.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::PluginDefWindowProc;

// What reached the quote plug-in's message procedure as open requests.
struct OpenRequest {
    // The message's wParam as it arrived. The tests expect 9802, the assistant's function.
    WPARAM functionId = 0;
    // True only if the object behind lParam really is a COpenAIBotInfo. Otherwise value and text
    // keep their defaults, so they mean something only together with this flag.
    bool aiBotDescriptor = false;
    int value = 0;
    std::wstring text;
};
// A global because the plug-in's procedure is a plain function pointer with no room for a context.
// It outlives a test, so SetUp empties it, and the tests that loop over cases empty it again
// before each case.
std::vector<OpenRequest> g_requests;

// Takes the place of the quote plug-in's message procedure; SetUp hangs it into m_quote. It
// answers 1 for an open request it has taken over and 0 for every other message.
int QuoteOpenUiDefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // This check has to come before lParam is touched: only with this message is it a descriptor
    // to be owned and deleted.
    if (message != WM_OPEN_UI_MANAGER_EXECUTE) {
        return 0;
    }
    // The descriptor is the plug-in's once it arrived.
    std::unique_ptr<COpenUIBaseInfo> descriptor(reinterpret_cast<COpenUIBaseInfo*>(lParam));
    OpenRequest request;
    request.functionId = wParam;
    // A descriptor of another type is still recorded, with the flag left false, so the number of
    // requests stays right and the test can tell the wrong type.
    if (const auto* aiBot = dynamic_cast<const COpenAIBotInfo*>(descriptor.get())) {
        request.aiBotDescriptor = true;
        request.value = aiBot->m_nValue;
        request.text = aiBot->m_strText.GetString();
    }
    g_requests.push_back(request);
    return 1;
}

// A main window whose "layout_full" area is its client less 36 pixels
// above and 28 below.
constexpr wchar_t kMainLayout[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg name=\"dlg_main\" width=\"640\" height=\"400\" crbk=\"F4F6FA\"><body>"
    L"<rect name=\"toolbar\" pos=\"0,0,-0,36\" color=\"FF2B3A55\"/>"
    L"<div name=\"layout_full\" pos=\"0,36,-0,-28\"/>"
    L"<rect name=\"status\" pos=\"0,-28,-0,-0\" color=\"FF2B3A55\"/></body></dlg>";

// An empty body and no name in the layout: OpenCompanion gives the name when it registers the
// dialog.
constexpr wchar_t kCompanionLayout[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"120\" height=\"80\"><body/></dlg>";

// Builds a small running application for each test: a program folder with the built package, the
// application object, two plug-in tables and a shown main window. The launcher is not made here;
// each test makes its own through OpenLauncher, the dialog builder or a main window of its own.
class AiBotDlgUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Larger than the 640 x 400 main window placed at (200, 150), so the mouse can drag well
        // past the window's edges on every side.
        Display().SetScreen(1280, 800);
        const std::filesystem::path built = std::filesystem::path(LUMORA_PROGRAM_DIR) / "SYS/SET/QX.ui";
        ASSERT_TRUE(std::filesystem::exists(built)) << built << " is built with the program folder";
        m_folder.MakeFolder("SYS/SET");
        m_folder.MakeFolder("Log");
        std::filesystem::copy_file(built, m_folder.Native("SYS/SET/QX.ui"));
        // Requests left by an earlier test in the same process would otherwise be counted here.
        g_requests.clear();
        m_app = std::make_unique<CQXApp>();
        ASSERT_TRUE(m_app->InitDuiSystem());
        InstallMainWindowSeams();

        // No library stands behind this handle; it is the struct's own address. It serves as a
        // non-null mark and must not be used to look up an export.
        m_quote.m_hModule = reinterpret_cast<HMODULE>(&m_quote);  // loaded, never freed
        m_quote.QXDlg_DefWindowProc = &QuoteOpenUiDefWindowProc;
        m_trade.m_hModule = reinterpret_cast<HMODULE>(&m_trade);
        m_trade.PQTrade_DefWindowProc = &PluginDefWindowProc;
        CQXMainDlg::Services services;
        services.quote = &m_quote;
        services.trade = &m_trade;
        // The services hold plain pointers to members of this fixture, so TearDown has to clear
        // them before the members go.
        CQXMainDlg::SetServices(services);

        // Handed over to DuiSystem by AddDuiDialog below. The fixture never deletes it; TearDown
        // lets go of it through ClearDialogsAndHandlers.
        m_main = new CQXMainDlg;
        // Not the process's first main window: the daily times, read once
        // per process, stay for the main window's own tests.
        m_main->SetRecreated(true);
        m_main->SetXmlContent(kMainLayout);
        DuiSystem::AddDuiDialog(m_main);
        ASSERT_TRUE(m_main->Create(CQXMainDlg::kTemplateId));
        // SWP_NOSIZE makes the two zeros count for nothing: the window keeps the size it was
        // created with and only moves.
        m_main->SetWindowPos(nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_main->ShowWindow(SW_SHOW);
        // Open requests are posted by way of this pointer. Set to null, it makes PostOpenRequest
        // fail, which one of the tests below relies on.
        m_app->m_pMainWnd = m_main;
        Display().RunUntilIdle();
    }
    // Runs even when SetUp stopped at a failed ASSERT, so each step has to bear a half-built
    // fixture. The dialogs go first, while the application and the services they may use still
    // exist.
    void TearDown() override {
        // Null when SetUp gave up before it made the application, for instance because the built
        // package was not found.
        if (m_app) {
            m_app->m_pMainWnd = nullptr;
        }
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::SetDialogBuilder(nullptr);
        // The seams are shared by the whole process; a fresh object puts back the defaults for the
        // tests that follow.
        GetStartupSeams() = StartupSeams();
        CQXMainDlg::SetServices({});
        m_app.reset();
        HeadlessTest::TearDown();
    }

    // The launcher, shown and moved to the screen point given (its window's
    // top-left); the move puts it inside the main window's area.
    CAiBotDlg* OpenLauncher(POINT at) {
        // The builder returns the base type, and the cast checks that the class made is the
        // launcher's. ASSERT cannot be used in a function that returns a value, so a failure is
        // recorded and null returned; callers must check for null.
        CDlgBase* dialog = DuiSystem::CreateAiBotFloatDialog(m_main);
        auto* launcher = dynamic_cast<CAiBotDlg*>(dialog);
        EXPECT_NE(launcher, nullptr);
        if (launcher == nullptr) {
            return nullptr;
        }
        // The launcher comes hidden from the builder. This shows it without taking the activation
        // from the main window.
        launcher->ShowWindow(SW_SHOWNOACTIVATE);
        launcher->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Display().RunUntilIdle();
        ::UpdateWindow(launcher->GetSafeHwnd());
        return launcher;
    }
    // The main window's "layout_full" area on the screen.
    CRect LayoutArea() const {
        // The control's rectangle is in client coordinates, while the launcher's is in screen
        // coordinates. If the client fills a 640 x 400 window at (200, 150), the area is (200,
        // 186)-(840, 522).
        CRect area = m_main->GetControl(L"layout_full")->GetRect();
        m_main->ClientToScreen(&area);
        return area;
    }
    static CRect WindowRect(CWnd* window) {
        CRect rect;
        window->GetWindowRect(&rect);
        return rect;
    }
    // Where the tests press the mouse: for a 64 x 64 launcher at (400, 300) this is (432, 332).
    // The picture there is opaque, while its corners are see-through.
    static POINT Centre(CWnd* window) {
        const CRect rect = WindowRect(window);
        return POINT{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
    }
    // A registered dialog named "dlg_aibot_small", shown.
    CDlgBase* OpenCompanion() {
        // The third argument is the name the dialog is registered under, and by which the tests
        // ask whether it is still there. A click on the launcher can close the dialog, so the
        // returned pointer should not be kept past one.
        CDlgBase* companion =
            DuiSystem::CreateDuiDialog(kCompanionLayout, nullptr, L"dlg_aibot_small", FALSE);
        EXPECT_NE(companion, nullptr);
        if (companion != nullptr) {
            companion->ShowWindow(SW_SHOWNOACTIVATE);
        }
        Display().RunUntilIdle();
        return companion;
    }

    ToolkitProgramFolder m_folder;
    std::unique_ptr<CQXApp> m_app;
    QuotePluginApi m_quote;
    TradePluginApi m_trade;
    // Not owned, and dangling once TearDown has cleared the dialogs.
    CQXMainDlg* m_main = nullptr;
};

TEST_F(AiBotDlgUiTest, TheFloatDialogIsALayeredLauncherFromThePackageLeftHidden) {
    CDlgBase* dialog = DuiSystem::CreateAiBotFloatDialog(m_main);
    auto* launcher = dynamic_cast<CAiBotDlg*>(dialog);
    ASSERT_NE(launcher, nullptr);
    EXPECT_FALSE(launcher->IsWindowVisible());
    EXPECT_NE(launcher->GetExStyle() & WS_EX_LAYERED, 0u);
    EXPECT_EQ(launcher->GetRootName(), CString(L"aibot_dlg"));
    EXPECT_EQ(launcher->GetParent(), static_cast<CDuiObject*>(m_main));
    // The owner in the Win32 sense, apart from the toolkit parent checked above. Windows keeps an
    // owned window above its owner and destroys it along with it.
    EXPECT_EQ(::GetWindow(launcher->GetSafeHwnd(), GW_OWNER), m_main->GetSafeHwnd());
    EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"dlg_aibot_float"), dialog);
    const CRect rect = WindowRect(launcher);
    EXPECT_EQ(rect.Width(), 64);
    EXPECT_EQ(rect.Height(), 64);

    // No owner dialog: nothing is made.
    EXPECT_EQ(DuiSystem::CreateAiBotFloatDialog(nullptr), nullptr);
}

TEST_F(AiBotDlgUiTest, ItsGravityPutsItIntoTheOwnersBottomRightCorner) {
    CDlgBase* launcher = DuiSystem::CreateAiBotFloatDialog(m_main);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetGravity(), GRAVITY_CUSTOM);
    struct Case {
        int x;
        int y;
    };
    // The owner where it was made, then moved.
    for (const Case& c : {Case{200, 150}, Case{20, 10}}) {
        // The second position tells a corner worked out anew on each call from one remembered from
        // the first.
        m_main->SetWindowPos(nullptr, c.x, c.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        launcher->ApplyGravity();
        const CRect owner = WindowRect(m_main);
        const CRect placed = WindowRect(launcher);
        // Its own 64 pixels and a gap of 24 to the right, 64 and 50 below. For an owner whose
        // bottom-right corner is (840, 550) that gives (752, 436).
        EXPECT_EQ(placed.left, owner.right - 64 - 24) << c.x;
        EXPECT_EQ(placed.top, owner.bottom - 64 - 50) << c.x;
        EXPECT_EQ(placed.Size(), CSize(64, 64));
    }
    // Placing it neither shows nor activates it.
    EXPECT_FALSE(launcher->IsWindowVisible());
    EXPECT_NE(::GetActiveWindow(), launcher->GetSafeHwnd());
}

TEST_F(AiBotDlgUiTest, TheMainWindowMakesTheLauncherOnlyWithTheFeatureKey) {
    // One object for the whole process, so the key put in here would be seen by later tests; the
    // last line of the test takes it out again.
    auto versions = CSingletonManager::GetInstance<CVersionControl>();
    for (const bool enabled : {false, true}) {
        if (enabled) {
            versions->m_setKeys.insert(L"aibot");
        } else {
            versions->m_setKeys.erase(L"aibot");
        }
        // Separate from the fixture's m_main, which stays open meanwhile. PrepareMainWindow
        // creates the window and, with the key set, its launcher as well.
        auto* main = new CQXMainDlg;  // the package's "dlg_main"
        main->SetRecreated(true);
        ASSERT_TRUE(main->PrepareMainWindow()) << enabled;
        CDlgBase* launcher = main->GetAiBotLauncher();
        EXPECT_EQ(launcher != nullptr, enabled);
        if (launcher != nullptr) {
            EXPECT_NE(dynamic_cast<CAiBotDlg*>(launcher), nullptr);
            EXPECT_FALSE(launcher->IsWindowVisible());
            EXPECT_EQ(::GetWindow(launcher->GetSafeHwnd(), GW_OWNER), main->GetSafeHwnd());
        }
        // The launcher ends with its main window.
        DuiSystem::RemoveDuiDialog(main);
        // Only the main window was removed, so the launcher has to go by its own tie to it. The
        // check has its weight in the second pass; in the first there was no launcher.
        EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"dlg_aibot_float"), nullptr);
    }
    versions->m_setKeys.erase(L"aibot");
}

TEST_F(AiBotDlgUiTest, AClickAsksTheQuotePluginForTheAssistant) {
    CAiBotDlg* launcher = OpenLauncher(POINT{400, 300});
    ASSERT_NE(launcher, nullptr);
    Display().Click(Centre(launcher));
    // The request is posted, not sent: it reaches the main window, and through it the quote
    // plug-in's procedure, only when the queue is run.
    Display().RunUntilIdle();
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].functionId, 9802u);
    EXPECT_TRUE(g_requests[0].aiBotDescriptor);
    EXPECT_EQ(g_requests[0].value, 1);
    EXPECT_EQ(g_requests[0].text, L"");
}

TEST_F(AiBotDlgUiTest, ClicksAndDoubleClicksWithAndWithoutTheCompanion) {
    struct Case {
        const char* what;
        bool companion;
        bool doubleClick;
        std::size_t requests;
        bool companionLeft;
    };
    // Each press of a double click counts by itself, hence 2 requests without the companion. With
    // it, the first click is spent on closing the companion and asks for nothing, and the second
    // finds it gone and asks, hence 1.
    const Case cases[] = {
        {"click", false, false, 1, false},
        {"double click", false, true, 2, false},
        {"click with companion", true, false, 0, false},
        {"double click with companion", true, true, 1, false},
    };
    CAiBotDlg* launcher = OpenLauncher(POINT{400, 300});
    ASSERT_NE(launcher, nullptr);
    for (const Case& c : cases) {
        g_requests.clear();
        if (c.companion) {
            ASSERT_NE(OpenCompanion(), nullptr) << c.what;
        }
        Display().AdvanceTime(2000);  // no double click with the case before
        if (c.doubleClick) {
            Display().DoubleClick(Centre(launcher));
        } else {
            Display().Click(Centre(launcher));
        }
        Display().RunUntilIdle();
        EXPECT_EQ(g_requests.size(), c.requests) << c.what;
        for (const OpenRequest& request : g_requests) {
            EXPECT_EQ(request.functionId, 9802u) << c.what;
        }
        // Gone after every case: either it was never opened, or the first click closed it.
        EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"dlg_aibot_small") != nullptr, c.companionLeft) << c.what;
    }
}

TEST_F(AiBotDlgUiTest, DraggedByTheMouseItStaysInsideTheMainWindow) {
    CAiBotDlg* launcher = OpenLauncher(POINT{400, 300});
    ASSERT_NE(launcher, nullptr);
    const CRect area = LayoutArea();
    // Makes sure the drags start from inside the area; otherwise the first case could not be told
    // from a correction of the position.
    ASSERT_TRUE(area.PtInRect(WindowRect(launcher).TopLeft()));
    enum class Expect { Moved, TopLeft, BottomRight, Still };
    struct Case {
        const char* what;
        int dx;
        int dy;
        Expect expect;
    };
    // The cases share one launcher, and each starts where the one before left it. The third
    // therefore crosses the whole area, from the top-left corner to the bottom-right.
    const Case cases[] = {
        {"a little right and down", 30, 10, Expect::Moved},
        {"far up and left, off the screen", -900, -700, Expect::TopLeft},
        {"far down and right", 1500, 1500, Expect::BottomRight},
        {"one pixel", 1, 0, Expect::Still},
    };
    for (const Case& c : cases) {
        g_requests.clear();
        Display().AdvanceTime(2000);
        // Taken anew for each case, since the launcher has moved since the last one.
        const POINT from = Centre(launcher);
        const CRect before = WindowRect(launcher);
        Display().MoveMouse(from);
        Display().PressButton(from);
        // A halfway stop gives the drag more than one move to follow. For the one-pixel case the
        // half is 1 / 2 = 0, so this move stays on the spot and only the next one counts.
        Display().MoveMouse(POINT{from.x + c.dx / 2, from.y + c.dy / 2});
        Display().MoveMouse(POINT{from.x + c.dx, from.y + c.dy});
        Display().ReleaseButton(POINT{from.x + c.dx, from.y + c.dy});
        Display().RunUntilIdle();

        const CRect after = WindowRect(launcher);
        // Being held at an edge may shift the window but must not shrink it.
        EXPECT_EQ(after.Size(), before.Size()) << c.what;
        EXPECT_GE(after.left, area.left) << c.what;
        EXPECT_GE(after.top, area.top) << c.what;
        EXPECT_LE(after.right, area.right) << c.what;
        EXPECT_LE(after.bottom, area.bottom) << c.what;
        switch (c.expect) {
            case Expect::Moved:
                // Only the direction is pinned here, not the distance. The two corner cases are
                // exact, because there the area's edge decides the position and not the mouse.
                EXPECT_GT(after.left, before.left) << c.what;
                EXPECT_GT(after.top, before.top) << c.what;
                break;
            case Expect::TopLeft:
                EXPECT_EQ(after.TopLeft(), area.TopLeft()) << c.what;
                break;
            case Expect::BottomRight:
                EXPECT_EQ(after.BottomRight(), area.BottomRight()) << c.what;
                break;
            case Expect::Still:
                EXPECT_EQ(after, before) << c.what;
                break;
        }
        // This covers the one-pixel case too: the window stays still, and yet the release does not
        // count as a click.
        EXPECT_TRUE(g_requests.empty()) << c.what << ": a drag is no click";
    }
}

TEST_F(AiBotDlgUiTest, AFailedPostDeletesTheDescriptorAndLogs) {
    // A log of this test's own.
    const auto saved = CSingletonManager::Instance()->m_spLog;
    // The log is shared by the process. A new one writing into this test's folder keeps other
    // tests' lines out of the search below; the saved one is put back before the checks.
    CSingletonManager::Instance()->m_spLog = std::make_shared<CLog_File>();
    const CString base(platform::FromUtf8(m_folder.Path()).c_str());
    ASSERT_EQ(CSingletonManager::Instance()->m_spLog->Init(base, base + L"\\Log"), 1);

    m_app->m_pMainWnd = nullptr;  // nowhere to post to
    // A static method, so no launcher is needed to try the failure.
    EXPECT_FALSE(CAiBotDlg::PostOpenRequest());
    Display().RunUntilIdle();
    EXPECT_TRUE(g_requests.empty());

    // Stopped before the folder is read, so the files are not in use by the log while the loop
    // goes through them.
    CSingletonManager::Instance()->m_spLog->Stop();
    CSingletonManager::Instance()->m_spLog = saved;
    std::wstring logged;
    // Every file in the folder is read, so the test does not depend on how the log names its
    // files.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(m_folder.Path()) / "Log")) {
        // Binary, because text mode on Windows would turn the bytes 0D 0A into one and upset the
        // two-byte characters.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The text is UTF-16LE and begins after two bytes, the place of a byte order mark. A file
        // of two bytes or fewer holds no text.
        if (bytes.size() > 2) {
            logged += platform::FromUtf16LeBytes(bytes.data() + 2, bytes.size() - 2);
        }
    }
    EXPECT_NE(logged.find(L"[AIBOT] OpenAIBotDlg : WM_OPEN_UI_MANAGER_EXECUTE failed."), std::wstring::npos);
}

TEST_F(AiBotDlgUiTest, PictureOfTheLauncherOverTheMainWindow) {
    CAiBotDlg* launcher = OpenLauncher(POINT{700, 420});
    ASSERT_NE(launcher, nullptr);
    const CRect main = WindowRect(m_main);
    // The two windows are captured separately and put together by hand below, the way the screen
    // shows a layered window over the one beneath.
    platform::Surface picture = Display().Capture(m_main->GetSafeHwnd());
    const platform::Surface icon = Display().Capture(launcher->GetSafeHwnd());
    const CRect rect = WindowRect(launcher);
    // The launcher's premultiplied pixels over the main window's.
    int opaque = 0;
    for (int y = 0; y < icon.Height(); ++y) {
        for (int x = 0; x < icon.Width(); ++x) {
            const std::uint32_t over = icon.Pixel(x, y);
            // From the launcher's own pixels to the main window's. With the launcher at (700, 420)
            // and the main window at (200, 150), pixel (0, 0) lands on (500, 270).
            const int px = rect.left - main.left + x;
            const int py = rect.top - main.top + y;
            // Pixels that would fall outside the main window's picture are left out, and are
            // missing from the opaque count too.
            if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) {
                continue;
            }
            const std::uint32_t under = picture.Pixel(px, py);
            const std::uint32_t alpha = over >> 24;
            opaque += alpha == 255 ? 1 : 0;
            std::uint32_t out = 0;
            for (int shift : {0, 8, 16, 24}) {
                const std::uint32_t top = (over >> shift) & 0xFF;
                const std::uint32_t bottom = (under >> shift) & 0xFF;
                // The colours already carry their alpha, so only the lower pixel is scaled. With
                // alpha 128, top 64 and bottom 200 the result is 64 + 200 * 127 / 255 = 163. The
                // cap at 255 keeps a sum that is too large from spilling into the next channel.
                out |= std::min<std::uint32_t>(255, top + bottom * (255 - alpha) / 255) << shift;
            }
            picture.SetPixel(px, py, out);
        }
    }
    // A round picture: opaque in the middle, see-through in the corners.
    EXPECT_EQ(icon.Pixel(32, 32) >> 24, 255u);
    EXPECT_EQ(icon.Pixel(0, 0) >> 24, 0u);
    // More than 2048 of the 4096 pixels. A full circle 64 across covers about 3217, which leaves
    // room for a soft rim.
    EXPECT_GT(opaque, 64 * 64 / 2);
    const std::string dir = std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string();
    // Written beside the program folder for a person to look at; the test compares it with
    // nothing.
    EXPECT_TRUE(picture.WritePng(dir + "/ai_bot_launcher_over_main.png"));
}

}  // namespace

namespace {

// Adds the sending side of a broadcast to the launcher's fixture. The fixture's own main window is
// still open here, next to those the test makes.
class AiBotLauncherBroadcastUiTest : public AiBotDlgUiTest {
protected:
    // What a plug-in does: every observer that wants the kind hears it.
    void Broadcast(int kind, DWORD value) {
        // The message lives on this stack and is good only for the length of the call. The loop
        // runs over a copy of the list, so an observer that joins or leaves while being told does
        // not upset the iteration.
        const auto center = CSingletonManager::GetInstance<CBroadCastCenter>();
        BroadcastMessage message{kind, value};
        for (CObserver* observer : std::vector<CObserver*>(center->m_vecObservers)) {
            if (observer->Accepts(kind)) {
                observer->OnBroadcast(&message);
            }
        }
        // Lets whatever the observers posted take effect before the caller looks at the launcher.
        Display().RunUntilIdle();
    }
};

TEST_F(AiBotLauncherBroadcastUiTest, BroadcastsOfKindTwoShowAndHideTheLauncherButNeverInLiteMode) {
    auto versions = CSingletonManager::GetInstance<CVersionControl>();
    versions->m_setKeys.insert(L"aibot");
    const auto center = CSingletonManager::GetInstance<CBroadCastCenter>();
    // The starting count is read and not assumed, so observers already registered do not matter;
    // only the one each new main window adds is checked.
    const std::size_t observersBefore = center->m_vecObservers.size();
    // Mode 2 is the lite mode. The launcher is made there as well, but a broadcast must not show
    // it.
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        auto* main = new CQXMainDlg;
        main->SetMode(mode);
        main->SetRecreated(true);
        main->SetXmlName(CQXMainDlg::LayoutOfMode(mode));
        ASSERT_TRUE(main->PrepareMainWindow());
        main->ShowWindow(SW_SHOW);
        main->SetWindowPos(nullptr, 300, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Display().RunUntilIdle();
        EXPECT_EQ(center->m_vecObservers.size(), observersBefore + 1);
        CDlgBase* launcher = main->GetAiBotLauncher();
        ASSERT_NE(launcher, nullptr);

        Broadcast(1, 1);  // another kind
        EXPECT_FALSE(launcher->IsWindowVisible());
        Broadcast(2, 1);
        EXPECT_EQ(launcher->IsWindowVisible() != FALSE, mode != 2);
        // Reads both rectangles anew on each call, because the main window is moved between the
        // two uses.
        const auto expectInside = [&] {
            CRect area = main->GetControl(L"layout_full")->GetRect();
            main->ClientToScreen(&area);
            CRect placed;
            launcher->GetWindowRect(&placed);
            EXPECT_TRUE(area.PtInRect(placed.TopLeft()) && placed.right <= area.right &&
                        placed.bottom <= area.bottom)
                << placed.left << "," << placed.top << " not inside " << area.left << "," << area.top << ","
                << area.right << "," << area.bottom;
        };
        if (mode != 2) {
            expectInside();
            // Moved by its frame, the main window takes it along when the
            // move ends.
            CRect area = main->GetControl(L"layout_full")->GetRect();
            main->ClientToScreen(&area);
            // Flush with the area's bottom-right corner, so that any move of the main window up or
            // to the left leaves the launcher outside until it is taken along.
            launcher->SetWindowPos(nullptr, area.right - 64, area.bottom - 64, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Display().RunUntilIdle();
            const CRect before = WindowRect(launcher);
            // From (300, 120) to (20, 10) is 280 to the left and 110 up, so the launcher's right
            // edge would now lie 280 pixels beyond the area's.
            main->SetWindowPos(nullptr, 20, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            // Windows sends this at the end of a move made by the user, not after SetWindowPos, so
            // the test sends it itself.
            main->SendMessage(WM_EXITSIZEMOVE, 0, 0);
            Display().RunUntilIdle();
            EXPECT_NE(WindowRect(launcher), before);
            expectInside();
        }
        // Only the value's low byte counts.
        Broadcast(2, 0x100);
        // 0x100 is not zero, but its low byte is, so it hides the launcher shown before. 0x201
        // below has the low byte 1 and shows it again.
        EXPECT_FALSE(launcher->IsWindowVisible());
        Broadcast(2, 0x201);
        EXPECT_EQ(launcher->IsWindowVisible() != FALSE, mode != 2);
        Broadcast(2, 0);
        EXPECT_FALSE(launcher->IsWindowVisible());
        // Ends the launcher too, so neither main nor launcher may be used after this line.
        DuiSystem::RemoveDuiDialog(main);
        // The observer went with its window: a later broadcast reaches nothing.
        EXPECT_EQ(center->m_vecObservers.size(), observersBefore);
        // Nothing is checked afterwards: the call itself is the test, since an observer left in
        // the list would be called here after its window had gone.
        Broadcast(2, 1);
    }
    // Takes the key out of the shared set, so that main windows made by later tests come without a
    // launcher.
    versions->m_setKeys.erase(L"aibot");
}

}  // namespace
