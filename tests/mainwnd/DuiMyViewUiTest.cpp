// The view host and the price dialog's handler: views asked of the sources
// in order, the two lists of hosts and windows, views that close
// themselves, drags, and the price dialog's placement.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mainwnd/DialogPrice.h"
#include "mainwnd/DuiMyView.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "support/HostedTestWindow.h"

namespace {

using testsupport::HostedTestWindow;

// Checks how CDuiMyView gets a window from the registered view sources, lists it beside its host,
// shows or hides it and ends it, and how CDialogPrice places its dialog. SetUp registers two
// sources that note each request in m_asked before they accept or decline it. MakeHost sets a
// host's attributes and initialises it, and the test then compares the static lists, the window's
// state and the recorded requests. The sources are shared static state that points back into the
// fixture, so TearDown has to clear them.
class DuiMyViewUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        // Defines the string that the parameter "[LIST]" refers to; a source is then asked with
        // "1201" instead of the bracketed name.
        WriteIndex("<res type=\"str\" name=\"LIST\" value=\"1201\"/>\n");
        ASSERT_NE(OpenDialog(L"<dlg width=\"500\" height=\"300\" crbk=\"FFFFFF\"/>"), nullptr);
        // Two sources: the first knows "quote" views, the second "trade" views.
        for (const wchar_t* kind : {L"quote", L"trade"}) {
            CDuiMyView::AddViewSource([this, kind](CWnd* parent, const CString& type,
                                                   const CString& param) -> CWnd* {
                // The request is noted before the type is looked at, so a source that declines
                // still appears in the expected list.
                m_asked.push_back(std::wstring(kind) + L":" + type.GetString() + L":" + param.GetString());
                // The type has to begin with the kind: "quote.list" gives 0 for "quote", while
                // "trade.order" gives -1 and is declined.
                if (type.Find(kind) != 0) {
                    return nullptr;
                }
                if (!m_dialogOfItsOwn) {
                    EXPECT_EQ(parent, static_cast<CWnd*>(m_dialog));
                }
                // The fixture keeps no pointer to the window. It normally goes with its host; a
                // host with user_delete set to "1" only asks it to close, and the test then
                // deletes it.
                return new HostedTestWindow(parent->GetSafeHwnd(), RECT{0, 0, 5, 5}, RGB(0, 120, 200));
            });
        }
    }
    void TearDown() override {
        // Each source holds this fixture's pointer, so one left registered could be called by a
        // later test after the fixture is gone.
        CDuiMyView::ClearViewSources();
        ContainerDialogTest::TearDown();
    }
    // The host is built directly and not from a dialog's XML, so the caller's unique_ptr owns it
    // and a test can choose the moment it is destroyed.
    std::unique_ptr<CDuiMyView> MakeHost(const wchar_t* type, const wchar_t* param = L"",
                                         const wchar_t* userDelete = L"") {
        auto host = std::make_unique<CDuiMyView>(m_dialog->GetSafeHwnd(), m_dialog);
        host->SetAttribute(L"pos", L"10,10,210,110", TRUE);
        EXPECT_EQ(host->SetAttribute(L"type", type, TRUE), 1);
        EXPECT_EQ(host->SetAttribute(L"param", param, TRUE), 1);
        EXPECT_EQ(host->SetAttribute(L"user_delete", userDelete, TRUE), 1);
        EXPECT_EQ(host->OnInit(), 1);
        return host;
    }

    std::vector<std::wstring> m_asked;
    bool m_dialogOfItsOwn = false;  // a test's own dialog is the views' parent
};

