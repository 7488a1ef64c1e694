// The HTML view control on the web engine under a private Xvfb (the
// dialog itself on the headless display): a page of the program folder
// shows in the view's buffer (PNG kept), title and address follow the page,
// history goes back and forward, clicks and keys reach the page's script
// while reload keys do not, a pseudo-link reaches the parent's handler with
// its fields, a pseudo-link of a page from elsewhere is blocked, and a page
// cannot close the view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mainwnd/DuiHtmlViewCtrl.h"
#include "mainwnd/HtmlWebView.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "support/WebControlDialogTest.h"
#include "support/WebEngineX11.h"
#include "ui/toolkit/DuiHandler.h"

namespace {

using testsupport::WebEngineX11;

// Loads pages into the HTML view control and checks the result by the view's own title and
// address, its pixel buffer and the messages that a handler records. SetUp opens the dialog,
// registers the handler on the control's parent and writes two pages; each test then navigates,
// sends input and polls until the expected state appears. The pages' scripts write what they
// receive into document.title, so comparing titles shows which input arrived and in what order.
// Mouse input is given in dialog coordinates, so the control's offset has to be added to a point
// of the page.
class GenLinkHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString& name, UINT, WPARAM, LPARAM lParam) override {
        // Names are recorded for all messages, not just for the link's, so a test can also prove
        // that nothing else was notified.
        names.push_back(name.GetString());
        if (name == L"tp.html.link.gen") {
            // lParam is only a pointer to the link's fields; the copy lets a test read them after
            // this call has returned.
            gens.push_back(*reinterpret_cast<HtmlGenLinkInfo*>(lParam));
        }
        return 0;
    }
    std::vector<std::wstring> names;
    std::vector<HtmlGenLinkInfo> gens;
};

// These two repeat the left and top of the control's pos in SetUp and must change with it. Page
// point 150,120 is clicked at dialog point 170,150.
constexpr int kHtmlViewLeft = 20;
constexpr int kHtmlViewTop = 30;

class DuiHtmlViewCtrlX11Test : public testsupport::WebControlDialogTest {
protected:
    void SetUp() override {
        WebControlDialogTest::SetUp();
        if (!Ready()) {
            return;
        }
        // The pos attribute gives the left, top, right and bottom edges, so the view is 340 - 20 =
        // 320 wide and 270 - 30 = 240 high, the sizes that the pixel checks use.
        OpenWebDialog(LR"(<htmlviewctrl name="html" pos="20,30,340,270"/>)");
        // A fatal assertion inside a helper ends only that helper, so SetUp has to stop itself
        // before it looks for the control.
        ASSERT_FALSE(HasFatalFailure());
        auto* control = FindAs<CDuiHtmlViewCtrl>(L"html");
        ASSERT_NE(control, nullptr);
        m_view = control->GetHtmlView();
        ASSERT_NE(m_view, nullptr);
        ASSERT_TRUE(m_view->HasBrowser());
        control->GetParent()->SetDuiHandler(&m_handler);

        // The link is a red block over 0..100 in both directions, so 50,50 is inside it and 250,50
        // is on the white body. A mousedown replaces the title while keys append to it, so a title
        // lists what happened since the last click.
        m_first =
            m_pages.WritePage("first.html",
                              "<html><head><meta charset='utf-8'><title>第一頁</title></head>"
                              "<body style='margin:0;background:#fff'>"
                              "<a href='$GEN(一, 二,三,y,五)' "
                              "style='display:block;width:100px;height:100px;background:#c81e28'></a>"
                              "<p style='font-size:24px'>台股行情</p>"
                              "<script>"
                              "document.addEventListener('mousedown', e => document.title = 'down ' + "
                              "e.clientX + ',' + e.clientY);"
                              "document.addEventListener('keydown', e => document.title += ' kd:' + e.key);"
                              "document.addEventListener('keypress', e => document.title += ' kp:' + e.key);"
                              "</script></body></html>");
        // The whole page is blue, so the probe at 50,50 that reads red on the first page tells the
        // two apart.
        m_second = m_pages.WritePage("second.html",
                                     "<html><head><meta charset='utf-8'><title>第二頁</title></head>"
                                     "<body style='margin:0;background:#1e50c8'></body></html>");
    }

