// Layout files that name layout files: a panel's "xml", a tab's "div" and
// "tabxml" and a stack panel's "xml" that name their own file, directly or
// through another, or by another spelling of its name, load it once and
// leave the inner naming out; chains of distinct files stop at the nesting
// bound, and so do elements nested past the element depth bound, counted
// for content built later (and for split pages) from where that content is
// placed. Files that name the next file several times over stop at the
// bounds of one load, which content built later has afresh.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/ContainerDialogTest.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/containers/FunctionTabCtrl.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlInclude.h"
#include "ui/toolkit/DuiXmlLoadBound.h"
#include "ui/widgets/SliderCyclePanel.h"
#include "ui/widgets/SliderPane.h"

namespace {

class DuiXmlIncludeUiTest : public testsupport::ContainerDialogTest {
protected:
    void OpenBody(const std::wstring& body) {
        ASSERT_NE(OpenDialog(L"<dlg width=\"400\" height=\"300\"><body>" + body + L"</body></dlg>"), nullptr);
    }
    // Layout files f0 .. f<count - 1> under xml/ and in the index (with the
    // log), file k made by `text` from the name of file k + 1 (empty for the
    // last).
    void WriteChain(int count, const std::function<std::string(const std::string&)>& text) {
        std::string index = kLogFileEntry;
        for (int level = 0; level < count; ++level) {
            const std::string name = "f" + std::to_string(level);
            const std::string next = level + 1 < count ? "f" + std::to_string(level + 1) : std::string();
            WriteFile("xml/" + name + ".xml", "<?xml version=\"1.0\"?>" + text(next));
            index += "<res type=\"xml\" name=\"" + name + "\" file=\"xml\\" + name + ".xml\"/>\n";
        }
        WriteIndex(index);
    }
    // The log lines of the two bounds of one load.
    static std::string FileBoundRefusal() {
        return "one load includes at most " + std::to_string(CDuiXmlLoad::kMaxFiles) + " files";
    }
    static std::string ElementBoundRefusal(int bound) {
        return "one load reads at most " + std::to_string(bound) + " elements";
    }
};

// `count` copies of the text with each "NEXT" replaced by the name.
std::string Repeated(int count, const std::string& text, const std::string& next) {
    std::string one = text;
    for (size_t at = one.find("NEXT"); at != std::string::npos; at = one.find("NEXT", at + next.size())) {
        one.replace(at, 4, next);
    }
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += one;
    }
    return all;
}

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

struct FanOutCase {
    const char* what;
    std::function<std::string(const std::string&)> file;  // a file naming the next one twice
    std::wstring body;                                    // names the first file
};

// Each of 10 files names the next twice: 1,023 files in all, each adding
// one control "m", without the bound. The controls are small, so that the
// dialog paints them quickly.
std::vector<FanOutCase> FanOutCases() {
    const auto twice = [](const std::string& next, const std::string& include) {
        return next.empty() ? std::string() : Repeated(2, include, next);
    };
    return {
        {"panel xml",
         [twice](const std::string& next) {
             return R"(<div><rect name="m" pos="0,0,1,1"/>)" +
                    twice(next, R"(<div pos="0,0,1,1" xml="NEXT"/>)") + "</div>";
         },
         LR"(<div pos="0,0,1,1" xml="f0"/>)"},
        {"tab div",
         [twice](const std::string& next) {
             return R"(<div><rect name="m" pos="0,0,1,1"/><tabctrl pos="0,0,1,1" tab-height="1">)" +
                    twice(next, R"(<tab pos="0,0,1,1" div="NEXT"/>)") + "</tabctrl></div>";
         },
         LR"(<div pos="0,0,1,1" xml="f0"/>)"},
        {"tabxml",
         [twice](const std::string& next) {
             return R"(<tabctrl><tab title="M" pos="0,0,1,1"><rect name="m" pos="0,0,1,1"/></tab>)" +
                    twice(next, R"(<tab tabxml="NEXT"/>)") + "</tabctrl>";
         },
         LR"(<tabctrl pos="0,0,1,1" tab-height="1"><tab tabxml="f0"/></tabctrl>)"},
        {"stack panel xml",
         [twice](const std::string& next) {
             return R"(<stack_panel><rect name="m" width="1"/>)" +
                    twice(next, R"(<stack_panel width="1" xml="NEXT"/>)") + "</stack_panel>";
         },
         LR"(<stack_panel pos="0,0,1,1" xml="f0"/>)"},
    };
}

