/*
 * Drives toolkit controls with injected mouse and key input and checks how they respond. Each test
 * loads an XML layout into a dialog double, then moves, clicks or types through the headless
 * display in screen coordinates. The window's handler passes the resulting messages to the
 * dialog's top-level controls. Results are read back from the events the handler double recorded,
 * from the tooltips and repaints the dialog double noted, and from the controls themselves. Both
 * logs build up during a test, so a test clears one where only later input should count.
 */
#include <gtest/gtest.h>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "ui/toolkit/ControlBase.h"

using testsupport::RecordingHandler;
using testsupport::TestDialog;

namespace {

// A window whose mouse and key messages go to the top-level controls of a
// dialog double, as the dialog does.
class ControlBaseUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_window.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            // Null while Create runs, since the dialog needs the finished window's handle, and
            // again once TearDown has reset it.
            if (m_dialog == nullptr) {
                return std::nullopt;
            }
            // Mouse messages pack client coordinates into lParam. For a key message this value
            // means nothing and goes unused.
            const CPoint point(lParam);
            const UINT flags = static_cast<UINT>(wParam);
            for (CControlBase* control : m_dialog->Controls()) {
                switch (message) {
                case WM_MOUSEMOVE: control->OnMouseMove(flags, point); break;
                case WM_LBUTTONDOWN: control->OnLButtonDown(flags, point); break;
                case WM_LBUTTONUP: control->OnLButtonUp(flags, point); break;
                case WM_LBUTTONDBLCLK: control->OnLButtonDblClk(flags, point); break;
                case WM_KEYDOWN:
                    control->OnKeyDown(static_cast<UINT>(wParam), 1, DuiModifierWordFromKeyState());
                    break;
                // The message is the same for the whole loop, so this leaves at the first control,
                // before any has been given it.
                default: return std::nullopt;
                }
            }
            // Reached after every top-level control has had the message, wherever the point lies;
            // each must do its own hit test.
            return 0;
        });
        m_hwnd = m_window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 500, 400});
        ASSERT_NE(m_hwnd, nullptr);
        m_dialog = std::make_unique<TestDialog>(m_hwnd);
        // The window's size, 500 - 100 by 400 - 100, so client and dialog coordinates agree.
        m_dialog->SetRect(0, 0, 400, 300);
        m_dialog->SetDuiHandler(&m_handler);
    }
    void TearDown() override {
        m_dialog.reset();
        HeadlessTest::TearDown();
    }
    // Dialog to screen coordinates, by the window's corner at (100, 100): (20, 70) becomes (120,
    // 170). It must change with the rectangle given to Create.
    POINT Screen(int x, int y) const { return POINT{100 + x, 100 + y}; }

    // Declaration order matters: the window holds the log's address and the dialog the handler's,
    // and members are destroyed in reverse.
    testsupport::MessageLog m_log;
    testsupport::TestWindow m_window{"dlg", &m_log};
    HWND m_hwnd = nullptr;
    RecordingHandler m_handler;
    std::unique_ptr<TestDialog> m_dialog;
};

constexpr const wchar_t* kPanelLayout =
    LR"(<layout>
    <div name="panel" pos="0,0,400,300" duimsg="mousemove">
        <button name="buy" tip="Buy now" pos="10,10,110,40" cursor="hand"/>
        <button name="sell" pos="10,60,110,90"/>
        <button name="save" shortcut="CTRL+S" pos="200,200,210,210"/>
    </div></layout>)";

TEST_F(ControlBaseUiTest, ClickReachesTheHandlerAndTheHotChildFollowsTheMouse) {
    ASSERT_EQ(m_dialog->LoadLayout(kPanelLayout), 1);
    CControlBase* panel = m_dialog->Find(L"panel");
    Display().MoveMouse(Screen(20, 20));
    EXPECT_EQ(panel->GetHotChild(), m_dialog->Find(L"buy"));
    Display().MoveMouse(Screen(20, 70));
    EXPECT_EQ(panel->GetHotChild(), m_dialog->Find(L"sell"));
    m_handler.events.clear();
    Display().Click(Screen(20, 70));
    std::vector<std::wstring> names;
    for (const auto& e : m_handler.events) {
        // Message 2 is the click; filtering keeps other recorded messages, such as those for mouse
        // moves, out of the comparison.
        if (e.message == 1 || e.message == 2) {
            names.push_back(e.name + L":" + std::to_wstring(e.message));
        }
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"sell:1", L"sell:2"}));
}

