// The split page of a panel: plain and tabbed pages on drop-target panels,
// the split-tab handler that takes a page as a new tab, layouts loaded in
// place on other panels, the behaviour events of docked views, and what a
// rebuild leaves behind. Dialogs are made from inline layouts in a headless
// window; the layouts of the pages come from a scratch program folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/BehaviorAnalysis.h"
#include "platform/string/Encoding.h"
#include "support/BehaviorTestKit.h"
#include "support/HeadlessTest.h"
#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/containers/FunctionTabCtrl.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSplitPageDocument.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/IDuiDialogBuilder.h"

// What the handlers were told, in order.
std::vector<std::wstring> g_handlerCalls;

// The plug-in's split-tab handler, as the toolkit meets it: a class of that
// name of which the toolkit has no declaration.
class CDuiHandlerSplitTab : public CDuiHandler {
public:
    // Also runs when a CDuiHandlerSplitTabVariant is destroyed, so the same text is recorded for
    // both classes. The rebuild case relies on that for its split.variant panel.
    ~CDuiHandlerSplitTab() override { g_handlerCalls.push_back(L"split-tab:deleted"); }
    void OnNotifyString3(const CString& layout) override {
        g_handlerCalls.push_back(L"split-tab:layout:" + std::wstring(layout.GetString()));
    }
    void OnPanelNotify(int code) override {
        g_handlerCalls.push_back(L"split-tab:notify:" + std::to_wstring(code));
    }
};

// A class derived from it is another class.
class CDuiHandlerSplitTabVariant : public CDuiHandlerSplitTab {};

namespace {

class OtherHandler : public CDuiHandler {
public:
    ~OtherHandler() override { g_handlerCalls.push_back(L"other:deleted"); }
    // The notifications are recorded only so that an unwanted one shows up. The cases expect
    // nothing from this handler but its deletion.
    void OnNotifyString3(const CString&) override { g_handlerCalls.push_back(L"other:layout"); }
    void OnPanelNotify(int) override { g_handlerCalls.push_back(L"other:notify"); }
};

// Makes the handlers that panels name, as the main window would.
class SplitDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;
    // Receives the text of a panel's handler attribute. Any name other than the two known ones
    // gives an OtherHandler, so the layout may use any text for a handler that is not a split-tab
    // one.
    void CreatePanelHandler(CControlBase* panel, const CString& name) override {
        CDuiHandler* handler = nullptr;
        if (name == L"DuiHandlerSplitTab") {
            handler = new CDuiHandlerSplitTab();
        } else if (name == L"SplitTabVariant") {
            handler = new CDuiHandlerSplitTabVariant();
        } else {
            handler = new OtherHandler();
        }
        // Nothing in the tests deletes the handler after this. The recorded deletions show that
        // the toolkit does it when the panel's page is replaced.
        DuiSystem::RegisterDuiHandler(panel, handler, CString(), FALSE);
    }
};

class SplitBuilder : public IDuiDialogBuilder {
public:
    CDlgBase* CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString&,
                              const CString&) override {
        // Makes each dialog a SplitDialog, so that the handlers its panels name are made by
        // CreatePanelHandler above. The two string arguments play no part.
        return new SplitDialog(templateId, parent, activate);
    }
};

// Both arguments go into the XML as they are, so callers must escape them. The special page passes
// its title as A&amp;&quot;&lt;B, which reads back as A&"<B.
std::string Layout(const std::string& rootAttributes, const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<div " + rootAttributes + ">" + content + "</div>\n";
}

std::wstring Text(const CString& text) {
    return std::wstring(text.GetString());
}

