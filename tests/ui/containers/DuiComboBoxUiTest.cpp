// The combo box in a headless dialog: its drop-down opens below or above by
// the room it is given, a clicked row becomes the value and reaches the
// handlers, rows are deleted only with a delete image, the selection and the
// items come back from the layout state, and a combo box that goes away
// while its drop-down is open is never reached by it again, nor a dialog
// closed with the drop-down open left with it deleted twice.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "ui/containers/DuiComboBox.h"
#include "ui/containers/PopupList.h"
#include "ui/controls/VornelEdit4Dui.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

std::wstring ComboLayout(const std::wstring& attributes, const std::wstring& pos = L"20,20,220,46") {
    return LR"(<dlg width="400" height="320" crbk="FFFFFF"><body>
  <combobox name="market" pos=")" +
           pos + LR"(" value="tse" )" + attributes +
           LR"(>
    <item name="上市" value="tse"/>
    <item name="上櫃" value="otc" desc="櫃買中心"/>
    <item name="興櫃" value="emg"/>
  </combobox>
</body></dlg>)";
}

class DuiComboBoxUiTest : public testsupport::ContainerDialogTest {
protected:
    void Open(const std::wstring& attributes, const std::wstring& pos = L"20,20,220,46") {
        ASSERT_NE(OpenDialog(ComboLayout(attributes, pos)), nullptr);
        m_dialog->SetDuiHandler(&m_handler);
        combo = FindAs<CDuiComboBox>(L"market");
        ASSERT_NE(combo, nullptr);
    }
    // Presses the combo box's text and returns the drop-down it opened.
    CPopupList* PressCombo() {
        const CRect rc(combo->GetRect());
        Display().AdvanceTime(2000);
        Click(rc.left + 20, rc.CenterPoint().y);
        return combo->GetPopupList();
    }
    static POINT RowPoint(CPopupList* list, int row, int x = 10) {
        const CRect item = list->GetItem(row).rcItem;
        POINT point{item.left + x, item.CenterPoint().y};
        ::ClientToScreen(list->GetSafeHwnd(), &point);
        return point;
    }
    void ClickRow(CPopupList* list, int row) {
        Display().AdvanceTime(2000);
        Display().MoveMouse(RowPoint(list, row));
        Display().Click(RowPoint(list, row));
        Display().RunUntilIdle();
    }
    CRect ScreenRectOf(CRect client) const {
        m_dialog->ClientToScreen(&client);
        return client;
    }
    int Count(UINT message) const {
        int count = 0;
        for (const auto& event : m_handler.events) {
            count += event.name == L"market" && event.message == message;
        }
        return count;
    }

    testsupport::RecordingHandler m_handler;
    CDuiComboBox* combo = nullptr;
};

