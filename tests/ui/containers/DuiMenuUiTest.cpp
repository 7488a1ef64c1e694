// The popup menu and its items: layouts, widths and scrolling, sub-menus,
// checkable and grouped items, presets, item events and actions, and the
// toolkit's one-call menu under a control.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "../../support/PopupWindows.h"
#include "platform/display/Surface.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/TaskRecorder.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/containers/DuiMenu.h"
#include "ui/containers/MenuItem.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTaskQueue.h"
#include "ui/toolkit/DuiTextMeasure.h"

namespace {

using testsupport::RecordingHandler;

bool IsNear(std::uint32_t pixel, std::uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((rgb >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance) {
            return false;
        }
    }
    return true;
}

class DuiMenuUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1024, 768);
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_owner.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message == MSG_POPUP_MENU) {
                m_closeNotices.push_back(wParam);
            }
            return std::nullopt;
        });
        m_ownerHwnd = m_owner.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1024, 768});
    }
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    // Writes the layout as xml/<name> and opens it as a shown menu at (x, y).
    CDuiMenu* OpenMenu(const std::string& name, const std::string& xml, int x = 100, int y = 100,
                       CDuiObject* ownerObject = nullptr) {
        m_folder.Write("xml/" + name, xml);
        auto* menu = new CDuiMenu(L"", 14, 0);
        menu->SetAutoClose(FALSE);
        menu->SetParent(ownerObject);
        if (!menu->LoadXmlFile(CString(platform::FromUtf8(name).c_str()), CWnd::FromHandle(m_ownerHwnd), x, y,
                               MSG_POPUP_MENU)) {
            delete menu;
            return nullptr;
        }
        menu->ShowWindow(SW_SHOW);
        menu->SetAutoClose(TRUE);
        Display().RunUntilIdle();
        return menu;
    }
    static CMenuItem* Item(CDlgPopup* menu, const wchar_t* name) {
        return dynamic_cast<CMenuItem*>(menu->GetControl(name));
    }
    // The middle of an item, in screen coordinates.
    static POINT Centre(CDlgPopup* menu, CControlBase* control) {
        const CRect rc(control->GetRect());
        POINT point{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
        ::ClientToScreen(menu->GetSafeHwnd(), &point);
        return point;
    }
    static std::vector<CControlBase*> Rows(CDuiMenu* menu) {
        std::vector<CControlBase*> rows;
        for (CControlBase* control : menu->GetControls()) {
            if (control != menu->GetScrollBar()) {
                rows.push_back(control);
            }
        }
        return rows;
    }
    static int TitleWidth(const wchar_t* title) {
        Gdiplus::FontFamily family(L"DejaVu Sans");
        Gdiplus::Font font(&family, 14, 0, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        SIZE size{0, 0};
        MeasureStringPath(size, font, &format, title);
        return size.cx;
    }

    ToolkitProgramFolder m_folder;
    testsupport::MessageLog m_log;
    testsupport::TestWindow m_owner{"owner", &m_log};
    HWND m_ownerHwnd = nullptr;
    std::vector<WPARAM> m_closeNotices;
};

const char kSubMenuXml[] = R"(<?xml version="1.0"?>
<menu width="150">
  <menuitem name="open" title="Open"/>
  <menuitem name="recent" title="Recent">
    <menuitem name="one" title="One"/>
    <menuitem name="two" title="Two"/>
  </menuitem>
  <menuitem name="quit" title="Quit"/>
</menu>)";

TEST_F(DuiMenuUiTest, RowsStackBottomUpWithIdsAndTheMenuClosesWith1044) {
    // Both roots are read the same way.
    for (const char* root : {"menu", "popup"}) {
        SCOPED_TRACE(root);
        m_closeNotices.clear();
        const std::string xml = std::string("<?xml version=\"1.0\"?><") + root +
                                R"( width="120" sep-height="9">
            <item title="A"/><item type="separator"/><item title="B"/><item title="C"/></)" +
                                root + ">";
        CDuiMenu* menu = OpenMenu(std::string("rows_") + root + ".xml", xml);
        ASSERT_NE(menu, nullptr);
        const std::vector<CControlBase*> rows = Rows(menu);
        ASSERT_EQ(rows.size(), 4u);
        // The last row element is the top row.
        EXPECT_EQ(static_cast<CMenuItem*>(rows[0])->GetTitle(), CString(L"C"));
        EXPECT_EQ(rows[0]->GetID(), 102);
        EXPECT_EQ(rows[1]->GetID(), 101);
        EXPECT_EQ(rows[2]->GetID(), -1);  // the separator line takes no id
        EXPECT_EQ(rows[3]->GetID(), 100);
        EXPECT_EQ(CRect(rows[0]->GetRect()), CRect(2, 2, 118, 32));
        EXPECT_EQ(CRect(rows[1]->GetRect()), CRect(2, 32, 118, 62));
        EXPECT_EQ(CRect(rows[2]->GetRect()), CRect(34, 63, 111, 64));  // 4 pixels whatever "sep-height" says
        EXPECT_EQ(CRect(rows[3]->GetRect()), CRect(2, 66, 118, 96));
        CRect window;
        menu->GetWindowRect(&window);
        EXPECT_EQ(window, CRect(100, 100, 220, 198));  // 2 pixels below the last row
        EXPECT_FALSE(menu->GetScrollBar()->GetVisible());

        menu->CloseWindow();
        Display().RunUntilIdle();
        EXPECT_EQ(m_closeNotices, (std::vector<WPARAM>{1}));
    }
}

TEST_F(DuiMenuUiTest, EveryPlacedRowChecksTheHoverAgainEvenBeforeTheMenuShows) {
    m_folder.Write("xml/hover.xml", R"(<?xml version="1.0"?><menu width="120">
        <menuitem name="first" title="First"/><menuitem name="second" title="Second"/></menu>)");
    // The pointer rests where the second row will be: (2, 32, 118, 62) in the menu at (100, 100).
    Display().MoveMouse(POINT{150, 147});
    auto* menu = new CDuiMenu(L"", 14, 0);
    menu->SetAutoClose(FALSE);
    ASSERT_TRUE(menu->LoadXmlFile(L"hover.xml", CWnd::FromHandle(m_ownerHwnd), 100, 100, MSG_POPUP_MENU));
    ASSERT_FALSE(menu->IsWindowVisible());
    EXPECT_EQ(Item(menu, L"second")->GetState(), MENUITEM_STATE_HOVER);
    EXPECT_EQ(Item(menu, L"first")->GetState(), MENUITEM_STATE_NORMAL);
    menu->DestroyWindow();
    Display().RunUntilIdle();
}

TEST_F(DuiMenuUiTest, MissingLayoutOrRootFailsWithoutWindow) {
    m_folder.Write("xml/no_root.xml", "<?xml version=\"1.0\"?><dlg/>");
    for (const wchar_t* name : {L"absent.xml", L"no_root.xml"}) {
        CDuiMenu menu(L"", 14, 0);
        EXPECT_FALSE(menu.LoadXmlFile(name, CWnd::FromHandle(m_ownerHwnd), 0, 0, MSG_POPUP_MENU));
        EXPECT_EQ(menu.GetSafeHwnd(), nullptr);
    }
}

