// Dialog services: files dropped as skins or on controls, the lite layout's
// collapse, the function-button drag's end, and the layout state as JSON.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "../../support/MadeUpImages.h"
#include "platform/window/Window.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The using declarations put these members in the public part, so a test can call them directly
// instead of producing the window messages that lead to them.
class ServiceDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;
    using CDlgBase::EndItemDragOnCaptureLoss;
    using CDlgBase::OnNcActivate;
};

class DlgBaseServicesUiTest : public testsupport::HeadlessTest {
protected:
    // The two pictures differ in size, so the background's width tells which one was taken. The
    // text file and the folder named like a picture are there to be skipped.
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1920, 1080);
        Display().SetWorkArea(RECT{0, 0, 1920, 1040});
        m_folder.Write("skins/one.PNG", test::AsString(test::MakeSolidPng(40, 30, 0xFFFF0000u)));
        m_folder.Write("skins/two.png", test::AsString(test::MakeSolidPng(80, 60, 0xFF00FF00u)));
        m_folder.Write("notes.txt", "not a picture");
        m_folder.MakeFolder("folder.png");
    }
    void TearDown() override {
        // Dialogs and handlers go while the headless display still exists, so this must come
        // before the base class's TearDown.
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }
    // Must run before Open(). The resource file is written first so that the system constructed
    // next finds the drag mode in it. The system is then reached through DuiSystem's static
    // functions, so no pointer is kept.
    void Build(const std::string& dragMode) {
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root><res type=\"cfg\" name=\"enableDragFile\" "
                                           "value=\"" + dragMode + "\"/></root>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    ServiceDialog* Open(const std::wstring& dlg) {
        auto* dialog = new ServiceDialog(102, nullptr, 1);
        dialog->SetXmlContent((L"<?xml version=\"1.0\"?>" + dlg).c_str());
        dialog->SetModeless(TRUE);
        // The dialog is registered before its window is created, and the queue is run afterwards
        // so that tests see it after its opening messages.
        DuiSystem::AddDuiDialog(dialog);
        EXPECT_TRUE(dialog->Create(102));
        Display().RunUntilIdle();
        return dialog;
    }
    std::wstring Path(const std::string& relative) const {
        return platform::FromUtf8(m_folder.Native(relative));
    }
    POINT Inside(CDlgBase* dialog) {
        CRect window;
        dialog->GetWindowRect(&window);
        // Screen coordinates, 5 pixels in from the top-left corner, as the drop needs a point over
        // the window.
        return POINT{window.left + 5, window.top + 5};
    }

    // As a member it outlives TearDown, so the files are still there while dialogs are being
    // closed.
    ToolkitProgramFolder m_folder;
};

// Files are tried in the order dropped. The text file and the folder are passed over, one.PNG is
// taken, and two.png after it is ignored; a width of 80 would mean the last picture had won.
TEST_F(DlgBaseServicesUiTest, FirstDroppedPictureBecomesTheSkin) {
    Build("3");
    // No colour of its own: the skin applies to it.
    ServiceDialog* dialog = Open(L"<dlg width=\"300\" height=\"200\"/>");
    ASSERT_TRUE(Display().DropFiles(Inside(dialog), {Path("notes.txt"), Path("folder.png"), Path("skins/one.PNG"),
                                                     Path("skins/two.png")}));
    EXPECT_TRUE(dialog->IsBackgroundReady());
    EXPECT_EQ(dialog->GetBackgroundSize().cx, 40);  // the first picture, upper-case extension
}

// In mode 1 the window still accepts the drop, but a picture dropped on the dialog does not become
// its skin.
TEST_F(DlgBaseServicesUiTest, DropModesGateControlsAndSkins) {
    Build("1");
    ServiceDialog* controlsOnly = Open(L"<dlg width=\"300\" height=\"200\"/>");
    ASSERT_TRUE(Display().DropFiles(Inside(controlsOnly), {Path("skins/two.png")}));
    EXPECT_FALSE(controlsOnly->IsBackgroundReady());
}

