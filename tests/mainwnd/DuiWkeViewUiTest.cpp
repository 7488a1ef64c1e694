// The web view control where the web engine cannot start (no display): the
// control stays without a view, every operation does nothing, and placing
// or painting it neither fails nor creates a window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "mainwnd/DuiWkeView.h"

namespace {

TEST(DuiWkeViewUiTest, WithoutAnEngineEveryOperationIsANoOp) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    CDuiWkeView view(nullptr, nullptr);
    EXPECT_EQ(view.SetAttribute(L"url", L"https://example.invalid/", FALSE), 0);
    EXPECT_EQ(view.SetAttribute(L"url", L"", FALSE), E_FAIL);
    EXPECT_EQ(view.SetAttribute(L"transparent", L"true", FALSE), 0);
    EXPECT_EQ(view.SetAttribute(L"delaycreate", L"", TRUE), E_FAIL);

    view.SetControlRect(0, 0, 200, 100);
    EXPECT_FALSE(view.HasWebView());
    EXPECT_EQ(view.GetViewHwnd(), nullptr);
    view.LoadUrl(L"file://page.html");
    view.LoadHtml(L"<p>x</p>");
    view.GoBack();
    view.GoForward();
    view.StopLoading();
    EXPECT_FALSE(view.CanGoBack());
    EXPECT_FALSE(view.CanGoForward());
    EXPECT_TRUE(view.Reload());
    EXPECT_FALSE(view.OnControlTimer());
    EXPECT_EQ(view.GetRender().GetPixels(), nullptr);
    // The URL given before creation is kept for the view's creation.
    EXPECT_EQ(view.GetUrl(), CString(L"https://example.invalid/"));
}

}  // namespace