TEST_F(DuiMenuUiTest, ItemsOfAMenuFileAreIncludedOnce) {
    // Each included item names the file as its sub-menu source, but only
    // the item that named it in the layout includes it.
    for (int count : {1, 2, 3}) {
        SCOPED_TRACE(count);
        std::string included = "<?xml version=\"1.0\"?><menu>";
        for (int i = 0; i < count; ++i) {
            included += "<menuitem name=\"inc" + std::to_string(i) + "\" title=\"Included\"/>";
        }
        m_folder.Write("xml/included.xml", included + "</menu>");
        CDuiMenu* menu = OpenMenu("includes.xml", R"(<?xml version="1.0"?>
<menu width="150"><menuitem name="more" title="More" menu="xml\included.xml"/></menu>)");
        ASSERT_NE(menu, nullptr);
        const std::vector<CControlBase*> rows = Rows(menu);
        EXPECT_EQ(rows.size(), static_cast<size_t>(count) + 1);
        for (int i = 0; i < count; ++i) {
            const CMenuItem* item = Item(menu, platform::FromUtf8("inc" + std::to_string(i)).c_str());
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetMenuSource(), CString(L"xml\\included.xml"));
        }
        menu->CloseWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DuiMenuUiTest, AFileIsNeverIncludedIntoItselfAndIncludedRowsAreBounded) {
    // A file of two items that each name that file: it is included once,
    // and its items do not include it again.
    m_folder.Write("xml/self.xml", R"(<?xml version="1.0"?><menu width="150">)"
                                   R"(<menuitem title="A" menu="xml\self.xml"/>)"
                                   R"(<menuitem title="B" menu="xml\self.xml"/></menu>)");
    CDuiMenu* menu = OpenMenu("top.xml", R"(<?xml version="1.0"?>
<menu width="150"><menuitem title="Top" menu="xml\self.xml"/></menu>)");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Rows(menu).size(), 3u);
    menu->CloseWindow();
    Display().RunUntilIdle();

    // Distinct files, eight items each naming the next, eight deep: the
    // fan-out stops at the bound (the item each level was loading when it
    // was reached still joins the menu), after 128 of the 256 files one
    // load includes.
    for (int level = 1; level <= 8; ++level) {
        std::string xml = "<?xml version=\"1.0\"?><menu>";
        for (int i = 0; i < 8; ++i) {
            xml += "<menuitem title=\"L" + std::to_string(level) + "\"";
            if (level < 8) {
                xml += " menu=\"xml\\level" + std::to_string(level + 1) + ".xml\"";
            }
            xml += "/>";
        }
        m_folder.Write("xml/level" + std::to_string(level) + ".xml", xml + "</menu>");
    }
    menu = OpenMenu("fan.xml", R"(<?xml version="1.0"?>
<menu width="150"><menuitem title="Top" menu="xml\level1.xml"/></menu>)");
    ASSERT_NE(menu, nullptr);
    const std::size_t controls = menu->GetControls().size();
    EXPECT_GE(controls, static_cast<std::size_t>(CDuiMenu::kMaxIncludedControls));
    EXPECT_LE(controls, static_cast<std::size_t>(CDuiMenu::kMaxIncludedControls) + 9);
    menu->CloseWindow();
    Display().RunUntilIdle();
}

TEST_F(DuiMenuUiTest, AFanOutOfMenuFilesStopsAtTheFileBoundOfTheLoadWithOneLogLine) {
    // Three items in each file naming the next, six files deep: 364 files
    // for 363 rows, inside the depth and row bounds. One load includes at
    // most 256 files; depth first, those hold 261 rows below the top item.
    m_folder.MakeFolder("Log");
    m_folder.Write("xml/resource.xml",
                   "<?xml version=\"1.0\"?><root><res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>"
                   "<res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/></root>");
    DuiSystem::Release();
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    for (int level = 1; level <= 6; ++level) {
        std::string xml = "<?xml version=\"1.0\"?><menu>";
        for (int i = 0; level < 6 && i < 3; ++i) {
            xml += "<menuitem title=\"L" + std::to_string(level) + "\" menu=\"xml\\level" +
                   std::to_string(level + 1) + ".xml\"/>";
        }
        m_folder.Write("xml/level" + std::to_string(level) + ".xml", xml + "</menu>");
    }
    CDuiMenu* menu = OpenMenu("fan.xml", R"(<?xml version="1.0"?>
<menu width="150"><menuitem title="Top" menu="xml\level1.xml"/></menu>)");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Rows(menu).size(), 262u);
    const std::string log = m_folder.ReadFile("Log/dui.log");
    const std::string refusal = "one load includes at most 256 files";
    const std::size_t first = log.find(refusal);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(refusal, first + 1), std::string::npos);
    menu->CloseWindow();
    Display().RunUntilIdle();
}

// A check changes the members of the group as they stand then: the last of
// several checked in the layout stays checked, a hidden member keeps its
// value, and a member of the group showing its hover state (a plain item
// too) goes back to normal.
TEST_F(DuiMenuUiTest, AGroupCheckChangesTheMembersAsTheyStand) {
    CDuiMenu* menu = OpenMenu("groups.xml", R"(<?xml version="1.0"?><menu width="150">
        <menuitem name="a" title="A" select="1" group="g" check="true"/>
        <menuitem name="b" title="B" select="1" group="g" check="true"/>
        <menuitem name="c" title="C" select="1" check="true" group="g"/>
        <menuitem name="plain" title="Plain" group="g"/>
        <menuitem name="d" title="D" select="1" group="g"/>
    </menu>)");
    ASSERT_NE(menu, nullptr);
    const auto checks = [&] {
        std::string text;
        for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) {
            text += Item(menu, name)->GetCheck() ? '+' : '-';
        }
        return text;
    };
    EXPECT_EQ(checks(), "-++-");  // "c" was checked before it had its group
    Item(menu, L"d")->SetCheck(1);
    EXPECT_EQ(checks(), "---+");
    Item(menu, L"a")->SetCheck(1);
    Item(menu, L"a")->SetControlVisible(FALSE);
    Item(menu, L"b")->SetCheck(1);
    EXPECT_EQ(checks(), "++--");
    Item(menu, L"a")->SetControlVisible(TRUE);
    CMenuItem* plain = Item(menu, L"plain");
    Display().MoveMouse(Centre(menu, plain));
    EXPECT_EQ(plain->GetState(), MENUITEM_STATE_HOVER);
    Item(menu, L"c")->SetCheck(1);
    EXPECT_EQ(checks(), "--+-");
    EXPECT_EQ(plain->GetState(), MENUITEM_STATE_NORMAL);
    menu->DestroyWindow();
}

// A checkable item under the pointer set to the value it has takes the
// plain look of its value: the menu shows what a repaint of everything shows.
TEST_F(DuiMenuUiTest, AnItemSetToItsValueUnderThePointerShowsItsPlainLook) {
    CDuiMenu* menu = OpenMenu("same.xml", R"(<?xml version="1.0"?><menu width="150">
        <menuitem name="a" title="A" select="1"/><menuitem name="b" title="B" select="1"/>
    </menu>)");
    ASSERT_NE(menu, nullptr);
    CMenuItem* item = Item(menu, L"a");
    Display().MoveMouse(Centre(menu, item));
    ASSERT_EQ(item->GetState(), MENUITEM_STATE_HOVER);
    item->SetCheck(0);
    Display().RunUntilIdle();
    const platform::Surface shown = Display().Capture(menu->GetSafeHwnd());
    menu->ResetControlsUpdate();
    Display().RunUntilIdle();
    const platform::Surface whole = Display().Capture(menu->GetSafeHwnd());
    int differing = 0;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            differing += shown.Pixel(x, y) != whole.Pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    menu->DestroyWindow();
}