// An element and its subtree as name[attribute=value,...](children...).
std::wstring Shape(DuiXmlNode node) {
    // An element a with x="1" and y="2" around an empty b gives a[x=1,y=2](b[]). Attributes and
    // children keep document order, so a comparison of two shapes also checks the order.
    std::wstring text = node.Name();
    text += L"[";
    for (DuiXmlNode attribute = node.FirstAttribute(); attribute.IsValid();
         attribute = attribute.NextAttribute()) {
        // The text still ends in the opening bracket before the first attribute, so that one gets
        // no comma. The children below are separated in the same way.
        if (text.back() != L'[') {
            text += L",";
        }
        text += std::wstring(attribute.Name()) + L"=" + attribute.Value();
    }
    text += L"]";
    if (node.FirstChild().IsValid()) {
        text += L"(";
        for (DuiXmlNode child = node.FirstChild(); child.IsValid(); child = child.NextSibling()) {
            if (text.back() != L'(') {
                text += L",";
            }
            text += Shape(child);
        }
        text += L")";
    }
    return text;
}

// Panels with swap="1" take a split page, while plain.1 has none and loads layouts in place. The
// two hidden panels share the place of split.1 and start with handlers of their own: in
// split.other the split-tab handler sits on the second child, and in split.variant the first child
// has the derived class.
constexpr const wchar_t* kBody =
    LR"(
    <div name="split.1" swap="1" pos="0,0,400,300"><button name="old.split" pos="10,10,100,40"/></div>
    <div name="plain.1" pos="400,0,800,300"><button name="old.plain" pos="10,10,100,40"/></div>
    <div name="split.other" swap="1" pos="0,0,400,300" show="0">
      <div name="first" handler="OtherHandler"/><div name="second" handler="DuiHandlerSplitTab"/></div>
    <div name="split.variant" swap="1" pos="0,0,400,300" show="0"><div name="first" handler="SplitTabVariant"/></div>)";

class DuiPanelSplitPageUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The expected events carry this same number as their time, so the two must be changed
        // together.
        m_mainWindow = std::make_unique<ServerTimeMainWindow>(1700000000);
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <res type="xml" name="view_quotes" file="xml\quotes.xml"/>
  <res type="xml" name="view_instant" file="xml\instant.xml"/>
  <res type="xml" name="view_special" file="xml\special.xml"/>
  <res type="xml" name="layout_split_01_trade" file="xml\trade.xml"/>
  <res type="xml" name="layout_no_div" file="xml\no_div.xml"/>
  <res type="xml" name="view_shaded" file="xml\shaded.xml"/>
  <res type="img" name="IDB_TAB_EDIT" file="tab_edit.png"/>
  <res type="img" name="IDB_TAB_ICON_CLOSE" file="tab_close.png"/>
