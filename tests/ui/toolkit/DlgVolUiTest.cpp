// The value list: opened by a button whose "pop_xml" reads "dlg_vol:...",
// showing the user's step values, writing a chosen value beside the button
// and closing.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "platform/display/Surface.h"
#include "platform/mfc/Wnd.h"
#include "platform/window/Metrics.h"
#include "platform/window/Window.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/controls/DuiButton.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgVol.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

// Twelve numbered controls: "button.3" is not a push button of the toolkit
// (a stand-in registered for "button"), the others are.
std::string ValueListLayout() {
    // Six columns and two rows of 40 by 30 cells fill the 240 by 60 popup exactly, which the
    // placement test counts on. Button 7, for example, gets x = (7 % 6) * 40 = 40 and y = (7 / 6)
    // * 30 = 30, so its pos is "40,30,80,60".
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><popup width=\"240\" height=\"60\">";
    for (int i = 0; i < 12; ++i) {
        const int x = (i % 6) * 40;
        const int y = (i / 6) * 30;
        xml += std::string("<") + (i == 3 ? "button" : "imgbtn") + " name=\"button." + std::to_string(i) +
               "\" title=\"L" + std::to_string(i) + "\" pos=\"" + std::to_string(x) + "," +
               std::to_string(y) + "," + std::to_string(x + 40) + "," + std::to_string(y + 30) + "\"/>";
    }
    return xml + "</popup>";
}