TEST_F(DuiMenuUiTest, MenuGrowsToTheWidestTitleAndNeverShrinks) {
    CDuiMenu* menu = OpenMenu(
        "grow.xml", R"(<?xml version="1.0"?><menu width="20" font="DejaVu Sans"><item title="X"/></menu>)");
    ASSERT_NE(menu, nullptr);
    const int first = TitleWidth(L"X") + 30 + 4;
    EXPECT_EQ(menu->GetMenuWidth(), first);
    const wchar_t* wide = L"A much longer menu title than fits";
    menu->AddMenuItem(wide, 200);
    const int grown = TitleWidth(wide) + 30 + 4;
    EXPECT_GT(grown, first + 100);
    EXPECT_EQ(menu->GetMenuWidth(), grown);
    menu->AddMenuItem(L"X", 201);
    EXPECT_EQ(menu->GetMenuWidth(), grown);
    CRect window;
    menu->GetWindowRect(&window);
    EXPECT_EQ(window.Width(), grown);
    menu->DestroyWindow();
}

TEST_F(DuiMenuUiTest, AMenuOpenedAgainOutlinesNoTitleAgainAndGrowsForANewOne) {
    const std::string xml = R"(<?xml version="1.0"?><menu width="20" font="DejaVu Sans">
        <item title="Open the quote board"/><item title="Close"/><item title="Trade 2330 台積電"/></menu>)";
    CDuiMenu* first = OpenMenu("again.xml", xml);
    ASSERT_NE(first, nullptr);
    const int width = first->GetMenuWidth();
    EXPECT_EQ(width, std::max({TitleWidth(L"Open the quote board"), TitleWidth(L"Close"),
                               TitleWidth(L"Trade 2330 台積電")}) +
                         30 + 4);
    first->DestroyWindow();
    Display().RunUntilIdle();

    const auto outlined = platform::gdi::TextCharactersOutlined();
    CDuiMenu* again = OpenMenu("again.xml", xml);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(platform::gdi::TextCharactersOutlined() - outlined, 0u);
    EXPECT_EQ(again->GetMenuWidth(), width);
    const wchar_t* wide = L"Open the quote board of every market";
    again->AddMenuItem(wide, 300);
    EXPECT_EQ(again->GetMenuWidth(), TitleWidth(wide) + 30 + 4);
    again->DestroyWindow();
}

TEST_F(DuiMenuUiTest, TallMenuScrollsWithItsBarAndTheWheel) {
    // 9 rows of 35 with 3 above and 2 below: 320 pixels, shown 200 high.
    std::string xml = R"(<?xml version="1.0"?><menu width="160" item-height="35" top-height="3"
        bottom-height="2" max-height="200">)";
    for (int i = 0; i < 9; ++i) {
        xml += "<item title=\"Row " + std::to_string(i) + "\"/>";
    }
    xml += "</menu>";
    CDuiMenu* menu = OpenMenu("tall.xml", xml);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetContentHeight(), 320);
    CRect window;
    menu->GetWindowRect(&window);
    EXPECT_EQ(window.Height(), 200);
    CDuiScrollVertical* bar = menu->GetScrollBar();
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_EQ(CRect(bar->GetRect()), CRect(151, 1, 159, 199));
    EXPECT_EQ(bar->GetScrollMaxRange(), 320);
    CControlBase* top = Rows(menu).front();
    EXPECT_EQ(CRect(top->GetRect()), CRect(2, 3, 150, 38));  // ends scroll width + 2 before the edge

    Display().Wheel(POINT{window.left + 50, window.top + 50}, -120);  // one notch down
    Display().RunUntilIdle();
    EXPECT_EQ(bar->GetScrollCurrentPos(), 120);
    EXPECT_EQ(menu->GetScrollOffset(), 45);  // (320 - 200) x 120 / 320
    EXPECT_EQ(CRect(top->GetRect()), CRect(2, 3 - 45, 150, 38 - 45));
    for (int i = 0; i < 5; ++i) {
        Display().Wheel(POINT{window.left + 50, window.top + 50}, -120);
    }
    Display().RunUntilIdle();
    EXPECT_EQ(bar->GetScrollCurrentPos(), 320);  // clamped at the range
    EXPECT_EQ(menu->GetScrollOffset(), 120);
    menu->DestroyWindow();
}