</root>
)");
        // A tab image of three 80 x 24 frames and a close button of four 10 x 10 ones.
        m_folder.Write("tab_edit.png", test::AsString(test::MakePng(240, 24, [](int x, int) {
                           // Only x counts: columns 0 to 79, 80 to 159 and 160 to 239 are one
                           // frame each. The last colour is the one the tabbed case looks for on
                           // the selected tab.
                           return x < 80 ? 0xFF2A3036u : (x < 160 ? 0xFF3A4450u : 0xFF0C8BCFu);
                       })));
        m_folder.Write("tab_close.png", test::AsString(test::MakeSolidPng(40, 10, 0xFFE0E0E0u)));
        m_folder.Write("xml/quotes.xml",
                       Layout(R"(title="報價")", R"(<button name="quotes.row" pos="0,0,50,20"/>)"));
        // The title is empty on purpose: a split page of this layout has to fall back to the
        // default title.
        m_folder.Write("xml/instant.xml",
                       Layout(R"(title="")", R"(<button name="instant.row" pos="0,0,50,20"/>)"));
        m_folder.Write("xml/special.xml", Layout(R"(title="A&amp;&quot;&lt;B")",
                                                 R"(<button name="special.row" pos="0,0,50,20"/>)"));
        m_folder.Write("xml/trade.xml",
                       Layout(R"(title="下單")", R"(<button name="trade.row" pos="0,0,50,20"/>)"));
        // Readable XML whose root is not a div, so loading fails for a different reason than with
        // a name that the resource list does not have.
        m_folder.Write("xml/no_div.xml", "<?xml version=\"1.0\"?><layout/>");
        m_folder.Write("xml/shaded.xml",
                       Layout(R"(title="")", R"(<area name="shaded.area" pos="0,0,50,20"/>)"
                                             R"(<button name="shaded.row" pos="0,0,50,20"/>)"));
        // Clears a toolkit that an earlier test may have left before a new one is made. The
        // program folder is filled by now, so the files are there whenever the toolkit reads them.
        DuiSystem::Release();
        // The pointer is not kept: the tests reach the toolkit through DuiSystem's static
        // functions, and TearDown ends it with Release.
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        DuiRegisterApplicationControls();  // the function tab control of tabbed pages
        // The builder belongs to the fixture, so TearDown puts the earlier one back before the
        // fixture's own is destroyed.
        m_savedBuilder = DuiSystem::GetDialogBuilder();
        DuiSystem::SetDialogBuilder(&m_builder);
        Collector().TakeEventsJson();  // whatever earlier tests left
        // The list is global and outlives a test. Removing the last dialog adds deletions to it,
        // which must not count in the next test.
        g_handlerCalls.clear();
        // Comes last, because making the dialog needs the toolkit, the registered controls and the
        // builder set above.
        m_dialog = MakeDialog();
    }
    void TearDown() override {
        // The dialog goes first, while the toolkit, the builder and the main window still exist. A
        // dialog that could not be made leaves null here.
        if (m_dialog != nullptr) {
            DuiSystem::RemoveDuiDialog(m_dialog);
        }
        Collector().TakeEventsJson();
        DuiSystem::SetDialogBuilder(m_savedBuilder);
        DuiSystem::Release();
        m_mainWindow.reset();
        HeadlessTest::TearDown();
    }

    static CBehaviorAnalysis& Collector() { return *CSingletonManager::GetInstance<CBehaviorAnalysis>(); }

    CDlgBase* MakeDialog() {
        const std::wstring xml = L"<?xml version=\"1.0\"?><dlg width=\"800\" height=\"300\"><base/><body>" +
                                 std::wstring(kBody) + L"</body></dlg>";
        CDlgBase* dialog =
            DuiSystem::CreateDuiDialog(CString(xml.c_str()), nullptr, L"split", FALSE, 0, FALSE, 1);
        // An ASSERT cannot stand in a function that returns a value, so a failure is only recorded
        // here and each test checks m_dialog itself before using it.
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            // SWP_NOSIZE makes the zero sizes count for nothing. Away from the screen's corner,
            // client and screen coordinates differ, so mouse positions have to go through Screen.
            dialog->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Display().RunUntilIdle();
        }
        return dialog;
    }
    // Gives null when the dialog has no control of that name, which is how the tests check that
    // replaced content is gone.
    CControlBase* Find(const wchar_t* name) { return DuiSystem::FindControlByName(m_dialog, name); }
    CDuiPanel* Panel(const wchar_t* name) { return dynamic_cast<CDuiPanel*>(Find(name)); }
    // The children after the two scroll bars.
    static std::vector<CControlBase*> Content(CDuiPanel* panel) {
        // Relies on a panel having its two scroll bars at the front of its children; with fewer
        // than two children the range would be invalid. The result is a copy, so it can be
        // compared with the children after a later load.
        const auto& children = panel->GetControls();
        return std::vector<CControlBase*>(children.begin() + 2, children.end());
    }
    static std::wstring ClassOf(CControlBase* control) {
        const LPCTSTR name = control->GetClassName();
        // A wide string cannot be made from a null pointer, so a missing class name becomes an
        // empty text.
        return name != nullptr ? name : L"";
    }
    POINT Screen(int x, int y) {
        POINT point{x, y};
        ::ClientToScreen(m_dialog->GetSafeHwnd(), &point);
        return point;
    }

    ToolkitProgramFolder m_folder;
    SplitBuilder m_builder;
    IDuiDialogBuilder* m_savedBuilder = nullptr;
    CDlgBase* m_dialog = nullptr;
    std::unique_ptr<ServerTimeMainWindow> m_mainWindow;
};

