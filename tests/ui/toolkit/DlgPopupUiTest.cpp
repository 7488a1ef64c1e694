// The popup window base: attributes, its box, input to its controls,
// closing with its message id, auto-close and self-deletion, and the one
// popup a dialog keeps open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "../../support/MadeUpImages.h"
#include "platform/display/Surface.h"
#include "support/PaintAgreement.h"
#include "platform/window/Window.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

// Counts its deletions, so that self-deletion can be seen.
class CountedPopup : public CDlgPopup {
public:
    // The counter is borrowed, not owned. It has to outlive the popup, because the destructor
    // writes through it; the tests declare it as a local before they make the popup.
    explicit CountedPopup(int* deleted) : m_deleted(deleted) {}
    ~CountedPopup() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// A popup whose window cannot be made: a failed creation ends the object
// as the end of its window would.
class RefusedPopup : public CountedPopup {
public:
    using CountedPopup::CountedPopup;
    // FALSE from this hook is how an MFC window refuses its own creation, so Create fails without
    // a window ever existing.
    BOOL PreCreateWindow(CREATESTRUCT&) override { return FALSE; }
};

// A control that records the scrolls it gets.
class ScrollProbe : public CControlBase {
public:
    ScrollProbe(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    // Answers TRUE so that the scroll counts as handled. The point is not recorded; the wheel test
    // compares direction and step count, where down is 1 for down and 0 for up.
    BOOL OnScroll(BOOL vertical, UINT down, CPoint, UINT steps) override {
        scrolls.push_back({vertical, down, steps});
        return TRUE;
    }
    struct Scroll {
        BOOL vertical;
        UINT down;
        UINT steps;
    };
    std::vector<Scroll> scrolls;
};

class DlgPopupUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        // The handler just listens: it notes the wParam of messages that carry the popup's id and
        // gives no result of its own for any message, so the owner behaves as it would without it.
        m_owner.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message == kMessageId) {
                m_closeNotices.push_back(wParam);
            }
            return std::nullopt;
        });
        m_ownerHwnd = m_owner.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 400, 300});
    }
    // The DPI is state shared by the whole process. Without the reset to 96, the test that runs at
    // 144 would scale the layouts of the tests after it by one and a half.
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        InitDpi(96, 96);
        HeadlessTest::TearDown();
    }

    // Loads the popup's layout from text, as LoadXmlFile does from a file.
    static void LoadLayout(CDlgPopup* popup, const wchar_t* xml) {
        // ASSERT_TRUE leaves just this helper when the text does not parse. The calling test
        // carries on with a popup that has no layout, so its later failures may come from here.
        DuiXmlDocument document;
        ASSERT_TRUE(document.LoadText(xml));
        popup->Load(document.Child(L"popup"), TRUE);
    }
    // Creates the popup with the test window as its owner, so that its close notice reaches
    // m_closeNotices, then shows it and drains the queue so that it has been painted on return.
    // Attributes that matter at creation, such as topmost or the size, have to be set before this
    // call. The popup must come from new, since it deletes itself when its window ends.
    CDlgPopup* Open(CDlgPopup* popup, RECT rect) {
        EXPECT_TRUE(popup->Create(CWnd::FromHandle(m_ownerHwnd), CRect(rect), kMessageId));
        popup->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        return popup;
    }

    static constexpr UINT kMessageId = 1044;
    ToolkitProgramFolder m_folder;
    // Declared before m_owner, which is given its address: members are destroyed in reverse order,
    // so the log is still there while the owner window goes away.
    testsupport::MessageLog m_log;
    testsupport::TestWindow m_owner{"owner", &m_log};
    HWND m_ownerHwnd = nullptr;
    std::vector<WPARAM> m_closeNotices;
};

