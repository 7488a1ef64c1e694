// Dragging a function button with the mouse: it starts beyond 3 pixels,
// follows the pointer over the page area, and ends when the dialog loses the
// mouse capture, dropping on the control under the last drag point.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::RecordingHandler;

// Starts a drag of itself when pressed, as a toolbar's function button does.
class DraggedButton : public CControlBase {
public:
    DraggedButton(HWND hwnd, CDuiObject* parent, CRect rc)
        : CControlBase(hwnd, parent, 0, rc.left, rc.top, rc.right, rc.bottom) {}

    BOOL OnControlLButtonDown(UINT, CPoint point) override {
        auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(FALSE));
        if (dialog == nullptr) {
            return FALSE;
        }
        dialog->m_ptPress = point;
        dialog->BeginDragControl(this, L"dlg_item.xml", L"quotes", L"right", L"extra");
        return TRUE;
    }
};

// A page area that takes dropped items as split pages.
class TrackingPageArea : public CControlBase {
public:
    TrackingPageArea(HWND hwnd, CDuiObject* parent, CRect rc)
        : CControlBase(hwnd, parent, 0, rc.left, rc.top, rc.right, rc.bottom) {
        m_strName = L"layout_full";
    }

    BOOL IsDropTarget() override { return TRUE; }
    BOOL LoadSplitPage(const CString& page, const CString& mode) override {
        loaded.push_back(std::wstring(page.GetString()) + L"/" + mode.GetString());
        return TRUE;
    }
    BOOL OnMouseHover(UINT, CPoint point) override {
        hovered.push_back(point);
        return TRUE;
    }
    void OnDragEnd() override { ++dragEnds; }

    std::vector<std::wstring> loaded;
    std::vector<CPoint> hovered;
    int dragEnds = 0;
};

class VisibleRectHandler : public RecordingHandler {
public:
    LRESULT OnDuiMessage(UINT id, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (name == L"visibleRect") {
            RecordingHandler::OnDuiMessage(id, name, message, wParam, lParam);
        }
        return 0;
    }
};

class DlgBaseDragUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1280, 800);
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        m_folder.Write("xml/dlg_item.xml",
                       R"(<?xml version="1.0"?><dlg name="dlg_item" width="120" height="90"/>)");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_dialog = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg width=\"400\" height=\"300\"/>",
                                              nullptr, L"", FALSE);
        ASSERT_NE(m_dialog, nullptr);
        const HWND hwnd = m_dialog->GetSafeHwnd();
        m_button = new DraggedButton(hwnd, m_dialog, CRect(10, 10, 60, 40));
        m_page = new TrackingPageArea(hwnd, m_dialog, CRect(100, 50, 390, 290));
        m_dialog->GetBodyControls().push_back(m_button);  // the dialog deletes its body controls
        m_dialog->GetBodyControls().push_back(m_page);
        m_dialog->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        m_handler = new VisibleRectHandler;
        DuiSystem::AddDuiHandler(m_handler);  // owned by the toolkit
    }
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    POINT Screen(int x, int y) {
        POINT point{x, y};
        ::ClientToScreen(m_dialog->GetSafeHwnd(), &point);
        return point;
    }
    bool ItemWindowOpened() { return DuiSystem::GetDuiDialogByName(L"dlg_item") != nullptr; }

    ToolkitProgramFolder m_folder;
    CDlgBase* m_dialog = nullptr;
    DraggedButton* m_button = nullptr;
    TrackingPageArea* m_page = nullptr;
    VisibleRectHandler* m_handler = nullptr;
};

TEST_F(DlgBaseDragUiTest, ButtonDroppedOnThePageAreaLoadsItAsASplitPage) {
    Display().MoveMouse(Screen(20, 20));
    Display().PressButton(Screen(20, 20));
    EXPECT_TRUE(m_dialog->IsItemDragPending());
    EXPECT_EQ(::GetCapture(), m_dialog->GetSafeHwnd());

    // Within 3 pixels nothing drags yet.
    Display().MoveMouse(Screen(23, 17));
    EXPECT_TRUE(m_dialog->IsItemDragPending());
    EXPECT_FALSE(m_dialog->IsItemDragging());
    EXPECT_EQ(m_dialog->GetDragPoint(), CPoint(-1, -1));

    Display().MoveMouse(Screen(24, 20));
    EXPECT_TRUE(m_dialog->IsItemDragging());
    EXPECT_EQ(m_dialog->GetDragPoint(), CPoint(24, 20));
    Display().MoveMouse(Screen(200, 150));
    Display().MoveMouse(Screen(210, 160));
    EXPECT_EQ(m_dialog->GetDragPoint(), CPoint(210, 160));
    // The page area shows where the drop would land; the handlers are told
    // once, when the pointer first enters it.
    EXPECT_GE(m_page->hovered.size(), 3u);
    EXPECT_EQ(m_page->hovered.back(), CPoint(210, 160));
    EXPECT_EQ(m_handler->events.size(), 1u);
    EXPECT_TRUE(m_page->loaded.empty());

    Display().ReleaseButton(Screen(210, 160));
    EXPECT_EQ(m_page->loaded, (std::vector<std::wstring>{L"quotes/right"}));
    EXPECT_FALSE(ItemWindowOpened());  // taken by the page, not opened as a window
    EXPECT_FALSE(m_dialog->IsItemDragging());
    EXPECT_FALSE(m_dialog->IsItemDragPending());
    EXPECT_EQ(m_page->dragEnds, 1);
    EXPECT_EQ(::GetCapture(), nullptr);

    // Moving on afterwards drags nothing.
    Display().MoveMouse(Screen(300, 200));
    EXPECT_FALSE(m_dialog->IsItemDragging());
    EXPECT_EQ(m_page->loaded.size(), 1u);
}

