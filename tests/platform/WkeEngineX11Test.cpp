// The web-view library over WebKitGTK under a private Xvfb: pages from the
// program folder load and paint into the caller's buffer, the title, URL and
// loading callbacks arrive, history goes back and forward, mouse and key
// input reach the page's scripts, and pages cannot reach files outside the
// program folder. The engine's sandbox is turned off here because the test
// containers run without user namespaces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/module/Module.h"
#include "platform/string/Encoding.h"
#include "platform/webview/WkeApi.h"
#include "support/MadeUpImages.h"
#include "support/WebEngineX11.h"
#include "support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

// Function pointers into wke.dll, looked up by name so that the tests use the library the way a
// program that loads it at run time does. One static copy serves all tests: the suite setup fills
// `module`, and each SetUp binds the rest again before any of them is called.
struct Library {
    HMODULE module = nullptr;
    wke::Initialize initialize = nullptr;
    wke::CreateWebView create = nullptr;
    wke::DestroyWebView destroy = nullptr;
    wke::OnTitleChanged onTitle = nullptr;
    wke::OnURLChanged onUrl = nullptr;
    wke::OnNavigation onNavigation = nullptr;
    wke::OnLoadingFinish onFinish = nullptr;
    wke::GetStringW text = nullptr;
    wke::LoadText loadUrl = nullptr;
    wke::LoadText loadFile = nullptr;
    wke::LoadText loadHtml = nullptr;
    wke::ViewAction goBack = nullptr;
    wke::ViewAction goForward = nullptr;
    wke::ViewQuery canGoBack = nullptr;
    wke::ViewQuery canGoForward = nullptr;
    wke::Resize resize = nullptr;
    wke::ViewQuery isDirty = nullptr;
    wke::SetDirty setDirty = nullptr;
    wke::Paint2 paint = nullptr;
    wke::ViewAction setFocus = nullptr;
    wke::FireMouseEvent mouse = nullptr;
    wke::FireKeyEvent keyDown = nullptr;
    wke::FireKeyEvent keyUp = nullptr;
    wke::FireKeyEvent keyPress = nullptr;

    // T is deduced from the slot, so the looked-up address is cast to whatever type the field has.
    // Nothing checks that the exported name really has that type, so field and name must be kept
    // in step by hand.
    template <typename T>
    void Bind(T& slot, const char* name) {
        slot = reinterpret_cast<T>(GetProcAddress(module, name));
        ASSERT_NE(slot, nullptr) << name;
    }
};

// What the engine has reported to this test, in order of arrival. The callbacks registered in
// SetUp append here, and the waits read it. GoogleTest builds a new fixture object for each test,
// so every test starts with empty lists.
struct Events {
    std::vector<std::wstring> titles;
    std::vector<std::wstring> urls;
    std::vector<std::wstring> navigations;
    std::vector<std::pair<std::wstring, int>> finished;
    // The navigation callback returns this value, so a test that wants to stop a load must clear
    // it before it starts the load.
    bool allowNavigation = true;
};

// The width is also the row length of the pixel buffer: point (x, y) lies at y * 320 + x, so (50,
// 50) is element 16050.
constexpr int kEngineViewWidth = 320;
constexpr int kEngineViewHeight = 240;