TEST_F(ControlBaseUiTest, APressCapturesTheMouseUntilRelease) {
    m_dialog->LoadLayout(kPanelLayout);
    CControlBase* panel = m_dialog->Find(L"panel");
    Display().MoveMouse(Screen(20, 20));
    Display().PressButton(Screen(20, 20));
    Display().MoveMouse(Screen(300, 150));  // outside the button, still pressed
    EXPECT_EQ(panel->GetHotChild(), m_dialog->Find(L"buy"));
    m_handler.events.clear();
    Display().ReleaseButton(Screen(300, 150));
    for (const auto& e : m_handler.events) {
        EXPECT_NE(e.message, 2u) << "released outside: no click";
    }
}

TEST_F(ControlBaseUiTest, MouseEnterAndLeaveAndTooltipOncePerEntry) {
    m_dialog->LoadLayout(LR"(<layout><div name="box" pos="10,10,110,110" duimsg="mousemove" tip="Quotes"/>
        </layout>)");
    for (int x : {20, 30, 40}) {
        Display().MoveMouse(Screen(x, 20));
    }
    Display().MoveMouse(Screen(200, 200));
    Display().MoveMouse(Screen(210, 200));
    // One 7 for each of the three moves inside the box, then a single 8 for the first move
    // outside; the move to x = 210 adds nothing.
    EXPECT_EQ(m_handler.Messages(), (std::vector<UINT>{7, 7, 7, 8}));
    ASSERT_EQ(m_dialog->tooltips.size(), 1u);
    EXPECT_EQ(m_dialog->tooltips[0].text, L"Quotes");
    EXPECT_EQ(m_dialog->tooltips[0].rect, CRect(10, 10, 110, 110));
}

TEST_F(ControlBaseUiTest, DraggableControlFollowsTheMouseAndRepaints) {
    m_dialog->LoadLayout(LR"(<layout><div name="card" pos="10,10,60,40" drag="1" duimsg="controldrag"/></layout>)");
    CControlBase* card = m_dialog->Find(L"card");
    Display().MoveMouse(Screen(20, 20));
    Display().PressButton(Screen(20, 20));
    m_dialog->repaints.clear();
    Display().MoveMouse(Screen(25, 30));
    Display().MoveMouse(Screen(35, 30));
    Display().ReleaseButton(Screen(35, 30));
    // The moves add (5, 10) and then (10, 0), so 10,10,60,40 shifts by (15, 10) and keeps its
    // size.
    EXPECT_EQ(CRect(card->GetRect()), CRect(25, 20, 75, 50));
    int drags = 0;
    for (const auto& e : m_handler.events) {
        drags += e.message == 23 ? 1 : 0;
    }
    EXPECT_EQ(drags, 2);
    ASSERT_FALSE(m_dialog->repaints.empty());
    // The last step asks for where the card was and where it is.
    EXPECT_EQ(m_dialog->repaints.back(), CRect(15, 20, 75, 50));
}

TEST_F(ControlBaseUiTest, InjectedKeysFireACtrlShortcutByTheOredModifierWord) {
    m_dialog->LoadLayout(kPanelLayout);
    // Counts over the whole test, as the events are never cleared: an unchanged count means the
    // latest key press did not fire the shortcut.
    auto clicks = [this] {
        int n = 0;
        for (const auto& e : m_handler.events) {
            n += (e.name == L"save" && e.message == 2) ? 1 : 0;
        }
        return n;
    };
    // Ctrl+Shift gives 0x11 | 0x10 = 0x11, the word of Ctrl alone.
    Display().KeyDown(VK_CONTROL);
    Display().KeyDown(VK_SHIFT);
    Display().PressKey('S');
    Display().KeyUp(VK_SHIFT);
    EXPECT_EQ(clicks(), 1);
    // Ctrl+Alt gives 0x13.
    Display().KeyDown(VK_MENU);
    Display().PressKey('S');
    Display().KeyUp(VK_MENU);
    EXPECT_EQ(clicks(), 1);
    // Ctrl is still held from the start and Alt is up, so the word is 0x11 again.
    Display().PressKey('S');
    Display().KeyUp(VK_CONTROL);
    EXPECT_EQ(clicks(), 2);
}

}  // namespace
