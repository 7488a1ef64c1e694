// The skin chooser: opened under a dialog's "button.skin", its two pages,
// and a picture, colour or file choice reaching the dialog and the
// application's skin setting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "../../support/MadeUpImages.h"
#include "../../support/PopupWindows.h"
#include "platform/mfc/Wnd.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "support/ShownDialog.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgSkin.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

// The record a picture or colour grid reports with its press.
struct Choice {
    // The record travels as a bare address in an lParam, so the order and types of these fields
    // are an agreement with whoever reads it and cannot change on this side alone.
    int type = 0;  // 0 picture, 1 colour
    // Written as RRGGBB, with red in the high byte, unlike the COLORREF that ends up in the store.
    int colour = 0;
    // Picks the skin picture by number: 2 leads to the resource named SKIN_PIC_2.
    int pictureIndex = 0;
};

// Stands in for the picture and colour grids: a press reports the choice
// its attributes describe.
class ChoiceBox : public CControlBase {
public:
    ChoiceBox(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    // The element name in the layout; the factory registered in SetUp matches it to make this
    // class for a choicebox element.
    static LPCTSTR GetClassNameStatic() { return L"choicebox"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
        // The base class goes first, so name, pos and show work as on any control. Just what it
        // refuses with E_FAIL is tried as one of the three attributes of the choice.
        const HRESULT result = CControlBase::SetAttribute(name, value, loading);
        if (result != E_FAIL) {
            return result;
        }
        // Base 0 lets the prefix decide, so "0x336699" is read as hexadecimal and "2" as decimal.
        // Text that is no number gives 0.
        const int number = static_cast<int>(std::wcstol(value.GetString(), nullptr, 0));
        if (name == L"kind") {
            m_choice.type = number;
        } else if (name == L"colour") {
            m_choice.colour = number;
        } else if (name == L"index") {
            m_choice.pictureIndex = number;
        } else {
            return E_FAIL;
        }
        return 1;
    }
    BOOL OnControlMouseMove(UINT, CPoint point) override { return PtInRect(point); }
    BOOL OnControlLButtonDown(UINT, CPoint) override {
        // Hands out the address of a member, not a copy: the receiver can read it during the call,
        // but must not keep it beyond the life of the box.
        SendMessage(MSG_BUTTON_DOWN, 0, reinterpret_cast<LPARAM>(&m_choice));
        return TRUE;
    }

private:
    Choice m_choice;
};

// The application's skin store, as its first global handler answers the
// toolkit's "skin.wnd" questions.
class SkinStore : public CDuiHandler {
public:
    // The meaning of wParam and lParam changes with the message. For 1, wParam points to the int
    // that receives the kind; for 2, lParam points to a COLORREF or a CString, depending on that
    // kind; for 3, wParam is the kind and lParam the value itself. A result of 0 means no answer.
    LRESULT OnDuiMessage(UINT, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (name != L"skin.wnd") {
            return 0;
        }
        if (message == 1) {  // which kind is stored
            // With nothing stored the caller's int stays untouched, so the result has to be
            // checked before the kind is read.
            if (!stored) {
                return 0;
            }
            *reinterpret_cast<int*>(wParam) = kind;
            return 1;
        }
        // The kind decides which type is written through lParam. A caller therefore has to ask
        // message 1 first and pass a pointer of the matching type.
        if (message == 2) {  // its value
            if (kind == 1) {
                *reinterpret_cast<COLORREF*>(lParam) = colour;
            } else if (kind == 2) {
                *reinterpret_cast<CString*>(lParam) = file;
            }
            return 1;
        }
        if (message == 3) {  // store
            stored = true;
            ++writes;
            kind = static_cast<int>(wParam);
            if (kind == 1) {
                colour = static_cast<COLORREF>(lParam);
            } else if (kind == 2) {
                // Assigning to a CString copies the text, so the sender's string need not outlive
                // the message.
                file = reinterpret_cast<const wchar_t*>(lParam);
            }
            return 1;
        }
        return 0;
    }
    bool stored = false;
    int writes = 0;
    // Matches neither 1 (colour) nor 2 (file), so a test that expects a choice fails when none
    // arrived.
    int kind = -1;
    COLORREF colour = 0;
    CString file;
};

// Layout places (96 DPI, popup client coordinates).
constexpr POINT kImagePageButton{30, 17};
// The middle of the colour button, 50..90 by 6..28.
constexpr POINT kColorPageButton{70, 17};
// Lies in both boxes, which share the place 10..190 by 36..90. The page shown decides which of
// them gets the click.
constexpr POINT kBox{100, 60};
constexpr POINT kCustomise{50, 104};
// The marker's left edge on the picture page. On the colour page it stands 40 further right, the
// distance between the two page buttons.
constexpr int kMarkerLeft = 10;

// With autoclose at 0 the chooser survives a loss of activation, so the tests can look at the
// dialog and go on using it. The colour box starts hidden, which matches the picture page being
// shown first.
constexpr const char* kChooserLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<popup width="200" height="120" autoclose="0">
  <button name="skin.button.image" pos="10,6,50,28"/>
  <button name="skin.button.color" pos="50,6,90,28"/>
  <div name="skin.pic.select" pos="10,28,50,31" response="0"/>
  <choicebox name="skin.box.image" pos="10,36,190,90" kind="0" index="2"/>
  <choicebox name="skin.box.color" pos="10,36,190,90" kind="1" colour="0x336699" show="0"/>
  <button name="skin.button.customize" pos="10,94,100,114"/>
</popup>)";

class DlgSkinUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1920, 1080);
        // Links the names used in code to files: dlg_skin to the chooser's layout and SKIN_PIC_2
        // to a green picture. The orange mine.png is left out on purpose, as the customise test
        // reaches it by its path.
        m_folder.Write("xml/resource.xml",
                       "<?xml version=\"1.0\"?><root>"
                       "<res type=\"img\" name=\"SKIN_PIC_2\" file=\"skins\\pic2.png\"/>"
                       "<res type=\"xml\" name=\"dlg_skin\" file=\"xml\\chooser.xml\"/>"
                       "</root>");
        m_folder.Write("xml/chooser.xml", kChooserLayout);
        m_folder.Write("skins/pic2.png", test::AsString(test::MakeSolidPng(600, 400, 0xFF20C040u)));
        m_folder.Write("skins/mine.png", test::AsString(test::MakeSolidPng(600, 400, 0xFFC08020u)));
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        // Has to be registered before a chooser is loaded, or the choicebox elements in its layout
        // would have no class to be made from.
        DuiSystem::Instance()->AddControlFactory(
            new DuiControlFactory{&ChoiceBox::GetClassNameStatic, &DuiCreateByName<ChoiceBox>, nullptr});
        m_store = new SkinStore();
        DuiSystem::AddDuiHandler(m_store);  // the toolkit owns it
    }
    void TearDown() override {
        // Ends the handlers too, so m_store must not be used after this line.
        DuiSystem::ClearDialogsAndHandlers();
        InitDpi(96, 96);
        HeadlessTest::TearDown();
    }

    // A dialog without a background of its own: it takes the user's skin.
    CDlgBase* OpenDialog() {
        return testsupport::ShowDialogOfLayout(
            LR"(<?xml version="1.0" encoding="utf-8"?>
            <dlg width="400" height="300"><base>
              <button name="button.skin" pos="300,4,324,28"/>
            </base></dlg>)",
            Display());
    }
    POINT ToScreen(HWND hwnd, POINT client) {
        ::ClientToScreen(hwnd, &client);
        return client;
    }
    // Clicks the skin button and returns the chooser it opened.
    CDlgSkin* OpenChooser(CDlgBase* dialog) {
        // The middle of the skin button, which spans 300..324 by 4..28 in the dialog's layout.
        Display().Click(ToScreen(dialog->GetSafeHwnd(), POINT{312, 16}));
        // Below the button, reaching 95 pixels back to its left.
        m_chooserOrigin = ToScreen(dialog->GetSafeHwnd(), POINT{300 - 95, 28});
        // Looks one pixel inside the expected corner, so a null result can mean that no chooser
        // opened or that it opened in another place. FromHandlePermanent finds existing window
        // objects without making temporary ones, and the cast turns a window of another class,
        // such as the dialog itself, into null.
        HWND hwnd = WindowFromPoint(POINT{m_chooserOrigin.x + 1, m_chooserOrigin.y + 1});
        return dynamic_cast<CDlgSkin*>(CWnd::FromHandlePermanent(hwnd));
    }
    // Counts from m_chooserOrigin, so OpenChooser has to run first, or the test has to set the
    // origin by hand.
    void ClickChooser(POINT client) {
        Display().Click(POINT{m_chooserOrigin.x + client.x, m_chooserOrigin.y + client.y});
    }
    std::uint32_t DialogPixel(CDlgBase* dialog) {
        // Paints what is still pending, so that the capture shows the latest background. Point
        // (200, 200) is well away from the skin button.
        UpdateWindow(dialog->GetSafeHwnd());
        return Display().Capture(dialog->GetSafeHwnd()).Pixel(200, 200) & 0xFFFFFF;
    }

    ToolkitProgramFolder m_folder;
    SkinStore* m_store = nullptr;
    POINT m_chooserOrigin{0, 0};
};

