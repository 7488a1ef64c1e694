// Text labels and scroll bars in a headless window painted as a dialog
// paints them: the wheel scrolls a tall label, hovering recolours a label,
// and the window is kept as TextAndScroll.png in the build folder for a
// person to look at.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/display/Surface.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/ColourProbes.h"
#include "support/ControlTestDoubles.h"
#include "support/HeadlessTest.h"
#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/DuiText.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::Blue;
using testsupport::Green;
using testsupport::Red;

namespace {

// BarCell paints state 1 with this value and the test counts pixels that equal it exactly, so both
// sides share the one constant. The other bar colours must stay different from it, or the thumb
// counts would include them.
constexpr std::uint32_t kScrollThumb = 0xFF9AA7BDu;
// All channels are 246, which fails each of the four colour probes in the test, so bare paper is
// never counted as text.
constexpr COLORREF kDialogPaper = RGB(246, 246, 246);

// A dialog double that keeps a captured control and turns repaint requests
// into window invalidation, marking the asking control for re-rendering.
class PaintingDialog : public testsupport::TestDialog {
public:
    using TestDialog::TestDialog;
    void SetCapturedControl(CControlBase* control) override { captured = control; }
    // The rectangle is passed on in client coordinates. InvalidateRect only queues the repaint;
    // the controls are drawn when the window next handles WM_PAINT.
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override {
        if (update && child != nullptr) {
            child->SetUpdate(FALSE);
        }
        const RECT rc{left, top, right, bottom};
        ::InvalidateRect(GetDialogHWND(), &rc, FALSE);
        return 1;
    }
    CControlBase* captured = nullptr;
};

// Cells of a bar image: the state column (vertical) or row (horizontal)
// picks the colour; the caps get rounded ends.
std::uint32_t BarCell(int state, int along, int across) {
    // Indexed by state, which must stay within 0 to 3; the bar images guarantee it by being four
    // 12-pixel cells long on the state axis.
    const std::uint32_t colours[] = {0xFFE4E7ECu, kScrollThumb, 0xFF7486A6u, 0xFF4F6287u};
    // Cuts a transparent 2 x 2 notch from each corner of a 12 x 12 cell: along 1, across 11 is
    // cut, while along 5 is never cut whatever across is.
    const bool corner = (along < 2 || along > 9) && (across < 2 || across > 9);
    return corner ? 0x00000000u : colours[state];
}

// Three rows of 12 hold cap, middle and cap. The middle row passes a fixed along of 5, so it keeps
// square edges and every line of it is alike. Pixel (17, 20) is in row 1 and column 1, giving
// state 1 and the thumb colour.
test::Bytes VerticalBarImage() {
    return test::MakePng(48, 36, [](int x, int y) {
        const int row = y / 12;
        const int along = row == 0 ? y % 12 : (row == 2 ? y % 12 : 5);
        return BarCell(x / 12, along, x % 12);
    });
}

// The same cells with the axes exchanged: x runs along the bar and y / 12 picks the state, so
// pixel (17, 14) has along 5 and state 1.
test::Bytes HorizontalBarImage() {
    return test::MakePng(36, 48, [](int x, int y) {
        const int column = x / 12;
        const int along = column == 1 ? 5 : x % 12;
        return BarCell(y / 12, along, y % 12);
    });
}

// Four 14 x 14 arrow frames (normal, hover, pressed, disabled) with a
// triangle pointing the given way: 0 up, 1 down, 2 left, 3 right.
test::Bytes ArrowImage(int direction) {
    return test::MakePng(56, 14, [direction](int x, int y) -> std::uint32_t {
        const std::uint32_t faces[] = {0xFFE4E7ECu, 0xFFD0D6E0u, 0xFFB8C2D2u, 0xFFF0F0F0u};
        const int frame = x / 14;
        int u = x % 14;
        int v = y;
        // Only the upward triangle is described below; the other directions map their pixels onto
        // it. The swap must come before the flip, because for direction 3 the flipped value has to
        // be the one taken from x. There, x 9, y 7 becomes u 7, v 9 and then v 4, the tip, so the
        // tip lies on the right.
        if (direction >= 2) {
            std::swap(u, v);
        }
        if (direction == 1 || direction == 3) {
            v = 13 - v;
        }
        // The triangle grows from one pixel at v 4 to eleven pixels, u 2 to 12, at v 9.
        const bool ink = v >= 4 && v <= 9 && std::abs(u - 7) <= v - 4;
        return ink ? 0xFF505A6Au : faces[frame];
    });
}

// The labels name their face: the toolkit's default face is the user's
// general font, which no plug-in sets here.
constexpr const wchar_t* kLabelsLayout =
    LR"(<layout>
  <text fontname="微軟正黑體" name="quote" fontwidth="18" pos="10,10,500,36"
        title="hidden &lt;#D03030&gt;▲ 2330 台積電 +1.5%  &lt;#208040&gt;▼ 2317 鴻海 -0.8%"/>
  <text fontname="微軟正黑體" name="order" fontwidth="18" crtext="FF303030" crshadow="FFC8C8C8" mask="2330" pos="10,44,500,70"
        title="委託 2330 成交 1000 股"/>
  <text fontname="微軟正黑體" name="wrap" fontwidth="14" crback="FFFFF4D0" crtext="FF404040" pos="10,80,200,176"
        title="Market open: volumes rising across all sectors, with the electronics index leading the gains."/>
  <text fontname="微軟正黑體" name="news" fontwidth="14" crtext="FF202020" normal_scroll_skin="1" pos="220,80,400,176"/>
  <scrollv name="v" maxrange="1000" curpos="300" image="skins\scrollv.png"
           upimg="skins\up.png" downimg="skins\down.png" pos="420,80,432,280"/>
  <scrollh name="h" maxrange="1000" curpos="600" image="skins\scrollh.png"
           leftimg="skins\left.png" rightimg="skins\right.png" pos="10,190,400,202"/>
  <text fontname="微軟正黑體" name="hover" fontwidth="16" crtext="FF202020" crhover="FF1060D0" pos="10,215,400,240"
        title="The pointer over this line turns it blue"/>
</layout>)";