class WkeEngineX11Test : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The engine keeps the first display it opens: the one all web tests
        // of the process share.
        s_started = testsupport::WebEngineX11::Start();
        if (s_started) {
            // LUMORA_PROGRAM_DIR has to be a string literal: placed next to a wide literal, it
            // becomes part of one wide path.
            s_library.module = LoadLibraryW(LUMORA_PROGRAM_DIR L"/wke.dll");
        }
    }

    void SetUp() override {
        // A skip here keeps the test body from running, but TearDown still runs, with a null view
        // and an empty page path.
        if (!s_started) {
            GTEST_SKIP() << "Xvfb or the web engine is not available";
        }
        ASSERT_NE(s_library.module, nullptr) << platform::LastLoaderError();
        Library& l = s_library;
        l.Bind(l.initialize, "wkeInitialize");
        l.Bind(l.create, "wkeCreateWebView");
        l.Bind(l.destroy, "wkeDestroyWebView");
        l.Bind(l.onTitle, "wkeOnTitleChanged");
        l.Bind(l.onUrl, "wkeOnURLChanged");
        l.Bind(l.onNavigation, "wkeOnNavigation");
        l.Bind(l.onFinish, "wkeOnLoadingFinish");
        l.Bind(l.text, "wkeGetStringW");
        l.Bind(l.loadUrl, "wkeLoadURLW");
        l.Bind(l.loadFile, "wkeLoadFileW");
        l.Bind(l.loadHtml, "wkeLoadHTMLW");
        l.Bind(l.goBack, "wkeGoBack");
        l.Bind(l.goForward, "wkeGoForward");
        l.Bind(l.canGoBack, "wkeCanGoBack");
        l.Bind(l.canGoForward, "wkeCanGoForward");
        l.Bind(l.resize, "wkeResize");
        l.Bind(l.isDirty, "wkeIsDirty");
        l.Bind(l.setDirty, "wkeSetDirty");
        l.Bind(l.paint, "wkePaint2");
        l.Bind(l.setFocus, "wkeSetFocus");
        l.Bind(l.mouse, "wkeFireMouseEvent");
        l.Bind(l.keyDown, "wkeFireKeyDownEvent");
        l.Bind(l.keyUp, "wkeFireKeyUpEvent");
        l.Bind(l.keyPress, "wkeFireKeyPressEvent");
        // This is called before every test, so it has to return true again when the engine is
        // already running.
        ASSERT_TRUE(l.initialize());

        // The pages must lie below the program folder, or the engine would refuse to load them.
        // The process id keeps test processes that run at the same time out of each other's files.
        m_pages = fs::path(LUMORA_PROGRAM_DIR) / "USER" / ("wke-test-" + std::to_string(getpid()));
        fs::create_directories(m_pages);
        // The page reports through its title. A mouse press replaces the title, while key events
        // append to it, so after a click the title is an ordered log of the keys that followed.
        // The red block covers (0, 0) to (99, 99), which makes (50, 50) a reliable point to probe.
        Write("first.html",
              "<html><head><meta charset='utf-8'><title>第一頁</title></head>"
              "<body style='margin:0;background:#fff'>"
              "<div style='width:100px;height:100px;background:#c81e28'></div>"
              "<p style='font-size:24px'>台股行情</p>"
              "<script>"
              "document.addEventListener('mousedown', e => document.title = 'down ' + e.clientX + ',' + "
              "e.clientY);"
              "document.addEventListener('keydown', e => document.title += ' kd:' + e.key);"
              "document.addEventListener('keypress', e => document.title += ' kp:' + e.key);"
              "</script></body></html>");
        // Title and colour both differ from the first page, so either one tells which page is
        // showing.
        Write("second.html",
              "<html><head><meta charset='utf-8'><title>第二頁</title></head>"
              "<body style='margin:0;background:#1e50c8'></body></html>");

        m_view = l.create();
        ASSERT_NE(m_view, nullptr);
        l.resize(m_view, kEngineViewWidth, kEngineViewHeight);
        // The callbacks are plain function pointers, so the lambdas capture nothing: they reach
        // the test through the pointer to m_events and the library through the static s_library.
        // All four are registered before any load, so no event of the first page is missed.
        l.onTitle(
            m_view, [](wkeWebView, void* p, const wkeString t) { Of(p).titles.push_back(s_library.text(t)); },
            &m_events);
        l.onUrl(
            m_view, [](wkeWebView, void* p, const wkeString u) { Of(p).urls.push_back(s_library.text(u)); },
            &m_events);
        l.onNavigation(
            m_view,
            [](wkeWebView, void* p, int, const wkeString u) {
                Of(p).navigations.push_back(s_library.text(u));
                // True lets the navigation go on, false stops it.
                return Of(p).allowNavigation;
            },
            &m_events);
        l.onFinish(
            m_view,
            [](wkeWebView, void* p, const wkeString u, int result, const wkeString) {
                Of(p).finished.emplace_back(s_library.text(u), result);
            },
            &m_events);
    }

    void TearDown() override {
        // The view goes first, while m_events, which its callbacks point to, still exists.
        if (m_view != nullptr) {
            s_library.destroy(m_view);
        }
        // The path is still empty when SetUp ended before choosing it.
        if (!m_pages.empty()) {
            fs::remove_all(m_pages);
        }
    }

    static Events& Of(void* param) { return *static_cast<Events*>(param); }

    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // test loads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_pages / name) << text; }

    std::wstring Page(const std::string& name) { return (m_pages / name).wstring(); }

    // Runs the engine (every library call does) until the condition holds.
    bool WaitFor(const std::function<bool()>& condition) {
        // The condition is tested before the engine gets a turn, so one that already holds returns
        // at once. A wait must therefore name a state that the previous step has not yet reached.
        // After 20 seconds the result is false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            s_library.isDirty(m_view);
            std::this_thread::yield();
        }
        return true;
    }

    // Counts every finished load since the test began, failed ones included. The second load of a
    // test therefore waits for 2, not for 1 again.
    bool LoadedCount(std::size_t count) {
        return WaitFor([&] { return m_events.finished.size() >= count; });
    }

    // The first page, drawn and focused, after a click at (30, 40) that its
    // script has seen.
    void OpenClickedPage() {
        // An ASSERT in here only leaves this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        s_library.loadFile(m_view, Page("first.html").c_str());
        ASSERT_TRUE(LoadedCount(1));
        Paint(0xc81e28);
        s_library.setFocus(m_view);
        s_library.mouse(m_view, 0x0201 /* WM_LBUTTONDOWN */, 30, 40, 1);
        s_library.mouse(m_view, 0x0202 /* WM_LBUTTONUP */, 30, 40, 0);
        // The click has now replaced the page's own title, so the key tests start from a known
        // text.
        ASSERT_TRUE(WaitFor([&] { return LastTitle() == L"down 30,40"; }));
    }

    std::wstring LastTitle() const { return m_events.titles.empty() ? L"" : m_events.titles.back(); }

    // The page's pixels once the engine has drawn something other than the
    // blank start.
    std::vector<std::uint32_t> Paint(std::uint32_t expectAt50) {
        std::vector<std::uint32_t> pixels(kEngineViewWidth * kEngineViewHeight);
        // Each turn marks the view dirty and paints it again until the pixel at (50, 50) has the
        // expected colour. The outcome of the wait is not reported: after a timeout the caller
        // gets the last pixels painted and has to check them itself.
        WaitFor([&] {
            s_library.setDirty(m_view, true);
            s_library.paint(m_view, pixels.data(), 0);
            // The mask drops the top byte, so only the colour is compared.
            return (pixels[50 * kEngineViewWidth + 50] & 0xffffff) == expectAt50;
        });
        return pixels;
    }

    static inline bool s_started = false;
    static inline Library s_library;
    fs::path m_pages;
    wkeWebView m_view = nullptr;
    Events m_events;
};