TEST_F(DlgSkinUiTest, OpensUnderTheSkinButtonOnThePicturePage) {
    CDlgBase* dialog = OpenDialog();
    CDlgSkin* chooser = OpenChooser(dialog);
    ASSERT_NE(chooser, nullptr);
    CRect window;
    chooser->GetWindowRect(&window);
    EXPECT_EQ(window.TopLeft(), CPoint(m_chooserOrigin));
    EXPECT_EQ(window.Size(), CSize(200, 120));  // the layout's size
    EXPECT_EQ(chooser->GetMessageId(), 1025u);
    EXPECT_TRUE(chooser->IsImagePageShown());
    EXPECT_TRUE(chooser->GetControl(L"skin.box.image")->GetVisible());
    EXPECT_FALSE(chooser->GetControl(L"skin.box.color")->GetVisible());
}

// A chooser whose window cannot be made is deleted once, by the dialog that
// opened it, and nothing shows; the skin button opens it the next time.
TEST_F(DlgSkinUiTest, AChooserWhoseWindowCannotBeMadeIsDeletedOnceAndTheButtonStillOpensIt) {
    CDlgBase* dialog = OpenDialog();
    {
        // Refuses popup windows until the end of this block, so the second OpenChooser below runs
        // under normal conditions.
        const testsupport::RefusedPopupWindows refused;
        EXPECT_EQ(OpenChooser(dialog), nullptr);
        Display().RunUntilIdle();
    }
    EXPECT_TRUE(testsupport::PopupsWithWindows().empty());
    CDlgSkin* chooser = OpenChooser(dialog);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->IsWindowVisible());
}

TEST_F(DlgSkinUiTest, PageButtonsSwitchTheBoxesAndMoveTheMarker) {
    CDlgBase* dialog = OpenDialog();
    CDlgSkin* chooser = OpenChooser(dialog);
    ASSERT_NE(chooser, nullptr);
    struct Step {
        POINT click;
        bool imagePage;
        int markerLeft;
    };
    // A page button of the page already shown changes nothing.
    const Step steps[] = {
        {kColorPageButton, false, kMarkerLeft + 40}, {kColorPageButton, false, kMarkerLeft + 40},
        {kImagePageButton, true, kMarkerLeft},       {kImagePageButton, true, kMarkerLeft},
        {kColorPageButton, false, kMarkerLeft + 40},
    };
    int index = 0;
    for (const Step& step : steps) {
        ClickChooser(step.click);
        SCOPED_TRACE(index++);
        // Comparing with FALSE turns the BOOL into a bool, so that any nonzero value equals true.
        EXPECT_EQ(chooser->IsImagePageShown() != FALSE, step.imagePage);
        EXPECT_EQ(chooser->GetControl(L"skin.pic.select")->GetRect().left, step.markerLeft);
        // Both edges are checked, because the marker has to move as a whole and keep its width of
        // 40.
        EXPECT_EQ(chooser->GetControl(L"skin.pic.select")->GetRect().right, step.markerLeft + 40);
        EXPECT_EQ(chooser->GetControl(L"skin.box.image")->GetVisible() != FALSE, step.imagePage);
        EXPECT_EQ(chooser->GetControl(L"skin.box.color")->GetVisible() != FALSE, !step.imagePage);
    }
}

