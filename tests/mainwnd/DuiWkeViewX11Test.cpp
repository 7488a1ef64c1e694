// The web view control inside a dialog, on the web engine under a private
// Xvfb (the dialog on the headless display): a page of the program folder
// paints into the control's buffer (PNG kept), its title and address reach
// the dialog's handler, history goes back and forward, clicks and keys on
// the view window reach the page's script, and a simplified-Chinese input
// method keeps the function keys from a view without the dialog's focus.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mainwnd/DuiWkeView.h"
#include "platform/string/Encoding.h"
#include "platform/window/Imm.h"
#include "platform/window/Window.h"
#include "support/WebControlDialogTest.h"
#include "support/WebEngineX11.h"
#include "ui/toolkit/DuiHandler.h"

namespace {

using testsupport::WebEngineX11;

// Runs web pages in a CDuiWkeView and checks them by the control's render buffer and by the title
// and address messages sent to the dialog's handler. SetUp opens the dialog, makes sure the web
// view exists, registers the recorder and writes two pages. Tests load a page, wait for its title,
// then send clicks and keys whose effect the page's script writes back into the title. Waiting on
// the recorded title therefore checks the page and the notification path together.
class PageEvents : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString&, UINT message, WPARAM wParam, LPARAM lParam) override {
        // The handler gets other dialog messages too. Only for this one does wParam tell the kind
        // of event and lParam carry its pointer.
        if (message != CDuiWkeView::kWebViewMessage) {
            return 0;
        }
        if (wParam == CDuiWkeView::kTitleChanged) {
            // lParam points to text that is copied here, so the recorded titles do not depend on
            // the sender's buffer.
            titles.emplace_back(reinterpret_cast<LPCWSTR>(lParam));
        } else if (wParam == CDuiWkeView::kUrlChanged) {
            urls.emplace_back(reinterpret_cast<LPCWSTR>(lParam));
        } else if (wParam == CDuiWkeView::kLoadingFinished) {
            std::free(reinterpret_cast<void*>(lParam));  // the receiver's
        }
        return 0;
    }
    // Gives the latest title, or an empty string before the first one has been reported, so it can
    // be polled at any time.
    std::wstring Title() const { return titles.empty() ? L"" : titles.back(); }
    std::vector<std::wstring> titles;
    std::vector<std::wstring> urls;
};

constexpr int kWkeViewLeft = 20;
constexpr int kWkeViewTop = 30;
// This is 340 - 20 from the pos in SetUp. PixelAt uses it as the length of a row, so a change to
// one without the other would read the wrong pixels.
constexpr int kWkeViewWidth = 320;

class DuiWkeViewX11Test : public testsupport::WebControlDialogTest {
protected:
    void SetUp() override {
        WebControlDialogTest::SetUp();
        if (!Ready()) {
            return;
        }
        OpenWebDialog(LR"(<wkeview name="web" pos="20,30,340,270"/>)");
        ASSERT_FALSE(HasFatalFailure());
        m_view = FindAs<CDuiWkeView>(L"web");
        ASSERT_NE(m_view, nullptr);
        // The engine tick and the pixel reads go through the web view, so a control that came up
        // without one has to stop the test here.
        ASSERT_TRUE(m_view->HasWebView());
        m_dialog->SetDuiHandler(&m_events);
        // A mousedown replaces the title and a keypress appends to it. The red block covers 0..100
        // in both directions, which puts the probe at 50,50 inside it.
        m_first =
            m_pages.WritePage("first.html",
                              "<html><head><meta charset='utf-8'><title>第一頁</title></head>"
                              "<body style='margin:0;background:#fff'>"
                              "<div style='width:100px;height:100px;background:#c81e28'></div>"
                              "<p style='font-size:24px'>台股行情</p><script>"
                              "document.addEventListener('mousedown', e => document.title = 'down ' + "
                              "e.clientX + ',' + e.clientY);"
                              "document.addEventListener('keypress', e => document.title += ' kp:' + e.key);"
                              "</script></body></html>");
        m_second = m_pages.WritePage("second.html",
                                     "<html><head><meta charset='utf-8'><title>第二頁</title></head>"
                                     "<body style='margin:0;background:#1e50c8'></body></html>");
    }