TEST_F(DuiComboBoxUiTest, DropDownOpensBelowOrAboveByItsRoom) {
    struct Case {
        const wchar_t* attributes;
        const wchar_t* pos;
        int expectedTop;  // client coordinates of the dialog
    };
    const Case cases[] = {
        {L"", L"20,20,220,46", 46},
        // Above: the bottom less the skipped height and the list height.
        {L"isReverse=\"1\" object-height=\"24\" list-height=\"200\"", L"20,250,220,276", 276 - 24 - 200},
    };
    for (const Case& c : cases) {
        Open(c.attributes, c.pos);
        EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"上市");
        if (c.attributes[0] == 0) {
            WritePicture("ComboBox");
        }
        CPopupList* list = PressCombo();
        ASSERT_NE(list, nullptr) << c.pos;
        CRect window;
        list->GetWindowRect(&window);
        const CRect expected = ScreenRectOf(CRect(20, c.expectedTop, 220, c.expectedTop + 10));
        EXPECT_EQ(window.top, expected.top) << c.pos;
        EXPECT_EQ(window.left, expected.left) << c.pos;
        EXPECT_EQ(window.Width(), 200) << c.pos;
        EXPECT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(list->GetSelectItem(), 0);  // the row of the current value
        const std::string dir = std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string();
        EXPECT_TRUE(Display().CaptureToPng(
            list->GetSafeHwnd(), dir + (c.attributes[0] == 0 ? "/ComboBoxBelow.png" : "/ComboBoxAbove.png")));
        // A second press while it is open opens no second one.
        combo->OnControlEvent(combo->GetID(), MSG_EDIT_MOUSE, 2, 1);
        EXPECT_EQ(combo->GetPopupList(), list);
        EXPECT_TRUE(::IsWindow(list->GetSafeHwnd()));
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

TEST_F(DuiComboBoxUiTest, AClickedRowBecomesTheValueAndTheNextPressOpensAnew) {
    Open(L"");
    CPopupList* list = PressCombo();
    ASSERT_NE(list, nullptr);
    const HWND hwnd = list->GetSafeHwnd();
    ClickRow(list, 2);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(combo->GetPopupList(), nullptr);
    EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"興櫃");
    EXPECT_EQ(std::wstring(combo->GetComboValue().GetString()), L"emg");
    ASSERT_EQ(Count(MSG_COMBO_SELECT), 1);
    for (const auto& event : m_handler.events) {
        if (event.message == MSG_COMBO_SELECT) {
            EXPECT_EQ(event.lParam, 2);
        }
    }

    // The Down key on the focused combo box opens it again on the new value.
    m_dialog->SetFocusControl(combo);
    EXPECT_TRUE(combo->OnControlKeyDown(VK_DOWN, 1, 0));
    list = combo->GetPopupList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSelectItem(), 2);
    // The list closing itself (Escape-less: losing it) lets the next press open one.
    list->DestroyWindow();
    Display().RunUntilIdle();
    EXPECT_EQ(combo->GetPopupList(), nullptr);
    EXPECT_NE(PressCombo(), nullptr);
}

TEST_F(DuiComboBoxUiTest, TextTypedIntoAnEditableComboBoxIsKeptWhenItsDropDownReopens) {
    Open(L"readonly=\"0\"");
    CPopupList* list = PressCombo();
    ASSERT_NE(list, nullptr);
    list->DestroyWindow();
    Display().RunUntilIdle();
    m_dialog->SetFocusControl(combo);
    combo->SetControlFocus(TRUE);
    Display().RunUntilIdle();
    ASSERT_NE(combo->GetEditWnd(), nullptr);
    combo->GetEditWnd()->SetSel(0, -1);
    Display().TypeText(L"2330");
    Display().CommitComposition(L"台積電");
    EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"2330台積電");
    // The Down key on the focused combo box opens the drop-down again.
    EXPECT_TRUE(combo->OnControlKeyDown(VK_DOWN, 1, 0));
    ASSERT_NE(combo->GetPopupList(), nullptr);
    EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"2330台積電");
    EXPECT_EQ(combo->GetPopupList()->GetSelectItem(), 0);  // the row still follows the value
}

TEST_F(DuiComboBoxUiTest, TheDownKeyOpensOnlyWhileTheEditHoldsTheFocus) {
    Open(L"");
    m_dialog->SetFocusControl(combo);
    ASSERT_TRUE(combo->IsFocusControl());
    // The dialog still names it its focus control, but the edit lost the focus.
    combo->SetControlFocus(FALSE);
    EXPECT_FALSE(combo->OnControlKeyDown(VK_DOWN, 1, 0));
    EXPECT_EQ(combo->GetPopupList(), nullptr);
    combo->SetControlFocus(TRUE);
    EXPECT_FALSE(combo->OnControlKeyDown(VK_DOWN, 1, 1)) << "flags other than 0";
    EXPECT_FALSE(combo->OnControlKeyDown(VK_UP, 1, 0));
    EXPECT_EQ(combo->GetPopupList(), nullptr);
    EXPECT_TRUE(combo->OnControlKeyDown(VK_DOWN, 1, 0));
    EXPECT_NE(combo->GetPopupList(), nullptr);
}