TEST(DuiSplitPageDocumentTest, PlainAndTabbedPagesHaveTheirElementsAndAttributesInOrder) {
    DuiXmlDocument document;
    BuildSplitPageDocument(document, L"view_quotes", L"報價", false);
    // The XML declaration counts as the document's first child, and its version and encoding are
    // read as attributes.
    const DuiXmlNode declaration = document.FirstChild();
    EXPECT_EQ(std::wstring(declaration.Name()), L"xml");
    EXPECT_EQ(std::wstring(declaration.Attribute(L"version").Value()), L"1.0");
    EXPECT_EQ(std::wstring(declaration.Attribute(L"encoding").Value()), L"utf-8");
    EXPECT_EQ(Shape(document.Child(L"div")),
              L"div[title=報價](div[name=split.view.panel,pos=0,0,-0,-0,xml=view_quotes])");

    // Uses the same document again. The earlier page must be gone, since the lookup by name would
    // otherwise find the old div first. The given title now belongs to the tab, and the page and
    // its inner panel take the default one.
    BuildSplitPageDocument(document, L"view_quotes", L"報價", true);
    EXPECT_EQ(std::wstring(document.FirstChild().Name()), L"xml");
    EXPECT_EQ(Shape(document.Child(L"div")),
              L"div[title=分頁](div[title=分頁,pos=0,0,-0,-0,handler=DuiHandlerSplitTab]("
              L"functabctrl[name=split.tab.controls,tabbtnpos=-15,3,font=bold,crtext=FFFFFF,crhover=FFFFFF,"
              L"crpush=FFFFFF,animate=0,pos=0,0,-0,-0,img-tabbtn=skin:IDB_TAB_ICON_CLOSE]("
              L"tab[name=split.tab.control.1,image=skin:IDB_TAB_EDIT,title=報價,pos=0,25,-0,-0,active=true]("
              L"rect[pos=0,0,-0,-0,color=5B6164],div[pos=1,1,-1,-1,xml=view_quotes])),"
              L"imgbtn[name=split.tab.add.btn,pos=90,2,109,21,skin=IDB_TAB_ADD,showfocus=0,show=1]))");
}

TEST(DuiSplitPageDocumentTest, TitlesAndNamesStayTextWhateverTheyHold) {
    const CString title = L"A&\"<B>'</div>";
    // Pasted unescaped into XML text, this would close the xml attribute and add a handler
    // attribute. Set as a value, it has to come back whole, with no handler on the element.
    const CString layout = L"x\" handler=\"evil";
    for (bool tabbed : {false, true}) {
        DuiXmlDocument document;
        BuildSplitPageDocument(document, layout, title, tabbed);
        const DuiXmlNode root = document.Child(L"div");
        // A tabbed page carries the given title three levels below the root, on the tab; a plain
        // page has it on the root itself.
        const DuiXmlNode page = tabbed ? root.Child(L"div").Child(L"functabctrl").Child(L"tab") : root;
        EXPECT_EQ(std::wstring(page.Attribute(L"title").Value()), Text(title)) << tabbed;
        const DuiXmlNode inner = tabbed ? page.Child(L"div") : root.Child(L"div");
        EXPECT_EQ(std::wstring(inner.Attribute(L"xml").Value()), Text(layout)) << tabbed;
        EXPECT_FALSE(inner.Attribute(L"handler").IsValid()) << tabbed;
    }
}