// In mode 0 the drop itself is refused, unlike mode 1, where it is accepted without changing the
// skin.
TEST_F(DlgBaseServicesUiTest, DropsRefusedWhenSwitchedOff) {
    Build("0");
    ServiceDialog* dialog = Open(L"<dlg width=\"300\" height=\"200\" crbk=\"101010\"/>");
    EXPECT_FALSE(Display().DropFiles(Inside(dialog), {Path("skins/two.png")}));
    EXPECT_FALSE(dialog->IsBackgroundReady());
}

// Losing activation with the pointer outside collapses the window to its minimum width, at the top
// of the work area and 4 pixels from its right edge. The normal controls are hidden and the small
// expand button takes their place.
TEST_F(DlgBaseServicesUiTest, HiddenLiteWindowCollapsesToTheRightEdge) {
    Build("3");
    // Written after Build(), so the setting has to be read later than the system's construction.
    m_folder.Write("USER/SET/USER_SET.Ini", "[SYS]\r\nHIDE_LITE=1\r\n");
    ServiceDialog* dialog = Open(LR"(<dlg width="500" height="700" min-width="300" min-height="200" crbk="101010">
        <base><button name="button.max.lite" pos="-60,0,-30,30"/><button name="title" pos="0,0,200,30"/></base>
        <body><button name="layout_lite" pos="0,30,-0,-0"/><button name="expand.lite.popup" show="0" pos="0,0,10,10"/></body>
    </dlg>)");
    auto* handler = new testsupport::RecordingHandler();
    DuiSystem::AddDuiHandler(handler);
    Display().MoveMouse(POINT{5, 1000});  // far outside the dialog
    dialog->OnNcActivate(FALSE);
    CRect window;
    dialog->GetWindowRect(&window);
    // The width drops from 500 to the 300 of min-width, giving left 1616 and right 1916. The
    // height stays 700 and does not fall to min-height.
    EXPECT_EQ(window, CRect(1920 - 300 - 4, 0, 1920 - 4, 700));
    EXPECT_FALSE(dialog->GetBaseControl(L"title")->GetVisible());
    EXPECT_FALSE(dialog->GetControl(L"layout_lite")->GetVisible());
    EXPECT_TRUE(dialog->GetControl(L"expand.lite.popup")->GetVisible());
    // The layout's own 10 by 10 place is replaced: a strip 15 wide, between 45% and 55% of the
    // height.
    EXPECT_EQ(dialog->GetControl(L"expand.lite.popup")->GetPosText(), CString(L"0,%45,15,%55"));
    const auto messages = handler->Messages();
    // The handler is told of the collapse by message 24. Other messages may arrive too, so the
    // test only looks for it in the list.
    EXPECT_NE(std::find(messages.begin(), messages.end(), 24u), messages.end());

    // Activation only repaints: it stays collapsed.
    dialog->OnNcActivate(TRUE);
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 300);
}

// The same steps without HIDE_LITE in the settings file: losing activation alone must not move or
// resize the window.
TEST_F(DlgBaseServicesUiTest, LiteWindowKeepsItsPlaceUnlessHidingIsWanted) {
    Build("3");
    ServiceDialog* dialog = Open(LR"(<dlg width="500" height="700" min-width="300" crbk="101010">
        <base><button name="button.max.lite" pos="-60,0,-30,30"/></base></dlg>)");
    CRect before;
    dialog->GetWindowRect(&before);
    Display().MoveMouse(POINT{5, 1000});
    dialog->OnNcActivate(FALSE);
    CRect after;
    dialog->GetWindowRect(&after);
    EXPECT_EQ(after, before);
}