// The menu's numbers are held within 2^24 either way, and so are the sums
// its layout makes of them however many rows there are: the rows pile up at
// the bound instead of overflowing. Each menu holds an item, a separator
// and an item, all without titles, and is painted with its top row hovered.
TEST_F(DuiMenuUiTest, LayoutNumbersTable) {
    constexpr int B = 1 << 24;
    struct Case {
        const char* attributes;
        CRect top, line, bottom;  // the rows from the top
        int content;
        bool scrolls;
    };
    const Case cases[] = {
        {R"(item-height="16777216")",
         {2, 2, 118, 2 + B},
         {34, B + 1, 111, B + 2},
         {2, B, 118, 2 * B},
         B,
         false},
        {R"(item-height="16777217")",
         {2, 2, 118, 2 + B},
         {34, B + 1, 111, B + 2},
         {2, B, 118, 2 * B},
         B,
         false},
        {R"(item-height="2147483647")",
         {2, 2, 118, 2 + B},
         {34, B + 1, 111, B + 2},
         {2, B, 118, 2 * B},
         B,
         false},
        {R"(item-height="-2147483648")",
         {2, 2, 118, 2 - B},
         {34, 3 - B, 111, 4 - B},
         {2, 6 - B, 118, 6 - 2 * B},
         2 - B,
         false},
        {R"(item-height="abc")", {2, 2, 118, 2}, {34, 3, 111, 4}, {2, 6, 118, 6}, 8, false},
        {R"(top-height="2147483647")",
         {2, B, 118, B + 30},
         {34, B + 1, 111, B + 2},
         {2, B, 118, B + 30},
         B,
         false},
        {R"(bottom-height="2147483647")", {2, 2, 118, 32}, {34, 33, 111, 34}, {2, 36, 118, 66}, B, false},
        // Scrolling: the items end scroll width + 2 before the edge.
        {R"(item-height="2147483647" max-height="100")",
         {2, 2, 110, 2 + B},
         {34, B + 1, 111, B + 2},
         {2, B, 110, 2 * B},
         B,
         true},
        {R"(item-height="2147483647" max-height="2147483647")",
         {2, 2, 118, 2 + B},
         {34, B + 1, 111, B + 2},
         {2, B, 118, 2 * B},
         B,
         false},
        {R"(width="2147483647")", {2, 2, B - 2, 32}, {34, 33, B - 9, 34}, {2, 36, B - 2, 66}, 68, false},
        {R"(frame-width="2147483647" sep-height="-2147483648" fontwidth="12abc")",
         {2, 2, 118, 32},
         {34, 33, 111, 34},
         {2, 36, 118, 66},
         68,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string xml = std::string(R"(<?xml version="1.0"?><menu width="120" )") + c.attributes +
                                R"(><item title=""/><item type="separator"/><item title=""/></menu>)";
        CDuiMenu* menu = OpenMenu("numbers.xml", xml, 10, 10);
        ASSERT_NE(menu, nullptr);
        const std::vector<CControlBase*> rows = Rows(menu);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(CRect(rows[0]->GetRect()), c.top);
        EXPECT_EQ(CRect(rows[1]->GetRect()), c.line);
        EXPECT_EQ(CRect(rows[2]->GetRect()), c.bottom);
        EXPECT_EQ(menu->GetContentHeight(), c.content);
        EXPECT_EQ(menu->GetScrollBar()->GetVisible(), c.scrolls ? TRUE : FALSE);
        if (c.scrolls) {
            EXPECT_EQ(CRect(menu->GetScrollBar()->GetRect()), CRect(111, 1, 119, 99));
            EXPECT_EQ(menu->GetScrollBar()->GetScrollMaxRange(), B);
        }
        Display().MoveMouse(POINT{10 + 5, 10 + 3});
        Display().RunUntilIdle();
        menu->DestroyWindow();
        Display().RunUntilIdle();
    }
    // The text start held at the bound: the menu widens to hold it and the title.
    CDuiMenu* menu = OpenMenu("left.xml", R"(<?xml version="1.0"?><menu width="120" font="DejaVu Sans"
        left="2147483647"><item title=""/><item type="separator"/><item title=""/></menu>)");
    ASSERT_NE(menu, nullptr);
    const int width = B + 4 + TitleWidth(L"");
    EXPECT_EQ(menu->GetMenuWidth(), width);
    const std::vector<CControlBase*> rows = Rows(menu);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(CRect(rows[0]->GetRect()), CRect(2, 2, width - 2, 32));
    EXPECT_EQ(CRect(rows[1]->GetRect()), CRect(B + 4, 33, width - 9, 34));
    EXPECT_EQ(CRect(rows[2]->GetRect()), CRect(2, 36, width - 2, 66));
    EXPECT_EQ(menu->GetContentHeight(), 68);
    menu->DestroyWindow();
    Display().RunUntilIdle();
}

TEST_F(DuiMenuUiTest, DraggingTheThumbScrollsTheRows) {
    // 320 pixels of rows shown 200 high: the bar (1..199) has a page of 198
    // and a thumb of 198 x 198 / 320 = 122 pixels, which travels 76 pixels.
    std::string xml = R"(<?xml version="1.0"?><menu width="160" item-height="35" top-height="3"
        bottom-height="2" max-height="200">)";
    for (int i = 0; i < 9; ++i) {
        xml += "<item title=\"Row " + std::to_string(i) + "\"/>";
    }
    xml += "</menu>";
    CDuiMenu* menu = OpenMenu("drag.xml", xml);
    ASSERT_NE(menu, nullptr);
    CDuiScrollVertical* bar = menu->GetScrollBar();
    ASSERT_TRUE(bar->IsScrollActive());
    const CRect thumb = bar->GetThumbRect();
    EXPECT_EQ(thumb.Height(), 122);
    CControlBase* top = Rows(menu).front();
    POINT grip{thumb.CenterPoint().x, thumb.CenterPoint().y};
    ::ClientToScreen(menu->GetSafeHwnd(), &grip);

    Display().MoveMouse(grip);
    Display().PressButton(grip);
    Display().MoveMouse(POINT{grip.x, grip.y + 38});  // half the travel
    EXPECT_EQ(bar->GetScrollCurrentPos(), 160);
    EXPECT_EQ(menu->GetScrollOffset(), 60);  // (320 - 200) x 160 / 320
    EXPECT_EQ(CRect(top->GetRect()), CRect(2, 3 - 60, 150, 38 - 60));
    Display().MoveMouse(POINT{grip.x, grip.y + 500});  // held: followed beyond the window, kept on the track
    EXPECT_EQ(bar->GetScrollCurrentPos(), 320);
    Display().ReleaseButton(POINT{grip.x, grip.y + 500});
    EXPECT_EQ(bar->GetThumbState(), 0);
    EXPECT_TRUE(menu->IsOpen());  // scrolling is no click
    menu->DestroyWindow();
}

TEST_F(DuiMenuUiTest, SubMenuOpensOnHoverClosesOnAnotherItemAndWithItsParent) {
    CDuiMenu* menu = OpenMenu("sub.xml", kSubMenuXml);
    ASSERT_NE(menu, nullptr);
    CMenuItem* recent = Item(menu, L"recent");
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->HasSubMenu());
    EXPECT_EQ(menu->GetControl(L"one"), nullptr);  // the children belong to the sub-menu

    Display().MoveMouse(Centre(menu, recent));
    CDuiMenu* sub = recent->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsWindowVisible());
    EXPECT_FALSE(menu->IsAutoClose());  // kept open while its sub-menu is
    EXPECT_TRUE(sub->IsAutoClose());
    ASSERT_NE(sub->GetControl(L"two"), nullptr);
    CRect subRect;
    sub->GetWindowRect(&subRect);
    const CRect itemRect(recent->GetRect());
    EXPECT_EQ(subRect.TopLeft(), CPoint(100 + itemRect.right, 100 + itemRect.top));
    // A sub-menu keeps its message id and tells the same owner window.
    EXPECT_EQ(sub->GetMessageId(), static_cast<UINT>(MSG_POPUP_MENU));

    // Moving onto another item of the menu closes the sub-menu.
    const HWND subHwnd = sub->GetSafeHwnd();
    Display().MoveMouse(Centre(menu, Item(menu, L"open")));
    Display().RunUntilIdle();
    EXPECT_FALSE(IsWindow(subHwnd));
    EXPECT_EQ(recent->GetSubMenu(), nullptr);
    EXPECT_TRUE(menu->IsAutoClose());
    EXPECT_EQ(m_closeNotices.size(), 1u);

    // Open again; closing the menu closes its sub-menu too.
    Display().MoveMouse(Centre(menu, recent));
    sub = recent->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    const HWND again = sub->GetSafeHwnd();
    menu->CloseWindow();
    Display().RunUntilIdle();
    EXPECT_FALSE(IsWindow(again));
    EXPECT_EQ(m_closeNotices.size(), 3u);
}

// A sub-menu whose window cannot be made is deleted by the item that opened
// it, once; its menu closes on deactivation again, and the item opens the
// sub-menu the next time it can be made.
TEST_F(DuiMenuUiTest, ASubMenuWhoseWindowCannotBeMadeIsDeletedOnceAndTheItemStaysUsable) {
    CDuiMenu* menu = OpenMenu("refused.xml", kSubMenuXml);
    ASSERT_NE(menu, nullptr);
    CMenuItem* recent = Item(menu, L"recent");
    ASSERT_NE(recent, nullptr);
    {
        const testsupport::RefusedPopupWindows refused;
        Display().MoveMouse(Centre(menu, recent));
        Display().RunUntilIdle();
    }
    EXPECT_EQ(recent->GetSubMenu(), nullptr);
    EXPECT_EQ(testsupport::PopupsWithWindows(), std::vector<CDlgPopup*>{menu});
    EXPECT_TRUE(menu->IsAutoClose());
    EXPECT_TRUE(m_closeNotices.empty());

    Display().MoveMouse(Centre(menu, Item(menu, L"open")));
    Display().MoveMouse(Centre(menu, recent));
    CDuiMenu* sub = recent->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsWindowVisible());
    menu->CloseWindow();
    Display().RunUntilIdle();
    EXPECT_TRUE(testsupport::PopupsWithWindows().empty());
}

