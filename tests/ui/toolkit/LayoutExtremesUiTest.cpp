// Every tag the control factory registers, loaded with every attribute name
// the toolkit reads (fuzz/dict/layout.dict) set to one extreme number at a
// time, with every child element it reads under it likewise; laid out,
// hovered, ticked, painted and closed. Under the sanitizers no overflow,
// wild allocation or other fault may show; in any build the dialog must
// live through it. The dialog is small, so that a control held at the
// largest size the layout reader gives shows only a small part.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "support/ContainerDialogTest.h"
#include "support/ControlTestDoubles.h"
#include "support/LayoutDictionary.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Attributes that would hide the control and so keep it from being painted;
// a sibling of the same tag takes them at the extreme instead.
const std::set<std::wstring> kHidingAttributes = {L"show", L"visible"};
// Elements that only root a document (a dialog, a menu, the resource
// index), never a control's child.
const std::set<std::wstring> kDocumentRoots = {L"dlg",  L"rgn_dlg", L"aibot_dlg", L"root", L"res",
                                               L"base", L"body",    L"menu",      L"popup"};

class LayoutExtremesUiTest : public testsupport::ContainerDialogTest,
                             public testing::WithParamInterface<const wchar_t*> {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        m_words = testsupport::ReadLayoutDictionary();
        ASSERT_FALSE(m_words.attributes.empty());
    }
    // Every attribute but those that hide, at the value.
    std::wstring AllAttributes(const std::wstring& value) const {
        std::wstring text;
        for (const std::wstring& name : m_words.attributes) {
            if (kHidingAttributes.count(name) == 0) {
                text += L" " + name + L"=\"" + value + L"\"";
            }
        }
        return text;
    }
    // The elements the toolkit reads under a control, each with an item
    // below it (rows, nodes), all at the value.
    std::wstring AllChildren(const std::wstring& attributes, const std::set<std::wstring>& tags) const {
        std::wstring text;
        for (const std::wstring& element : m_words.elements) {
            if (tags.count(element) == 0 && kDocumentRoots.count(element) == 0) {
                text += L"<" + element + attributes + L"><item" + attributes + L"/></" + element + L">";
            }
        }
        return text;
    }

    testsupport::ToolkitButtonSlot m_toolkitButton;  // "button" is the toolkit's own
    testsupport::LayoutWords m_words;
};

TEST_P(LayoutExtremesUiTest, EveryTagWithEveryAttributeAtTheExtremeLoadsPaintsAndCloses) {
    const std::wstring value = GetParam();
    std::set<std::wstring> tags;
    for (const DuiControlTable table : {DuiControlTable::Builtin, DuiControlTable::Application}) {
        for (const wchar_t* tag : DuiControlTags(table)) {
            tags.insert(tag);
        }
    }
    const std::wstring attributes = AllAttributes(value);
    const std::wstring children = AllChildren(attributes, tags);
    std::wstring hiding;
    for (const std::wstring& name : kHidingAttributes) {
        hiding += L" " + name + L"=\"" + value + L"\"";
    }
    for (const std::wstring& tag : tags) {
        SCOPED_TRACE(platform::ToUtf8(L"<" + tag + L"> at \"" + value + L"\""));
        const std::wstring layout = std::wstring(LR"(<dlg width="160" height="120" crbk="FFFFFF"><body>)") +
                                    L"<" + tag + attributes + L">" + children + L"</" + tag + L"><" + tag +
                                    hiding + L"/></body></dlg>";
        ASSERT_NE(OpenDialog(layout), nullptr);
        const HWND hwnd = m_dialog->GetSafeHwnd();
        Move(10, 10);
        Move(80, 60);
        Display().AdvanceTime(50);
        ASSERT_TRUE(::IsWindow(hwnd));
        // Painted, not captured: a hosted window held at the largest size
        // has a surface of the platform's largest size, which a capture
        // would compose pixel by pixel.
        ::InvalidateRect(hwnd, nullptr, TRUE);
        ::UpdateWindow(hwnd);
        Display().RunUntilIdle();
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        DuiSystem::ClearDialogsAndHandlers();
        m_dialog = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Extremes, LayoutExtremesUiTest,
                         testing::Values(L"-2147483648", L"2147483647", L"2147483648",
                                         L"100000000000000000000", L"-1", L"0", L""));

}  // namespace