TEST_F(DlgBaseDragUiTest, ReleaseOutsideEveryTargetOpensTheItemAsItsOwnWindow) {
    struct Case {
        const char* what;
        POINT release;  // client coordinates; the button is pressed at (20, 20)
    };
    for (const Case& c : {Case{"within 3 pixels", {22, 22}}, Case{"on a free area", {70, 200}}}) {
        SCOPED_TRACE(c.what);
        Display().MoveMouse(Screen(20, 20));
        Display().PressButton(Screen(20, 20));
        Display().MoveMouse(Screen(c.release.x, c.release.y));
        Display().ReleaseButton(Screen(c.release.x, c.release.y));
        EXPECT_TRUE(m_page->loaded.empty());
        EXPECT_TRUE(ItemWindowOpened());
        EXPECT_FALSE(m_dialog->IsItemDragPending());
        EXPECT_FALSE(m_dialog->IsItemDragging());
        DuiSystem::GetDuiDialogByName(L"dlg_item")->DestroyWindow();
        Display().RunUntilIdle();
    }
}

TEST_F(DlgBaseDragUiTest, CaptureTakenByAnotherWindowEndsTheDrag) {
    testsupport::MessageLog log;
    testsupport::TestWindow other{"other", &log};
    ASSERT_NE(other.Create(WS_POPUP | WS_VISIBLE, 0, RECT{900, 600, 1000, 700}), nullptr);
    Display().MoveMouse(Screen(20, 20));
    Display().PressButton(Screen(20, 20));
    Display().MoveMouse(Screen(80, 250));  // dragging, over no target
    ASSERT_TRUE(m_dialog->IsItemDragging());

    ::SetCapture(other.Handle());
    Display().RunUntilIdle();
    EXPECT_FALSE(m_dialog->IsItemDragging());
    EXPECT_FALSE(m_dialog->IsItemDragPending());
    EXPECT_TRUE(m_page->loaded.empty());  // no page took it ...
    EXPECT_TRUE(ItemWindowOpened());      // ... so it opens as its own window
    EXPECT_EQ(m_page->dragEnds, 1);
    ::ReleaseCapture();

    // The release that follows elsewhere drops nothing more.
    Display().ReleaseButton(Screen(200, 150));
    EXPECT_TRUE(m_page->loaded.empty());
    EXPECT_EQ(m_page->dragEnds, 1);
}

// The whole way: a function button dragged onto a real panel that takes drops
// docks the named view there as a split page.
TEST_F(DlgBaseDragUiTest, ButtonDroppedOnADropTargetPanelDocksItsView) {
    m_folder.Write("xml/resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root><res type="xml" name="quotes" file="xml\quotes.xml"/></root>)");
    m_folder.Write("xml/quotes.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<div title="報價"><imgbtn name="quotes.row" pos="0,0,50,20"/></div>)");
    DuiSystem::Instance()->Configure(L"", nullptr, nullptr, 1028, L"", 1116, 102, L"");
    // The panel takes the page area's place.
    m_page->SetVisible(FALSE);
    auto* panel = dynamic_cast<CDuiPanel*>(
        DuiSystem::CreateControlByName(L"div", m_dialog->GetSafeHwnd(), m_dialog));
    ASSERT_NE(panel, nullptr);
    panel->SetAttribute(L"name", L"layout_split", TRUE);
    panel->SetAttribute(L"swap", L"1", TRUE);
    panel->SetRect(100, 50, 390, 290);
    m_dialog->GetBodyControls().push_back(panel);

    Display().MoveMouse(Screen(20, 20));
    Display().PressButton(Screen(20, 20));
    Display().MoveMouse(Screen(40, 40));
    Display().MoveMouse(Screen(200, 150));
    Display().ReleaseButton(Screen(200, 150));

    // A plain page: the view's panel inside the page, holding the view's rows.
    CControlBase* view = panel->GetControl(L"split.view.panel");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetControl(L"quotes.row"), nullptr);
    EXPECT_EQ(panel->GetTitle(), CString(L"報價"));
    EXPECT_FALSE(ItemWindowOpened());
}

}  // namespace