    void TickEngine() override { m_view->SendMessage(WM_TIMER, CHtmlView::kEngineTimerId); }
    // The whole title must match, so an unwanted key entry ahead of the expected ones keeps the
    // wait from succeeding.
    bool TitleIs(const std::wstring& title) {
        return WaitFor([&] { return std::wstring(m_view->GetLocationName().GetString()) == title; });
    }
    // Pixels lie row by row: with a width of 320, point 50,50 is index 50 * 320 + 50 = 16050. The
    // value for an empty buffer has its top byte set, which no masked colour has, so a wait on a
    // colour goes on until something is painted.
    std::uint32_t PixelAt(int x, int y) const {
        const auto& pixels = m_view->GetPixels();
        return pixels.empty() ? 0xff000000u
                              : pixels[static_cast<std::size_t>(y) * m_view->GetPixelWidth() + x] & 0xffffff;
    }
    bool Shows(std::uint32_t colourAt50) {
        return WaitFor([&] { return PixelAt(50, 50) == colourAt50; });
    }
    // Waits for the red block as well as the title, because the title alone does not show that the
    // page has reached the buffer.
    void LoadFirst() {
        m_view->Navigate2(m_first.c_str());
        ASSERT_TRUE(TitleIs(L"第一頁"));
        ASSERT_TRUE(Shows(0xc81e28));
    }

    GenLinkHandler m_handler;
    CHtmlWebView* m_view = nullptr;
    std::wstring m_first;
    std::wstring m_second;
};

TEST_F(DuiHtmlViewCtrlX11Test, ShowsAProgramFolderPageWithItsTitleAndAddress) {
    LoadFirst();
    EXPECT_EQ(std::wstring(m_view->GetLocationURL().GetString()), L"file://" + m_first);
    ASSERT_EQ(m_view->GetPixelWidth(), 320);
    ASSERT_EQ(m_view->GetPixelHeight(), 240);
    testsupport::WritePng("html-view-first-page", m_view->GetPixels(), 320, 240);
    EXPECT_EQ(PixelAt(250, 50), 0xffffffu);
    // Asking for more than 40 dark pixels shows that the paragraph's text was drawn without tying
    // the test to exact glyph shapes.
    EXPECT_GT(testsupport::CountDarkPixels(m_view->GetPixels(), 320, 0, 100, 140, 160), 40);
    // The dialog shows the page where the control is.
    EXPECT_TRUE(WaitFor(
        [&] { return (Picture().Pixel(kHtmlViewLeft + 50, kHtmlViewTop + 50) & 0xffffff) == 0xc81e28; }));
}

TEST_F(DuiHtmlViewCtrlX11Test, GoesBackAndForwardThroughHistory) {
    LoadFirst();
    m_view->Navigate2(m_second.c_str());
    ASSERT_TRUE(TitleIs(L"第二頁"));
    ASSERT_TRUE(Shows(0x1e50c8));
    EXPECT_TRUE(m_view->CanGoBack());
    m_view->GoBack();
    ASSERT_TRUE(TitleIs(L"第一頁"));
    EXPECT_EQ(std::wstring(m_view->GetLocationURL().GetString()), L"file://" + m_first);
    // The buffer was blue before the step back, so red here proves that the first page was painted
    // again and not just named in the title.
    EXPECT_TRUE(Shows(0xc81e28));
    m_view->GoForward();
    ASSERT_TRUE(TitleIs(L"第二頁"));
    EXPECT_EQ(std::wstring(m_view->GetLocationURL().GetString()), L"file://" + m_second);
}

TEST_F(DuiHtmlViewCtrlX11Test, ClicksAndKeysReachThePageButReloadKeysDoNot) {
    LoadFirst();
    // The point lies to the right of the link, which ends at x = 100, so no pseudo-link fires and
    // the handler's list can be expected empty at the end.
    Click(kHtmlViewLeft + 150, kHtmlViewTop + 120);
    ASSERT_TRUE(TitleIs(L"down 150,120"));
    Display().PressKey(VK_F5);
    // The letter marks the end of the wait: once its entries are in the title, the F5 before it
    // has been dealt with. An F5 that reached the page would have added its own entry, and a
    // reload would have restored the original title.
    Display().PressKey('K');
    EXPECT_TRUE(TitleIs(L"down 150,120 kd:k kp:k"))
        << platform::ToUtf8(m_view->GetLocationName().GetString());
    // The right button shows no menu and does not reach the page.
    Display().Click(Screen(kHtmlViewLeft + 200, kHtmlViewTop + 200), platform::MouseButton::Right);
    // The letter plays the same part for the right click: a mousedown from it would have replaced
    // the title with "down 200,200".
    Display().PressKey('M');
    EXPECT_TRUE(TitleIs(L"down 150,120 kd:k kp:k kd:m kp:m"));
    EXPECT_TRUE(m_handler.names.empty());
}

