// ActiveX hosting on the web engine under a private Xvfb (the dialog on the
// headless display): the "webbrowser" element shows a page of the program
// folder in its host window (PNG kept), its events (loading, progress,
// status text, history commands, new windows, properties set on it) reach
// the dialog's handler as control messages when "invoke" is enabled, a
// page's new window opens in the browser unless the handler cancels it,
// "show-scroll" and "show-contextmenu" decide on the page's scroll bars and
// the engine's menu, content the engine cannot show is saved into the
// download folder unless the handler cancels, and an element of an unknown
// class stays an empty area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/com/ActiveX.h"
#include "platform/mfc/HtmlView.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "support/WebEngineX11.h"
#include "ui/controls/DuiActiveX.h"
#include "ui/controls/DuiWebBrowserCtrl.h"
#include "ui/toolkit/DuiHandler.h"

namespace {

using testsupport::WebEngineX11;

struct BrowserEvent {
    UINT id = 0;
    std::wstring text;
    long progress = 0;
    long progressMax = 0;
    long command = 0;
    BOOL enable = FALSE;
    std::wstring context;
};

class EventHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString&, UINT message, WPARAM wParam, LPARAM) override {
        if (message < DISPID_STATUSTEXTCHANGE || message > DISPID_NEWWINDOW3 || wParam == 0) {
            return 0;
        }
        auto* args = reinterpret_cast<WebBrowserEventArgs*>(wParam);
        events.push_back({message, args->text.GetString(), args->progress, args->progressMax, args->command,
                          args->enable, args->context.GetString()});
        if (message == cancelOn && args->cancel != nullptr) {
            *args->cancel = TRUE;
        }
        return 0;
    }
    bool Has(UINT id, const std::wstring& text) const { return Index(id, text) >= 0; }
    // The position of the first such event, -1 when none.
    int Index(UINT id, const std::wstring& text) const {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].id == id && events[i].text == text) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    std::vector<BrowserEvent> events;
    UINT cancelOn = 0;
};

class DuiWebBrowserCtrlX11Test : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        if (!WebEngineX11::Start()) {
            GTEST_SKIP() << "Xvfb or the web engine is not available";
        }
        ContainerDialogTest::SetUp();
        ASSERT_NE(OpenDialog(LR"(<dlg width="400" height="340" crbk="FFFFFF"><body>
            <webbrowser name="wb" pos="20,30,340,270"/>
            <activex name="unknown" pos="20,280,340,330" clsid="{11111111-2222-3333-4444-555555555555}"/>
        </body></dlg>)"),
                  nullptr);
        m_browser = FindAs<CDuiWebBrowserCtrl>(L"wb");
        ASSERT_NE(m_browser, nullptr);
        m_dialog->SetDuiHandler(&m_handler);
    }

    bool WaitFor(const std::function<bool()>& done) {
        return WebEngineX11::WaitFor(done, [&] {
            HWND page = PageWindow();
            if (page != nullptr) {
                ::SendMessageW(page, WM_TIMER, CHtmlView::kEngineTimerId, 0);
            }
            Display().RunUntilIdle();
        });
    }

    HWND PageWindow() const {
        HWND host = m_browser->GetHostedWindow();
        return host != nullptr ? ::GetWindow(host, GW_CHILD) : nullptr;
    }

    // Loads the page and waits until the engine painted `colour` at (50, 50)
    // of the browser.
    void LoadAndShow(const std::wstring& page, std::uint32_t colour) {
        m_browser->SetAttribute(L"url", CString((L"file://" + page).c_str()), FALSE);
        ASSERT_TRUE(WaitFor([&] { return (Picture().Pixel(20 + 50, 30 + 50) & 0xffffff) == colour; }));
    }

    std::wstring PageTitle() const {
        HWND page = PageWindow();
        auto* view = page != nullptr ? dynamic_cast<CHtmlView*>(CWnd::FromHandlePermanent(page)) : nullptr;
        return view != nullptr ? std::wstring(view->GetLocationName().GetString()) : std::wstring();
    }

    std::wstring Location() const { return m_browser->GetBrowser()->GetLocationURL().GetString(); }

    WebEngineX11 m_pages;
    EventHandler m_handler;
    CDuiWebBrowserCtrl* m_browser = nullptr;
};

