// Mini quote boxes in a headless dialog whose panels get their handler by
// name, as the application's dialog asks the plug-ins: the parts turned on
// by "inittyps", the large-note setting behind "bigger", the handler asked
// for once per "inittyps" with the settings as they stand, and the font key
// after string substitution.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "support/ContainerDialogTest.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiStkMini.h"

namespace {

// The dialog double: records each handler request with what the box's
// handler would read at that moment.
class BoxDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;
    struct Request {
        std::wstring name;
        std::map<int, int> types;
        int shares;
    };
    void CreatePanelHandler(CControlBase* panel, const CString& name) override {
        auto* box = dynamic_cast<CDuiStkMini*>(panel);
        requests.push_back(Request{std::wstring(name.GetString()),
                                   box ? box->GetItemTypes() : std::map<int, int>{},
                                   box ? box->GetShares() : -1});
    }
    std::vector<Request> requests;
};

class DuiStkMiniUiTest : public testsupport::ContainerDialogTest {
protected:
    void TearDown() override {
        CSingletonManager::GetInstance<CUserSetting>()->m_nLargeNoteD = 0;
        ContainerDialogTest::TearDown();
    }
    // A dialog holding one box with the attributes.
    CDuiStkMini* OpenBox(const std::wstring& attributes) {
        const std::wstring layout =
            LR"(<?xml version="1.0" encoding="utf-8"?><dlg width="300" height="100"><body>)"
            LR"(<stkmini name="box" pos="0,0,-0,-0" )" +
            attributes + L"/></body></dlg>";
        m_layout = layout;
        m_box = new BoxDialog(102, nullptr, 1);
        m_box->SetXmlContent(m_layout.c_str());
        m_box->SetModeless(TRUE);
        DuiSystem::AddDuiDialog(m_box);
        EXPECT_TRUE(m_box->Create(102));
        Display().RunUntilIdle();
        m_dialog = m_box;
        return FindAs<CDuiStkMini>(L"box");
    }
    static std::map<int, int> On(std::initializer_list<int> shown, bool withBigger = false) {
        std::map<int, int> types{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 1}, {5, 0}, {6, 0}, {8, 0}, {9, 0}};
        if (withBigger) {
            types[7] = 0;
        }
        for (int type : shown) {
            types[type] = 1;
        }
        return types;
    }

    std::wstring m_layout;
    BoxDialog* m_box = nullptr;
};

TEST_F(DuiStkMiniUiTest, InitialTypesTurnOnTheNamedParts) {
    struct Case {
        const wchar_t* value;
        int largeNote;
        std::map<int, int> types;
    };
    const Case cases[] = {
        {L"addbtn|timetxt", 0, On({0, 9})},
        {L"all", 0, On({0, 2, 5, 6, 8, 9})},
        {L"bigger|all", 1, On({0, 2, 5, 6, 7, 8, 9}, true)},
        {L"bigger|all", 0, On({0, 2, 5, 6, 8, 9})},
        {L"addbtn||infobtn|", 0, On({0, 2})},
        {L"ADDBTN|unknown", 0, On({})},
    };
    for (const Case& c : cases) {
        CSingletonManager::GetInstance<CUserSetting>()->m_nLargeNoteD = c.largeNote;
        CDuiStkMini* box = OpenBox(std::wstring(L"inittyps=\"") + c.value + L"\"");
        ASSERT_NE(box, nullptr) << c.value;
        EXPECT_EQ(box->GetItemTypes(), c.types) << c.value;
        // The handler is asked for once, even when nothing was recognised.
        ASSERT_EQ(m_box->requests.size(), 1u) << c.value;
        EXPECT_EQ(m_box->requests[0].name, L"DuiHandlerStkMini");
        m_dialog->DestroyWindow();
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }
}

TEST_F(DuiStkMiniUiTest, TheHandlerReadsTheSettingsAsTheyStandWhenAskedFor) {
    CDuiStkMini* box = OpenBox(L"shares=\"5\" inittyps=\"addbtn\" editid_width=\"80\" id_response=\"0\"");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(m_box->requests.size(), 1u);
    EXPECT_EQ(m_box->requests[0].shares, 5);
    EXPECT_EQ(box->GetEditIdWidth(), 80);
    EXPECT_EQ(box->GetIdResponse(), 0);
    // Each application of "inittyps" asks again.
    box->SetAttribute(L"inittyps", L"volumetxt", FALSE);
    ASSERT_EQ(m_box->requests.size(), 2u);
    EXPECT_EQ(m_box->requests[1].types, On({0, 6}));
}

TEST_F(DuiStkMiniUiTest, WithoutInitialTypesNoHandlerIsAskedFor) {
    CDuiStkMini* box = OpenBox(L"shares=\"1\"");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(m_box->requests.empty());
    EXPECT_EQ(box->GetItemTypes(), On({}));
    EXPECT_EQ(box->GetFontKey(), L"big-16");
    // Without a dialog nothing is asked for and nothing fails.
    CDuiStkMini loose(nullptr, nullptr);
    EXPECT_EQ(loose.SetAttribute(L"inittyps", L"all", FALSE), 0);
    EXPECT_EQ(loose.GetItemTypes(), On({0, 2, 5, 6, 8, 9}));
}

TEST_F(DuiStkMiniUiTest, TheFontKeyIsStoredAfterSubstitution) {
    WriteIndex("<res type=\"str\" name=\"BOXFONT\" value=\"big-20\"/>\n");
    CDuiStkMini* box = OpenBox(L"stkmini_font=\"[BOXFONT]\"");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetFontKey(), L"big-20");
    EXPECT_EQ(box->SetAttribute(L"unknown", L"1", FALSE), E_FAIL);
}

}  // namespace