// An item's sub-menu is the first element of its name in document order,
// looked for depth first however deep the elements before it nest.
TEST_F(DuiMenuUiTest, SubMenuIsFoundPastDeeplyNestedElements) {
    const int depth = 40000;  // far deeper than the stack could take if the search recursed
    std::string chain;
    for (int i = 0; i < depth; ++i) {
        chain += "<e>";
    }
    const std::string chainEnd = [] {
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += "</e>";
        }
        return text;
    }();
    struct Case {
        const char* what;
        std::string buried;  // at the bottom of the chain, before the item
        const wchar_t* row;  // a row of the opened sub-menu
    };
    const Case cases[] = {
        {"the item's own element", "", L"two"},
        {"an element of the same name earlier in the file",
         R"(<menuitem name="recent"><menuitem name="buried" title="Buried"/></menuitem>)", L"buried"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml =
            R"(<?xml version="1.0"?><menu width="150"><menuitem name="deep" title="Deep">)" + chain +
            c.buried + chainEnd + "</menuitem>" +
            R"(<menuitem name="recent" title="Recent"><menuitem name="one" title="One"/>)"
            R"(<menuitem name="two" title="Two"/></menuitem></menu>)";
        CDuiMenu* menu = OpenMenu("deep.xml", xml);
        ASSERT_NE(menu, nullptr);
        CMenuItem* recent = Item(menu, L"recent");
        ASSERT_NE(recent, nullptr);
        Display().MoveMouse(Centre(menu, recent));
        CDuiMenu* sub = recent->GetSubMenu();
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->IsWindowVisible());
        EXPECT_NE(sub->GetControl(c.row), nullptr);
        menu->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DuiMenuUiTest, SubMenuStaysOnTheScreen) {
    // Near the right edge it opens on the left of its item; near the bottom
    // it is moved up to end at the item's bottom, and no lower than the
    // work area's bottom (the menu itself was held above it too).
    CDuiMenu* menu = OpenMenu("edge.xml", kSubMenuXml, 900, 620);
    ASSERT_NE(menu, nullptr);
    CRect menuRect;
    menu->GetWindowRect(&menuRect);
    EXPECT_EQ(menuRect.TopLeft(), CPoint(1024 - 150, 620));  // held at the screen's right edge
    CMenuItem* recent = Item(menu, L"recent");
    Display().MoveMouse(Centre(menu, recent));
    CDuiMenu* sub = recent->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    CRect subRect;
    sub->GetWindowRect(&subRect);
    const CRect itemRect(recent->GetRect());
    EXPECT_EQ(subRect.right, menuRect.left + itemRect.right - itemRect.Width());
    EXPECT_EQ(subRect.bottom, std::min<LONG>(menuRect.top + itemRect.top + subRect.Height(), 728));
    menu->DestroyWindow();
    Display().RunUntilIdle();
}