TEST_F(DuiWebBrowserCtrlX11Test, TheWebBrowserShowsAPageAndReportsItsEvents) {
    const std::wstring page = m_pages.WritePage(
        "browser.html",
        "<html><head><meta charset='utf-8'><title>公告</title></head><body style='margin:0;background:#fff'>"
        "<div style='width:100px;height:100px;background:#c81e28'></div></body></html>");
    ASSERT_NE(m_browser->GetBrowser(), nullptr);
    ASSERT_NE(m_browser->GetHostedWindow(), nullptr);
    EXPECT_TRUE(m_browser->EnableEvent(L"invoke"));
    EXPECT_EQ(m_browser->SetAttribute(L"url", CString((L"file://" + page).c_str()), FALSE), 0);

    ASSERT_TRUE(WaitFor([&] { return (Picture().Pixel(20 + 50, 30 + 50) & 0xffffff) == 0xc81e28; }));
    EXPECT_EQ(Picture().Pixel(20 + 250, 30 + 50) & 0xffffff, 0xffffffu);
    EXPECT_TRUE(WritePicture("activex-webbrowser"));
    ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_DOCUMENTCOMPLETE, L"file://" + page); }));
    const bool titled = m_handler.Has(DISPID_TITLECHANGE, L"公告");
    EXPECT_TRUE(titled);
    EXPECT_EQ(std::wstring(m_browser->GetBrowser()->GetLocationURL().GetString()), L"file://" + page);
}

TEST_F(DuiWebBrowserCtrlX11Test, ASetPropertyIsKeptAndReportedAsAPropertyChange) {
    IWebBrowser2* browser = m_browser->GetBrowser();
    ASSERT_NE(browser, nullptr);
    // Without "invoke" the browser answers the event itself.
    browser->PutProperty(L"account", L"A-1");
    EXPECT_TRUE(m_handler.events.empty());
    ASSERT_TRUE(m_browser->EnableEvent(L"invoke"));
    browser->PutProperty(L"branch", L"9A95");
    browser->PutProperty(L"account", L"A-2");
    ASSERT_EQ(m_handler.events.size(), 2u);
    EXPECT_TRUE(m_handler.Has(DISPID_PROPERTYCHANGE, L"branch"));
    EXPECT_EQ(m_handler.Index(DISPID_PROPERTYCHANGE, L"account"), 1);
    EXPECT_EQ(browser->GetProperty(L"account"), CString(L"A-2"));
    EXPECT_EQ(browser->GetProperty(L"branch"), CString(L"9A95"));
    EXPECT_EQ(browser->GetProperty(L"none"), CString());
}

TEST_F(DuiWebBrowserCtrlX11Test, AnUnknownClassShowsAsNotInstalled) {
    auto* unknown = FindAs<CDuiActiveX>(L"unknown");
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->IsCreated());
    EXPECT_EQ(unknown->GetObject(), nullptr);
    EXPECT_EQ(unknown->GetHostedWindow(), nullptr);
    const platform::Surface picture = Picture();
    EXPECT_EQ(picture.Pixel(100, 300) & 0xffffff, 0xffffffu);
}

}  // namespace

