// The search boxes in a headless dialog, typed into by injected keys and
// composed Chinese text: the default text comes and goes, typing submits by
// itself from the auto-search length, Enter and the search button submit,
// the cancel button clears, and a box without a cancel button still works.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/MadeUpImages.h"
#include "ui/controls/DuiButton.h"
#include "ui/controls/DuiEdit.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiAlertSearchBox.h"
#include "ui/widgets/DuiSearchBox.h"

namespace {

// Keeps the text of every submitted search, and filters a small stock list
// by it as a quote window's host would.
class SearchHandler : public CDuiHandler {
public:
    // The submitted text arrives as a wide string pointer in lParam and is copied at once.
    // Messages from other controls or with other codes are ignored, and each message is answered
    // with 0.
    LRESULT OnDuiMessage(UINT, const CString& name, UINT message, WPARAM, LPARAM lParam) override {
        if (message == MSG_SEARCH_SUBMIT && name == L"sb") {
            const std::wstring text(reinterpret_cast<const wchar_t*>(lParam));
            searches.push_back(text);
            matches.clear();
            for (const auto& [code, stock] : kStocks) {
                // A code must begin with the text, while a name may contain it anywhere: "23"
                // finds 2330, 2317 and 2303 but not 2454. The empty check is needed because an
                // empty string is found at position 0 of every code and would match the whole
                // list.
                if (!text.empty() && (code.find(text) == 0 || stock.find(text) != std::wstring::npos)) {
                    matches.push_back(code);
                }
            }
        }
        return 0;
    }
    // Grows with every submit, repeated texts included, whereas matches holds the result of the
    // latest one alone.
    std::vector<std::wstring> searches;
    std::vector<std::wstring> matches;

private:
    // Matches come out in this order, which the expected lists in the tests rely on.
    inline static const std::vector<std::pair<std::wstring, std::wstring>> kStocks = {{L"2330", L"台積電"},
                                                                                      {L"2317", L"鴻海"},
                                                                                      {L"2303", L"聯電"},
                                                                                      {L"2454", L"聯發科"},
                                                                                      {L"5347", L"世界"}};
};

class DuiSearchBoxUiTest : public testsupport::ContainerDialogTest {
protected:
    // The images and their index are written before any dialog opens, so the names are there when
    // a layout's buttons ask for their skins.
    void SetUp() override {
        ContainerDialogTest::SetUp();
        WriteFile("close.png", test::AsString(test::MakeSolidPng(56, 14, 0xFF808080u)));
        WriteFile("search.png", test::AsString(test::MakeSolidPng(60, 15, 0xFF3070C0u)));
        WriteIndex(
            "<res type=\"img\" name=\"IDB_ICON_CLOSE\" file=\"close.png\"/>\n"
            "<res type=\"img\" name=\"IDB_BT_SEARCH\" file=\"search.png\"/>\n");
    }
    // Builds a dialog around one search box named "sb", the name the handler listens for. The
    // attributes and children are inserted as they stand. T must fit the class the tag creates,
    // and the result is null if the dialog does not open, so callers check it first.
    template <typename T = CDuiSearchBox>
    T* Open(const std::wstring& tag, const std::wstring& attributes, const std::wstring& children = L"") {
        const std::wstring layout =
            LR"(<dlg width="360" height="80" crbk="FFFFFF"><body><)" + tag +
            LR"( name="sb" pos="10,10,310,42" font="" default_txt="代號/名稱" crframe="596166" crback="1A2125" crtext="FFFFFF" )" +
            attributes + L">" + children + L"</" + tag + L"></body></dlg>";
        if (OpenDialog(layout) == nullptr) {
            return nullptr;
        }
        // Attached after the layout is built, so messages sent during loading are not recorded.
        m_dialog->SetDuiHandler(&handler);
        return FindAs<T>(L"sb");
    }
    // Reads what the edit holds, and that includes the default text while it is showing.
    static std::wstring Text(CDuiSearchBox* box) { return box->GetEdit()->GetTitle().GetString(); }
    // Clicks into the edit, as a user starts typing.
    void ClickEdit() {
        // Moves the clock on before the click, to keep it apart from an earlier one.
        Display().AdvanceTime(2000);
        Click(60, 26);
        Display().RunUntilIdle();
    }

    // Outlives the dialogs a single test opens, so a test that opens several has to clear the
    // lists itself.
    SearchHandler handler;
};

TEST_F(DuiSearchBoxUiTest, TypingFiltersByCodeAndByChineseName) {
    CDuiSearchBox* box = Open(L"search_box", L"auto_search=\"1\"");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Text(box), L"代號/名稱");
    EXPECT_FALSE(box->GetCancelButton()->GetVisible());
    ClickEdit();
    EXPECT_EQ(Text(box), L"");  // the default text goes on the first press
    ASSERT_NE(box->GetEdit()->GetEditWnd(), nullptr);

