// Scroll bars driven through a headless window: dragging the thumb (also
// outside the bar, through the dialog's captured control), arrow clicks,
// paging presses, hover states, and the positions reported to the parent.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/ControlTestDoubles.h"
#include "support/HeadlessTest.h"
#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Sends mouse input through a real message path: the display double produces window messages, the
// window handler passes them to the controls of a dialog double, and the bars answer with
// notifications and capture requests that the dialog records. Tests then compare the recorded
// positions, end reports and captures with values worked out from the bar geometry. The handler
// and the dialog share the captured control, which lets a drag go on outside the bar. Coordinates
// in the tests are relative to the dialog and are shifted to the screen before use.
struct Reported {
    UINT id;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A dialog double that keeps a captured control as the dialog does and
// records the events of its top-level controls.
class CapturingDialog : public testsupport::TestDialog {
public:
    using TestDialog::TestDialog;
    // A null control is a release and is recorded as well, so captures shows the full sequence of
    // taking and giving back.
    void SetCapturedControl(CControlBase* control) override {
        captured = control;
        captures.push_back(control);
    }
    // Records first and then passes the event on, so the base double still handles it as usual.
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override {
        reported.push_back({childId, message, wParam, lParam});
        return TestDialog::OnMessage(childId, message, wParam, lParam);
    }
    // Picks out the positions from the change notifications in the order sent, leaving out end
    // reports, so each kind can be compared on its own.
    std::vector<WPARAM> Positions() const {
        std::vector<WPARAM> list;
        for (const Reported& r : reported) {
            if (r.message == MSG_SCROLL_CHANGE) {
                list.push_back(r.wParam);
            }
        }
        return list;
    }
    std::vector<LPARAM> Ends() const {
        std::vector<LPARAM> list;
        for (const Reported& r : reported) {
            if (r.message == MSG_SCROLL_END) {
                list.push_back(r.lParam);
            }
        }
        return list;
    }

    // The controls that took the capture (releases left out).
    std::vector<CControlBase*> Captors() const {
        std::vector<CControlBase*> list;
        for (CControlBase* control : captures) {
            if (control != nullptr) {
                list.push_back(control);
            }
        }
        return list;
    }

    CControlBase* captured = nullptr;
    std::vector<CControlBase*> captures;
    std::vector<Reported> reported;
};

// "pos" stands last in each tag so that the automatic page is computed with the range already set.
// The idle bar is 300 high with a maximum of 100, so its page covers the range and it stays
// inactive.
constexpr const wchar_t* kScrollBarsLayout =
    LR"(<layout>
    <scrollv name="v" maxrange="1000" rowrange="20" image="skins\scrollv.png"
             upimg="skins\arrow.png" downimg="skins\arrow.png" pos="300,20,312,320"/>
    <scrollh name="h" maxrange="1000" image="skins\scrollh.png"
             leftimg="skins\arrow.png" rightimg="skins\arrow.png" pos="20,330,280,342"/>
    <scrollv name="idle" maxrange="100" upimg="skins\arrow.png" pos="350,20,362,320"/>
</layout>)";