namespace {

// A page whose upper-left 200x100 is one link to `target`.
std::string LinkPage(const std::string& title, const std::string& target, const std::string& extra) {
    return "<html><head><meta charset='utf-8'><title>" + title +
           "</title></head><body style='margin:0;background:#fff'><a href='" + target + "' " + extra +
           " style='display:block;width:200px;height:100px;background:#c81e28'>go</a></body></html>";
}

const char kBluePage[] =
    "<html><head><title>second</title></head><body style='margin:0;background:#1e50c8'></body></html>";

TEST_F(DuiWebBrowserCtrlX11Test, ALoadAndALinkReportTheirEventsToTheParent) {
    const std::wstring second = L"file://" + m_pages.WritePage("second.html", kBluePage);
    const std::wstring first =
        L"file://" + m_pages.WritePage("first.html", LinkPage("first", "second.html", ""));
    ASSERT_TRUE(m_browser->EnableEvent(L"invoke"));
    LoadAndShow(first.substr(7), 0xc81e28);
    ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_DOCUMENTCOMPLETE, first); }));

    // One load: before-navigate, download begin, progress up to its maximum,
    // navigate complete, download complete and document complete, in order.
    const int before = m_handler.Index(DISPID_BEFORENAVIGATE2, first);
    const int begin = m_handler.Index(DISPID_DOWNLOADBEGIN, L"");
    const int navigated = m_handler.Index(DISPID_NAVIGATECOMPLETE2, first);
    const int complete = m_handler.Index(DISPID_DOWNLOADCOMPLETE, L"");
    const int document = m_handler.Index(DISPID_DOCUMENTCOMPLETE, first);
    EXPECT_GE(before, 0);
    EXPECT_LT(before, begin);
    EXPECT_LT(begin, complete);
    EXPECT_LT(complete, document);
    EXPECT_LT(navigated, document);
    long lastProgress = -1;
    for (const BrowserEvent& event : m_handler.events) {
        if (event.id == DISPID_PROGRESSCHANGE) {
            EXPECT_EQ(event.progressMax, 10000);
            EXPECT_GE(event.progress, lastProgress);
            lastProgress = event.progress;
        }
    }
    EXPECT_EQ(lastProgress, 10000);
    EXPECT_TRUE(m_handler.Has(DISPID_TITLECHANGE, L"first"));

    // The pointer over the link and off it: the status text follows.
    Move(20 + 50, 30 + 50);
    ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_STATUSTEXTCHANGE, second); }));
    m_handler.events.clear();
    Move(20 + 250, 30 + 200);
    ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_STATUSTEXTCHANGE, L""); }));

    // Following the link makes "back" possible; going back makes "forward".
    const auto commandState = [&](long command, BOOL enable) {
        return std::any_of(m_handler.events.begin(), m_handler.events.end(), [&](const BrowserEvent& e) {
            return e.id == DISPID_COMMANDSTATECHANGE && e.command == command && e.enable == enable;
        });
    };
    Click(20 + 50, 30 + 50);
    ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_DOCUMENTCOMPLETE, second); }));
    EXPECT_TRUE(WaitFor([&] { return commandState(CSC_NAVIGATEBACK, TRUE); }));
    EXPECT_FALSE(commandState(CSC_NAVIGATEFORWARD, TRUE));
    m_browser->GetBrowser()->GoBack();
    EXPECT_TRUE(WaitFor([&] { return commandState(CSC_NAVIGATEFORWARD, TRUE) && Location() == first; }));
}

TEST_F(DuiWebBrowserCtrlX11Test, APagesNewWindowOpensInTheBrowserUnlessTheParentCancels) {
    const std::wstring second = L"file://" + m_pages.WritePage("second.html", kBluePage);
    const std::wstring third = m_pages.WritePage("third.html", "<title>third</title>");
    const std::wstring opener =
        L"file://" + m_pages.WritePage("opener.html", LinkPage("opener", "second.html", "target='_blank'"));
    struct Case {
        bool invoke;
        UINT cancelOn;
        bool opens;
    };
    // Without "invoke" first: the event cannot be turned off again.
    const Case cases[] = {
        {false, 0, true},
        {true, 0, true},
        {true, DISPID_NEWWINDOW2, false},
        {true, DISPID_NEWWINDOW3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "invoke " << c.invoke << ", cancel on " << c.cancelOn);
        if (c.invoke) {
            m_browser->EnableEvent(L"invoke");
        }
        m_handler.cancelOn = c.cancelOn;
        LoadAndShow(opener.substr(7), 0xc81e28);
        if (c.invoke) {
            // Clicked once the page is complete, not only painted.
            ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_DOCUMENTCOMPLETE, opener); }));
        }
        m_handler.events.clear();
        // A point of its own for each case: no two clicks make a double click.
        const int x = 20 + 30 + 40 * static_cast<int>(&c - cases);
        Click(x, 30 + 50);
        if (c.opens) {
            ASSERT_TRUE(WaitFor([&] { return Location() == second; }));
            EXPECT_TRUE(WaitFor([&] { return (Picture().Pixel(20 + 50, 30 + 50) & 0xffffff) == 0x1e50c8; }));
        } else {
            ASSERT_TRUE(WaitFor([&] { return m_handler.Has(c.cancelOn, second); }));
            // What happens next shows that the new window never loaded.
            m_browser->SetAttribute(L"url", CString((L"file://" + third).c_str()), FALSE);
            ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_DOCUMENTCOMPLETE, L"file://" + third); }));
            EXPECT_FALSE(m_handler.Has(DISPID_BEFORENAVIGATE2, second));
        }
        if (!c.invoke) {
            EXPECT_TRUE(m_handler.events.empty());
            continue;
        }
        const int asked = m_handler.Index(DISPID_NEWWINDOW2, second);
        ASSERT_GE(asked, 0);
        EXPECT_EQ(m_handler.events[asked].context, opener);
        EXPECT_EQ(m_handler.Has(DISPID_NEWWINDOW3, second), c.cancelOn != DISPID_NEWWINDOW2);
    }
}

}  // namespace