    Display().TypeText(L"23");
    // With auto_search="1" each character submits, so two keys give two searches.
    EXPECT_EQ(handler.searches, (std::vector<std::wstring>{L"2", L"23"}));
    EXPECT_EQ(handler.matches, (std::vector<std::wstring>{L"2330", L"2317", L"2303"}));
    EXPECT_TRUE(box->GetCancelButton()->GetVisible());
    Display().TypeText(L"3");
    EXPECT_EQ(handler.matches, (std::vector<std::wstring>{L"2330"}));
    WritePicture("SearchBoxTyped");

    // Enter submits what stands in the box: the last search is the newest text.
    Display().PressKey(VK_RETURN);
    EXPECT_EQ(handler.searches.back(), L"233");

    // The cancel button clears the text; Chinese is then composed in.
    Display().AdvanceTime(2000);
    // The cancel button's place, left of the search button that another test clicks at 285.
    Click(238, 26);
    Display().RunUntilIdle();
    EXPECT_EQ(Text(box), L"");
    EXPECT_FALSE(box->GetCancelButton()->GetVisible());
    ClickEdit();
    // Enters finished text as an input method would. The character occurs in two names, 2303 and
    // 2454; the second one, added below, makes the text two characters long and leaves just 2454.
    Display().CommitComposition(L"聯");
    EXPECT_EQ(handler.searches.back(), L"聯");
    EXPECT_EQ(handler.matches, (std::vector<std::wstring>{L"2303", L"2454"}));
    Display().CommitComposition(L"發");
    EXPECT_EQ(handler.matches, (std::vector<std::wstring>{L"2454"}));
}

TEST_F(DuiSearchBoxUiTest, AutoSearchWaitsForItsLengthAndTheSearchButtonSubmits) {
    CDuiSearchBox* box = Open(L"search_box", L"auto_search=\"3\"");
    ASSERT_NE(box, nullptr);
    ClickEdit();
    Display().TypeText(L"23");
    EXPECT_TRUE(handler.searches.empty());
    Display().TypeText(L"30");
    // Two characters stay below the limit of 3. The third submits "233" and the fourth "2330", so
    // searching goes on with each character once the limit is reached.
    EXPECT_EQ(handler.searches, (std::vector<std::wstring>{L"233", L"2330"}));
    Display().AdvanceTime(2000);
    Click(285, 26);  // the search button
    Display().RunUntilIdle();
    EXPECT_EQ(handler.searches.back(), L"2330");
    // Two searches came from typing and one from the button, which submits the unchanged text
    // again.
    EXPECT_EQ(handler.searches.size(), 3u);
}

