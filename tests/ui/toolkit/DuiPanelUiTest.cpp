// The panel in real dialogs, headless: scrolling by wheel and by bar with the
// content drawn scrolled and clicks following the offset, the handler the
// dialog binds after the children, a panel deleted through its host
// interface, and the message box whose button rows are panels. Writes
// build/ScrolledPanel.png and build/MessageBox.png to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "platform/string/Encoding.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/ColourProbes.h"
#include "support/ControlTestDoubles.h"
#include "support/DialogTestKit.h"
#include "support/HeadlessTest.h"
#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::RecordingHandler;
using testsupport::Rgb;

namespace {

std::string PicturePath(const char* name) {
    return (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / name).string();
}

constexpr std::uint32_t kRow0Rgb = 0x3050C0;
constexpr std::uint32_t kRow1Rgb = 0x30A050;
constexpr std::uint32_t kRow2Rgb = 0xD04040;

// A dialog whose panels get a recording handler by name, as the
// application's dialog asks the plug-ins for one.
class PanelDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;
    void CreatePanelHandler(CControlBase* panel, const CString& name) override {
        auto* handler = new RecordingHandler;
        DuiSystem::RegisterDuiHandler(panel, handler, CString(), FALSE);
        bound.push_back(std::wstring(name.GetString()) + L":" + std::to_wstring(panel->GetControls().size()));
        last = handler;
    }
    std::vector<std::wstring> bound;
    RecordingHandler* last = nullptr;
};

// Three coloured rows of 200 pixels in a panel 200 high: the content is 600
// high and scrolls with the wheel; a button lies in the last row.
const wchar_t kScrollLayout[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg name="scroll" width="300" height="260" crbk="F0F0F0">
  <body>
    <div name="list" handler="rows" pos="20,20,220,220" virtual-height="600" scroll="1" img-scroll="skins\scroll_v.png">
      <rect name="row0" pos="0,0,-0,200" color="FF3050C0" transparent-type="none"/>
      <rect name="row1" pos="0,200,-0,400" color="FF30A050" transparent-type="none"/>
      <rect name="row2" pos="0,400,-0,600" color="FFD04040" transparent-type="none"/>
      <button name="far" pos="10,450,90,480"/>
    </div>
  </body>
</dlg>)";

class DuiPanelUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1920, 1080);
        Display().SetWorkArea(RECT{0, 0, 1920, 1040});
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        // The bar image: 4 columns (track, thumb, hover, dragged) by 3 rows.
        m_folder.Write("skins/scroll_v.png", test::AsString(test::MakePng(32, 24, [](int x, int) {
                           return x < 8 ? 0xFFD8D8D8u : 0xFF606060u;
                       })));
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    PanelDialog* Open(const wchar_t* layout) {
        auto* dialog = new PanelDialog(102, nullptr, 1);
        dialog->SetXmlContent(layout);
        dialog->SetModeless(TRUE);
        DuiSystem::AddDuiDialog(dialog);
        EXPECT_TRUE(dialog->Create(102));
        Display().RunUntilIdle();
        return dialog;
    }
    static POINT Screen(CDlgBase* dialog, int x, int y) {
        POINT point{x, y};
        ::ClientToScreen(dialog->GetSafeHwnd(), &point);
        return point;
    }
    std::uint32_t Pixel(CDlgBase* dialog, int x, int y) {
        UpdateWindow(dialog->GetSafeHwnd());
        return Rgb(Display().Capture(dialog->GetSafeHwnd()).Pixel(x, y));
    }

    ToolkitProgramFolder m_folder;
};