TEST_F(DuiPanelSplitPageUiTest, PlainPagesLoadTheLayoutAndRecordTheDockedViewByMode) {
    ASSERT_NE(m_dialog, nullptr);
    struct Case {
        const wchar_t* mode;
        const wchar_t* eventsWhenOn;
    } cases[] = {
        {L"dosplitpage", L""},
        {L"clickbtn",
         L",\"log\":{\"events\":[{\"wnd\":\"0\",\"key\":\"pc_v1201_c01\",\"time\":1700000000,"
         L"\"extra\":{\"layout\":\"split.1\"}}]}}"},
        {L"",
         L",\"log\":{\"events\":[{\"wnd\":\"0\",\"key\":\"pc_v1201_c01\",\"time\":1700000000,"
         L"\"extra\":{\"trigger\":\"fromDragDrop\",\"layout\":\"split.1\"}}]}}"},
        {L"drop",
         L",\"log\":{\"events\":[{\"wnd\":\"0\",\"key\":\"pc_v1201_c01\",\"time\":1700000000,"
         L"\"extra\":{\"trigger\":\"fromDragDrop\",\"layout\":\"split.1\"}}]}}"},
    };
    // Eight loads run on one panel: four modes with the feature on, then the same four with it
    // off, where no event may be recorded.
    for (bool on : {true, false}) {
        FeatureKeyScope behaviour(L"behavioranalysis", on);
        for (const Case& c : cases) {
            const std::string label = platform::ToUtf8(c.mode) + (on ? " on" : " off");
            // The first round replaces the content of the layout, and each later one the page of
            // the round before. Exactly one content child each time shows that pages do not pile
            // up.
            CDuiPanel* panel = Panel(L"split.1");
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->LoadSplitPage(L"view_quotes", c.mode)) << label;
            EXPECT_EQ(Text(panel->GetTitle()), L"報價") << label;
            const auto content = Content(panel);
            ASSERT_EQ(content.size(), 1u) << label;
            auto* view = dynamic_cast<CDuiPanel*>(content[0]);
            ASSERT_NE(view, nullptr) << label;
            EXPECT_EQ(Text(view->GetName()), L"split.view.panel") << label;
            EXPECT_EQ(Text(view->GetLayoutFile()), L"view_quotes") << label;
            EXPECT_NE(view->GetControl(L"quotes.row"), nullptr) << label;
            EXPECT_EQ(Find(L"old.split"), nullptr) << label;
            EXPECT_EQ(Text(panel->GetLayoutFile()), L"") << label;  // the inner panel holds the layout
            // Taking the events also empties the collector, so each round sees only its own. An
            // empty mode records the same as "drop", "clickbtn" leaves out the trigger, and
            // "dosplitpage" records nothing.
            EXPECT_EQ(Text(Collector().TakeEventsJson()), on ? c.eventsWhenOn : L"") << label;
        }
    }
    // A view without a behaviour key records nothing.
    FeatureKeyScope behaviour(L"behavioranalysis", true);
    // The empty mode recorded an event for view_quotes above, so the silence here comes from the
    // layout and not from the mode.
    EXPECT_TRUE(Panel(L"split.1")->LoadSplitPage(L"layout_split_01_trade", L""));
    EXPECT_EQ(Text(Collector().TakeEventsJson()), L"");
}