    // The message goes to the view's window and not to the dialog, and SendMessage returns only
    // when it has been handled.
    void TickEngine() override { ::SendMessageW(m_view->GetViewHwnd(), WM_TIMER, 0, 0); }
    std::uint32_t PixelAt(int x, int y) const {
        const std::uint32_t* pixels = m_view->GetRender().GetPixels();
        // Without a buffer the result has its top byte set, which a masked colour never has, so
        // Shows keeps waiting instead of matching by chance.
        return pixels == nullptr ? 0xff000000u : pixels[y * kWkeViewWidth + x] & 0xffffff;
    }
    bool Shows(std::uint32_t colour) {
        return WaitFor([&] { return PixelAt(50, 50) == colour; });
    }
    bool TitleIs(const std::wstring& title) {
        return WaitFor([&] { return m_events.Title() == title; });
    }

    PageEvents m_events;
    CDuiWkeView* m_view = nullptr;
    std::wstring m_first;
    std::wstring m_second;
};

TEST_F(DuiWkeViewX11Test, APagePaintsIntoTheControlAndReportsTitleAndAddress) {
    m_view->LoadFile(m_first.c_str());
    ASSERT_TRUE(TitleIs(L"第一頁"));
    ASSERT_TRUE(Shows(0xc81e28));
    ASSERT_FALSE(m_events.urls.empty());
    EXPECT_EQ(m_events.urls.back(), L"file://" + m_first);
    EXPECT_EQ(m_view->GetRender().GetWidth(), kWkeViewWidth);
    const std::uint32_t* raw = m_view->GetRender().GetPixels();
    // The render hands out a bare pointer, so 320 * 240 pixels are copied into a vector; the
    // picture and the count of dark pixels then come from the same state.
    const std::vector<std::uint32_t> pixels(raw, raw + kWkeViewWidth * 240);
    testsupport::WritePng("wke-view-in-dialog", pixels, kWkeViewWidth, 240);
    EXPECT_EQ(PixelAt(250, 50), 0xffffffu);
    EXPECT_GT(testsupport::CountDarkPixels(pixels, kWkeViewWidth, 0, 100, 140, 160), 40);
}

TEST_F(DuiWkeViewX11Test, GoesBackAndForwardThroughHistory) {
    m_view->LoadFile(m_first.c_str());
    ASSERT_TRUE(TitleIs(L"第一頁"));
    m_view->LoadFile(m_second.c_str());
    ASSERT_TRUE(TitleIs(L"第二頁"));
    // Waiting for blue first gives the later red its meaning: the buffer must have been painted
    // again after the step back.
    ASSERT_TRUE(Shows(0x1e50c8));
    EXPECT_TRUE(m_view->CanGoBack());
    m_view->GoBack();
    ASSERT_TRUE(TitleIs(L"第一頁"));
    EXPECT_TRUE(Shows(0xc81e28));
    EXPECT_TRUE(m_view->CanGoForward());
    m_view->GoForward();
    ASSERT_TRUE(TitleIs(L"第二頁"));
    // History moves report an address as well as a load does, so the newest entry is the second
    // page's again.
    EXPECT_EQ(m_events.urls.back(), L"file://" + m_second);
}

TEST_F(DuiWkeViewX11Test, ClicksAndKeysOnTheViewReachThePage) {
    m_view->LoadFile(m_first.c_str());
    ASSERT_TRUE(TitleIs(L"第一頁"));
    ASSERT_TRUE(Shows(0xc81e28));
    // Dialog point 50,70 must arrive as page point 30,40, which shows that the control's offset is
    // subtracted on the way.
    Click(kWkeViewLeft + 30, kWkeViewTop + 40);
    ASSERT_TRUE(TitleIs(L"down 30,40")) << platform::ToUtf8(m_events.Title());
    // Without Shift the page receives a lower-case k. It has no keydown listener, so one key adds
    // one entry.
    Display().PressKey('K');
    EXPECT_TRUE(TitleIs(L"down 30,40 kp:k")) << platform::ToUtf8(m_events.Title());
}

