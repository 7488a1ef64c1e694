// Layout files that name layout files: a panel's "xml", a tab's "div" and
// "tabxml" and a stack panel's "xml" that name their own file, directly or
// through another, or by another spelling of its name, load it once and
// leave the inner naming out; chains of distinct files stop at the nesting
// bound, and so do elements nested past the element depth bound, counted
// for content built later from where that content is placed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ContainerDialogTest.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/containers/FunctionTabCtrl.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlInclude.h"
#include "ui/widgets/SliderCyclePanel.h"
#include "ui/widgets/SliderPane.h"

namespace {

class DuiXmlIncludeUiTest : public testsupport::ContainerDialogTest {
protected:
    void OpenBody(const std::wstring& body) {
        ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"300\"><body>" + body + L"</body></dlg>"), nullptr);
    }
};

struct SelfNamingCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // file under xml/, its text
    std::wstring body;                                       // the dialog's body
    const wchar_t* marker;                                   // a control each load of the file adds
    int expected;                                            // how many of it load
};

TEST_F(DuiXmlIncludeUiTest, AFileNamingItselfLoadsOnce) {
    const std::vector<SelfNamingCase> cases = {
        {"panel xml names its own file",
         {{"self.xml",
           R"(<div><rect name="m" pos="0,0,10,10"/><div name="inner" pos="0,0,-0,-0" xml="self"/></div>)"}},
         LR"(<div name="host" pos="0,0,-0,-0" xml="self"/>)",
         L"m",
         1},
        {"the same file by its path, another case, dot folders and the xml: prefix",
         {{"self.xml", R"(<div><rect name="m" pos="0,0,10,10"/><div pos="0,0,-0,-0" xml="XML\Self.xml"/>)"
                       R"(<div pos="0,0,-0,-0" xml="xml:self"/><div pos="0,0,-0,-0" xml="xml\.\self.xml"/>)"
                       R"(<div pos="0,0,-0,-0" xml="./xml/../xml/SELF.XML"/></div>)"}},
         LR"(<div name="host" pos="0,0,-0,-0" xml="xml\self.xml"/>)",
         L"m",
         1},
        {"two files naming each other through a tab's div",
         {{"a.xml", R"(<div><rect name="m" pos="0,0,10,10"/><tabctrl pos="0,0,-0,-0">)"
                    R"(<tab name="t" pos="0,20,-0,-0" div="b"/></tabctrl></div>)"},
          {"b.xml", R"(<div><rect name="n" pos="0,0,10,10"/><div pos="0,0,-0,-0" xml="a"/></div>)"}},
         LR"(<div name="host" pos="0,0,-0,-0" xml="a"/>)",
         L"m",
         1},
        {"tabxml names its own file",
         {{"tabs.xml", R"(<tabctrl><tab name="m" title="M"/><tab tabxml="tabs"/></tabctrl>)"}},
         LR"(<tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20"><tab tabxml="tabs"/></tabctrl>)",
         L"m",
         1},
        {"stack panel xml names its own file",
         {{"stack.xml",
           R"(<stack_panel><rect name="m" width="10"/><stack_panel width="50" xml="stack"/></stack_panel>)"}},
         LR"(<stack_panel name="host" pos="0,0,-0,-0" xml="stack"/>)",
         L"m",
         1},
    };
    for (const SelfNamingCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string index;
        for (const auto& [file, text] : c.files) {
            WriteFile("xml/" + file, "<?xml version=\"1.0\"?>" + text);
            const std::string name = file.substr(0, file.size() - 4);
            index += "<res type=\"xml\" name=\"" + name + "\" file=\"xml\\" + file + "\"/>\n";
        }
        WriteIndex(index);
        OpenBody(c.body);
        EXPECT_EQ(CountNamed(c.marker), c.expected);
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

TEST_F(DuiXmlIncludeUiTest, ATabFileNamingItselfAddsItsTabsOnce) {
    WriteFile("xml/tabs.xml", R"(<?xml version="1.0"?>
<tabctrl><tab name="one" title="1"/><tab tabxml="tabs"/><tab name="two" title="2"/></tabctrl>)");
    WriteIndex("<res type=\"xml\" name=\"tabs\" file=\"xml\\tabs.xml\"/>\n");
    OpenBody(
        LR"(<tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50">)"
        LR"(<tab name="first" title="F"/><tab tabxml="tabs"/><tab name="last" title="L"/></tabctrl>)");
    auto* tabs = FindAs<CDuiTabCtrl>(L"tabs");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetItemCount(), 4);
    EXPECT_EQ(tabs->GetItem(1).strName, L"one");
    EXPECT_EQ(tabs->GetItem(2).strName, L"two");
    EXPECT_EQ(tabs->GetItem(3).strName, L"last");
}