TEST_F(DuiPanelSplitPageUiTest, TabModeBuildsATabbedPageThenHandsLaterPagesToItsHandler) {
    ASSERT_NE(m_dialog, nullptr);
    FeatureKeyScope behaviour(L"behavioranalysis", true);
    CDuiPanel* panel = Panel(L"split.1");
    EXPECT_TRUE(panel->LoadSplitPage(L"view_quotes", L"tab"));
    EXPECT_EQ(Text(panel->GetTitle()), L"分頁");
    // Kept to compare with the children after the second load, where equal pointers prove that the
    // page was not built again.
    auto content = Content(panel);
    ASSERT_EQ(content.size(), 1u);
    CControlBase* tabPanel = content[0];
    EXPECT_EQ(ClassOf(tabPanel), L"div");
    ASSERT_NE(dynamic_cast<CDuiPanel*>(tabPanel), nullptr);
    EXPECT_EQ(Text(dynamic_cast<CDuiPanel*>(tabPanel)->GetTitle()), L"分頁");
    ASSERT_NE(dynamic_cast<CDuiHandlerSplitTab*>(tabPanel->GetDuiHandler()), nullptr);
    // The page shows its tab control, whose one tab holds the view.
    auto* tabs = dynamic_cast<CFunctionTabCtrl*>(panel->GetControl(L"split.tab.controls"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetItemCount(), 1);
    EXPECT_EQ(Text(tabs->GetItem(0).strText), L"報價");
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // The tab is as wide as one frame of its image: 240 pixels in three frames give 80.
    EXPECT_EQ(tabs->GetItem(0).rc.Width(), 80);
    CControlBase* tabContent = tabs->GetItem(0).pControl;
    ASSERT_NE(tabContent, nullptr);
    EXPECT_TRUE(tabContent->IsControlVisible());
    EXPECT_NE(tabContent->GetControl(L"quotes.row"), nullptr);
    Display().RunUntilIdle();
    const platform::Surface picture = Display().Capture(m_dialog->GetSafeHwnd());
    const CRect tab = tabs->GetItem(0).rc;
    // Setting the alpha bits on the captured pixel leaves only the colour to compare.
    EXPECT_EQ(picture.Pixel(tab.left + 2, tab.top + 2) | 0xFF000000u, 0xFF0C8BCFu);  // the selected frame
    // Writes the captured window beside the program folder, where a person can look at it. The
    // test itself only checks that the writing succeeds.
    EXPECT_TRUE(picture.WritePng(std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string() +
                                 "/SplitPageTabbed.png"));
    ASSERT_NE(panel->GetControl(L"split.tab.add.btn"), nullptr);
    EXPECT_EQ(ClassOf(panel->GetControl(L"split.tab.add.btn")), L"imgbtn");
    // With behaviour analysis on, the new page's handler hears 5.
    EXPECT_EQ(g_handlerCalls, std::vector<std::wstring>{L"split-tab:notify:5"});
    g_handlerCalls.clear();

    // The next page goes to the handler as a tab: nothing is rebuilt.
    EXPECT_TRUE(panel->LoadSplitPage(L"view_instant", L"tab"));
    // The same pointers in the same order: the tabbed page stayed in place, and the handler alone
    // was told of the new layout.
    EXPECT_EQ(Content(panel), content);
    EXPECT_EQ(g_handlerCalls,
              (std::vector<std::wstring>{L"split-tab:layout:view_instant", L"split-tab:notify:5"}));
    EXPECT_EQ(Text(Collector().TakeEventsJson()), L"");  // tabs record through their handler

    // A plain page replaces the tabbed one, and its handler leaves the toolkit.
    g_handlerCalls.clear();
    EXPECT_TRUE(panel->LoadSplitPage(L"view_instant", L"dosplitpage"));
    // The deletion is on record as soon as the load returns, and it is the only call: the old
    // handler gets no layout and no notification on the way out.
    EXPECT_EQ(g_handlerCalls, std::vector<std::wstring>{L"split-tab:deleted"});
    EXPECT_EQ(Text(Content(panel)[0]->GetName()), L"split.view.panel");
}

TEST_F(DuiPanelSplitPageUiTest, WithBehaviourAnalysisOffANewTabbedPageIsNotNotified) {
    ASSERT_NE(m_dialog, nullptr);
    FeatureKeyScope behaviour(L"behavioranalysis", false);
    EXPECT_TRUE(Panel(L"split.1")->LoadSplitPage(L"view_quotes", L"tab"));
    // The page and its handler are built as before, but neither a layout nor a notification may
    // reach the handler.
    EXPECT_TRUE(g_handlerCalls.empty());
    EXPECT_EQ(Text(Collector().TakeEventsJson()), L"");
}

TEST_F(DuiPanelSplitPageUiTest, TabModeRebuildsWhenTheFirstPlainPanelHasAnotherHandler) {
    ASSERT_NE(m_dialog, nullptr);
    FeatureKeyScope behaviour(L"behavioranalysis", false);
    // Only the first plain panel counts, and only the split-tab class itself.
    const struct {
        // In split.other the first child has another handler, so the split-tab handler on the
        // second child must not take the page. Both are deleted, the second child's first.
        const wchar_t* panel;
        std::vector<std::wstring> calls;  // the old handlers go, from the last child down
    } cases[] = {
        {L"split.other", {L"split-tab:deleted", L"other:deleted"}},
        {L"split.variant", {L"split-tab:deleted"}},
    };
    for (const auto& [name, calls] : cases) {
        CDuiPanel* panel = Panel(name);
        ASSERT_NE(panel, nullptr);
        // Without a handler on the old content, an empty list of deletions could mean that nothing
        // was there to delete.
        ASSERT_NE(Content(panel)[0]->GetDuiHandler(), nullptr);
        g_handlerCalls.clear();
        EXPECT_TRUE(panel->LoadSplitPage(L"view_instant", L"tab")) << platform::ToUtf8(name);
        EXPECT_EQ(g_handlerCalls, calls) << platform::ToUtf8(name);
        EXPECT_EQ(panel->GetControl(L"first"), nullptr);
        ASSERT_EQ(Content(panel).size(), 1u);  // the handler's panel
        CDuiHandler* after = Content(panel)[0]->GetDuiHandler();
        EXPECT_NE(dynamic_cast<CDuiHandlerSplitTab*>(after), nullptr);
        // The cast above also succeeds for a derived class, so this one rules out that the variant
        // survived or was made again.
        EXPECT_EQ(dynamic_cast<CDuiHandlerSplitTabVariant*>(after), nullptr);
    }
}

TEST_F(DuiPanelSplitPageUiTest, TitlesFromTheLayoutLoadAsText) {
    ASSERT_NE(m_dialog, nullptr);
    CDuiPanel* panel = Panel(L"split.1");
    EXPECT_TRUE(panel->LoadSplitPage(L"view_special", L"dosplitpage"));
    EXPECT_EQ(Text(panel->GetTitle()), L"A&\"<B");
    EXPECT_NE(panel->GetControl(L"special.row"), nullptr);
    // An empty title and a layout that is nowhere both give the default.
    EXPECT_TRUE(panel->LoadSplitPage(L"view_instant", L"dosplitpage"));
    EXPECT_EQ(Text(panel->GetTitle()), L"分頁");
    EXPECT_NE(panel->GetControl(L"instant.row"), nullptr);
    // The name is not in the resource list, yet the load succeeds: the split page itself is built,
    // with the default title, and only its inner panel stays empty. A panel without swap returns
    // FALSE for the same name.
    EXPECT_TRUE(panel->LoadSplitPage(L"view_missing", L"dosplitpage"));
    EXPECT_EQ(Text(panel->GetTitle()), L"分頁");
    ASSERT_EQ(Content(panel).size(), 1u);
    EXPECT_EQ(Content(dynamic_cast<CDuiPanel*>(Content(panel)[0])).size(), 0u);  // its layout fails silently
}

TEST_F(DuiPanelSplitPageUiTest, OtherPanelsLoadTheLayoutInPlace) {
    ASSERT_NE(m_dialog, nullptr);
    FeatureKeyScope behaviour(L"behavioranalysis", true);
    CDuiPanel* panel = Panel(L"plain.1");
    // The mode asks for a tab, but this panel takes no split page, so the layout's own controls go
    // straight into it. The panel then reports the shortened name layout_split_01, while
    // view_quotes below stays whole.
    EXPECT_TRUE(panel->LoadSplitPage(L"layout_split_01_trade", L"tab"));
    EXPECT_EQ(Text(panel->GetLayoutFile()), L"layout_split_01");
    EXPECT_EQ(Text(panel->GetTitle()), L"下單");
    EXPECT_EQ(Find(L"old.plain"), nullptr);
    ASSERT_EQ(Content(panel).size(), 1u);
    EXPECT_EQ(Text(Content(panel)[0]->GetName()), L"trade.row");

    EXPECT_TRUE(panel->LoadSplitPage(L"view_quotes", L""));
    EXPECT_EQ(Text(panel->GetLayoutFile()), L"view_quotes");
    EXPECT_EQ(Find(L"trade.row"), nullptr);
    EXPECT_NE(Find(L"quotes.row"), nullptr);
    EXPECT_EQ(Text(Collector().TakeEventsJson()), L"");  // only docked pages record
}

TEST_F(DuiPanelSplitPageUiTest, AReplacedPageTakesItsAreasWithIt) {
    // The areas of a page (the shapes drawn under its controls) go with its
    // controls: kept, they would show under every later page, one more set
    // for each page.
    ASSERT_NE(m_dialog, nullptr);
    CDuiPanel* panel = Panel(L"plain.1");
    // The second round replaces a shaded page with another one. Areas kept from the first would
    // make the count two.
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(panel->LoadSplitPage(L"view_shaded", L""));
        EXPECT_NE(Find(L"shaded.row"), nullptr);
        EXPECT_EQ(panel->GetAreaControls().size(), 1u);
    }
    // A page without areas must leave the list empty, so the old areas go even when nothing takes
    // their place.
    ASSERT_TRUE(panel->LoadSplitPage(L"view_quotes", L""));
    EXPECT_TRUE(panel->GetAreaControls().empty());
    EXPECT_EQ(Find(L"shaded.row"), nullptr);
    EXPECT_NE(Find(L"quotes.row"), nullptr);
}