class DuiTextUiTest : public testsupport::HeadlessTest {
protected:
    // The image files are written first, because the layout loaded near the end refers to them by
    // path. The window comes before the dialog, which needs its handle.
    void SetUp() override {
        HeadlessTest::SetUp();
        m_folder.MakeFolder("Log");
        m_folder.Write("skins/scrollv.png", test::AsString(VerticalBarImage()));
        m_folder.Write("skins/scrollh.png", test::AsString(HorizontalBarImage()));
        // The order matches ArrowImage's direction codes, since the loop index serves as both.
        const char* arrows[] = {"up", "down", "left", "right"};
        for (int i = 0; i < 4; ++i) {
            m_folder.Write(std::string("skins/") + arrows[i] + ".png", test::AsString(ArrowImage(i)));
        }
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root>
<res type="img" name="IDB_SCROLL_V_NORMAL" file="skins\scrollv.png"/>
<res type="img" name="IDB_SCROLL_ARROW_UP" file="skins\up.png"/>
<res type="img" name="IDB_SCROLL_ARROW_DOWN" file="skins\down.png"/>
</root>
)");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");

        m_window.SetHandler(
            [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                // Creating the window can already send messages, before the dialog exists. The
                // same check covers teardown, when the dialog has been reset.
                if (m_dialog == nullptr) {
                    return std::nullopt;
                }
                return Handle(hwnd, message, wParam, lParam);
            });
        // The corners give a 520 x 300 window, the size handed to the dialog below. A popup
        // without a border has its client area at the window's own origin, which Screen relies on.
        m_hwnd = m_window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 620, 400});
        ASSERT_NE(m_hwnd, nullptr);
        m_dialog = std::make_unique<PaintingDialog>(m_hwnd);
        m_dialog->SetRect(0, 0, 520, 300);
        // Five labels and two standalone scroll bars; the news label's own bar is not part of this
        // count.
        ASSERT_EQ(m_dialog->LoadLayout(kLabelsLayout), 7);
        ::InvalidateRect(m_hwnd, nullptr, FALSE);
        // Delivers the queued paint, so each test starts with a window that has been drawn once.
        Display().RunUntilIdle();
    }
    void TearDown() override {
        m_dialog.reset();
        HeadlessTest::TearDown();
    }

    std::optional<LRESULT> Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        const UINT flags = static_cast<UINT>(wParam);
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT paint;
                BeginPaint(hwnd, &paint);
                CDC dc;
                // The device context belongs to BeginPaint. It is detached again before EndPaint
                // so that the CDC destructor does not delete it.
                dc.Attach(paint.hdc);
                RECT client;
                GetClientRect(hwnd, &client);
                dc.FillSolidRect(&client, kDialogPaper);
                for (CControlBase* control : m_dialog->Controls()) {
                    control->SetUpdate(FALSE);  // the background under every control was just repainted
                    control->Draw(dc, CRect(client));
                }
                dc.Detach();
                EndPaint(hwnd, &paint);
                return 0;
            }
            case WM_MOUSEMOVE:
                // Every control sees every move, not just the one under the pointer, so a control
                // the pointer has left can also notice it.
                for (CControlBase* control : m_dialog->Controls()) {
                    control->OnMouseMove(flags, CPoint(lParam));
                }
                return 0;
            case WM_MOUSEWHEEL: {
                // Wheel messages carry screen coordinates, unlike mouse moves, so the point is
                // converted before the controls compare it with their rectangles.
                POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ScreenToClient(hwnd, &point);
                // A delta of -120 gives -1, sent as direction 1 with one step; 240 gives direction
                // 0 with two steps. The first control that accepts the scroll ends the loop.
                const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / 120;
                for (CControlBase* control : m_dialog->Controls()) {
                    if (control->OnScroll(TRUE, notches <= 0 ? 1 : 0, point,
                                          static_cast<UINT>(std::abs(notches)))) {
                        break;
                    }
                }
                return 0;
            }
            default:
                return std::nullopt;
        }
    }
    // Turns client coordinates into screen ones using the window's origin of 100, 100; it must
    // change together with the rectangle in SetUp.
    POINT Screen(int x, int y) const { return POINT{100 + x, 100 + y}; }
    // Pixels of the window inside the rectangle for which the test holds.
    int CountIn(const platform::Surface& surface, const RECT& rect,
                const std::function<bool(std::uint32_t)>& test) const {
        // The right and bottom edges are excluded, as usual for a RECT.
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                count += test(surface.Pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    // Yields null when the named control is not a text label.
    CDuiText* Text(const wchar_t* name) { return dynamic_cast<CDuiText*>(m_dialog->Find(name)); }

    ToolkitProgramFolder m_folder;
    // Declared before the window, which holds its address, so that it is destroyed after it.
    testsupport::MessageLog m_log;
    testsupport::TestWindow m_window{"dlg", &m_log};
    HWND m_hwnd = nullptr;
    std::unique_ptr<PaintingDialog> m_dialog;
};

TEST_F(DuiTextUiTest, WheelScrollsTheTallLabelAndTheWindowIsKeptForALook) {
    CDuiText* news = Text(L"news");
    std::wstring lines;
    // Twelve lines are meant to overflow a label 96 pixels high, which is what makes its scroll
    // bar visible. The times run from 09:11 to 09:22.
    for (int i = 1; i <= 12; ++i) {
        lines += L"09:" + std::to_wstring(10 + i) + L" 新聞快訊 第 " + std::to_wstring(i) + L" 則\n";
    }
    news->SetTitle(lines.c_str());
    Display().RunUntilIdle();
    CDuiScrollVertical* bar = news->GetScrollBar();
    ASSERT_TRUE(bar->GetVisible());
    // The bar takes the rightmost 10 pixels of the label, 390 to 400, over its full height.
    EXPECT_EQ(CRect(bar->GetRect()), CRect(390, 80, 400, 176));
    const platform::Surface top = Display().Capture(m_hwnd);

    Display().MoveMouse(Screen(300, 120));
    Display().Wheel(Screen(300, 120), -120);
    Display().Wheel(Screen(300, 120), -120);
    // Two notches down from the top reach 80, so each notch moves 40.
    EXPECT_EQ(bar->GetScrollCurrentPos(), 80);
    const platform::Surface scrolled = Display().Capture(m_hwnd);
    // Stops at 390, short of the bar, so a moving thumb cannot pass for moving text.
    const RECT textArea{220, 80, 390, 176};
    int changed = 0;
    for (int y = textArea.top; y < textArea.bottom; ++y) {
        for (int x = textArea.left; x < textArea.right; ++x) {
            changed += top.Pixel(x, y) != scrolled.Pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 100) << "the text moved";

    // This point lies in the hover label, and the pointer stays there so that the pictures taken
    // below show the hover colour.
    Display().MoveMouse(Screen(60, 228));
    EXPECT_EQ(Text(L"hover")->GetHoverState(), 1);
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "TextAndScroll.png").string();
    // Saved before the colour checks, so the picture is there to look at even when one of them
    // fails.
    ASSERT_TRUE(Display().CaptureToPng(m_hwnd, path)) << path;

    const platform::Surface shot = Display().Capture(m_hwnd);
    // The probes accept ranges because glyph edges blend with the background. The quote's D03030
    // (208, 48, 48) passes this one and its 208040 (32, 128, 64) passes the next.
    auto reddish = [](std::uint32_t p) { return Red(p) > 150 && Green(p) < 100 && Blue(p) < 100; };
    auto greenish = [](std::uint32_t p) { return Green(p) > 90 && Red(p) < 90 && Blue(p) < 110; };
    auto orange = [](std::uint32_t p) {
        return Red(p) > 180 && Green(p) > 70 && Green(p) < 170 && Blue(p) < 90;
    };
    // The hover colour 1060D0 has blue 208 and red 16 and passes; the label's normal 202020 does
    // not.
    auto blueish = [](std::uint32_t p) { return Blue(p) > 150 && Red(p) < 90; };
    EXPECT_GT(CountIn(shot, RECT{10, 10, 500, 36}, reddish), 20) << "first segment";
    EXPECT_GT(CountIn(shot, RECT{10, 10, 500, 36}, greenish), 20) << "second segment";
    EXPECT_GT(CountIn(shot, RECT{10, 44, 500, 70}, orange), 20) << "the mask";
    // Near the lower right corner of the wrapped label, away from its text, so the fill can be
    // compared exactly.
    EXPECT_EQ(shot.Pixel(195, 170), 0xFFFFF4D0u) << "back colour";
    EXPECT_GT(CountIn(shot, RECT{420, 80, 432, 280}, [](std::uint32_t p) { return p == kScrollThumb; }), 100)
        << "standalone vertical thumb";
    EXPECT_GT(CountIn(shot, RECT{10, 190, 400, 202}, [](std::uint32_t p) { return p == kScrollThumb; }), 100)
        << "horizontal thumb";
    // The threshold is lower than for the standalone bars because this bar is smaller, 10 x 96
    // against 12 x 200 for the vertical one.
    EXPECT_GT(CountIn(shot, RECT{390, 80, 400, 176}, [](std::uint32_t p) { return p == kScrollThumb; }), 50)
        << "the label's own thumb";
    EXPECT_GT(CountIn(shot, RECT{10, 215, 400, 240}, blueish), 20) << "hover colour";
}

}  // namespace