TEST_F(DuiHtmlViewCtrlX11Test, APseudoLinkReachesTheParentsHandlerWithItsFields) {
    LoadFirst();
    Click(kHtmlViewLeft + 50, kHtmlViewTop + 50);
    ASSERT_TRUE(WaitFor([&] { return !m_handler.gens.empty(); }));
    // Comparing the whole list also proves that the one click notified exactly once.
    ASSERT_EQ(m_handler.names, std::vector<std::wstring>{L"tp.html.link.gen"});
    const HtmlGenLinkInfo& gen = m_handler.gens[0];
    EXPECT_EQ(gen.first, CString(L"一"));
    // The link has a space before this field, and the expected text has none. The fourth field,
    // "y", arrives as a true flag.
    EXPECT_EQ(gen.second, platform::ToAnsi(L"二"));
    EXPECT_EQ(gen.third, platform::ToAnsi(L"三"));
    EXPECT_TRUE(gen.flag);
    EXPECT_EQ(gen.fifth, CString(L"五"));
    // The link did not navigate.
    EXPECT_EQ(std::wstring(m_view->GetLocationURL().GetString()), L"file://" + m_first);
}

TEST_F(DuiHtmlViewCtrlX11Test, APseudoLinkOfAPageFromElsewhereIsBlocked) {
    // The link is made by the script: an address holding the link itself
    // would be taken as one.
    const std::string page =
        "<title>links</title><body style='margin:0'>"
        "<a id=a style='display:block;width:100px;height:50px;background:red'></a>"
        "<div id=b style='width:100px;height:50px;background:blue'></div><script>"
        "a.href = 'x-lumora:' + String.fromCharCode(36) + 'GEN(a,b,c,Y)';"
        "b.onmousedown = () => document.title += ' clicked b'</script>";
    // Both addresses carry the same page source, so the page's origin is the only difference
    // between the cases.
    const std::wstring elsewhere = L"data:text/html;charset=utf-8," + platform::FromUtf8(page);
    const std::wstring own = m_pages.WritePage("links.html", page);
    struct Case {
        std::wstring address;
        std::size_t notified;
    };
    for (const Case& c : {Case{elsewhere, 0}, Case{own, 1}}) {
        SCOPED_TRACE(platform::ToUtf8(c.address));
        // The handler lives through both rounds, so names from one must not count in the next.
        m_handler.names.clear();
        m_view->Navigate2(c.address.c_str());
        ASSERT_TRUE(TitleIs(L"links"));
        // The link fills y 0..50 and the div below it y 50..100, so clicks at 25 and 75 hit one
        // each.
        Click(kHtmlViewLeft + 50, kHtmlViewTop + 25);
        // Input is handled in order: once the second click arrived, the
        // first link's navigation was decided.
        Click(kHtmlViewLeft + 50, kHtmlViewTop + 75);
        // The suffix is added to the loaded page's own title, so this also shows that the
        // pseudo-link did not replace the page.
        ASSERT_TRUE(TitleIs(L"links clicked b"));
        EXPECT_EQ(m_handler.names.size(), c.notified);
    }
}

TEST_F(DuiHtmlViewCtrlX11Test, AScriptClosingItsWindowLeavesTheViewOpen) {
    const std::wstring closing = m_pages.WritePage(
        "closing.html",
        "<title>open</title><body style='margin:0'><script>"
        "document.addEventListener('mousedown', () => { window.close(); document.title = 'asked'; });"
        "</script></body>");
    m_view->Navigate2(closing.c_str());
    ASSERT_TRUE(TitleIs(L"open"));
    Click(kHtmlViewLeft + 50, kHtmlViewTop + 50);
    // The script sets this title after calling window.close(), so the close request has been made
    // by the time the checks below run.
    ASSERT_TRUE(TitleIs(L"asked"));
    EXPECT_TRUE(::IsWindow(m_view->GetSafeHwnd()));
    ASSERT_TRUE(m_view->HasBrowser());
    // Loading another page shows that the view still navigates and paints, beyond merely having a
    // window.
    LoadFirst();
}

}  // namespace
