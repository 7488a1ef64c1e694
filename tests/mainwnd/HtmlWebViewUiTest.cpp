// The HTML view's pseudo-links, its origin check, its key and mouse filters,
// and the control without a web engine (no display): the page window
// exists, shows nothing, and every navigation does nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "mainwnd/DuiHtmlViewCtrl.h"
#include "mainwnd/HtmlWebView.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiObject.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Every notification as its name and the texts it carried.
struct Seen {
    std::wstring name;
    std::vector<std::string> texts;
    // Filled only for "tp.html.link.gen"; for every other name it keeps its default value, and
    // texts holds what came with the notification.
    HtmlGenLinkInfo gen;
};

// Checks each notification and copies its payload into seen. What lParam points to depends on the
// name, so a name that falls into the wrong branch would be cast to the wrong type.
class WebViewEventRecorder : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT controlId, const CString& name, UINT message, WPARAM wParam,
                         LPARAM lParam) override {
        EXPECT_EQ(controlId, 0u);
        EXPECT_EQ(message, 0u);
        EXPECT_EQ(wParam, 0u);
        Seen entry;
        entry.name = name.GetString();
        if (name == L"tp.online.service") {
            // The smart pointer frees the string at the end of this branch, after the text has
            // been copied out. The other two branches copy through the pointer and leave the
            // object to the sender.
            std::unique_ptr<std::string> code(reinterpret_cast<std::string*>(lParam));  // ours now
            entry.texts.push_back(*code);
        } else if (name == L"tp.html.link.gen") {
            entry.gen = *reinterpret_cast<HtmlGenLinkInfo*>(lParam);
        } else {
            entry.texts = *reinterpret_cast<std::vector<std::string>*>(lParam);
        }
        seen.push_back(entry);
        return 0;
    }
    std::vector<Seen> seen;
};

// The narrow texts of a link are compared in the ANSI code page, so expected values with Chinese
// characters go through the same conversion.
std::string Ansi(const wchar_t* text) {
    return platform::ToAnsi(text);
}