// Mouse input reaches the controls as the dialog hands it on: moves to every
// control and, while the left button is down, to the captured control; a
// press (or double click) to the control under the point, its release to
// that control and to the captured control.
class DuiScrollUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_folder.MakeFolder("Log");
        m_folder.Write("skins/arrow.png", test::AsString(test::MakeSolidPng(56, 14, 0xFF3060C0u)));
        m_folder.Write("skins/scrollv.png", test::AsString(test::MakeSolidPng(48, 36, 0xFF808080u)));
        m_folder.Write("skins/scrollh.png", test::AsString(test::MakeSolidPng(36, 48, 0xFF808080u)));
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");

        m_window.SetHandler(
            [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                // Creating the window may already send messages, before the dialog exists.
                // Returning nothing leaves them to the window's own handling.
                if (m_dialog == nullptr) {
                    return std::nullopt;
                }
                const CPoint point(lParam);
                const UINT flags = static_cast<UINT>(wParam);
                switch (message) {
                    case WM_MOUSEMOVE:
                        for (CControlBase* control : m_dialog->Controls()) {
                            control->OnMouseMove(flags, point);
                        }
                        // During a drag the captured bar gets the same move twice, once from the
                        // loop and once here. The expected position lists contain each position
                        // once, so handling a move again at the same point must report nothing.
                        if (m_leftDown && m_dialog->captured != nullptr) {
                            m_dialog->captured->OnMouseMove(flags, point);
                        }
                        return 0;
                    case WM_LBUTTONDOWN:
                    case WM_LBUTTONDBLCLK:  // a quick second click is a press too
                        m_leftDown = true;
                        // Keeps mouse messages coming to this window while the button is down,
                        // even when the pointer leaves it.
                        SetCapture(hwnd);
                        m_pressed = nullptr;
                        // There is no early exit, so if controls overlap the last one in the list
                        // gets the press. A press beside them all leaves m_pressed null.
                        for (CControlBase* control : m_dialog->Controls()) {
                            if (control->PtInRect(point)) {
                                m_pressed = control;
                            }
                        }
                        if (m_pressed != nullptr && message == WM_LBUTTONDOWN) {
                            m_pressed->OnLButtonDown(flags, point);
                        } else if (m_pressed != nullptr) {
                            m_pressed->OnLButtonDblClk(flags, point);
                        }
                        return 0;
                    case WM_LBUTTONUP:
                        m_leftDown = false;
                        ReleaseCapture();
                        if (m_pressed != nullptr) {
                            m_pressed->OnLButtonUp(flags, point);
                        }
                        // A bar that released its capture in the call above has already set this
                        // to null, and then it gets no second release.
                        if (m_dialog->captured != nullptr) {
                            CControlBase* captured = m_dialog->captured;
                            // Cleared before the call and directly, not through
                            // SetCapturedControl, so this step adds no entry to captures.
                            m_dialog->captured = nullptr;
                            captured->OnLButtonUp(flags, point);
                        }
                        return 0;
                    default:
                        return std::nullopt;
                }
            });
        // A popup has no frame, so its client area starts at (100, 100) on the screen, the offset
        // that Screen adds.
        m_hwnd = m_window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 600, 600});
        ASSERT_NE(m_hwnd, nullptr);
        m_dialog = std::make_unique<CapturingDialog>(m_hwnd);
        m_dialog->SetRect(0, 0, 500, 500);
        // The result is the number of controls created, so a tag that fails to load stops the
        // setup here.
        ASSERT_EQ(m_dialog->LoadLayout(kScrollBarsLayout), 3);
        m_vertical = dynamic_cast<CDuiScrollVertical*>(m_dialog->Find(L"v"));
        m_horizontal = dynamic_cast<CDuiScrollHorizontal*>(m_dialog->Find(L"h"));
        ASSERT_NE(m_vertical, nullptr);
        ASSERT_NE(m_horizontal, nullptr);
    }
    void TearDown() override {
        // The dialog goes before the base class tears down the window system. From then on the
        // handler sees a null dialog and ignores messages.
        m_dialog.reset();
        HeadlessTest::TearDown();
    }
    POINT Screen(int x, int y) const { return POINT{100 + x, 100 + y}; }
    // The path must hold at least one point, because the button is released at its last one.
    void Drag(POINT from, const std::vector<POINT>& path) {
        Display().MoveMouse(Screen(from.x, from.y));
        Display().PressButton(Screen(from.x, from.y));
        for (const POINT& point : path) {
            Display().MoveMouse(Screen(point.x, point.y));
        }
        Display().ReleaseButton(Screen(path.back().x, path.back().y));
    }

    ToolkitProgramFolder m_folder;
    testsupport::MessageLog m_log;
    testsupport::TestWindow m_window{"dlg", &m_log};
    HWND m_hwnd = nullptr;
    bool m_leftDown = false;
    CControlBase* m_pressed = nullptr;
    std::unique_ptr<CapturingDialog> m_dialog;
    CDuiScrollVertical* m_vertical = nullptr;
    CDuiScrollHorizontal* m_horizontal = nullptr;
};