TEST_F(DlgSkinUiTest, ColourChoiceRecoloursTheDialogAndIsStored) {
    CDlgBase* dialog = OpenDialog();
    EXPECT_EQ(DialogPixel(dialog), 0x202020u);  // no skin stored yet
    CDlgSkin* chooser = OpenChooser(dialog);
    ASSERT_NE(chooser, nullptr);
    // Without this the click on the box would hit the picture box, which is the one shown at
    // first.
    ClickChooser(kColorPageButton);
    ClickChooser(kBox);
    EXPECT_EQ(m_store->kind, 1);
    // RGB puts red in the low byte, giving 0x996633, while the record carries 0x336699. Red and
    // blue thus have to be swapped on the way; a plain copy would fail here.
    EXPECT_EQ(m_store->colour, RGB(0x33, 0x66, 0x99));
    EXPECT_EQ(DialogPixel(dialog), 0x336699u);
    // A colour skin leaves no background picture ready, whereas the picture choice in the next
    // test does.
    EXPECT_FALSE(dialog->IsBackgroundReady());
    EXPECT_TRUE(IsWindow(chooser->GetSafeHwnd()));  // the chooser stays open
}

TEST_F(DlgSkinUiTest, PictureChoiceLoadsTheNumberedSkinPicture) {
    CDlgBase* dialog = OpenDialog();
    CDlgSkin* chooser = OpenChooser(dialog);
    ASSERT_NE(chooser, nullptr);
    ClickChooser(kBox);
    EXPECT_EQ(m_store->kind, 2);
    // What is stored is the file that the resource name stands for, not the name or the number 2.
    EXPECT_EQ(m_store->file, DuiSystem::Instance()->GetSkin(L"SKIN_PIC_2"));
    EXPECT_TRUE(dialog->IsBackgroundReady());
    EXPECT_EQ(DialogPixel(dialog), 0x20C040u);
}

TEST_F(DlgSkinUiTest, CustomiseAsksTheDialogForAPictureFile) {
    CDlgBase* dialog = OpenDialog();
    CDlgSkin* chooser = OpenChooser(dialog);
    ASSERT_NE(chooser, nullptr);
    const CString mine = DuiSystem::Instance()->GetExePath() + L"skins/mine.png";
    // The answer has to be in place before the queue runs, since the dialog asks for the file
    // while it handles the posted request.
    Display().SetOpenFileAnswer(std::wstring(mine.GetString()));
    ClickChooser(kCustomise);
    Display().RunUntilIdle();  // the request is posted
    EXPECT_EQ(Display().OpenFileRequests().size(), 1u);
    EXPECT_EQ(m_store->kind, 2);
    // Compared as text, so the path has to reach the store exactly as it was chosen.
    EXPECT_EQ(m_store->file, mine);
    EXPECT_EQ(DialogPixel(dialog), 0xC08020u);
}

TEST_F(DlgSkinUiTest, ChooserWithoutMarkerOrBoxesStillSwitchesPages) {
    testsupport::MessageLog log;
    testsupport::TestWindow owner("owner", &log);
    // A plain test window is the owner here instead of a dialog, so the chooser's notices can be
    // read from the log.
    const HWND ownerHwnd = owner.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 400, 300});
    auto* chooser = new CDlgSkin();
    DuiXmlDocument document;
    ASSERT_TRUE(
        document.LoadText(LR"(<popup width="200" height="120">
        <button name="skin.button.image" pos="10,6,50,28"/>
        <button name="skin.button.color" pos="50,6,90,28"/>
        <button name="skin.box.color" pos="10,36,190,90"/>
    </popup>)"));
    chooser->Load(document.Child(L"popup"), TRUE);
    ASSERT_TRUE(chooser->Create(CWnd::FromHandle(ownerHwnd), CRect(500, 500, 700, 620), 1025));
    chooser->ShowWindow(SW_SHOW);
    Display().RunUntilIdle();
    // Set by hand, since this chooser was created at (500, 500) directly and OpenChooser did not
    // run.
    m_chooserOrigin = POINT{500, 500};
    ClickChooser(kColorPageButton);
    EXPECT_FALSE(chooser->IsImagePageShown());
    // A box press reaches the owner as a choice, here without a record.
    ClickChooser(kBox);
    const auto notice = log.Last("owner", 1025);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->wParam, 1001u);
    ClickChooser(kImagePageButton);
    EXPECT_TRUE(chooser->IsImagePageShown());
    EXPECT_FALSE(chooser->GetControl(L"skin.box.color")->GetVisible());
    // Closed while its owner, a local of this test, still exists.
    chooser->DestroyWindow();
}