class HtmlWebViewUiTest : public testsupport::ContainerDialogTest {
protected:
    // Runs once before the first test of the suite and changes the environment of the whole
    // process. Both variables have to go, so that neither an X11 nor a Wayland display is found.
    static void SetUpTestSuite() {
        // The engine cannot start here.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }

    void SetUp() override {
        ContainerDialogTest::SetUp();
        // The two allowed origins, separated by a comma and a blank. The second carries a port and
        // a closing slash, which the origin test relies on.
        WriteFile(
            "SYS/SET/SystemSetting.ini",
            "[WEB]\nPSEUDO_LINK_ORIGINS=https://news.example.com.tw, https://www.example.com.tw:8443/\n");
        // Notifications travel from the view through its parent object to the recorder, so both
        // connections are needed before a link can be seen.
        m_parent.SetDuiHandler(&m_handler);
        m_view.SetParentObject(&m_parent);
        CString folder = DuiSystem::GetExePath();
        // A file URL needs forward slashes, so the folder is converted before the page address is
        // built from it.
        folder.Replace(L'\\', L'/');
        m_folder = folder.GetString();
        // A page inside the program folder may send pseudo-links, so tests that are not about
        // origins use it as the sending page. Only its address is used; no such file is written
        // here.
        m_page = L"file://" + m_folder + L"USER/news.html";
    }

    std::wstring m_folder;  // the program folder, ending in "/"
    std::wstring m_page;
    // The view points to the parent and the parent to the handler. Members are destroyed in
    // reverse order, so declaring them this way keeps each target alive longer than the object
    // that points to it.
    WebViewEventRecorder m_handler;
    CDuiObject m_parent;
    CHtmlWebView m_view;
};

TEST_F(HtmlWebViewUiTest, PseudoLinksBecomeNotificationsWithTheirFields) {
    struct Case {
        const wchar_t* url;
        const wchar_t* name;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {L"file:///p/$INFO(2330,台積電,A)", L"tp.html.link.info", {"2330", Ansi(L"台積電"), "A"}},
        // As a page hands it over: percent-encoded UTF-8.
        {L"file:///p/$INFO(2330,%E5%8F%B0%E7%A9%8D%E9%9B%BB)",
         L"tp.html.link.info",
         {"2330", Ansi(L"台積電")}},
        // An information link wins over a form link.
        {L"x:$FORM(FUN=W30202,)$INFO(1,2)", L"tp.html.link.info", {"1", "2"}},
        {L"x:$FORM(FUN=W30202,EMAIL=a@b.tw,C006=1,C007=2,C008=3,)",
         L"tp.e.statement",
         {"a@b.tw", "1", "2", "3"}},
        {L"x:$FORM(FUN=W9050,)", L"tp.online.service", {"W9050"}},
        {L"x:$FORM(FUN=W9060,X=1)", L"tp.online.service", {"W9060"}},
        // The last field has no comma after it: empty.
        {L"x:$FORM(TYPE=A,SIGN=B,NO=12,FUN=W7001)",
         L"tp.online.signature",
         {"A", "B", "12,FUN=W7001", "", "TYPE=A,SIGN=B,NO=12,FUN=W7001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.url));
        m_handler.seen.clear();
        EXPECT_TRUE(m_view.OnPseudoLink(c.url, m_page.c_str()));
        // Stops the test here when nothing arrived, because the next lines read the first entry.
        ASSERT_EQ(m_handler.seen.size(), 1u);
        EXPECT_EQ(m_handler.seen[0].name, c.name);
        EXPECT_EQ(m_handler.seen[0].texts, c.texts);
    }
}

TEST_F(HtmlWebViewUiTest, GenLinksAreParsedOrDroppedSilently) {
    struct Case {
        const wchar_t* url;
        bool sent;
        const wchar_t* first;
        std::string second;
        std::string third;
        bool flag;
        const wchar_t* fifth;
    };
    // At least four arguments must remain once empty items are dropped. "a,,b,Y" shrinks to a, b,
    // Y and is not sent, while "a, ,b,Y" keeps its blank item and has four. The fourth is the
    // flag, true for y or Y and false for N or c; the fifth may be missing. Both brackets are
    // required, and a closing one before $GEN does not count.
    const Case cases[] = {
        {L"x:$GEN( one , 第二, three, y, five )", true, L"one", Ansi(L"第二"), "three", true, L"five"},
        {L"x:$GEN(a,b,c,N)", true, L"a", "b", "c", false, L""},
        // An empty item is dropped: the later arguments move forward.
        {L"x:$GEN(a,,b,c,Y)", true, L"a", "b", "c", true, L""},
        {L"x:$GEN(,a,b,c,Y,)", true, L"a", "b", "c", true, L""},
        // An item of blanks is an argument of its own, empty once trimmed.
        {L"x:$GEN(a, ,b,Y)", true, L"a", "", "b", true, L""},
        {L"x:$GEN(a,\t,b,c, ,)", true, L"a", "", "b", false, L""},
        {L"x:$GEN(a,,b,Y)", false, L"", "", "", false, L""},
        {L"x:$GEN(a,b,c)", false, L"", "", "", false, L""},
        {L"x:$GEN a,b,c,d)", false, L"", "", "", false, L""},
        {L"x:$GEN(a,b,c,d", false, L"", "", "", false, L""},
        {L"x:)$GEN(a,b,c,d", false, L"", "", "", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.url));
        m_handler.seen.clear();
        // The result is true for a malformed link as well: it is still recognised as a
        // pseudo-link, and only the notification is left out.
        EXPECT_TRUE(m_view.OnPseudoLink(c.url, m_page.c_str()));
        ASSERT_EQ(m_handler.seen.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            const HtmlGenLinkInfo& gen = m_handler.seen[0].gen;
            EXPECT_EQ(gen.first, CString(c.first));
            EXPECT_EQ(gen.second, c.second);
            EXPECT_EQ(gen.third, c.third);
            EXPECT_EQ(gen.flag, c.flag);
            EXPECT_EQ(gen.fifth, CString(c.fifth));
        }
    }
}

TEST_F(HtmlWebViewUiTest, NavigationIsCancelledForPseudoLinksOnlyAndWithoutAHandlerNothingIsSent) {
    // Starts as FALSE, so the check shows that an ordinary https address leaves the flag alone.
    BOOL cancel = FALSE;
    m_view.OnBeforeNavigate2(L"https://news.example.com.tw/a.html", 0, L"", {}, L"", &cancel);
    EXPECT_FALSE(cancel);

    // This parent has no handler. The two pseudo-links must still be reported as taken, while the
    // plain https address is not one and returns false.
    CDuiObject orphan;
    CHtmlWebView view;
    view.SetParentObject(&orphan);
    EXPECT_TRUE(view.OnPseudoLink(L"x:$INFO(1,2)", m_page.c_str()));
    EXPECT_TRUE(view.OnPseudoLink(L"x:$FORM(FUN=W9050,)", m_page.c_str()));
    EXPECT_FALSE(view.OnPseudoLink(L"https://news.example.com.tw/a.html", m_page.c_str()));
    EXPECT_TRUE(m_handler.seen.empty());
}

TEST_F(HtmlWebViewUiTest, OnlyAllowedHttpsOriginsAndProgramFolderPagesMaySendPseudoLinks) {
    struct Case {
        std::wstring page;
        bool allowed;
    };
    // Scheme, host and port must all match, with letter case ignored. The entry with port 8443
    // does not admit the same host on the default port. A longer host that merely begins with an
    // allowed one fails, as does an allowed name placed before "@", where it is user information
    // and evil.test is the host. For files, "../" leads out of the program folder, so comparing
    // the start of the path would not be enough.
    const Case cases[] = {
        {L"https://news.example.com.tw/a/b.html?x=1", true},
        {L"HTTPS://NEWS.EXAMPLE.COM.TW/x", true},
        {L"https://www.example.com.tw:8443/p", true},
        {L"https://www.example.com.tw/p", false},
        {L"http://news.example.com.tw/", false},
        {L"https://news.example.com.tw.evil.test/", false},
        {L"https://news.example.com.tw@evil.test/", false},
        {L"about:blank", false},
        {L"", false},
        {L"data:text/html,<a>", false},
        {m_page, true},
        {L"file://" + m_folder + L"../outside.html", false},
        {L"file:///tmp/page.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.page));
        EXPECT_EQ(CHtmlWebView::IsLinkOriginAllowed(c.page.c_str()), c.allowed);
        m_handler.seen.clear();
        // The same rule is checked through the link itself. A refused page still gets true, since
        // the link is consumed, but no notification follows.
        EXPECT_TRUE(m_view.OnPseudoLink(L"x:$GEN(a,b,c,Y)", c.page.c_str()));
        EXPECT_EQ(m_handler.seen.size(), c.allowed ? 1u : 0u);
    }
}

TEST_F(HtmlWebViewUiTest, ReloadDeveloperOpenPrintAndNewWindowKeysAndRightClicksAreSwallowed) {
    // Hands the view a key press as a message for its own window. S_OK means the key was
    // swallowed, S_FALSE that it goes on to the page.
    const auto keyDown = [&](UINT key) {
        MSG msg{m_view.GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {}};
        return m_view.OnTranslateAccelerator(&msg, nullptr, 0);
    };
    EXPECT_EQ(keyDown(VK_F5), S_OK);
    EXPECT_EQ(keyDown(VK_F12), S_OK);
    // Without Ctrl the letter is ordinary typing and must pass.
    EXPECT_EQ(keyDown('P'), S_FALSE);
    EXPECT_EQ(keyDown(VK_RETURN), S_FALSE);
    // The message carries no modifier state, so Ctrl is pressed on the test display, and the queue
    // is run until idle so that the press has been handled before the keys are tried.
    Display().KeyDown(VK_CONTROL);
    Display().RunUntilIdle();
    for (UINT key : {'O', 'P', 'N'}) {
        EXPECT_EQ(keyDown(key), S_OK) << static_cast<char>(key);
    }
    // Ctrl alone does not block a key: Ctrl+C still reaches the page.
    EXPECT_EQ(keyDown('C'), S_FALSE);
    Display().KeyUp(VK_CONTROL);
    Display().RunUntilIdle();

    for (UINT message : {WM_CONTEXTMENU, WM_RBUTTONDOWN, WM_RBUTTONUP}) {
        MSG msg{m_view.GetSafeHwnd(), message, 0, 0, 0, {}};
        EXPECT_TRUE(m_view.PreTranslateMessage(&msg));
    }
    // A left click passes through, so links on the page stay usable.
    MSG click{m_view.GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0, 0, {}};
    EXPECT_FALSE(m_view.PreTranslateMessage(&click));

    // A page that asks to close its window is refused: the flag goes from FALSE to TRUE.
    BOOL cancel = FALSE;
    m_view.OnWindowClosing(FALSE, &cancel);
    EXPECT_TRUE(cancel);
}

TEST_F(HtmlWebViewUiTest, WithoutAnEngineTheControlHostsAnEmptyPageWindow) {
    ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="300" crbk="FFFFFF"><body>
        <htmlviewctrl name="html" pos="20,30,320,230"/>
    </body></dlg>)"),
              nullptr);
    auto* control = FindAs<CDuiHtmlViewCtrl>(L"html");
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->IsClassName(L"htmlviewctrl"));
    EXPECT_TRUE(control->IsClassName(L"nativewnd"));
    EXPECT_EQ(CString(control->GetBaseClassName()), CString(L"nativewnd"));
    CHtmlWebView* view = control->GetHtmlView();
    ASSERT_NE(view, nullptr);
    // The view reports to the object that contains the control, not to the control itself.
    EXPECT_EQ(view->GetParentObject(), control->GetParent());
    EXPECT_FALSE(view->HasBrowser());
    RECT rect{};
    ::GetWindowRect(view->GetSafeHwnd(), &rect);
    // The pos attribute gives left, top, right and bottom: 320 - 20 = 300 wide and 230 - 30 = 200
    // high.
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_TRUE(::IsWindowVisible(view->GetSafeHwnd()));

    // None of these calls may fail without a browser, and the address stays empty even after a
    // navigation was requested.
    view->Navigate2(L"https://news.example.com.tw/");
    view->GoBack();
    view->GoForward();
    view->Refresh();
    EXPECT_FALSE(view->CanGoBack());
    EXPECT_TRUE(view->GetLocationURL().IsEmpty());
    EXPECT_TRUE(view->GetPixels().empty());
    // The page window shows an empty white page.
    const platform::Surface picture = Picture();
    // The point (150,120) lies inside the control, which spans 20 to 320 across and 30 to 230
    // down. The mask leaves out the top byte and compares the colour alone.
    EXPECT_EQ(picture.Pixel(150, 120) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