TEST_F(DuiPanelSplitPageUiTest, ALayoutThatCannotLoadLeavesAnOtherPanelAsItWas) {
    ASSERT_NE(m_dialog, nullptr);
    CDuiPanel* panel = Panel(L"plain.1");
    CControlBase* old = Find(L"old.plain");
    // The first name is in no resource entry, and the second leads to a file without a div. Both
    // must be found out before the old content is touched.
    for (const wchar_t* layout : {L"view_missing", L"layout_no_div"}) {
        EXPECT_FALSE(panel->LoadSplitPage(layout, L"")) << platform::ToUtf8(layout);
        ASSERT_EQ(Content(panel).size(), 1u);
        // Compares the pointer and not only the name, so content that was removed and made again
        // would fail.
        EXPECT_EQ(Content(panel)[0], old);
        EXPECT_EQ(Find(L"old.plain"), old);
        EXPECT_EQ(Text(panel->GetLayoutFile()), L"");
    }
}

TEST_F(DuiPanelSplitPageUiTest, TheDialogKeepsNoPointerIntoTheReplacedContent) {
    ASSERT_NE(m_dialog, nullptr);
    CDuiPanel* panel = Panel(L"split.1");
    ASSERT_TRUE(panel->LoadSplitPage(L"view_quotes", L"dosplitpage"));
    CControlBase* row = Find(L"quotes.row");
    ASSERT_NE(row, nullptr);
    // A copy of the rectangle, since the row is destroyed by the next load and its place is still
    // needed for the later mouse steps.
    const CRect rc(row->GetRect());
    // The mouse, the focus and the capture each give the dialog a reason to hold a pointer to the
    // row before its page is replaced.
    Display().MoveMouse(Screen(rc.CenterPoint().x, rc.CenterPoint().y));
    m_dialog->SetFocusControl(row);
    m_dialog->SetCapturedControl(row);

    ASSERT_TRUE(panel->LoadSplitPage(L"view_special", L"dosplitpage"));
    EXPECT_EQ(Find(L"quotes.row"), nullptr);
    // Whatever is hot now is a control of the dialog (a stale pointer would
    // be caught here by the address sanitizer).
    if (CControlBase* hot = m_dialog->GetHotControl()) {
        // The control is looked up by its name, and the very same pointer has to come back from
        // the dialog's present controls.
        EXPECT_EQ(Find(hot->GetName()), hot);
    }
    EXPECT_EQ(m_dialog->GetFocusControl(), nullptr);
    EXPECT_EQ(m_dialog->GetCapturedControl(), nullptr);
    // The pointer goes on moving and clicking over the new content.
    Display().MoveMouse(Screen(rc.CenterPoint().x + 1, rc.CenterPoint().y));
    // The new page's button has the same position in its layout as the old row, so the click goes
    // where the removed control was. A leftover pointer would be used at this step.
    Display().Click(Screen(rc.CenterPoint().x + 1, rc.CenterPoint().y));
    Display().RunUntilIdle();
    EXPECT_NE(Find(L"special.row"), nullptr);
}

}  // namespace