TEST_F(DuiPanelUiTest, WheelScrollsTheContentAndClicksFollowIt) {
    PanelDialog* dialog = Open(kScrollLayout);
    auto* panel = dynamic_cast<CDuiPanel*>(dialog->GetControl(L"list"));
    ASSERT_NE(panel, nullptr);
    // The handler was bound once the children existed (two bars, four children).
    EXPECT_EQ(dialog->bound, std::vector<std::wstring>{L"rows:6"});
    ASSERT_NE(dialog->last, nullptr);
    EXPECT_EQ(panel->GetDuiHandler(), dialog->last);
    RecordingHandler& handler = *dialog->last;

    EXPECT_EQ(Pixel(dialog, 100, 100), kRow0Rgb);
    EXPECT_EQ(Pixel(dialog, 100, 215), kRow0Rgb);
    EXPECT_TRUE(panel->GetVScrollBar()->IsControlVisible());

    // Five notches down: five rows of 40 on the bar's range of 600.
    for (int notch = 0; notch < 5; ++notch) {
        Display().Wheel(Screen(dialog, 100, 100), -120);
    }
    EXPECT_EQ(panel->GetVScrollBar()->GetScrollCurrentPos(), 200);
    EXPECT_EQ(panel->GetScrollOffsetY(), 133);
    std::vector<WPARAM> moves;
    for (const auto& e : handler.events) {
        if (e.message == MSG_SCROLL_CHANGE && e.lParam == 1) {
            moves.push_back(e.wParam);
        }
    }
    EXPECT_EQ(moves, (std::vector<WPARAM>{40, 80, 120, 160, 200}));
    // Window y 80 shows content y 213 (the first row), y 95 content 228.
    EXPECT_EQ(Pixel(dialog, 100, 80), kRow0Rgb);
    EXPECT_EQ(Pixel(dialog, 100, 95), kRow1Rgb);
    // Outside the panel nothing moved.
    EXPECT_EQ(Pixel(dialog, 10, 100), 0xF0F0F0u);
    ASSERT_TRUE(Display().CaptureToPng(dialog->GetSafeHwnd(), PicturePath("ScrolledPanel.png")));

    // To the end: the button of the last row comes into view and takes clicks
    // at its shown place.
    for (int notch = 0; notch < 20; ++notch) {
        Display().Wheel(Screen(dialog, 100, 100), -120);
    }
    EXPECT_EQ(panel->GetScrollOffsetY(), 400);
    EXPECT_EQ(Pixel(dialog, 150, 40), kRow2Rgb);  // content y 440
    handler.events.clear();
    Display().MoveMouse(Screen(dialog, 50, 85));  // content y 485... the button is 470 .. 500
    Display().Click(Screen(dialog, 50, 85));
    std::vector<std::wstring> clicks;
    for (const auto& e : handler.events) {
        if (e.message == MSG_BUTTON_UP) {
            clicks.push_back(e.name);
        }
    }
    EXPECT_EQ(clicks, std::vector<std::wstring>{L"far"});
}

TEST_F(DuiPanelUiTest, PressOnTheBarPagesTheContent) {
    PanelDialog* dialog = Open(kScrollLayout);
    auto* panel = dynamic_cast<CDuiPanel*>(dialog->GetControl(L"list"));
    ASSERT_NE(panel, nullptr);
    CDuiScrollVertical* bar = panel->GetVScrollBar();
    EXPECT_EQ(CRect(bar->GetRect()), CRect(212, 20, 220, 220));
    const CRect thumb = bar->GetThumbRect();
    ASSERT_LT(thumb.bottom, 210);

    // A press below the thumb pages down; the panel reports the bar's move.
    Display().MoveMouse(Screen(dialog, 216, 210));
    Display().Click(Screen(dialog, 216, 210));
    const int position = bar->GetScrollCurrentPos();
    EXPECT_GT(position, 0);
    EXPECT_EQ(panel->GetScrollOffsetY(), (600 - 200) * position / 600);
    bool reported = false;
    for (const auto& e : dialog->last->events) {
        reported = reported || (e.message == MSG_SCROLL_CHANGE && e.wParam == static_cast<WPARAM>(position) &&
                                e.lParam == 1);
    }
    EXPECT_TRUE(reported);
    // The content follows: window y 20 shows content y offset.
    const int contentY = panel->GetScrollOffsetY();
    EXPECT_EQ(Pixel(dialog, 100, 20), contentY < 200 ? kRow0Rgb : (contentY < 400 ? kRow1Rgb : kRow2Rgb));
    EXPECT_EQ(Pixel(dialog, 100, 219),
              contentY + 199 < 200 ? kRow0Rgb : (contentY + 199 < 400 ? kRow1Rgb : kRow2Rgb));
}

TEST_F(DuiPanelUiTest, PanelDeletedThroughItsHostLeavesTheDialogClean) {
    PanelDialog* dialog = Open(kScrollLayout);
    auto* panel = dynamic_cast<CDuiPanel*>(dialog->GetControl(L"list"));
    ASSERT_NE(panel, nullptr);
    // The pointer over a child of the panel, then a press: the panel is the
    // hot control and its child the focus.
    Display().MoveMouse(Screen(dialog, 100, 100));
    Display().Click(Screen(dialog, 100, 100));
    EXPECT_EQ(dialog->GetHotControl(), panel);
    ASSERT_NE(dialog->GetFocusControl(), nullptr);

    IDuiHostWnd* host = panel->GetHostInterface();
    host->AddRef();
    host->Release();
    EXPECT_EQ(dialog->GetControl(L"list"), nullptr);
    EXPECT_EQ(dialog->GetHotControl(), nullptr);
    EXPECT_EQ(dialog->GetFocusControl(), nullptr);
    // Input and painting go on without it.
    Display().MoveMouse(Screen(dialog, 110, 110));
    Display().Click(Screen(dialog, 110, 110));
    Display().Wheel(Screen(dialog, 110, 110), -120);
    EXPECT_EQ(Pixel(dialog, 100, 100), 0xF0F0F0u);
}