TEST_F(DlgPopupUiTest, PopupWithNoAreaPaintsNothingAndLives) {
    int deleted = 0;
    // The first box has neither width nor height, the second is 80 wide and 0 high, so a paint
    // that checks just one of the two sides would be caught.
    for (const RECT& rect : {RECT{10, 10, 10, 10}, RECT{10, 10, 90, 10}}) {
        CDlgPopup* popup = Open(new CountedPopup(&deleted), rect);
        const HWND hwnd = popup->GetSafeHwnd();
        ASSERT_NE(hwnd, nullptr);
        InvalidateRect(hwnd, nullptr, TRUE);
        // Sent directly, because a window with an empty client area has nothing to invalidate and
        // so gets no WM_PAINT from the queue.
        SendMessageW(hwnd, WM_PAINT, 0, 0);
        EXPECT_TRUE(IsWindow(hwnd));
        popup->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DlgPopupUiTest, AttributeTable) {
    // Lives on the stack, which is possible because it is never given a window: self-deletion
    // comes with the end of a window.
    CDlgPopup popup;
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        BOOL loading;
        HRESULT result;
    };
    const Case cases[] = {
        {L"bkmode", L"image", TRUE, 1}, {L"bkmode", L"mid", FALSE, 0},    {L"bkmode", L"", TRUE, E_FAIL},
        {L"bkmode", L"tile", TRUE, E_FAIL}, {L"bkimg", L"", TRUE, E_FAIL}, {L"bkimg", L"skin:NONE", TRUE, E_FAIL},
        {L"translucent", L"200", TRUE, 0}, {L"width", L"120", TRUE, 1},   {L"autoclose", L"true", TRUE, 1},
        {L"nothing", L"1", TRUE, E_FAIL},
    };
    // The rows run in order on one popup, so what they set adds up. The mode goes to image, then
    // to mid, and the two refused values after that must leave it alone, which the check for
    // POPUP_BACK_MID below relies on.
    for (const Case& c : cases) {
        EXPECT_EQ(popup.SetAttribute(c.name, c.value, c.loading), c.result)
            << platform::ToUtf8(c.name) << "=" << platform::ToUtf8(c.value);
    }
    EXPECT_EQ(popup.GetBackMode(), POPUP_BACK_MID);
    EXPECT_FALSE(popup.IsAutoClose());  // "true" reads as 0
    EXPECT_TRUE(popup.IsClassName(L"popup"));
    EXPECT_FALSE(popup.IsClassName(L"dlg"));
}