TEST_F(DuiComboBoxUiTest, EnterInAnEmptyDropDownLeavesTheValueAlone) {
    Open(L"");
    while (!combo->GetItems().empty()) {
        combo->DeleteItem(0);
    }
    combo->SetTitle(L"上市");
    CPopupList* list = PressCombo();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 0);
    // Enter names row -1, which the drop-down does not have.
    ::SendMessage(list->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0);
    Display().RunUntilIdle();
    EXPECT_EQ(std::wstring(combo->GetComboValue().GetString()), L"tse");
    EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"上市");
}

TEST_F(DuiComboBoxUiTest, SetComboValueShowsTheFirstMatchAndAnUnknownValueShowsNothing) {
    Open(L"");
    combo->SetComboValue(L"otc");
    EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"上櫃");
    EXPECT_EQ(combo->FindValueIndex(), 1);
    combo->SetComboValue(L"nasdaq");
    EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"");
    EXPECT_EQ(combo->FindValueIndex(), -1);
    EXPECT_EQ(std::wstring(combo->GetComboValue().GetString()), L"nasdaq");
    // A dialog's deferred "value" selects as well.
    combo->SetAttribute(L"value", L"emg", TRUE);
    EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"興櫃");
}

TEST_F(DuiComboBoxUiTest, RowsAreDeletedOnlyWithADeleteImage) {
    WriteFile("delete.png", test::AsString(test::MakeSolidPng(48, 16, 0xFFFF0000u)));
    for (const bool withImage : {false, true}) {
        Open(withImage ? L"del-image=\"delete.png\"" : L"");
        CPopupList* list = PressCombo();
        ASSERT_NE(list, nullptr);
        // The drop-down asks to delete the current value's row.
        combo->OnControlEvent(combo->GetID(), MSG_COMBO_DELETE, MSG_COMBO_POPUP_ID, 0);
        if (!withImage) {
            EXPECT_EQ(combo->GetItems().size(), 3u);
            EXPECT_EQ(list->GetItemCount(), 3);
        } else {
            ASSERT_EQ(combo->GetItems().size(), 2u);
            EXPECT_EQ(list->GetItemCount(), 2);  // the drop-down stays open without the row
            EXPECT_EQ(combo->GetPopupList(), list);
            EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"");
            EXPECT_EQ(std::wstring(combo->GetComboValue().GetString()), L"tse");
            combo->DeleteItem(7);  // out of range: nothing
            EXPECT_EQ(combo->GetItems().size(), 2u);
            combo->SetComboValue(L"emg");
            EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"興櫃");
        }
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

TEST_F(DuiComboBoxUiTest, SelectionAndItemsComeBackFromTheLayoutState) {
    Open(L"save-item=\"1\"");
    combo->SetComboValue(L"emg");
    rapidjson::Document state(rapidjson::kObjectType);
    combo->SaveState(state, state.GetAllocator());
    ASSERT_TRUE(state.HasMember("market"));
    EXPECT_EQ(state["market"]["select"].GetInt(), 2);
    ASSERT_EQ(state["market"]["combo_list_item"].Size(), 3u);
    EXPECT_EQ(state["market"]["combo_list_item"][0]["clrText"].GetUint(), 0xFF001423u);
    // Texts are in the ANSI code page (CP950: "上櫃" is A4 57 C2 64, "櫃買中心" C2 64 B6 52 A4 A4 A4 DF).
    EXPECT_STREQ(state["market"]["combo_list_item"][1]["strName"].GetString(), "\xA4\x57\xC2\x64");
    EXPECT_STREQ(state["market"]["combo_list_item"][1]["strDesc"].GetString(),
                 "\xC2\x64\xB6\x52\xA4\xA4\xA4\xDF");
    m_dialog->DestroyWindow();
    Display().RunUntilIdle();

    // A fresh combo box without items takes them and the selection back.
    ASSERT_NE(OpenDialog(LR"(<dlg width="300" height="200"><body>
        <combobox name="market" pos="20,20,220,46" font=""/></body></dlg>)"),
              nullptr);
    m_dialog->SetDuiHandler(&m_handler);
    combo = FindAs<CDuiComboBox>(L"market");
    ASSERT_NE(combo, nullptr);
    combo->LoadState(state);
    EXPECT_EQ(combo->GetItems().size(), 3u);
    EXPECT_EQ(std::wstring(combo->GetItems()[1].strDesc.GetString()), L"櫃買中心");
    EXPECT_EQ(std::wstring(combo->GetTitle().GetString()), L"興櫃");
    EXPECT_EQ(std::wstring(combo->GetComboValue().GetString()), L"emg");
    EXPECT_EQ(Count(MSG_COMBO_SELECT), 1);

    // Out of range and wrongly typed members change nothing.
    rapidjson::Document bad;
    bad.Parse(R"({"market":{"select":3,"combo_list_item":[7,{"strName":5,"strValue":"x"}]}})");
    combo->LoadState(bad);
    ASSERT_EQ(combo->GetItems().size(), 1u);  // the object element, with its defaults
    EXPECT_EQ(std::wstring(combo->GetItems()[0].strName.GetString()), L"");
    EXPECT_EQ(combo->GetItems()[0].clrText, 0xFF000000u);
    EXPECT_EQ(Count(MSG_COMBO_SELECT), 1);
    bad.Parse(R"({"market":[1,2]})");
    combo->LoadState(bad);
    EXPECT_EQ(combo->GetItems().size(), 1u);
}