TEST_F(DuiSearchBoxUiTest, EnterInAnEmptyBoxPutsTheDefaultTextBackAndSubmitsNothing) {
    struct Case {
        const wchar_t* tag;
        const wchar_t* textAfter;
    };
    // The two boxes differ in what Enter leaves behind: the plain one shows its default text
    // again, the alert box stays empty.
    for (const Case& c : {Case{L"search_box", L"代號/名稱"}, Case{L"alert_searchbox", L""}}) {
        handler.searches.clear();
        CDuiSearchBox* box = Open(c.tag, L"");
        ASSERT_NE(box, nullptr) << c.tag;
        ClickEdit();
        EXPECT_EQ(Text(box), L"");
        // Hands the box the edit's key event directly, under the edit's ID, without an injected
        // key.
        box->OnControlEvent(box->GetEdit()->GetID(), MSG_KEY_DOWN, VK_RETURN, 0);
        // One submit does arrive, with empty text, and the handler matches nothing for it.
        EXPECT_EQ(handler.searches, (std::vector<std::wstring>{L""})) << c.tag;
        EXPECT_EQ(Text(box), c.textAfter) << c.tag;
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

TEST_F(DuiSearchBoxUiTest, ABoxWithoutItsCancelButtonStillSearches) {
    CDuiSearchBox* box = Open(L"search_box", L"cancelbtn=\"false\" auto_search=\"1\"");
    ASSERT_NE(box, nullptr);
    // Code that uses the cancel button has to allow for null here. The box then has 4 parts, one
    // fewer than with the button.
    EXPECT_EQ(box->GetCancelButton(), nullptr);
    EXPECT_EQ(box->GetControls().size(), 4u);
    ClickEdit();
    Display().TypeText(L"2454");
    EXPECT_EQ(handler.searches.back(), L"2454");
    Display().AdvanceTime(2000);
    Click(238, 26);  // where the cancel button would be: nothing
    Display().RunUntilIdle();
    EXPECT_EQ(Text(box), L"2454");
    ClickEdit();
    // The click may have put the caret anywhere in the text, so End comes first; Backspace then
    // removes the last character. Deleting submits as well, since "245" still reaches the limit of
    // 1.
    Display().PressKey(VK_END);
    Display().PressKey(VK_BACK);
    EXPECT_EQ(handler.searches.back(), L"245");
}

TEST_F(DuiSearchBoxUiTest, PartsAreRestyledByNameAndOtherChildrenAreAdded) {
    CDuiSearchBox* box =
        Open(L"search_box", L"crback=\"0A0B0C\"",
             LR"(<edit name="search_box.edit" pos="%3.3,0,-90,-0"/><text name="hint" pos="0,0,10,10"/>)");
    ASSERT_NE(box, nullptr);
    // The child named search_box.edit restyles the existing edit, so only the hint text adds to
    // the five built-in parts.
    EXPECT_EQ(box->GetControls().size(), 6u);
    EXPECT_EQ(CString(box->GetEdit()->GetPosText()), CString(L"%3.3,0,-90,-0"));
    // A component below 16 keeps its leading zero on the way to the edit.
    EXPECT_EQ(box->GetEdit()->GetBackColor().GetColor() & 0xFFFFFFu, 0x0A0B0Cu);
}

// What a click on the cancel button does depends on the skin it is showing: with the alert skin
// the text stays, with the close skin it is cleared. The test switches the skin by hand and sends
// the button's event straight to the box.
TEST_F(DuiSearchBoxUiTest, TheAlertBoxKeepsTheTextWhileItsCancelButtonShowsAnotherSkin) {
    auto* box =
        Open<CDuiAlertSearchBox>(L"alert_searchbox", L"cralertframe=\"FF0000\" alertskin=\"IDB_BT_SEARCH\"");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetAlertSkin(), CString(L"IDB_BT_SEARCH"));
    ClickEdit();
    Display().TypeText(L"2330");
    ASSERT_TRUE(box->GetCancelButton()->GetVisible());
    box->GetCancelButton()->SetAttribute(L"skin", L"IDB_BT_SEARCH", FALSE);
    box->OnControlEvent(box->GetCancelButton()->GetID(), MSG_BUTTON_UP, 0, 0);
    EXPECT_EQ(Text(box), L"2330");
    box->GetCancelButton()->SetAttribute(L"skin", L"IDB_ICON_CLOSE", FALSE);
    box->OnControlEvent(box->GetCancelButton()->GetID(), MSG_BUTTON_UP, 0, 0);
    EXPECT_EQ(Text(box), L"");
}

// The same box with the real push buttons in place of the test doubles.
class DuiSearchBoxRealButtonUiTest : public DuiSearchBoxUiTest {
protected:
    // The slot must be claimed before a dialog is built, because the layout creates its buttons
    // through this table.
    void SetUp() override {
        ASSERT_TRUE(DuiClaimControlSlot(DuiControlTable::Builtin, &CDuiButton::GetClassNameStatic,
                                        &DuiCreateByName<CDuiButton>));
        DuiSearchBoxUiTest::SetUp();
    }
    // The dialog is torn down first, while the real class is still registered; then the slot goes
    // back to the test double for the tests that follow.
    void TearDown() override {
        DuiSearchBoxUiTest::TearDown();
        DuiClaimControlSlot(DuiControlTable::Builtin, &testsupport::TestButton::GetClassNameStatic,
                            &DuiCreateByName<testsupport::TestButton>);
        DuiSystem::Release();
    }
};

TEST_F(DuiSearchBoxRealButtonUiTest, TheCancelButtonClearsAndGoesBackToItsNormalState) {
    CDuiSearchBox* box = Open(L"search_box", L"");
    ASSERT_NE(box, nullptr);
    // Confirms that the claimed slot really produced a CDuiButton, and gives access to its state.
    auto* cancel = dynamic_cast<CDuiButton*>(box->GetCancelButton());
    ASSERT_NE(cancel, nullptr);
    ClickEdit();
    Display().TypeText(L"2330");
    ASSERT_TRUE(cancel->GetVisible());
    Display().AdvanceTime(2000);
    Click(238, 26);
    Display().RunUntilIdle();
    EXPECT_EQ(Text(box), L"");
    // The pointer is still over it, yet the click leaves no hover look behind.
    EXPECT_EQ(cancel->GetButtonState(), enBSNormal);
    // Typing again brings the hidden button back, and it must reappear without a look left over
    // from the earlier click.
    ClickEdit();
    Display().TypeText(L"2");
    EXPECT_TRUE(cancel->GetVisible());
    EXPECT_EQ(cancel->GetButtonState(), enBSNormal);
}

}  // namespace