TEST_F(DuiXmlIncludeUiTest, AChainOfDistinctFilesStopsAtTheDepthBound) {
    // Distinct files, each naming the next: the files below the bound load.
    const int files = CDuiXmlInclude::kMaxDepth + 4;
    std::string index;
    for (int level = 1; level <= files; ++level) {
        const std::string name = "level" + std::to_string(level);
        WriteFile("xml/" + name + ".xml",
                  "<?xml version=\"1.0\"?><div><rect name=\"m\" pos=\"0,0,1,1\"/>"
                  "<div pos=\"0,0,-0,-0\" xml=\"level" +
                      std::to_string(level + 1) + "\"/></div>");
        index += "<res type=\"xml\" name=\"" + name + "\" file=\"xml\\" + name + ".xml\"/>\n";
    }
    WriteIndex(index);
    OpenBody(LR"(<div name="host" pos="0,0,-0,-0" xml="level1"/>)");
    EXPECT_EQ(CountNamed(L"m"), CDuiXmlInclude::kMaxDepth);
}

TEST_F(DuiXmlIncludeUiTest, APackagedFileNamingItselfLoadsOnceHoweverSpelt) {
    // The file names itself as the loader reads it from the package, by
    // bare name, by its member path and in another case.
    const std::string self =
        R"(<?xml version="1.0"?><div><rect name="m" pos="0,0,10,10"/>)"
        R"(<div pos="0,0,-0,-0" xml="self.xml"/><div pos="0,0,-0,-0" xml="xml\self.xml"/>)"
        R"(<div pos="0,0,-0,-0" xml="XML/SELF.XML"/><div pos="0,0,-0,-0" xml="self"/></div>)";
    // The index on disk comes first; the layout is only in the package.
    WriteFile("xml/resource.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
              "<res type=\"xml\" name=\"self\" file=\"xml\\self.xml\"/>\n</root>\n");
    m_folder.WriteZip("SYS/SET/QX.ui", {{"xml/self.xml", self}});
    for (const wchar_t* host : {L"self.xml", L"xml\\self.xml", L"self"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(host)));
        DuiSystem::Release();
        new DuiSystem(nullptr, nullptr, 1028, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
        DuiRegisterApplicationControls();
        OpenBody(std::wstring(LR"(<div name="host" pos="0,0,-0,-0" xml=")") + host + L"\"/>");
        EXPECT_EQ(CountNamed(L"m"), 1);
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

TEST_F(DuiXmlIncludeUiTest, ElementsNestedPastTheDepthBoundAreLeftOutAndLogged) {
    WriteIndex(kLogFileEntry);
    // Far deeper than the stack could take if every level loaded.
    OpenBody(NestedDivs(L"d", 20000));
    // The body is one level and each panel whose children load another.
    EXPECT_EQ(CountNamed(L"d"), DuiSystem::kMaxXmlDepth);
    EXPECT_EQ(CountInLog(DepthRefusal()), 1);  // one refusal, not one per level
}

struct PlacedLaterCase {
    const char* what;
    std::wstring open, close;  // the container around the content built later
    std::function<void()> buildLater;
};

TEST_F(DuiXmlIncludeUiTest, ContentBuiltLaterCountsItsDepthFromWhereItIsPlaced) {
    // Content kept when the layout loads and built afterwards stands where
    // its element stood: inside 118 panels, a container and its element, 20
    // nested panels would reach 140 deep, so only 8 of them are built.
    const int outer = 118;
    const int built = DuiSystem::kMaxXmlDepth - outer - 2;
    const std::vector<PlacedLaterCase> cases = {
        {"a tab's deferred content, built when the tab is chosen",
         LR"(<tabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50" optimization="1">)"
         LR"(<tab name="a"/><tab name="b" pos="0,20,-0,-0">)",
         L"</tab></tabctrl>", [this] { FindAs<CDuiTabCtrl>(L"tabs")->SelectItem(1); }},
        {"a function tab's view, built when the tab is entered",
         LR"(<functabctrl name="tabs" pos="0,0,-0,-0" tab-height="20" item-width="50">)"
         LR"(<tab name="a"/><tab name="b" pos="0,20,-0,-0">)",
         L"</tab></functabctrl>", [this] { FindAs<CFunctionTabCtrl>(L"tabs")->SelectItem(1); }},
        {"a slider pane's item, made when its owner asks",
         LR"(<slider_pane name="pane" pos="0,0,-0,-0"><div name="template" pos="0,0,-0,50">)",
         L"</div></slider_pane>", [this] { FindAs<CSliderPane>(L"pane")->AcquireItem(); }},
        {"a cycle panel's slot, made when its data come",
         LR"(<cycle_panel name="cycle" pos="0,0,-0,-0" item-size="30"><template>)",
         L"</template></cycle_panel>",
         [this] {
             auto* cycle = FindAs<CSliderCyclePanel>(L"cycle");
             cycle->CreateSlotFunc = [](CControlBase*) { return new SCycleSlot; };
             cycle->m_vecData.push_back(std::make_shared<int>(0));
             cycle->m_nDataCount = 1;
             cycle->OnPositionChange();
         }},
    };
    for (const PlacedLaterCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIndex(kLogFileEntry);
        const std::wstring inner = c.open + NestedDivs(L"x", 20) + c.close;
        OpenBody(NestedDivs(L"d", outer, inner));
        ASSERT_EQ(CountNamed(L"d"), outer);
        const int before = CountInLog(DepthRefusal());
        c.buildLater();
        EXPECT_EQ(CountNamed(L"x"), built);
        EXPECT_EQ(CountInLog(DepthRefusal()), before + 1);
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

}  // namespace