// The vertical bar: 300 high with 14-pixel arrows, maximum 1000: page 300,
// track 272, a 100-pixel thumb from y 34, 172 pixels of travel.
TEST_F(DuiScrollUiTest, DraggedThumbFollowsThePointerOutsideTheBarAndReportsEachPosition) {
    // The proportional length would be 272 x 300 / 1000 = 81, so the minimum of 100 applies. Thumb
    // states in these tests are 0 at rest, 1 under the pointer and 2 while dragged.
    ASSERT_EQ(m_vertical->GetThumbRect(), CRect(300, 34, 312, 134));
    Display().MoveMouse(Screen(306, 50));
    EXPECT_EQ(m_vertical->GetThumbState(), 1);
    Display().PressButton(Screen(306, 50));
    EXPECT_EQ(m_vertical->GetThumbState(), 2);
    EXPECT_EQ(m_dialog->captured, m_vertical);
    EXPECT_EQ(m_vertical->GetPressPosition(), 0);
    Display().MoveMouse(Screen(200, 93));  // 43 pixels down, left of the bar
    // 43 of 172 pixels of travel give 43 x 1000 / 172 = 250. The pointer's x plays no part once
    // the drag has begun.
    EXPECT_EQ(m_vertical->GetScrollCurrentPos(), 250);
    Display().MoveMouse(Screen(200, 480));  // far below the track: stops at the end
    // The end of the track is 320 - 14 = 306, so the thumb top stops at 206, however far the
    // pointer goes.
    EXPECT_EQ(m_vertical->GetThumbRect(), CRect(300, 206, 312, 306));
    Display().ReleaseButton(Screen(200, 480));

    EXPECT_EQ(m_dialog->Positions(), (std::vector<WPARAM>{250, 1000}));
    EXPECT_EQ(m_dialog->Ends(), std::vector<LPARAM>{2}) << "released at the bottom";
    // Exactly one capture and one release, the latter requested by the bar itself.
    EXPECT_EQ(m_dialog->captures, (std::vector<CControlBase*>{m_vertical, nullptr}));
    EXPECT_EQ(m_vertical->GetThumbState(), 0);
    EXPECT_EQ(m_vertical->GetPressPosition(), -1);
    for (const Reported& r : m_dialog->reported) {
        EXPECT_EQ(r.id, static_cast<UINT>(m_vertical->GetID()));
    }
}

TEST_F(DuiScrollUiTest, ReleasingAtTheTopReportsTheEndButTheHorizontalBarNeverDoes) {
    m_vertical->SetScrollCurrentPos(500);  // thumb at 34 + 86
    // The thumb covers y 120 to 220, so the press at 130 hits it. The pointer then goes 130 pixels
    // up, more than the 86 available, and the thumb stops at the top.
    Drag(POINT{306, 130}, {POINT{306, 60}, POINT{306, 0}});
    EXPECT_EQ(m_vertical->GetScrollCurrentPos(), 0);
    EXPECT_EQ(m_dialog->Ends(), std::vector<LPARAM>{1});

    // The horizontal bar: 260 wide, track 232, thumb 100 from x 34, travel 132.
    m_dialog->reported.clear();
    ASSERT_EQ(m_horizontal->GetThumbRect(), CRect(34, 330, 134, 342));
    Drag(POINT{50, 336}, {POINT{150, 336}, POINT{5, 400}});
    // 100 pixels to the right give 100 x 1000 / 132 = 757 with the fraction dropped. The last
    // point is left of the start and below the bar, which still ends at 0.
    EXPECT_EQ(m_dialog->Positions(), (std::vector<WPARAM>{757, 0}));
    EXPECT_TRUE(m_dialog->Ends().empty());
    EXPECT_EQ(m_dialog->captured, nullptr);
}