TEST_F(DuiMenuUiTest, AShownMenuStaysInsideTheWorkArea) {
    const char xml[] = R"(<?xml version="1.0"?>
<menu width="150"><menuitem name="show" title="Show main window"/><menuitem name="quit" title="Quit"/></menu>)";
    struct Case {
        const char* what;
        RECT workArea;
        POINT opened;
        POINT movedTo;  // while shown; (0, 0): not moved
    };
    const Case cases[] = {
        {"past the right edge", {0, 0, 1024, 728}, {1000, 100}, {0, 0}},
        {"over the task bar", {0, 0, 1024, 728}, {100, 750}, {0, 0}},
        {"under a top panel", {0, 30, 1024, 768}, {100, 5}, {0, 0}},
        {"beside a left panel", {48, 0, 1024, 768}, {10, 200}, {0, 0}},
        {"moved off the screen while shown", {0, 0, 1024, 728}, {300, 300}, {-40, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Display().SetWorkArea(c.workArea);
        CDuiMenu* menu = OpenMenu("work_area.xml", xml, c.opened.x, c.opened.y);
        ASSERT_NE(menu, nullptr);
        if (c.movedTo.x != 0 || c.movedTo.y != 0) {
            CRect before;
            menu->GetWindowRect(&before);
            menu->MoveWindow(c.movedTo.x, c.movedTo.y, before.Width(), before.Height(), TRUE);
        }
        CRect shown;
        menu->GetWindowRect(&shown);
        const CRect work(c.workArea);
        EXPECT_EQ(shown.Width(), 150);
        EXPECT_GE(shown.left, work.left);
        EXPECT_LE(shown.right, work.right);
        EXPECT_GE(shown.top, work.top);
        EXPECT_LE(shown.bottom, work.bottom);
        // Moved only as far as it takes.
        if (c.movedTo.x == 0 && c.movedTo.y == 0) {
            EXPECT_TRUE(shown.left == c.opened.x || shown.right == work.right || shown.left == work.left);
            EXPECT_TRUE(shown.top == c.opened.y || shown.bottom == work.bottom || shown.top == work.top);
        }
        menu->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DuiMenuUiTest, AHiddenMenuIsPlacedWhereItsOpenerSays) {
    // Openers place the menu before it shows (above the cursor, beside an
    // item); only the shown menu is held in the work area.
    m_folder.Write("xml/hidden.xml",
                   R"(<?xml version="1.0"?><menu width="150"><menuitem name="a" title="A"/></menu>)");
    auto* menu = new CDuiMenu(L"", 14, 0);
    menu->SetAutoClose(FALSE);
    ASSERT_TRUE(menu->LoadXmlFile(L"hidden.xml", CWnd::FromHandle(m_ownerHwnd), 1000, 750, MSG_POPUP_MENU));
    CRect placed;
    menu->GetWindowRect(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(1000, 750));
    menu->DestroyWindow();
    Display().RunUntilIdle();
}

TEST_F(DuiMenuUiTest, ClickRunsTheHandlerAndClosesOnlyPlainItems) {
    RecordingHandler handler;
    CDuiMenu* menu = OpenMenu("click.xml", kSubMenuXml);
    ASSERT_NE(menu, nullptr);
    menu->SetDuiHandler(&handler);
    // A click on the item with a sub-menu keeps the menu open.
    Display().MoveMouse(Centre(menu, Item(menu, L"recent")));
    Display().Click(Centre(menu, Item(menu, L"recent")));
    Display().RunUntilIdle();
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(handler.Messages(), (std::vector<UINT>{MSG_BUTTON_UP}));

    // A press released elsewhere is no click.
    const HWND hwnd = menu->GetSafeHwnd();
    CMenuItem* quit = Item(menu, L"quit");
    Display().PressButton(Centre(menu, quit));
    Display().ReleaseButton(Centre(menu, Item(menu, L"open")));
    EXPECT_EQ(handler.events.size(), 1u);  // the press (1) is dropped too

    Display().Click(Centre(menu, quit));
    Display().RunUntilIdle();
    ASSERT_EQ(handler.events.size(), 2u);
    EXPECT_EQ(handler.events[1].name, L"quit");
    EXPECT_EQ(handler.events[1].message, static_cast<UINT>(MSG_BUTTON_UP));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(m_closeNotices.size(), 2u);  // the sub-menu, then the menu
}

TEST_F(DuiMenuUiTest, ClickInASubMenuRearmsItsParent) {
    CDuiMenu* menu = OpenMenu("rearm.xml", kSubMenuXml);
    ASSERT_NE(menu, nullptr);
    CMenuItem* recent = Item(menu, L"recent");
    Display().MoveMouse(Centre(menu, recent));
    CDuiMenu* sub = recent->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    const HWND subHwnd = sub->GetSafeHwnd();
    m_log.Clear();
    Display().Click(Centre(sub, Item(sub, L"two")));
    Display().RunUntilIdle();
    EXPECT_FALSE(IsWindow(subHwnd));
    EXPECT_TRUE(menu->IsAutoClose());
    EXPECT_EQ(m_log.Count("owner", WM_LBUTTONDOWN), 1);
    // Once re-armed, the menu closes when it loses activation.
    SetActiveWindow(menu->GetSafeHwnd());
    SetActiveWindow(m_ownerHwnd);
    Display().RunUntilIdle();
    EXPECT_EQ(m_closeNotices.size(), 2u);
}

TEST_F(DuiMenuUiTest, ItemActionRunsLaterOnTheUiThread) {
    // The main dialog receives the queued action back from the task worker.
    CDlgBase* main = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\"/>",
                                                nullptr, L"", FALSE);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(DuiSystem::GetMainDialogHwnd(), main->GetSafeHwnd());
    m_folder.Write("xml/dlg_about.xml", R"(<?xml version="1.0"?><dlg width="200" height="100"/>)");
    CDuiMenu* menu = OpenMenu("action.xml", R"(<?xml version="1.0"?><menu width="150">
        <menuitem name="about" title="About" action="win:dlg_about.xml"/></menu>)",
                              100, 100, main);
    ASSERT_NE(menu, nullptr);
    RecordingHandler handler;
    menu->SetDuiHandler(&handler);
    const HWND hwnd = menu->GetSafeHwnd();
    const int dialogs = DuiSystem::GetDuiDialogCount();
    // While the test holds the queue's lock the worker cannot take the task,
    // so nothing it would post can be handled inside the click.
    CDuiTaskQueue& queue = DuiSystem::Instance()->GetTaskQueue();
    queue.Lock();
    Display().MoveMouse(Centre(menu, Item(menu, L"about")));
    Display().Click(Centre(menu, Item(menu, L"about")));
    queue.Unlock();
    EXPECT_FALSE(IsWindow(hwnd));                        // the click closed the menu at once
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), dialogs);  // the action has not run inside the click
    EXPECT_TRUE(handler.events.empty());                 // and it went to no handler

    // The worker hands the task to the main dialog as message 1027 ...
    testsupport::TaskJournal journal;
    auto* marker = new testsupport::RecordingTask(journal, "marker", 0x7FFFFFFF);
    queue.Lock();
    queue.AddTask(marker);
    queue.Unlock();
    queue.WakeUp();
    ASSERT_TRUE(testsupport::Recorded(journal, "marker:deleted"));
    MSG posted{};
    ASSERT_TRUE(PeekMessageW(&posted, main->GetSafeHwnd(), DuiTaskMessage, DuiTaskMessage, PM_NOREMOVE));
    EXPECT_EQ(posted.message, static_cast<UINT>(1027));
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), dialogs);

    // ... which runs it on the UI thread: the window opens with the main
    // dialog as its parent.
    Display().RunUntilIdle();
    ASSERT_EQ(DuiSystem::GetDuiDialogCount(), dialogs + 1);
    CDlgBase* about = DuiSystem::GetDuiDialog(dialogs);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GetParent(), static_cast<CDuiObject*>(main));
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(DuiMenuUiTest, CheckableItemsToggleAndGroupsKeepOneChecked) {
    RecordingHandler handler;
    CDuiMenu* menu = OpenMenu("check.xml", R"(<?xml version="1.0"?><menu width="150">
        <menuitem name="wrap" title="Wrap" select="1"/>
        <menuitem name="day" title="Day" select="1" group="g" check="true"/>
        <menuitem name="week" title="Week" select="1" group="g"/>
        <menuitem name="month" title="Month" select="1" group="g" check="true" disable="1"/>
    </menu>)");
    ASSERT_NE(menu, nullptr);
    menu->SetDuiHandler(&handler);
    CMenuItem* wrap = Item(menu, L"wrap");
    Display().MoveMouse(Centre(menu, wrap));
    EXPECT_EQ(wrap->GetState(), MENUITEM_STATE_HOVER);
    Display().PressButton(Centre(menu, wrap));
    EXPECT_EQ(wrap->GetState(), MENUITEM_STATE_CHECKED_HOVER);  // the toggled look while pressed
    Display().ReleaseButton(Centre(menu, wrap));
    EXPECT_EQ(wrap->GetCheck(), 1);
    EXPECT_EQ(wrap->GetState(), MENUITEM_STATE_CHECKED_HOVER);
    Display().Click(Centre(menu, wrap));
    EXPECT_EQ(wrap->GetCheck(), 0);
    EXPECT_EQ(wrap->GetState(), MENUITEM_STATE_HOVER);
    ASSERT_EQ(handler.events.size(), 2u);
    EXPECT_EQ(handler.events[0].message, static_cast<UINT>(MSG_MENUITEM_CHECK));
    EXPECT_EQ(handler.events[0].wParam, 0u);  // the value before the toggle
    EXPECT_EQ(handler.events[1].wParam, 1u);
    EXPECT_EQ(handler.events[1].lParam, 1);
    EXPECT_TRUE(menu->IsOpen());  // check changes do not close the menu

    CMenuItem* day = Item(menu, L"day");
    CMenuItem* week = Item(menu, L"week");
    CMenuItem* month = Item(menu, L"month");
    EXPECT_EQ(month->GetCheck(), 1);  // checked before it was disabled
    EXPECT_EQ(month->GetState(), MENUITEM_STATE_CHECKED_DISABLED);
    Display().Click(Centre(menu, week));
    EXPECT_EQ(week->GetCheck(), 1);
    EXPECT_EQ(day->GetCheck(), 0);
    EXPECT_EQ(month->GetCheck(), 1);  // a disabled member keeps its value
    EXPECT_EQ(day->SetCheck(1), 1);
    EXPECT_EQ(week->GetCheck(), 0);
    EXPECT_EQ(month->SetCheck(0), 1);  // disabled: unchanged
    EXPECT_EQ(Item(menu, L"wrap")->SetCheck(1), 1);

    // Unchecking runs the group rule too: a member that was checked while it
    // was disabled is cleared with it, by the setter and by the attribute.
    for (const bool byAttribute : {false, true}) {
        month->SetDisable(FALSE);
        month->SetCheck(1);
        month->SetDisable(TRUE);
        day->SetCheck(1);
        month->SetDisable(FALSE);
        ASSERT_EQ(month->GetCheck(), 1) << byAttribute;
        ASSERT_EQ(day->GetCheck(), 1) << byAttribute;
        if (byAttribute) {
            day->SetAttribute(L"check", L"false", FALSE);
        } else {
            day->SetCheck(0);
        }
        EXPECT_EQ(day->GetCheck(), 0) << byAttribute;
        EXPECT_EQ(month->GetCheck(), 0) << byAttribute;
        EXPECT_EQ(month->GetState(), MENUITEM_STATE_NORMAL) << byAttribute;
    }
    menu->DestroyWindow();
}