// The step list the program ships.
std::string ShippedStepList() {
    // A file that cannot be opened raises nothing here: the function then returns an empty string,
    // and the layout written from it is empty too.
    std::ifstream file(LUMORA_TEST_FIXTURES "/../../res/ui/QX/xml/dlg_vol_steps.xml", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The columns of `area` in which the two captures differ clearly.
int InkColumns(const platform::Surface& with, const platform::Surface& without, const CRect& area) {
    int columns = 0;
    for (int x = area.left; x < area.right; ++x) {
        for (int y = area.top; y < area.bottom; ++y) {
            const std::uint32_t a = with.Pixel(x, y);
            const std::uint32_t b = without.Pixel(x, y);
            // The distance adds up the differences of the three low bytes and leaves the top byte
            // out. Differences of 40, 30 and 30 make 100 and count as ink; three of 30 make 90 and
            // do not, so faint changes are ignored.
            int distance = 0;
            for (int shift : {0, 8, 16}) {
                distance +=
                    std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
            }
            if (distance >= 96) {
                ++columns;
                // One clear pixel settles a column, so the result is a width between 0 and the
                // width of the area, not a number of pixels.
                break;
            }
        }
    }
    return columns;
}

std::wstring TitleOf(CControlBase* control) {
    auto* titled = dynamic_cast<CControlBaseFont*>(control);
    return titled != nullptr ? std::wstring(titled->GetTitle().GetString()) : L"<none>";
}

// Gives each test a program folder with two value lists, "vol_steps" and "dlg_vol_steps", and a
// toolkit system started on it. A test then goes through OpenDialog, PressOpener and ClickValue in
// that order, and reads the outcome from the title of "target".
class DlgVolUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The screen size is fixed because the placement test puts its dialogs in chosen halves of
        // it: x = 1500 must lie beyond the middle at 960, and y = 800 beyond the middle at 540.
        Display().SetScreen(1920, 1080);
        // The index gives each layout file the name that a "pop_xml" uses after "dlg_vol:". A name
        // absent from it, such as "no_such_layout", opens no list.
        m_folder.Write("xml/resource.xml",
                       "<?xml version=\"1.0\"?><root>"
                       "<res type=\"xml\" name=\"vol_steps\" file=\"xml\\vol_steps.xml\"/>"
                       "<res type=\"xml\" name=\"dlg_vol_steps\" file=\"xml\\dlg_vol_steps.xml\"/>"
                       "<res type=\"font\" name=\"font.note\" font=\"微軟正黑體\" size=\"12\"/>"
                       "</root>");
        m_folder.Write("xml/vol_steps.xml", ValueListLayout());
        m_folder.Write("xml/dlg_vol_steps.xml", ShippedStepList());
        // Created only after the folder's files are written. The pointer is not kept, as the tests
        // reach the system through static DuiSystem functions.
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_setting = CSingletonManager::GetInstance<CUserSetting>();
        // The setting is one shared object that outlives the test, so its steps are copied here
        // and put back in TearDown. Without that, a test that sets its own steps would change the
        // defaults the others expect.
        m_savedSteps = m_setting->m_vecSteps;
    }
    void TearDown() override {
        m_setting->m_vecSteps = m_savedSteps;
        // Several tests end without destroying their dialog, and a failed ASSERT leaves one behind
        // too. They are cleared here, before the base class takes its own set-up down.
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    // A dialog whose row panel holds the opening button and its target.
    CDlgBase* OpenDialog(const wchar_t* popXml, const wchar_t* popItem) {
        // The dialog is handed to the DuiSystem below and no test deletes it; tests that open
        // several call DestroyWindow instead.
        auto* dialog = new CDlgBase(102, nullptr, 1);
        dialog->SetXmlContent(
            LR"(<?xml version="1.0" encoding="utf-8"?>
            <dlg width="400" height="300" crbk="202020"><body>
              <div name="row" pos="0,0,-0,100"/>
              <imgbtn name="lone" pos="20,200,60,224" pop_item="target"/>
            </body></dlg>)");
        dialog->SetModeless(TRUE);
        DuiSystem::AddDuiDialog(dialog);
        EXPECT_TRUE(dialog->Create(102));
        // The layout above is a fixed text, so "lone" receives its pop_xml here. Its pop_item
        // stays "target" whatever popItem says; only "opener" uses that parameter.
        dialog->GetControl(L"lone")->SetAttribute(L"pop_xml", popXml, FALSE);
        dialog->ShowWindow(SW_SHOW);
        // The row's children, as a panel would load them.
        const std::wstring row =
            std::wstring(L"<row><imgbtn name=\"opener\" pos=\"20,20,60,44\" pop_xml=\"") + popXml +
            L"\" pop_item=\"" + popItem +
            L"\"/><text name=\"target\" pos=\"70,20,150,44\" title=\"0\"/></row>";
        DuiXmlDocument document;
        EXPECT_TRUE(document.LoadText(row.c_str()));
        testsupport::LoadChildControls(dialog->GetControl(L"row"), document.Child(L"row"),
                                       dialog->GetSafeHwnd());
        // Handles what creating, showing and loading have queued, so that callers press a button
        // on a dialog that has settled.
        Display().RunUntilIdle();
        return dialog;
    }
    POINT CentreOnScreen(HWND hwnd, CControlBase* control) {
        // Control rectangles are in client coordinates while clicks are given in screen ones. The
        // opener at (20,20)-(60,44) has its centre at (40,32), which is then moved by the window's
        // client origin.
        const CRect rect(control->GetRect());
        POINT point = rect.CenterPoint();
        ::ClientToScreen(hwnd, &point);
        return point;
    }
    CDlgVol* PressOpener(CDlgBase* dialog, const wchar_t* name = L"opener") {
        Display().Click(CentreOnScreen(dialog->GetSafeHwnd(), dialog->GetControl(name)));
        // Null means that no popup is open or that the open one is not a value list, so callers
        // assert on it before using the list.
        return dynamic_cast<CDlgVol*>(dialog->GetOpenPopup());
    }
    void ClickValue(CDlgVol* list, int index) {
        // The index is the number in the button's name, not the value written: with the default
        // steps, index 4 writes 10.
        CString name;
        name.Format(L"button.%d", index);
        Display().Click(CentreOnScreen(list->GetSafeHwnd(), list->GetControl(name)));
    }

    // As a member it exists before SetUp and is destroyed after TearDown, so the layout files are
    // there for as long as the toolkit system may read them.
    ToolkitProgramFolder m_folder;
    std::shared_ptr<CUserSetting> m_setting;
    std::vector<std::uint32_t> m_savedSteps;
};

// The default steps are 1, 2, 3, 5, 10, 15, 20, 30, 50 and 100. Step i belongs to button.i:
// button.3 cannot take its 5 and keeps "L3", yet button.4 still shows 10, so a skipped button does
// not shift the later ones. Buttons 10 and 11 have no step.
TEST_F(DlgVolUiTest, ButtonsShowTheDefaultStepsAndTheRestKeepTheirTitles) {
    CDlgBase* dialog = OpenDialog(L"dlg_vol:vol_steps", L"target");
    CDlgVol* list = PressOpener(dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetTargetName(), CString(L"target"));
    EXPECT_EQ(list->GetMessageId(), 1030u);
    const std::vector<std::wstring> expected = {L"1",  L"2",  L"3",  L"L3",  L"10",  L"15",
                                                L"20", L"30", L"50", L"100", L"L10", L"L11"};
    for (int i = 0; i < 12; ++i) {
        CString name;
        name.Format(L"button.%d", i);
        EXPECT_EQ(TitleOf(list->GetControl(name)), expected[i]) << i;
    }
}

TEST_F(DlgVolUiTest, ButtonsFollowTheUsersOwnSteps) {
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so it would show as a
    // negative number if it were formatted as signed. With two steps, button.2 is the first to
    // keep its own title.
    m_setting->m_vecSteps = {7, 4000000000u};
    CDlgBase* dialog = OpenDialog(L"dlg_vol:vol_steps", L"target");
    CDlgVol* list = PressOpener(dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TitleOf(list->GetControl(L"button.0")), L"7");
    EXPECT_EQ(TitleOf(list->GetControl(L"button.1")), L"4000000000");
    EXPECT_EQ(TitleOf(list->GetControl(L"button.2")), L"L2");
}

TEST_F(DlgVolUiTest, ClickWritesTheValueBesideTheButtonAndCloses) {
    CDlgBase* dialog = OpenDialog(L"dlg_vol:vol_steps", L"target");
    CDlgVol* list = PressOpener(dialog);
    ASSERT_NE(list, nullptr);
    // The handle is taken before the click because the list closes on it; afterwards only the
    // handle is asked about, not the list object.
    const HWND hwnd = list->GetSafeHwnd();
    ClickValue(list, 4);
    Display().RunUntilIdle();
    EXPECT_EQ(TitleOf(dialog->GetControl(L"target")), L"10");
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(dialog->GetOpenPopup(), nullptr);
}

// The shipped list is made of the toolkit's own push buttons, which draw
// their numbers in the package's note face: no general face is needed.
class ShippedDlgVolUiTest : public DlgVolUiTest {
protected:
    // Being a member, it is in place before SetUp runs and stays until TearDown is over, so it
    // covers every layout these tests load.
    testsupport::ToolkitButtonSlot m_buttons;
};

// The shipped list opened by a button beside its target and by a button
// directly in the dialog: both show the step numbers on their buttons; the
// chosen one is written only beside the first.
TEST_F(ShippedDlgVolUiTest, ListShowsTheStepNumbersAndWritesTheChosenOne) {
    struct Case {
        const wchar_t* opener;
        // The title expected in "target" after button.4 is clicked: its step 10, or the initial
        // "0" where nothing is written.
        const wchar_t* written;
    };
    for (const Case& c : {Case{L"opener", L"10"}, Case{L"lone", L"0"}}) {
        SCOPED_TRACE(platform::ToUtf8(c.opener));
        CDlgBase* dialog = OpenDialog(L"dlg_vol:dlg_vol_steps", L"target");
        CDlgVol* list = PressOpener(dialog, c.opener);
        ASSERT_NE(list, nullptr);
        const HWND hwnd = list->GetSafeHwnd();
        Display().RunUntilIdle();

        // The list as shown, and again with its buttons' titles emptied: the
        // pixels that differ are the numbers.
        const platform::Surface with = Display().Capture(hwnd);
        std::vector<CString> titles;
        for (int i = 0; i < 10; ++i) {
            CString name;
            name.Format(L"button.%d", i);
            auto* button = dynamic_cast<CDuiButton*>(list->GetControl(name));
            ASSERT_NE(button, nullptr) << i;
            titles.push_back(button->GetTitle());
            button->SetTitle(CString());
        }
        // Marks the whole list for repainting, and the idle run then paints it, so the second
        // capture holds the emptied buttons.
        list->InvalidateRect(nullptr);
        Display().RunUntilIdle();
        const platform::Surface without = Display().Capture(hwnd);
        EXPECT_EQ(titles,
                  (std::vector<CString>{L"1", L"2", L"3", L"5", L"10", L"15", L"20", L"30", L"50", L"100"}));
        std::vector<int> ink;
        for (int i = 0; i < 10; ++i) {
            CString name;
            name.Format(L"button.%d", i);
            CDuiButton* button = dynamic_cast<CDuiButton*>(list->GetControl(name));
            ink.push_back(InkColumns(with, without, CRect(button->GetRect())));
            EXPECT_GT(ink.back(), 0) << "button." << i << " shows no number";
            // Puts the number back before the click below, so the value is chosen from a list with
            // its titles in place.
            button->SetTitle(titles[i]);
        }
        // One, two and three digits take more and more room.
        EXPECT_LT(ink[0], ink[4]);
        // Buttons 0, 4 and 9 read 1, 10 and 100, so their ink must widen in that order.
        EXPECT_LT(ink[4], ink[9]);

        ClickValue(list, 4);
        Display().RunUntilIdle();
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(dialog->GetOpenPopup(), nullptr);
        EXPECT_EQ(TitleOf(dialog->GetControl(L"target")), c.written);
        // Takes the dialog away before the next case opens another with the same id and the same
        // place.
        dialog->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DlgVolUiTest, ListOpensBesideTheButtonAndTurnsBackNearTheScreenEdges) {
    struct Case {
        POINT dialogAt;
        bool leftHalf;
        bool upperHalf;
    };
    // In the first case the list hangs from client point (60,44), to the right of the opener and
    // below it. In the second its lower right corner lies at (100,20), so it starts at (100 - 240,
    // 20 - 60) = (-140,-40), to the left and above.
    const Case cases[] = {{{100, 100}, true, true}, {{1500, 800}, false, false}};
    for (const Case& c : cases) {
        CDlgBase* dialog = OpenDialog(L"dlg_vol:vol_steps", L"target");
        // The dialog moves before the opener is pressed, since the list takes its place when it
        // opens. SWP_NOSIZE makes the two zeros for the size ignored.
        dialog->SetWindowPos(nullptr, c.dialogAt.x, c.dialogAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Display().RunUntilIdle();
        CDlgVol* list = PressOpener(dialog);
        ASSERT_NE(list, nullptr);
        // The opener is (20,20)-(60,44); the place beside it is (60,20)-(100,44).
        POINT left{60, 44};
        POINT right{100, 20};
        ::ClientToScreen(dialog->GetSafeHwnd(), &left);
        ::ClientToScreen(dialog->GetSafeHwnd(), &right);
        // Checks the case itself: if the dialog did not land in the intended half, the positions
        // expected below would mean nothing.
        ASSERT_EQ(c.leftHalf, left.x < GetSystemMetrics(SM_CXFULLSCREEN) / 2);
        CRect window;
        list->GetWindowRect(&window);
        EXPECT_EQ(window.Size(), CSize(240, 60));
        EXPECT_EQ(window.left, c.leftHalf ? left.x : right.x - 240);
        EXPECT_EQ(window.top, c.upperHalf ? left.y : right.y - 60);
        dialog->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DlgVolUiTest, MissingTargetsCloseWithoutWriting) {
    struct Case {
        const wchar_t* opener;
        const wchar_t* popItem;
    };
    // A target name that is not beside the button; a button directly in the
    // dialog, which has no container to search.
    const Case cases[] = {{L"opener", L"nothing"}, {L"lone", L"target"}};
    for (const Case& c : cases) {
        CDlgBase* dialog = OpenDialog(L"dlg_vol:vol_steps", c.popItem);
        CDlgVol* list = PressOpener(dialog, c.opener);
        ASSERT_NE(list, nullptr);
        const HWND hwnd = list->GetSafeHwnd();
        ClickValue(list, 0);
        Display().RunUntilIdle();
        EXPECT_FALSE(IsWindow(hwnd));
        // button.0 stands for 1, so a title still at "0" shows that nothing was written. The list
        // did open: a target that cannot be found matters only once a value is chosen.
        EXPECT_EQ(TitleOf(dialog->GetControl(L"target")), L"0");
        dialog->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DlgVolUiTest, ListOfARemovedButtonClosesAndWritesNothing) {
    CDlgBase* dialog = OpenDialog(L"dlg_vol:vol_steps", L"target");
    CDlgVol* list = PressOpener(dialog);
    ASSERT_NE(list, nullptr);
    const HWND hwnd = list->GetSafeHwnd();
    CControlBase* row = dialog->GetControl(L"row");
    ASSERT_TRUE(row->RemoveControl(dialog->GetControl(L"opener")));
    // The list loses its parent at once, but its window goes only when the queued messages are
    // handled. The pointer is therefore used before the idle run and the handle after it.
    EXPECT_EQ(list->GetParent(), nullptr);
    Display().RunUntilIdle();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(TitleOf(dialog->GetControl(L"target")), L"0");
}

TEST_F(DlgVolUiTest, OtherPopupNamesAndMissingLayoutsOpenNothing) {
    // In turn: no text at all, a layout name without a prefix, a prefix other than "dlg_vol", and
    // the right prefix with a name the index does not hold.
    for (const wchar_t* popXml : {L"", L"vol_steps", L"menu:vol_steps", L"dlg_vol:no_such_layout"}) {
        CDlgBase* dialog = OpenDialog(popXml, L"target");
        EXPECT_EQ(PressOpener(dialog), nullptr) << platform::ToUtf8(popXml);
        dialog->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DlgVolUiTest, ButtonWithoutADialogOpensTheListOnItsOwnWindow) {
    testsupport::MessageLog log;
    testsupport::TestWindow owner("owner", &log);
    // A popup without a border, so its client origin is its corner at (300,300). The list is
    // looked for at client (61,21), one pixel in from the opener's upper right corner (60,20),
    // which is (361,321) on the screen.
    const HWND ownerHwnd = owner.Create(WS_POPUP | WS_VISIBLE, 0, RECT{300, 300, 700, 600});
    testsupport::TestDialog host(ownerHwnd);  // a "dlg" that is no toolkit dialog
    ASSERT_EQ(host.LoadLayout(LR"(<layout><div name="row" pos="0,0,400,100">
        <imgbtn name="opener" pos="20,20,60,44" pop_xml="dlg_vol:vol_steps" pop_item="target"/>
        <text name="target" pos="70,20,150,44" title="0"/>
    </div></layout>)"),
              1);
    auto* opener = dynamic_cast<CDuiButton*>(host.Find(L"opener"));
    ASSERT_NE(opener, nullptr);
    // Called directly instead of through a click. There is no CDlgBase to ask for its open popup
    // either, so the list is found by the window under a point.
    opener->OpenPopup();
    Display().RunUntilIdle();
    // Beside the button, in the owner window's coordinates.
    auto* list =
        dynamic_cast<CDlgVol*>(CWnd::FromHandlePermanent(WindowFromPoint(POINT{300 + 61, 300 + 21})));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(::GetParent(list->GetSafeHwnd()), ownerHwnd);
    ClickValue(list, 1);
    Display().RunUntilIdle();
    EXPECT_EQ(TitleOf(host.Find(L"target")), L"2");
    EXPECT_EQ(log.Count("owner", 1030), 1);  // the closing notice
}

}  // namespace