TEST_F(DuiXmlIncludeUiTest, AFanOutOfIncludesStopsAtTheFileBoundOfTheLoadWithOneLogLine) {
    for (const FanOutCase& c : FanOutCases()) {
        SCOPED_TRACE(c.what);
        WriteChain(10, c.file);
        const int refusals = CountInLog(FileBoundRefusal());
        const int failures = CountInLog("LoadXmlFile");
        OpenBody(c.body);
        EXPECT_EQ(CountNamed(L"m"), CDuiXmlLoad::kMaxFiles);
        EXPECT_EQ(CountInLog(FileBoundRefusal()), refusals + 1);
        EXPECT_EQ(CountInLog("LoadXmlFile"), failures);  // the files left out are no failures of their own
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

TEST_F(DuiXmlIncludeUiTest, ALoadReadsElementsUpToTheElementBoundWithOneLogLine) {
    // 128 panels each loading a file of a 128th of the bound and 100 more
    // controls: 12,800 elements past the bound from 128 files. Every element
    // is a control "e", so that the control bound is lifted here. The bound
    // is lowered to 2^14: at the real one the test made 2^18 controls, 7 s
    // of the release suites and a minute and a half under the sanitizers.
    constexpr int kBound = 1 << 14;
    const CDuiXmlElementBoundForTesting controls{kBound, std::numeric_limits<int>::max()};
    constexpr int kIncluders = 128;
    constexpr int kPerFile = kBound / kIncluders + 100;
    WriteChain(2, [](const std::string& next) {
        return next.empty() ? "<div>" + Repeated(kPerFile, R"(<rect name="e" pos="0,0,1,1"/>)", next) + "</div>"
                            : std::string("<div/>");
    });
    const std::string includers = Repeated(kIncluders, R"(<div name="e" pos="0,0,1,1" xml="NEXT"/>)", "f1");
    OpenBody(LR"(<div name="e" pos="0,0,1,1">)" + std::wstring(includers.begin(), includers.end()) +
             L"</div>");
    EXPECT_EQ(CountNamed(L"e"), kBound);
    EXPECT_EQ(CountInLog(ElementBoundRefusal(kBound)), 1);
}

struct LaterLoadCase {
    const char* what;
    std::wstring container;  // beside the fan-out of the dialog's own load
    std::function<void()> buildLater;
};

TEST_F(DuiXmlIncludeUiTest, ContentBuiltLaterIsALoadOfItsOwn) {
    // The dialog's load spends its bound on a fan-out; content built later
    // from the same files has the whole bound again.
    const std::vector<LaterLoadCase> cases = {
        {"a tab's deferred content",
         LR"(<tabctrl name="tabs" pos="0,0,1,1" tab-height="1" optimization="1">)"
         LR"(<tab name="a"/><tab name="b" pos="0,0,1,1" div="f0"/></tabctrl>)",
         [this] { FindAs<CDuiTabCtrl>(L"tabs")->SelectItem(1); }},
        {"a split page", LR"(<div name="split" pos="0,0,1,1" swap="1"/>)",
         [this] { FindAs<CDuiPanel>(L"split")->LoadSplitPage(L"f0", L"dosplitpage"); }},
    };
    const FanOutCase panels = FanOutCases().front();
    for (const LaterLoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteChain(10, panels.file);
        const int refusals = CountInLog(FileBoundRefusal());
        OpenBody(panels.body + c.container);
        ASSERT_EQ(CountNamed(L"m"), CDuiXmlLoad::kMaxFiles);
        c.buildLater();
        EXPECT_EQ(CountNamed(L"m"), 2 * CDuiXmlLoad::kMaxFiles);
        EXPECT_EQ(CountInLog(FileBoundRefusal()), refusals + 2);
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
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

TEST_F(DuiXmlIncludeUiTest, ASplitPageCountsItsDepthFromItsPanel) {
    // The page's layout holds 20 nested panels; its panel stands inside 118
    // panels. Loaded in place its elements stand one deeper than the
    // panel; a drop target's page puts them inside its own inner panel.
    struct Case {
        const char* what;
        const wchar_t* swap;
        int built;
    };
    const int outer = 118;
    const std::vector<Case> cases = {
        {"a layout loaded in place", L"0", DuiSystem::kMaxXmlDepth - outer - 1},
        {"a drop target's page", L"1", DuiSystem::kMaxXmlDepth - outer - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("xml/page.xml",
                  "<?xml version=\"1.0\"?><div>" + platform::ToUtf8(NestedDivs(L"x", 20)) + "</div>");
        WriteIndex(std::string(kLogFileEntry) + "<res type=\"xml\" name=\"page\" file=\"xml\\page.xml\"/>\n");
        OpenBody(NestedDivs(L"d", outer,
                            std::wstring(LR"(<div name="split" pos="0,0,-0,-0" swap=")") + c.swap + L"\"/>"));
        ASSERT_EQ(CountNamed(L"d"), outer);
        const int refusals = CountInLog(DepthRefusal());
        auto* split = FindAs<CDuiPanel>(L"split");
        ASSERT_NE(split, nullptr);
        ASSERT_TRUE(split->LoadSplitPage(L"page", L"dosplitpage"));
        EXPECT_EQ(CountNamed(L"x"), c.built);
        EXPECT_EQ(CountInLog(DepthRefusal()), refusals + 1);
        m_dialog->DestroyWindow();
        m_dialog = nullptr;
    }
}

}  // namespace