TEST_F(DuiMyViewUiTest, ViewsComeFromTheFirstSourceThatKnowsTheTypeAndAreListedWithTheirHosts) {
    struct Case {
        const wchar_t* type;
        const wchar_t* param;
        std::vector<std::wstring> asked;
        bool hosted;
    };
    // The second source is asked only after the first has declined: "quote.list" leaves one
    // request, "trade.order" two. "news" also leaves two, but nobody accepts it and the host stays
    // without a window.
    const Case cases[] = {
        {L"quote.list", L"[LIST]", {L"quote:quote.list:1201"}, true},
        {L"trade.order", L"2330", {L"quote:trade.order:2330", L"trade:trade.order:2330"}, true},
        {L"news", L"", {L"quote:news:", L"trade:news:"}, false},
    };
    // The hosts stay alive across the cases, so the static lists grow and the newest entry is the
    // last one.
    std::vector<std::unique_ptr<CDuiMyView>> hosts;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CStringA(c.type).GetString()));
        m_asked.clear();
        hosts.push_back(MakeHost(c.type, c.param));
        EXPECT_EQ(m_asked, c.asked);
        CDuiMyView* host = hosts.back().get();
        EXPECT_EQ(host->GetNativeWnd() != nullptr, c.hosted);
        if (c.hosted) {
            EXPECT_TRUE(::IsWindowVisible(host->GetNativeHwnd()));
        }
        EXPECT_EQ(CDuiMyView::GetViewHosts().back(), host);
        // The two lists run in parallel: the "news" host has an entry here too, a null one, so
        // that an index means the same host in both.
        EXPECT_EQ(CDuiMyView::GetHostedWindows().back(), host->GetNativeWnd());
    }
    EXPECT_EQ(hosts[0]->GetParam(), CString(L"1201"));  // substituted
    EXPECT_TRUE(hosts[0]->IsClassName(L"myview"));
    EXPECT_TRUE(hosts[0]->IsClassName(L"nativewnd"));
    EXPECT_EQ(CDuiMyView::FindHostOfWindow(hosts[1]->GetNativeHwnd()), hosts[1].get());
    EXPECT_EQ(CDuiMyView::FindHostOfWindow(m_dialog->GetSafeHwnd()), nullptr);

    // Destroying the first host keeps the others' windows at their positions.
    hosts.erase(hosts.begin());
    // The "trade.order" host moves from index 1 to 0 and the "news" host from 2 to 1, in both
    // lists alike.
    ASSERT_EQ(CDuiMyView::GetViewHosts().size(), 2u);
    EXPECT_EQ(CDuiMyView::GetViewHosts()[0], hosts[0].get());
    EXPECT_EQ(CDuiMyView::GetHostedWindows()[0], hosts[0]->GetNativeWnd());
    EXPECT_EQ(CDuiMyView::GetHostedWindows()[1], nullptr);
    hosts.clear();
    EXPECT_TRUE(CDuiMyView::GetViewHosts().empty());
    EXPECT_TRUE(CDuiMyView::GetHostedWindows().empty());
}