TEST_F(WkeEngineX11Test, LoadsAPageAndPaintsItIntoTheBuffer) {
    s_library.loadFile(m_view, Page("first.html").c_str());
    ASSERT_TRUE(LoadedCount(1));
    EXPECT_EQ(m_events.finished[0].second, WKE_LOADING_SUCCEEDED);
    // The title has its own callback, so it is waited for separately from the end of the load.
    ASSERT_TRUE(WaitFor([&] { return LastTitle() == L"第一頁"; }));
    ASSERT_FALSE(m_events.urls.empty());
    EXPECT_EQ(m_events.urls.back(), L"file://" + Page("first.html"));

    const std::vector<std::uint32_t> pixels = Paint(0xc81e28);
    // Saves the picture next to the program folder for a person to look at. The top byte is set so
    // that every pixel is opaque.
    const std::vector<std::uint8_t> png =
        test::MakePng(kEngineViewWidth, kEngineViewHeight,
                      [&](int x, int y) { return 0xff000000u | pixels[y * kEngineViewWidth + x]; });
    std::ofstream(fs::path(LUMORA_PROGRAM_DIR).parent_path() / "wke-first-page.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    EXPECT_EQ(pixels[50 * kEngineViewWidth + 50] & 0xffffff, 0xc81e28u);
    // (250, 50) is to the right of the 100 pixel wide block, where the white page background
    // shows.
    EXPECT_EQ(pixels[50 * kEngineViewWidth + 250] & 0xffffff, 0xffffffu);
    // The Chinese line below the block draws dark glyph pixels.
    int dark = 0;
    // The rows start at 100 because the red block ends at row 99. Its low byte, 0x28, is below
    // 0x60 too, so each of its rows would add 100 to the count without any text being drawn.
    for (int y = 100; y < 160; ++y) {
        for (int x = 0; x < 140; ++x) {
            dark += (pixels[y * kEngineViewWidth + x] & 0xff) < 0x60 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 40);
}

TEST_F(WkeEngineX11Test, GoesBackAndForwardThroughHistory) {
    s_library.loadFile(m_view, Page("first.html").c_str());
    ASSERT_TRUE(LoadedCount(1));
    s_library.loadFile(m_view, Page("second.html").c_str());
    ASSERT_TRUE(LoadedCount(2));
    ASSERT_TRUE(WaitFor([&] { return LastTitle() == L"第二頁"; }));
    EXPECT_TRUE(s_library.canGoBack(m_view));
    EXPECT_FALSE(s_library.canGoForward(m_view));

    // Going back is recognised by the title: the last one is still the second page's, so the wait
    // cannot end early.
    s_library.goBack(m_view);
    ASSERT_TRUE(WaitFor([&] { return LastTitle() == L"第一頁"; }));
    EXPECT_EQ(m_events.urls.back(), L"file://" + Page("first.html"));
    EXPECT_TRUE(s_library.canGoForward(m_view));
    // Used as a wait: it gives the engine time to draw the page before the next step, and the
    // returned pixels are not compared.
    Paint(0xc81e28);

    s_library.goForward(m_view);
    ASSERT_TRUE(WaitFor([&] { return LastTitle() == L"第二頁"; }));
    EXPECT_EQ(m_events.urls.back(), L"file://" + Page("second.html"));
    Paint(0x1e50c8);
}

TEST_F(WkeEngineX11Test, MouseAndKeysReachThePageScript) {
    ASSERT_NO_FATAL_FAILURE(OpenClickedPage());

    // A key down followed by its character: the page sees one key press.
    s_library.keyDown(m_view, 'K', 0, false);
    s_library.keyPress(m_view, 'k', 0, false);
    s_library.keyUp(m_view, 'K', 0, false);
    // This character comes without a key down of its own, yet the page is expected to see both a
    // keydown and a keypress for it.
    s_library.keyPress(m_view, L'台', 0, false);
    EXPECT_TRUE(WaitFor([&] { return LastTitle() == L"down 30,40 kd:k kp:k kd:台 kp:台"; })) << LastTitle();
}

// With a German keyboard a key down gives the page what the key shows there,
// and the character that follows it is not typed twice.
TEST_F(WkeEngineX11Test, KeysGiveThePageTheCharactersOfTheActiveLayout) {
    if (testsupport::FindSetXkbMap().empty()) {
        GTEST_SKIP() << "setxkbmap is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(OpenClickedPage());

    ASSERT_TRUE(testsupport::WebEngineX11::SetKeyboardLayout("de"));
    // Shift adds only a keydown to the title, since it types no character.
    s_library.keyDown(m_view, 0x10 /* VK_SHIFT */, 0, false);
    s_library.keyDown(m_view, '3', 0, false);
    s_library.keyPress(m_view, L'\u00A7', 0, false);
    s_library.keyUp(m_view, '3', 0, false);
    s_library.keyUp(m_view, 0x10, 0, false);
    s_library.keyDown(m_view, 'Z', 0, false);
    s_library.keyPress(m_view, L'z', 0, false);
    s_library.keyUp(m_view, 'Z', 0, false);
    const bool typed =
        WaitFor([&] { return LastTitle() == L"down 30,40 kd:Shift kd:\u00A7 kp:\u00A7 kd:z kp:z"; });
    // The layout belongs to the X server that all web tests share. The outcome is therefore kept
    // in `typed` and judged only after the layout is back, so that a failure here does not change
    // later tests.
    ASSERT_TRUE(testsupport::WebEngineX11::SetKeyboardLayout("us"));
    EXPECT_TRUE(typed) << platform::ToUtf8(LastTitle());
}

TEST_F(WkeEngineX11Test, RefusesFilesOutsideTheProgramFolder) {
    const fs::path outside =
        fs::temp_directory_path() / ("wke-outside-" + std::to_string(getpid()) + ".html");
    std::ofstream(outside) << "<title>outside</title>";
    s_library.loadFile(m_view, outside.wstring().c_str());
    ASSERT_TRUE(LoadedCount(1));
    // A refused load still reports its end, with a result other than success.
    EXPECT_NE(m_events.finished[0].second, WKE_LOADING_SUCCEEDED);
    // Looks at every title received, so the file's title may not have appeared even for a moment.
    for (const std::wstring& title : m_events.titles) {
        EXPECT_NE(title, L"outside");
    }
    fs::remove(outside);
}

TEST_F(WkeEngineX11Test, NavigationCallbackCanStopANavigation) {
    m_events.allowNavigation = false;
    s_library.loadFile(m_view, Page("second.html").c_str());
    ASSERT_TRUE(LoadedCount(1));
    EXPECT_NE(m_events.finished[0].second, WKE_LOADING_SUCCEEDED);
    // Exactly one question is expected for one load, asked with the full file URL.
    ASSERT_EQ(m_events.navigations.size(), 1u);
    EXPECT_EQ(m_events.navigations[0], L"file://" + Page("second.html"));
    EXPECT_TRUE(m_events.titles.empty() || LastTitle() != L"第二頁");
}

}  // namespace