// An arrow click moves the thumb by the row range taken as pixels, whereas ScrollRows takes it as
// position units.
TEST_F(DuiScrollUiTest, ArrowClicksMoveTheThumbByTheRowRangeInPixels) {
    const POINT down{306, 313};
    const POINT up{306, 27};
    for (const POINT& arrow : {down, down, up}) {
        Display().AdvanceTime(1000);  // separate clicks, not a double click
        Display().MoveMouse(Screen(arrow.x, arrow.y));
        Display().Click(Screen(arrow.x, arrow.y));
    }
    // 20 pixels of thumb per click: 1000 x 20 / 172, then x 40 / 172.
    EXPECT_EQ(m_dialog->Positions(), (std::vector<WPARAM>{116, 232, 116}));
    EXPECT_EQ(m_vertical->GetThumbRect().top, 54);
    EXPECT_TRUE(m_dialog->Captors().empty()) << "arrows do not capture";

    m_dialog->reported.clear();
    // Setting the position from code reports no change, otherwise the list checked below would not
    // be empty.
    m_vertical->SetScrollCurrentPos(0);
    Display().MoveMouse(Screen(up.x, up.y));
    Display().Click(Screen(up.x, up.y));
    EXPECT_TRUE(m_dialog->Positions().empty()) << "already at the top";
}

TEST_F(DuiScrollUiTest, PressesBesideTheThumbPageTowardsThePress) {
    // A page is 272 x 300 / 1000 = 81 pixels of thumb.
    for (int i = 0; i < 3; ++i) {
        Display().MoveMouse(Screen(306, 300));
        Display().Click(Screen(306, 300));
    }
    EXPECT_EQ(m_dialog->Positions(), (std::vector<WPARAM>{470, 941, 1000}));
    EXPECT_TRUE(m_dialog->Captors().empty()) << "paging does not capture";
    m_dialog->reported.clear();
    Display().MoveMouse(Screen(306, 40));
    Display().Click(Screen(306, 40));
    // One page back from the end leaves 172 - 81 = 91 pixels, and 91 x 1000 / 172 = 529.
    EXPECT_EQ(m_dialog->Positions(), std::vector<WPARAM>{529});
}

TEST_F(DuiScrollUiTest, HoverFollowsThePointerOverTheThumbAndTheBar) {
    struct Step {
        POINT point;
        int thumbState;
    };
    // The thumb covers y 34 up to but not including 134, so 133 is its last row. The last point
    // has a matching y but lies left of the bar.
    const Step steps[] = {{{306, 80}, 1}, {{306, 200}, 0}, {{306, 133}, 1}, {{250, 80}, 0}};
    for (const Step& step : steps) {
        Display().MoveMouse(Screen(step.point.x, step.point.y));
        EXPECT_EQ(m_vertical->GetThumbState(), step.thumbState) << step.point.x << "," << step.point.y;
    }
    EXPECT_TRUE(m_dialog->reported.empty()) << "hovering reports nothing";
}

TEST_F(DuiScrollUiTest, AnInactiveBarIgnoresTheMouseAndHidesItsArrows) {
    auto* idle = dynamic_cast<CDuiScrollVertical*>(m_dialog->Find(L"idle"));
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(idle->IsScrollActive());
    EXPECT_FALSE(idle->GetArrowUp()->GetVisible());
    // The first point is where the up arrow would be, the others lie on the track, and the drag
    // after them starts where an active bar would have its thumb.
    for (const POINT& point : {POINT{356, 25}, POINT{356, 100}, POINT{356, 300}}) {
        Display().MoveMouse(Screen(point.x, point.y));
        Display().Click(Screen(point.x, point.y));
    }
    Drag(POINT{356, 100}, {POINT{356, 200}});
    EXPECT_EQ(idle->GetScrollCurrentPos(), 0);
    EXPECT_EQ(idle->GetThumbState(), 0);
    EXPECT_TRUE(m_dialog->reported.empty());
    EXPECT_TRUE(m_dialog->Captors().empty());
}

}  // namespace