TEST_F(DuiMyViewUiTest, AViewInAHiddenPanelStaysHiddenUntilThePanelShows) {
    // The main window's order bar starts hidden: its view must not cover
    // the status bar under it.
    m_dialogOfItsOwn = true;
    // Only the surrounding bar has show="0"; the view inside has no such attribute, so its hidden
    // state must come from its parent. The views are created while the dialog opens, so the flag
    // for the source's parent check has to be set before this call.
    ASSERT_NE(OpenDialog(L"<dlg width=\"500\" height=\"300\" crbk=\"FFFFFF\"><body>"
                         L"<div name=\"bar\" pos=\"0,200,-0,-0\" show=\"0\">"
                         L"<myview name=\"hidden.view\" pos=\"0,0,-0,-0\" type=\"trade.order\"/></div>"
                         L"<myview name=\"shown.view\" pos=\"0,0,-0,190\" type=\"quote.main\"/>"
                         L"</body></dlg>"),
              nullptr);
    auto* hidden = FindAs<CDuiMyView>(L"hidden.view");
    auto* shown = FindAs<CDuiMyView>(L"shown.view");
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(shown, nullptr);
    // The window must exist although it is hidden; IsWindowVisible is false for a null handle as
    // well, and the check below would then prove nothing.
    ASSERT_NE(hidden->GetNativeHwnd(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(hidden->GetNativeHwnd()));
    EXPECT_TRUE(::IsWindowVisible(shown->GetNativeHwnd()));
    // A drag over the page ends without showing it either.
    hidden->OnDragStart();
    hidden->OnDragEnd();
    EXPECT_FALSE(::IsWindowVisible(hidden->GetNativeHwnd()));
    Find(L"bar")->SetControlVisible(TRUE);
    // Lets pending messages run before the window's visibility is read.
    Display().RunUntilIdle();
    EXPECT_TRUE(::IsWindowVisible(hidden->GetNativeHwnd()));
}

TEST_F(DuiMyViewUiTest, AViewThatDeletesItselfIsAskedToCloseWhenItsHostGoes) {
    struct Case {
        const wchar_t* userDelete;
        bool closes;
    };
    for (const Case& c : {Case{L"1", true}, Case{L"", false}, Case{L"0", false}}) {
        auto host = MakeHost(L"quote.list", L"", c.userDelete);
        // The pointer is taken while the host lives. In the cases where the host destroys the
        // window it dangles after the reset, so those look only at the handle and the count of
        // living windows.
        auto* window = static_cast<HostedTestWindow*>(host->GetNativeWnd());
        ASSERT_NE(window, nullptr);
        const HWND handle = window->GetSafeHwnd();
        // Counted with this window included, so its destruction must leave exactly one fewer.
        const int alive = HostedTestWindow::Alive();
        host.reset();
        Display().RunUntilIdle();
        if (c.closes) {
            // Only asked: the view's own object ends it.
            EXPECT_TRUE(::IsWindow(handle));
            ASSERT_EQ(window->Messages().size(), 1u);
            EXPECT_EQ(window->Messages()[0].message, static_cast<UINT>(WM_CLOSE));
            // The host has given the window up, so the test has to delete it or it would stay
            // behind for the next case.
            delete window;
        } else {
            EXPECT_FALSE(::IsWindow(handle));
            EXPECT_EQ(HostedTestWindow::Alive(), alive - 1);
        }
    }
}

TEST_F(DuiMyViewUiTest, TheViewHidesWhileSomethingIsDraggedOverThePage) {
    auto host = MakeHost(L"trade.order");
    const HWND view = host->GetNativeHwnd();
    host->OnDragStart();
    EXPECT_FALSE(::IsWindowVisible(view));
    // Nothing around this host is hidden, so the end of the drag brings its window back, unlike
    // the view in the hidden bar.
    host->OnDragEnd();
    EXPECT_TRUE(::IsWindowVisible(view));
}

TEST_F(DuiMyViewUiTest, ThePriceDialogMovesToItsRectangleUnlessItIsEmpty) {
    struct Case {
        RECT rect;
        RECT expected;
    };
    // The dialog's present rectangle is measured and not assumed, as it is the expected result
    // wherever the handler must leave the dialog alone.
    RECT initial{};
    m_dialog->GetWindowRect(&initial);
    const Case cases[] = {
        {RECT{100, 120, 600, 420}, RECT{100, 120, 600, 420}},
        {RECT{0, 0, 0, 0}, initial},
        {RECT{300, 300, 200, 400}, initial},  // right before left: empty
    };
    for (const Case& c : cases) {
        // Puts the dialog back first; otherwise the first case would leave it at 100,120 and the
        // cases that expect no move would fail.
        m_dialog->MoveWindow(&initial, TRUE);
        CDialogPrice handler(m_dialog, L"2330", c.rect);
        handler.OnInit();
        RECT now{};
        m_dialog->GetWindowRect(&now);
        EXPECT_EQ(now.left, c.expected.left);
        EXPECT_EQ(now.top, c.expected.top);
        EXPECT_EQ(now.right, c.expected.right);
        EXPECT_EQ(now.bottom, c.expected.bottom);
        // The handler answers the close button's message with 0, and the stock code given at
        // construction can still be read afterwards.
        EXPECT_EQ(handler.OnDuiMessage(1, L"button.close", 2, 0, 0), 0);
        EXPECT_EQ(handler.GetStock(), CString(L"2330"));
    }
}

}  // namespace