TEST_F(DuiComboBoxUiTest, ARemovedComboBoxIsNeverReachedByItsDropDown) {
    ASSERT_NE(OpenDialog(LR"(<dlg width="300" height="200"><body><div name="holder" pos="0,0,-0,-0">
        <combobox name="market" pos="20,20,220,46" font="" value="a"><item name="A" value="a"/></combobox>
        </div></body></dlg>)"),
              nullptr);
    m_dialog->SetDuiHandler(&m_handler);
    combo = FindAs<CDuiComboBox>(L"market");
    auto* holder = FindAs<CControlBase>(L"holder");
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(holder, nullptr);
    CPopupList* list = PressCombo();
    ASSERT_NE(list, nullptr);
    const HWND hwnd = list->GetSafeHwnd();
    holder->RemoveControl(combo);
    combo = nullptr;
    EXPECT_EQ(list->GetParent(), nullptr);
    // The drop-down goes away on its own afterwards; its choice reaches no one.
    if (::IsWindow(hwnd)) {
        ::SendMessage(hwnd, WM_KEYDOWN, VK_RETURN, 0);
        ::DestroyWindow(hwnd);
    }
    Display().RunUntilIdle();
    EXPECT_EQ(Count(MSG_COMBO_SELECT), 0);
}

// A dialog that goes away while a drop-down is open takes the drop-down with
// it: the list is deleted once, by its own window's end, whichever way the
// dialog goes (its close button's end request, or removed at once).
TEST_F(DuiComboBoxUiTest, ADialogClosedWithItsDropDownOpenDeletesTheListOnce) {
    struct Case {
        const char* how;
        void (*close)(CDlgBase* dialog);
    };
    const Case cases[] = {
        {"removed", [](CDlgBase* dialog) { DuiSystem::RemoveDuiDialog(dialog); }},
        {"closed", [](CDlgBase* dialog) { dialog->DoClose(); }},
        {"removed with the list's close pending",
         [](CDlgBase* dialog) {
             dialog->CloseDlgPopup();
             DuiSystem::RemoveDuiDialog(dialog);
         }},
    };
    for (const Case& c : cases) {
        Open(L"");
        CPopupList* list = PressCombo();
        ASSERT_NE(list, nullptr) << c.how;
        const HWND hwnd = list->GetSafeHwnd();
        ASSERT_TRUE(::IsWindow(hwnd)) << c.how;
        CDlgBase* dialog = m_dialog;
        m_dialog = nullptr;
        combo = nullptr;
        c.close(dialog);
        Display().RunUntilIdle();
        EXPECT_FALSE(::IsWindow(hwnd)) << c.how;
        EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 0) << c.how;
    }
}

}  // namespace