TEST_F(DlgPopupUiTest, PlainBoxHasAThinBlueFrame) {
    int deleted = 0;
    auto* framed = Open(new CountedPopup(&deleted), RECT{10, 10, 110, 60});
    const auto picture = Display().Capture(framed->GetSafeHwnd());
    // The mask drops the alpha byte and leaves the colour as RRGGBB. Pixel (0, 0) lies on the
    // frame, while (50, 25) is the middle of the 100 by 50 box and shows the fill.
    EXPECT_EQ(picture.Pixel(0, 0) & 0xFFFFFF, 0x0093D1u);
    EXPECT_EQ(picture.Pixel(50, 25) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(framed->GetPopupSize(), CSize(100, 50));  // the opener's rectangle
    framed->DestroyWindow();

    auto* plain = new CountedPopup(&deleted);
    // Set before the window opens, so the first paint already leaves the frame out and the corner
    // has the white of the fill.
    plain->SetAttribute(L"noframe", L"1", TRUE);
    Open(plain, RECT{200, 10, 300, 60});
    EXPECT_EQ(Display().Capture(plain->GetSafeHwnd()).Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    plain->DestroyWindow();
    // Read without running the queue: the popup is deleted within DestroyWindow itself, so neither
    // pointer may be used after its call.
    EXPECT_EQ(deleted, 2);
}

// A background image that fails to load after the old one went repaints the
// popup as a loaded one does: the window stops showing the old picture.
TEST_F(DlgPopupUiTest, ABackImageThatFailsToLoadShowsAsGone) {
    // As large as the popup, 100 by 50, so the middle pixel comes from the picture whether it is
    // stretched or not.
    m_folder.Write("skins/back.png", test::AsString(test::MakeSolidPng(100, 50, 0xFF12AB34u)));
    int deleted = 0;
    auto* popup = new CountedPopup(&deleted);
    ASSERT_EQ(popup->SetAttribute(L"bkimg", L"skins\\back.png", TRUE), 1);
    Open(popup, RECT{10, 10, 110, 60});
    EXPECT_EQ(Display().Capture(popup->GetSafeHwnd()).Pixel(50, 25) & 0xFFFFFF, 0x12AB34u);
    popup->SetAttribute(L"bkimg", L"skins\\no_such.png", FALSE);
    Display().RunUntilIdle();
    // Asks just that the old colour is gone, not which colour takes its place.
    EXPECT_NE(Display().Capture(popup->GetSafeHwnd()).Pixel(50, 25) & 0xFFFFFF, 0x12AB34u);
    popup->DestroyWindow();
}

// An area drawn over another that changes draws its picture again: the
// popup shows what it shows with every picture made afresh.
TEST_F(DlgPopupUiTest, AnAreaOverAnotherThatChangesShowsItsNewLook) {
    int deleted = 0;
    auto* popup = new CountedPopup(&deleted);
    LoadLayout(popup, LR"(<popup width="200" height="150">
        <area name="under" pos="10,10,120,100" color="FF3060C0" begin-transparent="40" end-transparent="60"/>
        <area pos="60,40,180,140" color="FFC03030" begin-transparent="50" end-transparent="50"/>
    </popup>)");
    Open(popup, RECT{100, 100, 300, 250});
    const HWND hwnd = popup->GetSafeHwnd();
    CControlBase* under = popup->GetControl(L"under");
    ASSERT_NE(under, nullptr);
    // Changes the lower area alone. The upper one is half transparent and covers part of it, so
    // the upper one's picture is out of date too although none of its own attributes changed.
    under->SetAttribute(L"color", L"FF30C060", FALSE);
    Display().RunUntilIdle();
    const platform::Surface shown = Display().Capture(hwnd);
    // Has the controls draw afresh, which gives the reference picture. The first capture has to be
    // taken before this call, or both would show the full redraw and the comparison would prove
    // nothing.
    popup->ResetControlsUpdate();
    Display().RunUntilIdle();
    const platform::Surface whole = Display().Capture(hwnd);
    // None differ, where the two meet (60..120 x 40..100) included.
    EXPECT_EQ(testsupport::CompareSurfaces(shown, whole).count, 0);
    popup->DestroyWindow();
}

TEST_F(DlgPopupUiTest, TheCreatedWindowIsAToolWindowAboveOthersOnlyWhenTopmost) {
    for (const bool topmost : {true, false}) {
        auto* popup = new CDlgPopup();
        // Has to come before Open, because the placement is taken from the attribute when the
        // window is created.
        popup->SetAttribute(L"topmost", topmost ? L"1" : L"0", TRUE);
        Open(popup, RECT{20, 20, 120, 60});
        const auto exStyle = static_cast<DWORD>(GetWindowLongW(popup->GetSafeHwnd(), GWL_EXSTYLE));
        // Painting adds the layered style; the rest is the tool-window style,
        // with the topmost placement the window was created with.
        const DWORD expected = WS_EX_TOOLWINDOW | (topmost ? WS_EX_TOPMOST : 0u);
        EXPECT_EQ(exStyle & ~static_cast<DWORD>(WS_EX_LAYERED), expected) << topmost;
        popup->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DlgPopupUiTest, SizeIsScaledOnceByTheDpi) {
    // At 144 DPI lengths grow by 144 / 96 = 1.5, so 100 by 40 becomes 150 by 60. Scaling twice
    // would give 225 by 90. The 10 by 10 rectangle handed to Open gives way to the size from the
    // attributes.
    InitDpi(144, 144);
    auto* popup = new CDlgPopup();
    popup->SetAttribute(L"width", L"100", TRUE);
    popup->SetAttribute(L"height", L"40", TRUE);
    Open(popup, RECT{0, 0, 10, 10});
    CRect window;
    popup->GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 150);
    EXPECT_EQ(window.Height(), 60);
}

TEST_F(DlgPopupUiTest, ClosingTellsTheOwnerOnceAndDeletesThePopup) {
    int deleted = 0;
    auto* popup = Open(new CountedPopup(&deleted), RECT{0, 0, 50, 50});
    // Copied while the popup exists: after the close the object is gone, and the handle is all
    // that is left to ask about.
    const HWND hwnd = popup->GetSafeHwnd();
    EXPECT_TRUE(popup->CloseWindow());
    Display().RunUntilIdle();
    EXPECT_EQ(m_closeNotices, (std::vector<WPARAM>{1}));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(deleted, 1);
}

TEST_F(DlgPopupUiTest, LosingActivationClosesUnlessAutoCloseIsOff) {
    int deleted = 0;
    auto* keeper = new CountedPopup(&deleted);
    keeper->SetAttribute(L"autoclose", L"0", TRUE);
    Open(keeper, RECT{0, 0, 50, 50});
    auto* closer = Open(new CountedPopup(&deleted), RECT{100, 0, 150, 50});
    // The order matters. The closer is made active first so that it has activation to lose to the
    // keeper, and the keeper then loses it to the owner. One deletion at the end means that the
    // closer went and the keeper, with autoclose at 0, stayed.
    SetActiveWindow(closer->GetSafeHwnd());
    SetActiveWindow(keeper->GetSafeHwnd());  // the closer loses activation
    SetActiveWindow(m_ownerHwnd);            // so does the keeper
    Display().RunUntilIdle();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(IsWindow(keeper->GetSafeHwnd()));
    keeper->DestroyWindow();
    EXPECT_EQ(deleted, 2);
}

TEST_F(DlgPopupUiTest, LaterControlUnderTheMouseBecomesTheHoverControl) {
    auto* popup = new CDlgPopup();
    LoadLayout(popup, LR"(<popup width="200" height="100">
        <button name="first" pos="10,10,110,60"/>
        <button name="second" pos="50,20,150,80"/>
    </popup>)");
    Open(popup, RECT{100, 100, 300, 200});
    // Client point (80, 40) lies in both buttons: the first spans 10..110 by 10..60, the second
    // 50..150 by 20..80. The one later in the layout has to win.
    Display().MoveMouse(POINT{100 + 80, 100 + 40});
    ASSERT_NE(popup->GetHoverControl(), nullptr);
    EXPECT_EQ(popup->GetHoverControl()->GetName(), CString(L"second"));
    popup->DestroyWindow();
}

TEST_F(DlgPopupUiTest, CloseButtonClosesThePopup) {
    int deleted = 0;
    auto* popup = new CountedPopup(&deleted);
    LoadLayout(popup, LR"(<popup width="200" height="100"><button name="button.close" pos="170,0,200,30"/></popup>)");
    Open(popup, RECT{100, 100, 300, 200});
    // The middle of the 30 by 30 button, in screen coordinates. The popup deletes itself as a
    // result, so the checks below use the counter and the notices and leave the pointer alone.
    Display().Click(POINT{100 + 185, 100 + 15});
    Display().RunUntilIdle();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(m_closeNotices.size(), 1u);
}

TEST_F(DlgPopupUiTest, WheelUnderOneNotchScrollsDownNoSteps) {
    auto* popup = new CDlgPopup();
    Open(popup, RECT{100, 100, 300, 200});
    auto* probe = new ScrollProbe(popup->GetSafeHwnd(), popup);
    // Covers the whole client area, so the wheel at screen (150, 150), which is client (50, 50),
    // lands on the probe.
    probe->SetRect(0, 0, 200, 100);
    // Handed over like a loaded control (the popup owns its controls).
    const_cast<std::vector<CControlBase*>&>(popup->GetControls()).push_back(probe);
    // A notch is 120. 60 / 120 gives 0 whole steps, and zero counts as down although the turn is
    // positive; 240 / 120 gives 2 steps up. The control is called in both cases, so it has to cope
    // with a scroll of no steps.
    Display().Wheel(POINT{150, 150}, 60);
    Display().Wheel(POINT{150, 150}, 240);
    ASSERT_EQ(probe->scrolls.size(), 2u);
    EXPECT_EQ(probe->scrolls[0].down, 1u);
    EXPECT_EQ(probe->scrolls[0].steps, 0u);
    EXPECT_EQ(probe->scrolls[1].down, 0u);
    EXPECT_EQ(probe->scrolls[1].steps, 2u);
    popup->DestroyWindow();
}

TEST_F(DlgPopupUiTest, DialogKeepsOnePopupAndForgetsOneThatClosedItself) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\" crbk=\"202020\"/>", nullptr, L"", FALSE);
    ASSERT_NE(dialog, nullptr);
    int deleted = 0;
    auto* first = new CountedPopup(&deleted);
    dialog->OpenDlgPopup(first, CRect(10, 10, 60, 60), 1030);
    EXPECT_EQ(dialog->GetOpenPopup(), first);
    dialog->OpenDlgPopup(new CountedPopup(&deleted), CRect(20, 20, 80, 80), 1030);
    Display().RunUntilIdle();
    EXPECT_EQ(deleted, 1);  // opening the second closed the first
    // Fetched from the dialog, since the pointer to the second popup was not kept. The first
    // pointer is dangling by now.
    CDlgPopup* second = dialog->GetOpenPopup();
    ASSERT_NE(second, nullptr);
    second->CloseWindow();
    Display().RunUntilIdle();
    EXPECT_EQ(deleted, 2);
    // The dialog has to drop its pointer when a popup closes by itself; otherwise the
    // CloseDlgPopup below would reach a deleted object.
    EXPECT_EQ(dialog->GetOpenPopup(), nullptr);
    dialog->CloseDlgPopup();  // nothing left to close
}

}  // namespace