TEST_F(DuiMenuUiTest, PlainItemStatesAndDisabledItems) {
    CMenuItem plain(nullptr, nullptr);
    EXPECT_EQ(plain.SetCheck(1), 0);  // not checkable
    plain.SetDisable(TRUE);
    EXPECT_EQ(plain.GetState(), MENUITEM_STATE_DISABLED);
    plain.SetDisable(FALSE);
    EXPECT_EQ(plain.GetState(), MENUITEM_STATE_NORMAL);
    EXPECT_EQ(plain.SetAttribute(L"check", L"", TRUE), E_FAIL);
    EXPECT_TRUE(plain.IsClassName(L"menuitem"));
    EXPECT_TRUE(plain.IsClassName(L"control"));
    CControlBase* made = DuiSystem::CreateControlByName(L"menuitem", nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsClassName(L"menuitem"));
    delete made;
}

TEST_F(DuiMenuUiTest, PresetsApplyWhenTheWindowIsMadeAndReachSubMenus) {
    m_folder.Write("xml/preset.xml", kSubMenuXml);
    auto* menu = new CDuiMenu(L"", 14, 0);
    menu->AddItemState(MenuItemState{L"open", L"Open file", 1, 0, -1});
    menu->AddItemState(MenuItemState{L"quit", L"", 0, 0, -1});
    menu->AddItemState(MenuItemState{L"two", L"", 1, 1, -1});
    menu->AddItemState(MenuItemState{L"nothing", L"X", 0, 1, 1});  // names no item: skipped
    ASSERT_TRUE(menu->LoadXmlFile(L"preset.xml", CWnd::FromHandle(m_ownerHwnd), 100, 100, MSG_POPUP_MENU));
    menu->ShowWindow(SW_SHOW);
    Display().RunUntilIdle();
    EXPECT_EQ(Item(menu, L"open")->GetTitle(), CString(L"Open file"));
    CMenuItem* quit = Item(menu, L"quit");
    EXPECT_FALSE(quit->GetVisible());
    EXPECT_TRUE(CRect(quit->GetRect()).IsRectEmpty());
    EXPECT_EQ(menu->GetContentHeight(), 2 + 2 * 30 + 2);  // the hidden row takes no room

    CMenuItem* recent = Item(menu, L"recent");
    Display().MoveMouse(Centre(menu, recent));
    CDuiMenu* sub = recent->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetItemStates().size(), 4u);
    EXPECT_EQ(Item(sub, L"two")->GetState(), MENUITEM_STATE_DISABLED);
    menu->DestroyWindow();
    Display().RunUntilIdle();
}

class ShowPopupMenuUiTest : public DuiMenuUiTest {
protected:
    CDlgBase* MakeDialog() {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(
            L"<?xml version=\"1.0\"?><dlg width=\"400\" height=\"300\"><body><button name=\"opener\" "
            L"pos=\"10,10,110,40\"/></body></dlg>",
            nullptr, L"", FALSE);
        if (dialog != nullptr) {
            dialog->ShowWindow(SW_SHOW);
            Display().RunUntilIdle();
        }
        return dialog;
    }
};

TEST_F(ShowPopupMenuUiTest, OpensUnderTheControlAtItsMenuPosition) {
    m_folder.Write("xml/menu_tools.xml", R"(<?xml version="1.0"?><menu><item title="One"/></menu>)");
    CDlgBase* dialog = MakeDialog();
    ASSERT_NE(dialog, nullptr);
    CControlBase* opener = DuiSystem::FindControlByName(dialog, L"opener");
    ASSERT_NE(opener, nullptr);
    CPoint origin(0, 0);
    dialog->ClientToScreen(&origin);

    int initialised = 0;
    CDuiMenu* menu = DuiSystem::ShowPopupMenu(L"menu_tools.xml", opener, 0, nullptr, 0, 0, 0, 0, 0,
                                              [&](CDuiMenu*) { ++initialised; });
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(initialised, 1);
    EXPECT_TRUE(menu->IsWindowVisible());
    EXPECT_TRUE(menu->IsAutoClose());
    EXPECT_EQ(menu->GetParent(), static_cast<CDuiObject*>(opener));
    EXPECT_EQ(::GetParent(menu->GetSafeHwnd()), dialog->GetSafeHwnd());
    CRect window;
    menu->GetWindowRect(&window);
    EXPECT_EQ(window.TopLeft(), CPoint(origin.x + 60, origin.y + 40));  // bottom middle
    menu->DestroyWindow();

    DuiPosItem pos[2];
    ParsePosText(L"-10,5", pos, 2);
    menu = DuiSystem::ShowPopupMenu(L"menu_tools.xml", opener, 2, pos, 0, 0, 0, 0, 0);
    ASSERT_NE(menu, nullptr);
    menu->GetWindowRect(&window);
    EXPECT_EQ(window.TopLeft(), CPoint(origin.x + 100, origin.y + 15));
    menu->DestroyWindow();
}

TEST_F(ShowPopupMenuUiTest, MenuActionOpensBesideTheFarEdgesItsPositionNames) {
    m_folder.Write("xml/menu_tools.xml", R"(<?xml version="1.0"?><menu><item title="One"/></menu>)");
    struct Case {
        const wchar_t* menupos;
        bool left;
        bool up;
    };
    const Case cases[] = {
        {L"0,-0", false, false},     {L"0,-0,0,0", false, false}, {L"0,-0,-0,0", true, false},
        {L"0,-0,5,-7", false, true}, {L"0,-0,-3,-0", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.menupos));
        CString xml;
        xml.Format(
            L"<?xml version=\"1.0\"?><dlg width=\"400\" height=\"300\"><body><button name=\"opener\" "
            L"pos=\"210,110,310,140\" action=\"menu:menu_tools.xml\" menupos=\"%s\"/></body></dlg>",
            c.menupos);
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(xml, nullptr, L"", FALSE);
        ASSERT_NE(dialog, nullptr);
        dialog->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        CControlBase* opener = DuiSystem::FindControlByName(dialog, L"opener");
        ASSERT_NE(opener, nullptr);
        opener->OnControlEvent(static_cast<UINT>(opener->GetID()), MSG_BUTTON_UP, 0, 0);
        // The menu is the one window the dialog owns.
        struct Search {
            HWND owner;
            HWND found;
        } search{dialog->GetSafeHwnd(), nullptr};
        EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                if (hwnd != s->owner && ::GetParent(hwnd) == s->owner && IsWindowVisible(hwnd)) {
                    s->found = hwnd;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        ASSERT_NE(search.found, nullptr);
        CPoint anchor(210, 140);  // the opener's bottom-left
        dialog->ClientToScreen(&anchor);
        CRect window;
        ::GetWindowRect(search.found, &window);
        const CPoint expected(c.left ? anchor.x - window.Width() : anchor.x,
                              c.up ? anchor.y - window.Height() : anchor.y);
        EXPECT_EQ(window.TopLeft(), expected);
        ::DestroyWindow(search.found);
        Display().RunUntilIdle();
    }
}

