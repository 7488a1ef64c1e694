// ActiveX hosting on the web engine under a private Xvfb (the dialog on the
// headless display): the "webbrowser" element shows a page of the program
// folder in its host window (PNG kept), its events reach the dialog's
// handler as control messages when "invoke" is enabled, and an element of an
// unknown class stays an empty area.
#include <gtest/gtest.h>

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

class EventHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString&, UINT message, WPARAM wParam, LPARAM) override {
        if (message == DISPID_DOCUMENTCOMPLETE || message == DISPID_TITLECHANGE) {
            events.emplace_back(message, reinterpret_cast<WebBrowserEventArgs*>(wParam)->text.GetString());
        }
        return 0;
    }
    std::vector<std::pair<UINT, std::wstring>> events;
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
            HWND host = m_browser->GetHostedWindow();
            HWND page = host != nullptr ? ::GetWindow(host, GW_CHILD) : nullptr;
            if (page != nullptr) {
                ::SendMessageW(page, WM_TIMER, CHtmlView::kEngineTimerId, 0);
            }
            Display().RunUntilIdle();
        });
    }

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
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& event : m_handler.events) {
            if (event.first == DISPID_DOCUMENTCOMPLETE) {
                return true;
            }
        }
        return false;
    }));
    bool titled = false;
    for (const auto& [id, text] : m_handler.events) {
        if (id == DISPID_DOCUMENTCOMPLETE) {
            EXPECT_EQ(text, L"file://" + page);
        }
        titled = titled || (id == DISPID_TITLECHANGE && text == L"公告");
    }
    EXPECT_TRUE(titled);
    EXPECT_EQ(std::wstring(m_browser->GetBrowser()->GetLocationURL().GetString()), L"file://" + page);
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
