// The option combo box in a headless dialog: its layout fills the inner
// combo box and adds extra children, the arrow opens the drop-down and
// follows it up and down, hovering recolours frame, arrow and text, and the
// layout state is the inner combo box's.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "ui/containers/DuiComboBox.h"
#include "ui/containers/PopupList.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/widgets/DuiArrow.h"
#include "ui/widgets/DuiOptComboBox.h"

namespace {

// The arrow's direction values: 1 while the drop-down is closed, 0 while it is open.
constexpr int kDown = 1;
constexpr int kUp = 0;

class DuiOptComboBoxUiTest : public testsupport::ContainerDialogTest {
protected:
    // Puts the given attributes unchanged into the optcombobox tag, so each test chooses its own
    // styling. The children cover three situations: a combobox carrying the inner part's name, an
    // additional control and a tag that no control answers to.
    void Open(const std::wstring& attributes) {
        const std::wstring layout =
            LR"(<dlg width="300" height="220" crbk="FFFFFF"><body>
  <optcombobox name="opt" pos="20,20,220,50" )" +
            attributes +
            LR"(>
    <combobox name="opt_combo.combo" value="2">
      <item name="近月" value="1"/><item name="次月" value="2"/><item name="季月" value="3"/>
    </combobox>
    <text name="opt.note" pos="0,0,10,10"/>
    <nosuchtag name="skipped"/>
  </optcombobox>
</body></dlg>)";
        ASSERT_NE(OpenDialog(layout), nullptr);
        box = FindAs<CDuiOptComboBox>(L"opt");
        ASSERT_NE(box, nullptr);
    }
    // Belongs to the dialog and is looked up again by each Open, so a pointer from an earlier
    // dialog must not be kept.
    CDuiOptComboBox* box = nullptr;
};

TEST_F(DuiOptComboBoxUiTest, TheLayoutFillsTheInnerComboBoxAndAddsItsOwnChildren) {
    Open(L"");
    // The named combobox fills the part that already exists and the unknown tag adds nothing, so
    // opt.note joins three built-in parts.
    EXPECT_EQ(box->GetControls().size(), 4u);
    ASSERT_EQ(box->GetComboBox()->GetItems().size(), 3u);
    // The layout's value="2" selects by item value, not by position, which makes the second item
    // the title.
    EXPECT_EQ(std::wstring(box->GetComboBox()->GetTitle().GetString()), L"次月");
    // The arrow is 25 wide, stops 5 pixels short of the box's right edge at 220 and takes the full
    // height.
    EXPECT_EQ(CRect(box->GetArrow()->GetRect()), CRect(190, 20, 215, 50));
    EXPECT_EQ(box->GetArrow()->GetDirection(), kDown);
}

TEST_F(DuiOptComboBoxUiTest, TheArrowOpensTheDropDownAndFollowsIt) {
    Open(L"");
    Click(200, 35);
    CPopupList* list = box->GetComboBox()->GetPopupList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(box->GetArrow()->GetDirection(), kUp);
    // A zero-based index: the item with value 2 is at 1.
    EXPECT_EQ(list->GetSelectItem(), 1);
    const std::string dir = std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string();
    WritePicture("OptComboBox");
    // The drop-down is a window of its own, so it is captured through its own handle.
    EXPECT_TRUE(Display().CaptureToPng(list->GetSafeHwnd(), dir + "/OptComboBoxDropDown.png"));

    // Picking a row closes it and turns the arrow back down.
    const CRect row = list->GetItem(2).rcItem;
    // The row's rectangle is in the list's client coordinates, while the injected mouse works in
    // screen coordinates.
    POINT point{row.left + 10, row.CenterPoint().y};
    ::ClientToScreen(list->GetSafeHwnd(), &point);
    Display().AdvanceTime(2000);
    Display().MoveMouse(point);
    Display().Click(point);
    Display().RunUntilIdle();
    // The list is gone after a pick, so the old pointer is not used again and is fetched anew
    // after the next click.
    EXPECT_EQ(box->GetComboBox()->GetPopupList(), nullptr);
    EXPECT_EQ(box->GetArrow()->GetDirection(), kDown);
    EXPECT_EQ(std::wstring(box->GetComboBox()->GetComboValue().GetString()), L"3");

    // A drop-down that closes by itself turns it down too.
    Display().AdvanceTime(2000);
    Click(200, 35);
    list = box->GetComboBox()->GetPopupList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(box->GetArrow()->GetDirection(), kUp);
    // Closed without picking anything, which shows that the arrow follows the closing itself and
    // not the selection.
    list->DestroyWindow();
    Display().RunUntilIdle();
    EXPECT_EQ(box->GetArrow()->GetDirection(), kDown);
}

TEST_F(DuiOptComboBoxUiTest, HoverRecoloursAndLeavingRestores) {
    struct Case {
        const wchar_t* attributes;
        std::uint32_t hover;
    };
    // Without crhover the hover colour is black; the second case replaces it.
    for (const Case& c : {Case{L"", 0xFF000000u}, Case{L"crhover=\"0093D1\"", 0xFF0093D1u}}) {
        Open(c.attributes);
        EXPECT_EQ(box->GetShownFrameColor(), 0xFF596166u);
        const std::uint32_t text = box->GetComboBox()->GetTextColor().GetColor();
        EXPECT_EQ(text, 0xFFFFFFFFu);
        // Over the box but left of the arrow, which starts at 190; the arrow changes colour all
        // the same.
        Move(100, 35);
        EXPECT_TRUE(box->IsHover());
        EXPECT_EQ(box->GetShownFrameColor(), c.hover);
        EXPECT_EQ(box->GetShownArrowColor(), c.hover);
        EXPECT_EQ(box->GetComboBox()->GetTextColor().GetColor(), c.hover);
        Move(280, 200);
        EXPECT_FALSE(box->IsHover());
        EXPECT_EQ(box->GetShownFrameColor(), 0xFF596166u);
        EXPECT_EQ(box->GetShownArrowColor(), 0xFFE1E1E1u);
        EXPECT_EQ(box->GetComboBox()->GetTextColor().GetColor(), text);
        // The next round opens another dialog, so this one is destroyed, its pending messages are
        // run and the pointer is cleared.
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

TEST_F(DuiOptComboBoxUiTest, TheStateIsTheInnerComboBoxs) {
    Open(L"");
    rapidjson::Document state(rapidjson::kObjectType);
    box->SaveState(state, state.GetAllocator());
    ASSERT_TRUE(state.HasMember("opt_combo.combo"));
    // The state is stored under the inner combo box's name, not under "opt", and holds a
    // zero-based index. Changing it to 0 before loading proves that the title comes from the
    // document and not from the selection still in place.
    EXPECT_EQ(state["opt_combo.combo"]["select"].GetInt(), 1);
    state["opt_combo.combo"]["select"].SetInt(0);
    box->LoadState(state);
    EXPECT_EQ(std::wstring(box->GetComboBox()->GetTitle().GetString()), L"近月");
}

}  // namespace