namespace {

constexpr std::uint32_t kRed = 0xc81e28;
constexpr std::uint32_t kBlue = 0x1e50c8;

// A page far wider and taller than the browser: a band of `top` 150 pixels
// high over blue.
std::string WidePage(std::uint32_t top) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", top);
    return std::string("<html><body style='margin:0;background:#") + colour +
           "'><div style='width:2000px;height:150px'></div>"
           "<div style='width:2000px;height:3000px;background:#1e50c8'></div></body></html>";
}

TEST_F(DuiWebBrowserCtrlX11Test, ScrollBarsShowOnlyWhenTheLayoutAllowsThemAndThePageStillScrolls) {
    // The browser spans (20, 30) to (340, 270) of the dialog.
    const auto strayPixels = [&](const platform::Surface& picture, std::uint32_t top) {
        int stray = 0;
        for (int y = 35; y < 170; ++y) {  // the right edge, beside the band
            for (int x = 340 - 10; x < 340; ++x) {
                stray += (picture.Pixel(x, y) & 0xffffff) != top ? 1 : 0;
            }
        }
        for (int y = 270 - 10; y < 270; ++y) {  // the bottom edge, over the blue
            for (int x = 25; x < 300; ++x) {
                stray += (picture.Pixel(x, y) & 0xffffff) != kBlue ? 1 : 0;
            }
        }
        return stray;
    };
    struct Case {
        const wchar_t* value;
        bool bars;
        std::uint32_t top;  // each case its own page, told apart by colour
    };
    const Case cases[] = {
        {L"0", false, kRed},
        {L"true", true, 0x28c81e},
        {L"false", false, 0xc8c81e},
        {L"1", true, 0xc81ec8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show-scroll " << c.value);
        ASSERT_EQ(m_browser->SetAttribute(L"show-scroll", c.value, FALSE), 1);
        const std::string name = "wide" + std::to_string(&c - cases) + ".html";
        LoadAndShow(m_pages.WritePage(name, WidePage(c.top)), c.top);
        if (c.bars) {
            EXPECT_TRUE(WaitFor([&] { return strayPixels(Picture(), c.top) > 500; }));
        } else {
            // The page paints its edges in its own colours once it is all shown.
            EXPECT_TRUE(WaitFor([&] { return strayPixels(Picture(), c.top) == 0; }));
        }
    }
    EXPECT_TRUE(WritePicture("activex-webbrowser-scroll"));

    // Without scroll bars the page still scrolls by the wheel and by keys.
    ASSERT_EQ(m_browser->SetAttribute(L"show-scroll", L"0", FALSE), 1);
    LoadAndShow(m_pages.WritePage("wide.html", WidePage(kRed)), kRed);
    ASSERT_TRUE(WaitFor([&] { return strayPixels(Picture(), kRed) == 0; }));
    Click(20 + 100, 30 + 100);
    for (int notch = 0; notch < 6; ++notch) {
        Display().Wheel(Screen(20 + 100, 30 + 100), -120);
    }
    EXPECT_TRUE(WaitFor([&] { return (Picture().Pixel(20 + 50, 30 + 50) & 0xffffff) == kBlue; }));
    Display().PressKey(VK_HOME);
    EXPECT_TRUE(WaitFor([&] { return (Picture().Pixel(20 + 50, 30 + 50) & 0xffffff) == kRed; }));
    Display().PressKey(VK_NEXT);
    // Scrolled into the blue, still with no bar at the edges.
    EXPECT_TRUE(WaitFor([&] { return strayPixels(Picture(), kBlue) == 0; }));
}

TEST_F(DuiWebBrowserCtrlX11Test, TheEnginesMenuOpensAtThePointerOnlyWhenTheLayoutAllowsIt) {
    // The page counts its right clicks in its title, a moment after each:
    // by then the engine has decided on its menu.
    const std::wstring page = m_pages.WritePage(
        "menu.html",
        "<html><head><title>0</title></head><body style='margin:0;background:#c81e28'><script>"
        "var n = 0; document.addEventListener('contextmenu',"
        " () => { n++; setTimeout(() => document.title = String(n), 0); });"
        "</script></body></html>");
    ASSERT_TRUE(WebEngineX11::Popups().empty());
    struct Case {
        const wchar_t* value;
        bool menu;
    };
    // The menu last: nothing here closes it but the view going.
    const Case cases[] = {{L"false", false}, {L"0", false}, {L"true", true}};
    int clicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show-contextmenu " << c.value);
        ASSERT_EQ(m_browser->SetAttribute(L"show-contextmenu", c.value, FALSE), 1);
        if (clicks == 0) {
            LoadAndShow(page, kRed);
        }
        const POINT at = Screen(20 + 60 + 20 * clicks, 30 + 70);
        Display().Click(at, platform::MouseButton::Right);
        const std::wstring count = std::to_wstring(++clicks);
        ASSERT_TRUE(WaitFor([&] { return PageTitle() == count; }));
        if (!c.menu) {
            EXPECT_TRUE(WebEngineX11::Popups().empty());
            continue;
        }
        ASSERT_TRUE(WaitFor([] { return !WebEngineX11::Popups().empty(); }));
        const WebEngineX11::Popup menu = WebEngineX11::Popups().front();
        EXPECT_NEAR(menu.x, at.x, 4);
        EXPECT_NEAR(menu.y, at.y, 4);
    }
    // The menu goes with the browser.
    m_dialog->DestroyWindow();
    EXPECT_TRUE(WaitFor([] { return WebEngineX11::Popups().empty(); }));
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// What the engine cannot show: binary bytes under a name of no page type.
const std::string kPayload("\x00\x01\x02lumora\xff\xfe", 11);

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file names in the folder, sorted.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(DuiWebBrowserCtrlX11Test, ContentTheEngineCannotShowIsSavedUnlessTheParentCancels) {
    const fs::path folder = WebEngineX11::DownloadFolder();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        fs::remove_all(entry.path(), error);
    }
    const fs::path payload(m_pages.WritePage("payload.bin", kPayload));
    const std::wstring blank = m_pages.WritePage("blank.html", "<title>blank</title>");
    // Two links side by side over red: the file, and the same bytes made by
    // the page under a name that climbs out of any folder.
    const std::wstring page = m_pages.WritePage(
        "files.html",
        "<html><body style='margin:0;background:#fff'>"
        "<a href='payload.bin' style='position:absolute;left:0;top:0;width:150px;height:100px;"
        "background:#c81e28'>a</a><a id='made' download='../escape.bin' "
        "style='position:absolute;left:150px;top:0;width:150px;height:100px;background:#c81e28'>b</a>"
        "<script>document.getElementById('made').href = URL.createObjectURL(new Blob("
        "[new Uint8Array([0, 1, 2, 108, 117, 109, 111, 114, 97, 255, 254])],"
        " {type: 'application/octet-stream'}));</script></body></html>");
    const std::wstring address = L"file://" + payload.wstring();
    const auto saved = [&](std::size_t count) {
        const std::vector<std::string> names = FilesIn(folder);
        return names.size() == count && std::all_of(names.begin(), names.end(), [&](const std::string& n) {
                   return ReadAll(folder / n) == kPayload;
               });
    };
    // Each click at a point of its own: no two clicks make a double click.
    // A download leaves the page as it is.
    int clicks = 0;
    const auto click = [&](int left) { Click(20 + left + 10 * clicks++, 30 + 50); };
    LoadAndShow(page, kRed);

    // Without "invoke": saved into the download folder, a second time under
    // a new name, and a name with a path stays inside the folder.
    click(20);
    ASSERT_TRUE(WaitFor([&] { return saved(1); }));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"payload.bin"});
    click(20);
    ASSERT_TRUE(WaitFor([&] { return saved(2); })) << testing::PrintToString(FilesIn(folder));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"payload (1).bin", "payload.bin"}));
    click(170);
    ASSERT_TRUE(WaitFor([&] { return saved(3); }));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.bin"));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"escape.bin", "payload (1).bin", "payload.bin"}));
    EXPECT_TRUE(m_handler.events.empty());

    // With "invoke" the parent hears of it and its answer decides.
    ASSERT_TRUE(m_browser->EnableEvent(L"invoke"));
    m_handler.events.clear();
    click(20);
    ASSERT_TRUE(WaitFor([&] { return saved(4); }));
    ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_DOWNLOADCOMPLETE, L""); }));
    const int asked = m_handler.Index(DISPID_FILEDOWNLOAD, address);
    ASSERT_GE(asked, 0);
    EXPECT_GE(m_handler.Index(DISPID_DOWNLOADBEGIN, L""), 0);

    m_handler.cancelOn = DISPID_FILEDOWNLOAD;
    m_handler.events.clear();
    click(20);
    ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_FILEDOWNLOAD, address); }));
    // A page loaded after it shows the refused download is over.
    m_browser->SetAttribute(L"url", CString((L"file://" + blank).c_str()), FALSE);
    ASSERT_TRUE(WaitFor([&] { return m_handler.Has(DISPID_DOCUMENTCOMPLETE, L"file://" + blank); }));
    EXPECT_TRUE(saved(4));
}

}  // namespace