// The dialog's message box, whose button rows are panels. Its texts use the
// user's general face, which the user settings give the program.
class MessageBoxUiTest : public testsupport::DialogUiTest {
protected:
    void SetUp() override {
        CUserSetting* settings = CSingletonManager::GetInstance<CUserSetting>().get();
        m_savedFont = settings->m_strGeneralFont;
        settings->m_strGeneralFont = L"微軟正黑體";
        DialogUiTest::SetUp();
    }
    void TearDown() override {
        DialogUiTest::TearDown();
        CSingletonManager::GetInstance<CUserSetting>()->m_strGeneralFont = m_savedFont;
    }
    CString m_savedFont;
};

TEST_F(MessageBoxUiTest, ButtonsOfTheShownRowEndTheBox) {
    struct Case {
        UINT type;
        int row;
        const wchar_t* button;
        int result;
    };
    const Case cases[] = {
        {MB_YESNO, 4, L"button.no", DUI_DIALOG_NO},
        {MB_YESNO, 4, L"button.yes", DUI_DIALOG_YES},
        {MB_OKCANCEL, 1, L"button.cancel", DUI_DIALOG_CANCEL},
        {MB_OK, 0, L"button.ok", DUI_DIALOG_OK},
        {MB_YESNOCANCEL, 3, L"button.cancel", DUI_DIALOG_CANCEL},
    };
    bool pictureWritten = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.button));
        boxReplies = {0};  // the click ends it
        int buttonsShown = 0;
        onInit = [&](testsupport::RoutedDialog& box) {
            if (box.GetName() != L"dlg_msgbox") {
                return;
            }
            box.PostAction([&] {
                CString rowName;
                rowName.Format(L"msgbox.type.%d", c.row);
                auto* row = dynamic_cast<CDuiPanel*>(box.GetControl(rowName));
                ASSERT_NE(row, nullptr);
                EXPECT_TRUE(row->IsControlVisible());
                for (CControlBase* child : row->GetControls()) {
                    buttonsShown += child->IsClassName(L"textbtn") && child->IsControlVisible() ? 1 : 0;
                }
                CControlBase* button = row->GetControl(c.button);
                ASSERT_NE(button, nullptr);
                const CRect rect(button->GetRect());
                // Inside the box, in the row's strip at its bottom.
                CRect client;
                box.GetClientRect(&client);
                EXPECT_TRUE(client.PtInRect(rect.CenterPoint()));
                EXPECT_GE(rect.top, client.bottom - 48);
                if (!pictureWritten) {
                    UpdateWindow(box.GetSafeHwnd());
                    const platform::Surface picture = Display().Capture(box.GetSafeHwnd());
                    // The button draws itself: its title shows in more than one colour.
                    std::set<std::uint32_t> colours;
                    for (int y = rect.top; y < rect.bottom; ++y) {
                        for (int x = rect.left; x < rect.right; ++x) {
                            colours.insert(picture.Pixel(x, y));
                        }
                    }
                    EXPECT_GT(colours.size(), 1u);
                    // So does the message, inside its box.
                    CControlBase* message = box.GetControl(L"msgbox.text");
                    ASSERT_NE(message, nullptr);
                    const CRect messageRect(message->GetRect());
                    std::set<std::uint32_t> messageColours;
                    for (int y = messageRect.top; y < messageRect.bottom; ++y) {
                        for (int x = messageRect.left; x < messageRect.right; ++x) {
                            messageColours.insert(picture.Pixel(x, y));
                        }
                    }
                    EXPECT_GT(messageColours.size(), 1u);
                    EXPECT_TRUE(picture.WritePng(PicturePath("MessageBox.png")));
                    pictureWritten = true;
                }
                POINT point = rect.CenterPoint();
                ::ClientToScreen(box.GetSafeHwnd(), &point);
                Display().MoveMouse(point);
                Display().Click(point);
            });
        };
        EXPECT_EQ(CDlgBase::DuiMessageBox(nullptr, L"委託已送出，是否繼續下單？", L"確認", c.type, 0, 0),
                  c.result);
        EXPECT_GE(buttonsShown, 1);
    }
    EXPECT_TRUE(pictureWritten);
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 0);
}

}  // namespace