TEST_F(ShowPopupMenuUiTest, WithoutLayoutAnEmptyMenuIsBuiltFromTheArguments) {
    CDlgBase* dialog = MakeDialog();
    ASSERT_NE(dialog, nullptr);
    CControlBase* opener = DuiSystem::FindControlByName(dialog, L"opener");
    CDuiMenu* menu = DuiSystem::ShowPopupMenu(L"", opener, 0, nullptr, 3, 1, 140, 26, 24, [](CDuiMenu* m) {
        m->AddMenuItem(L"First", 500);
        m->AddMenuItem(L"Second", 501);
    });
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuWidth(), 140);
    EXPECT_EQ(menu->GetItemHeight(), 26);
    EXPECT_EQ(menu->GetContentHeight(), 2 + 2 * 26 + 2);
    CRect window;
    menu->GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(140, 56));
    menu->DestroyWindow();
}

// A menu that cannot be opened, because its layout cannot be read, is no
// menu, or its window cannot be made: nothing is returned, its initialiser
// is not called, no window is left, and the toolkit's log has one line
// naming it.
TEST_F(ShowPopupMenuUiTest, AMenuThatCannotOpenIsDeletedAndLoggedAndNotReturned) {
    m_folder.MakeFolder("Log");
    m_folder.Write("xml/resource.xml",
                   "<?xml version=\"1.0\"?><root><res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>"
                   "</root>");
    DuiSystem::Release();
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    m_folder.Write("xml/menu_tools.xml", R"(<?xml version="1.0"?><menu><item title="One"/></menu>)");
    m_folder.Write("xml/menu_dialog.xml", R"(<?xml version="1.0"?><dlg width="100" height="50"/>)");
    const struct {
        const wchar_t* layout;
        bool refuseWindows;
    } cases[] = {
        {L"menu_missing.xml", false},
        {L"menu_dialog.xml", false},
        {L"menu_tools.xml", true},
        {L"", true},
    };
    CDlgBase* dialog = MakeDialog();
    ASSERT_NE(dialog, nullptr);
    CControlBase* opener = DuiSystem::FindControlByName(dialog, L"opener");
    ASSERT_NE(opener, nullptr);
    for (const auto& c : cases) {
        const std::string layout = platform::ToUtf8(c.layout);
        SCOPED_TRACE(layout);
        int initialised = 0;
        CDuiMenu* menu = nullptr;
        {
            std::optional<testsupport::RefusedPopupWindows> refused;
            if (c.refuseWindows) {
                refused.emplace();
            }
            menu = DuiSystem::ShowPopupMenu(c.layout, opener, 0, nullptr, 0, 0, 120, 24, 20,
                                            [&](CDuiMenu*) { ++initialised; });
        }
        EXPECT_EQ(menu, nullptr);
        EXPECT_EQ(initialised, 0);
        Display().RunUntilIdle();
        EXPECT_TRUE(testsupport::PopupsWithWindows().empty());
        const std::string log = m_folder.ReadFile("Log/dui.log");
        const std::string line = "Popup menu " + layout + " could not be opened";
        const std::size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    }
}

// A menu whose window cannot be made, from a layout or built in code, is
// deleted once by the opener, its initialiser is not called and nothing
// shows; the next menu opens.
TEST_F(ShowPopupMenuUiTest, AMenuWhoseWindowCannotBeMadeIsDeletedOnceAndNothingShows) {
    m_folder.Write("xml/menu_tools.xml", R"(<?xml version="1.0"?><menu><item title="One"/></menu>)");
    CDlgBase* dialog = MakeDialog();
    ASSERT_NE(dialog, nullptr);
    CControlBase* opener = DuiSystem::FindControlByName(dialog, L"opener");
    ASSERT_NE(opener, nullptr);
    for (const wchar_t* layout : {L"menu_tools.xml", L""}) {
        SCOPED_TRACE(platform::ToUtf8(layout));
        int initialised = 0;
        CDuiMenu* menu = nullptr;
        {
            const testsupport::RefusedPopupWindows refused;
            menu = DuiSystem::ShowPopupMenu(layout, opener, 0, nullptr, 0, 0, 120, 24, 20,
                                            [&](CDuiMenu*) { ++initialised; });
        }
        EXPECT_EQ(menu, nullptr);
        EXPECT_EQ(initialised, 0);
        Display().RunUntilIdle();
        EXPECT_TRUE(testsupport::PopupsWithWindows().empty());

        menu = DuiSystem::ShowPopupMenu(layout, opener, 0, nullptr, 0, 0, 120, 24, 20,
                                        [&](CDuiMenu*) { ++initialised; });
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(initialised, 1);
        EXPECT_TRUE(menu->IsWindowVisible());
        menu->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DuiMenuUiTest, CapturedMenuWithItsSubMenu) {
    CDuiMenu* menu = OpenMenu("picture.xml", R"(<?xml version="1.0"?>
<menu width="160" crback="FFF7F8FA" font="DejaVu Sans">
  <menuitem name="new" title="New window" fontname="DejaVu Sans"/>
  <menuitem name="recent" title="Recent layouts" fontname="DejaVu Sans">
    <menuitem name="a" title="Morning quotes" fontname="DejaVu Sans"/>
    <menuitem name="b" title="Options desk" select="1" check="true" fontname="DejaVu Sans"/>
    <menuitem name="c" title="Closed market" disable="1" fontname="DejaVu Sans"/>
  </menuitem>
  <menuitem name="wrap" title="Keep on top" select="1" check="true" fontname="DejaVu Sans"/>
  <menuitem name="quit" title="Exit" fontname="DejaVu Sans"/>
</menu>)",
                              40, 40);
    ASSERT_NE(menu, nullptr);
    CMenuItem* recent = Item(menu, L"recent");
    Display().MoveMouse(Centre(menu, recent));
    CDuiMenu* sub = recent->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    Display().MoveMouse(Centre(sub, Item(sub, L"a")));
    Display().RunUntilIdle();
    const auto picture = Display().Capture(sub->GetSafeHwnd());
    const CRect a(Item(sub, L"a")->GetRect());
    EXPECT_TRUE(IsNear(picture.Pixel(a.left + 5, a.top + 3), 0x479CEB, 3));  // the hover row
    // The menu and its sub-menu as they stand on the screen, on a grey desk.
    CRect menuRect;
    CRect subRect;
    menu->GetWindowRect(&menuRect);
    sub->GetWindowRect(&subRect);
    CRect all;
    all.UnionRect(&menuRect, &subRect);
    all.InflateRect(10, 10);
    platform::Surface sheet(all.Width(), all.Height());
    for (int y = 0; y < all.Height(); ++y) {
        for (int x = 0; x < all.Width(); ++x) {
            sheet.SetPixel(x, y, 0xFFD0D4DAu);
        }
    }
    for (CDuiMenu* shown : {menu, sub}) {
        CRect rc;
        shown->GetWindowRect(&rc);
        const auto window = Display().Capture(shown->GetSafeHwnd());
        for (int y = 0; y < rc.Height(); ++y) {
            for (int x = 0; x < rc.Width(); ++x) {
                sheet.SetPixel(rc.left - all.left + x, rc.top - all.top + y,
                               window.Pixel(x, y) | 0xFF000000u);
            }
        }
    }
    const std::string dir = std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string();
    EXPECT_TRUE(sheet.WritePng(dir + "/Menu.png"));
    menu->DestroyWindow();
    Display().RunUntilIdle();
}

}  // namespace