TEST_F(DlgSkinUiTest, MarkerStepFollowsTheDpiOfTheLayout) {
    // Comes before the layout is loaded, because positions are scaled with the DPI in force. The
    // page buttons at 10 and 50 then start at 15 and 75, so a fixed marker step of 40 would stop
    // short of the 60 needed.
    InitDpi(144, 144);
    CDlgBase* dialog = OpenDialog();
    auto* chooser = new CDlgSkin();
    chooser->LoadXmlFile(L"dlg_skin");
    ASSERT_TRUE(chooser->Create(dialog, CRect(0, 0, 10, 10), 1025));
    CControlBase* marker = chooser->GetControl(L"skin.pic.select");
    ASSERT_NE(marker, nullptr);
    CControlBase* image = chooser->GetControl(L"skin.button.image");
    CControlBase* color = chooser->GetControl(L"skin.button.color");
    EXPECT_EQ(marker->GetRect().left, image->GetRect().left);
    // Calls the event handler directly, so the chooser need not be shown or clicked.
    chooser->OnControlEventById(color->GetID(), MSG_BUTTON_UP, 0, 0);
    EXPECT_EQ(marker->GetRect().left, color->GetRect().left);  // 60 pixels at 144 DPI
    chooser->OnControlEventById(image->GetID(), MSG_BUTTON_UP, 0, 0);
    EXPECT_EQ(marker->GetRect().left, image->GetRect().left);
    chooser->DestroyWindow();
}

// The shipped chooser and step-list layouts name their controls as the
// popups look for them, and the index lists them with their pictures.
TEST(SkinLayoutFilesTest, ShippedLayoutsNameTheirControls) {
    const std::wstring folder = platform::FromUtf8(LUMORA_TEST_FIXTURES "/../../res/ui/QX/xml/");
    auto names = [&folder](const wchar_t* file) {
        std::vector<std::wstring> found;
        DuiXmlDocument document;
        // EXPECT and not ASSERT, because this lambda returns a value and ASSERT can leave only
        // functions that return nothing.
        EXPECT_TRUE(document.LoadFile((folder + file).c_str())) << platform::ToUtf8(file);
        // Walks the direct children of popup; a control nested deeper in the layout would not be
        // listed.
        for (DuiXmlNode node = document.Child(L"popup").FirstChild(); node.IsValid();
             node = node.NextSibling()) {
            found.emplace_back(node.Attribute(L"name").Value());
        }
        return found;
    };
    const std::vector<std::wstring> chooser = names(L"dlg_skin.xml");
    for (const wchar_t* name : {L"skin.button.image", L"skin.button.color", L"skin.pic.select",
                                L"skin.box.image", L"skin.box.color", L"skin.button.customize"}) {
        EXPECT_NE(std::find(chooser.begin(), chooser.end(), name), chooser.end()) << platform::ToUtf8(name);
    }
    const std::vector<std::wstring> steps = names(L"dlg_vol_steps.xml");
    // Stops here on a wrong count. The loop below then demands the names button.0 to button.9 in
    // exactly this order, so moving a step in the layout file fails the test.
    ASSERT_EQ(steps.size(), 10u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i], L"button." + std::to_wstring(i));
    }
    DuiXmlDocument index;
    ASSERT_TRUE(index.LoadFile((folder + L"resource.xml").c_str()));
    std::vector<std::wstring> listed;
    for (DuiXmlNode res = index.Child(L"root").Child(L"res"); res.IsValid(); res = res.NextSibling(L"res")) {
        listed.emplace_back(res.Attribute(L"name").Value());
    }
    for (const wchar_t* name :
         {L"dlg_skin", L"dlg_vol_steps", L"SKIN_PIC_0", L"SKIN_PIC_3", L"IDB_SKIN_SELECT", L"SKIN_PAGE_IMAGE",
          L"SKIN_PAGE_COLOR", L"SKIN_CUSTOMIZE"}) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << platform::ToUtf8(name);
    }
}

TEST_F(DlgSkinUiTest, DialogWithoutSkinButtonOpensNothing) {
    auto* dialog = new CDlgBase(102, nullptr, 1);
    dialog->SetXmlContent(LR"(<?xml version="1.0" encoding="utf-8"?><dlg width="300" height="200"/>)");
    dialog->SetModeless(TRUE);
    // Hands the dialog over to the toolkit, so the test does not delete it.
    DuiSystem::AddDuiDialog(dialog);
    ASSERT_TRUE(dialog->Create(102));
    EXPECT_FALSE(dialog->OnSkinButton());
}

}  // namespace