// A simplified-Chinese input method takes the function keys: they reach
// the page only while the view is its dialog's focus control, or when the
// keyboard has no such input method. A letter key after each shows that
// the keys before it were handled.
TEST_F(DuiWkeViewX11Test, APrcInputMethodTakesTheFunctionKeysUnlessTheViewHasTheFocus) {
    // The keyboard layout is set outside the fixture, so a destructor restores it; that also
    // happens when an assertion leaves the test early.
    struct LayoutReset {
        ~LayoutReset() { platform::SetKeyboardLayout(nullptr, L""); }
    } reset;
    const std::wstring page =
        m_pages.WritePage("keys.html",
                          "<html><head><title>keys</title></head><body><script>"
                          "document.addEventListener('keydown', e => document.title += ' ' + e.keyCode);"
                          "</script></body></html>");
    struct Case {
        std::uintptr_t layout;
        const wchar_t* description;
        bool focusControl;
        bool functionKeyReachesThePage;
    };
    // The first two cases differ only in the focus, the first and the last only in the layout, so
    // each condition is seen to decide by itself.
    const Case cases[] = {
        {0xE00E0804, L"中文 (简体) - 微软拼音", false, false},
        {0xE00E0804, L"中文 (简体) - 微软拼音", true, true},
        {0x04090409, L"", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.layout << " focus " << c.focusControl);
        platform::SetKeyboardLayout(reinterpret_cast<HKL>(c.layout), c.description);
        m_view->LoadFile(page.c_str());
        // The previous case ended with a title like "keys 115 65", so this exact match can come
        // only from the fresh load, with no key codes left over.
        ASSERT_TRUE(TitleIs(L"keys"));
        Click(kWkeViewLeft + 30, kWkeViewTop + 40);  // the page's keyboard focus
        // Set after the click, so that the case's choice holds whatever the click did to the
        // dialog's focus control.
        m_dialog->SetFocusControl(c.focusControl ? m_view : nullptr);
        const HWND view = m_view->GetViewHwnd();
        // The keys go straight to the view's window, so the dialog's own key routing has no part
        // in the result. The key-up's lParam has its two top bits set, as Windows does for a key
        // that was down and is being released.
        for (const UINT key : {static_cast<UINT>(VK_F4), static_cast<UINT>('A')}) {
            ::SendMessageW(view, WM_KEYDOWN, key, 1);
            ::SendMessageW(view, WM_KEYUP, key, 0xC0000001);
        }
        // 65 is the key code of A and 115 that of F4. Once 65 is there, a missing 115 means that
        // F4 was withheld and not merely late.
        ASSERT_TRUE(WaitFor([&] { return m_events.Title().ends_with(L" 65"); }))
            << platform::ToUtf8(m_events.Title());
        EXPECT_EQ(m_events.Title().find(L" 115") != std::wstring::npos, c.functionKeyReachesThePage)
            << platform::ToUtf8(m_events.Title());
    }
}

// The input method's candidates show below the page's caret: the caret
// rectangle comes from the engine's editing position inside the field.
TEST_F(DuiWkeViewX11Test, CandidateWindowGoesBelowThePagesCaret) {
    // The field has no border or padding, so its text line spans x 60..260 and y 80..104 in the
    // view, the numbers behind the bounds below. Its title changes first to "focus" and then to
    // the typed value, which gives the test something to wait for at each step.
    const std::wstring page = m_pages.WritePage(
        "field.html",
        "<html><head><meta charset='utf-8'><title>欄位</title></head><body style='margin:0'>"
        "<input id='code' style='position:absolute;left:60px;top:80px;width:200px;height:24px;"
        "font-size:16px;border:0;padding:0' onfocus='document.title = \"focus\"' oninput='document.title = "
        "this.value'></body></html>");
    m_view->LoadFile(page.c_str());
    ASSERT_TRUE(TitleIs(L"欄位"));
    Click(kWkeViewLeft + 70, kWkeViewTop + 90);
    ASSERT_TRUE(TitleIs(L"focus"));
    // The digits move the caret away from the field's left edge, so a rectangle that ignored the
    // editing position would be noticed.
    Display().TypeText(L"2330");
    ASSERT_TRUE(TitleIs(L"2330")) << platform::ToUtf8(m_events.Title());
    Display().Compose(L"ㄊ");
    const std::optional<RECT> caret = Display().InputMethodCaret();
    ASSERT_TRUE(caret.has_value()) << "the input method was never told where the text goes";
    // The caret is reported in screen coordinates; subtracting the view's client origin makes it
    // comparable with the page's layout.
    POINT origin{0, 0};
    ClientToScreen(m_view->GetViewHwnd(), &origin);
    // After four digits in the field, inside its line.
    EXPECT_GT(caret->left - origin.x, 70);
    EXPECT_LT(caret->left - origin.x, 260);
    // The vertical bounds are the field's 80 and 104 with two pixels of tolerance on either side.
    EXPECT_GE(caret->top - origin.y, 78);
    EXPECT_LE(caret->bottom - origin.y, 106);
    // A rectangle without height could pass the bounds above, so its height is checked separately.
    EXPECT_GT(caret->bottom, caret->top);
    // Ends the composition without inserting text, so none is left open when the fixture is torn
    // down.
    Display().CommitComposition(L"");
}

}  // namespace