namespace {

// A popup whose creation failed has deleted itself already, whoever opened it.
TEST_F(DlgPopupUiTest, APopupThatCannotBeCreatedIsDeletedOnce) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\"><body>"
        L"<rect name=\"r\" pos=\"0,0,50,50\"/></body></dlg>",
        nullptr, L"", FALSE);
    ASSERT_NE(dialog, nullptr);
    int deleted = 0;
    dialog->OpenDlgPopup(new RefusedPopup(&deleted), CRect(10, 10, 60, 60), 1030);
    // Checked right after the call, with no queue run between. A dialog that deleted the refused
    // popup once more would touch freed memory, so the opener may not use the pointer after a
    // failed creation.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(dialog->GetOpenPopup(), nullptr);
    CControlBase* control = DuiSystem::FindControlByName(dialog, L"r");
    ASSERT_NE(control, nullptr);
    // The same rule for a popup opened from a control, which takes another path than the dialog's
    // own OpenDlgPopup.
    control->OpenDlgPopup(new RefusedPopup(&deleted), CRect(10, 10, 60, 60), 1030, TRUE);
    EXPECT_EQ(deleted, 2);
    control->CloseDlgPopup();  // nothing open
    Display().RunUntilIdle();
}

TEST_F(DlgPopupUiTest, DeletingAnOpenPopupClosesItsWindowOnce) {
    int deleted = 0;
    auto* popup = Open(new CountedPopup(&deleted), RECT{0, 0, 50, 50});
    const HWND hwnd = popup->GetSafeHwnd();
    // The reverse of the usual order: here the object goes first and takes its window with it. The
    // end of that window must not start a second deletion, hence a count of exactly 1.
    delete popup;
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