// The first call returns 1 and stretches the window to the work area's 1040, widening it from 400
// to the 420 of Max_width. The second returns 0 and goes to the 250 of min-height, not back to the
// 500 it opened with.
TEST_F(DlgBaseServicesUiTest, MaximiseLiteTogglesTheWorkAreaHeight) {
    Build("3");
    ServiceDialog* dialog = Open(L"<dlg width=\"400\" height=\"500\" min-width=\"300\" min-height=\"250\" "
                                 L"Max_width=\"420\" crbk=\"101010\"/>");
    EXPECT_EQ(dialog->OnMaximizeLite(), 1);
    CRect window;
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window.Height(), 1040);
    EXPECT_EQ(window.Width(), 420);
    EXPECT_EQ(dialog->OnMaximizeLite(), 0);
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window.Height(), 250);
}

TEST_F(DlgBaseServicesUiTest, ReleasingANearlyUnmovedButtonOpensItsWindow) {
    Build("3");
    m_folder.Write("xml/dlg_item.xml", "<?xml version=\"1.0\"?><dlg name=\"dlg_item\" width=\"100\" height=\"80\"/>");
    ServiceDialog* dialog = Open(LR"(<dlg width="300" height="200" crbk="101010">
        <body><button name="fn" pos="10,10,60,40"/></body></dlg>)");
    CControlBase* button = dialog->GetControl(L"fn");
    // The press point is set by hand because no mouse press goes through the window here. It lies
    // inside the button's rectangle.
    dialog->m_ptPress = CPoint(20, 20);
    dialog->BeginDragControl(button, L"dlg_item.xml", L"page", L"mode", L"extra");
    EXPECT_TRUE(dialog->IsItemDragPending());
    // Ending the drag without having moved counts as a click: the pending state is cleared and the
    // layout named in BeginDragControl is opened.
    dialog->EndItemDragOnCaptureLoss();
    EXPECT_FALSE(dialog->IsItemDragPending());
    EXPECT_NE(DuiSystem::GetDuiDialogByName(L"dlg_item"), nullptr);
}

// With writes off, SaveState leaves the value null, as a handler with nothing to save would.
// LoadState keeps what it read as text, so an empty string means it was never called.
class StateHandler : public CDuiHandler {
public:
    bool writes = true;
    std::string loaded;
    void SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override {
        if (writes) {
            value.SetObject();
            value.AddMember("zoom", 3, allocator);
        }
    }
    void LoadState(const rapidjson::Value& value) override {
        loaded = value.HasMember("zoom") ? std::to_string(value["zoom"].GetInt()) : "none";
    }
};

// The handler's state goes under "handler" only if there is a handler and it wrote something.
// Loading passes that part back to it.
TEST_F(DlgBaseServicesUiTest, LayoutStateCarriesTheLayoutAndTheHandler) {
    Build("3");
    m_folder.Write("xml/dlg_state.xml", "<?xml version=\"1.0\"?><dlg width=\"100\" height=\"80\"/>");
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"dlg_state.xml", nullptr, L"", FALSE);
    ASSERT_NE(dialog, nullptr);
    // Declared before the values because its allocator owns their memory and must outlive them.
    rapidjson::Document document;
    rapidjson::Value plain;
    dialog->SaveLayoutState(plain, document.GetAllocator());
    ASSERT_TRUE(plain.IsObject());
    // The layout is recorded with an "xml:" prefix before the file name the dialog was created
    // from.
    EXPECT_STREQ(plain["xml"].GetString(), "xml:dlg_state.xml");
    EXPECT_FALSE(plain.HasMember("handler"));

    StateHandler handler;
    dialog->SetDuiHandler(&handler);
    rapidjson::Value withHandler;
    dialog->SaveLayoutState(withHandler, document.GetAllocator());
    ASSERT_TRUE(withHandler.HasMember("handler"));
    dialog->LoadLayoutState(withHandler);
    EXPECT_EQ(handler.loaded, "3");
    handler.writes = false;
    rapidjson::Value silent;
    dialog->SaveLayoutState(silent, document.GetAllocator());
    EXPECT_FALSE(silent.HasMember("handler"));
}

}  // namespace
