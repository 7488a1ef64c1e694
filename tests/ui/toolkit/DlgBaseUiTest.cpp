// The dialog base as a whole: attributes, control lists and lookups, the
// creation from a layout with queued values, and the toolkit's dialog and
// handler registries.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "../../support/MadeUpImages.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "platform/window/NotifyIcon.h"
#include "platform/window/Window.h"
#include "support/InlineLayout.h"
#include "support/ResourceIndex.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/IDuiDialogBuilder.h"

using testsupport::Index;
using testsupport::RecordingHandler;

namespace {

using testsupport::Inline;

// Runs real dialogs of the toolkit on a headless display and checks what they and the static
// DuiSystem registries report afterwards. SetUp writes a resource index, a layout and a tray
// picture into a made-up program folder before it constructs the DuiSystem, and a test then opens
// dialogs by layout name, file or inline text. An opened dialog enters the toolkit's registry,
// from which lookups, broadcasts, timers and the tray icon find it. Handlers given to
// AddDuiHandler belong to the toolkit and are deleted by it, while those attached with
// SetDuiHandler stay with the test. TearDown empties both registries before the base fixture ends.
class DlgBaseUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1920, 1080);
        // The work area has the full width of the screen but is 40 pixels lower, so a dialog's
        // width is limited to 1920.
        Display().SetWorkArea(RECT{0, 0, 1920, 1040});
        m_folder.Write("xml/resource.xml", Index(R"(<res type="str" name="APP_NAME" value="Lumora"/>
                                <res type="xml" name="dlg_test" file="xml\dlg_test.xml"/>
                                <res type="img" name="IDB_TRAY_ICON" file="skins\tray.png"/>)"));
        m_folder.Write("skins/tray.png", test::AsString(test::MakeSolidPng(16, 16, 0xFF3366CCu)));
        // The close button goes into the base list, the other two controls into the body list.
        // Negative positions count back from the right or bottom edge. "only_one" matters to
        // ShowDuiDialog, not to CreateDuiDialog, which opens this layout repeatedly.
        m_folder.Write("xml/dlg_test.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<dlg name="dlg_test" title="[APP_NAME] test" width="400" height="300" func="only_one">
  <base><button name="button.close" id="902" pos="-30,0,-0,30"/></base>
  <body><div name="panel" pos="10,40,-10,-10"/><button name="ok" pos="10,10,90,40"/></body>
</dlg>)");
        // Constructed after the files are written, so the index and the layout exist whenever the
        // toolkit looks for them. The 102 comes back as the template id of a dialog that is asked
        // for with template 0.
        m_ui = new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    void TearDown() override {
        // The dialogs and the handlers owned by the toolkit go first, while everything the base
        // fixture set up is still in place.
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    // Opens a dialog without a modal loop, so the call returns at once with the dialog, or with
    // null if the layout cannot be resolved. The name argument stays empty, and the dialog keeps
    // the name from its layout.
    CDlgBase* Modeless(const CString& layout, CDuiObject* parent = nullptr) {
        return DuiSystem::CreateDuiDialog(layout, parent, L"", FALSE);
    }

    ToolkitProgramFolder m_folder;
    // Needed for InitTray, which is called on the object; the other tests go through the static
    // functions.
    DuiSystem* m_ui = nullptr;
};

TEST_F(DlgBaseUiTest, LayoutFillsTheFourListsAndTheLookups) {
    CDlgBase* dialog = Modeless(L"dlg_test");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog->GetName(), CString(L"dlg_test"));
    // The bracketed part of the layout's title is replaced by the string resource of that name, so
    // "[APP_NAME] test" becomes "Lumora test".
    EXPECT_EQ(dialog->GetTitle(), CString(L"Lumora test"));
    EXPECT_TRUE(dialog->IsInit());
    EXPECT_TRUE(dialog->HasFunc(DLG_FUNC_ONLY_ONE));

    ASSERT_EQ(dialog->GetBaseControls().size(), 1u);
    ASSERT_EQ(dialog->GetBodyControls().size(), 2u);
    EXPECT_EQ(dialog->GetBaseControl(L"button.close"), dialog->GetBaseControls()[0]);
    EXPECT_EQ(dialog->GetBaseControlById(902), dialog->GetBaseControls()[0]);
    // Nested controls are found in the body, never among the base controls.
    CControlBase* panel = dialog->GetControl(L"panel");
    ASSERT_NE(panel, nullptr);
    // Added by hand after loading, because the layout has no nested control. Its parent is the
    // panel, so the lookups below must descend one level from the body list.
    auto* inner = new testsupport::TestButton(dialog->GetSafeHwnd(), panel);
    inner->SetAttribute(L"name", L"inner", TRUE);
    panel->AddControl(inner);
    EXPECT_EQ(dialog->GetControl(L"inner"), inner);
    // The layout gave this control no id, so the test asks the control for the one it has.
    EXPECT_EQ(dialog->GetControlById(static_cast<UINT>(inner->GetID())), inner);
    EXPECT_EQ(dialog->GetBaseControl(L"inner"), nullptr);
    EXPECT_EQ(dialog->GetControl(L"button.close"), nullptr);

    // The controls are laid out against the client area.
    CRect client;
    dialog->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 400);
    EXPECT_EQ(client.Height(), 300);
    const RECT close = dialog->GetBaseControls()[0]->GetRect();
    // From pos="-30,0,-0,30" in a client width of 400: the left edge is 400 - 30 = 370 and the
    // right edge 400 - 0 = 400. The sign in "-0" counts, since it ties the value to the far edge.
    EXPECT_EQ(close.left, 370);
    EXPECT_EQ(close.right, 400);
    const RECT panelRect = panel->GetRect();
    // The panel's bottom of -10 in a client height of 300 gives 290.
    EXPECT_EQ(panelRect.bottom, 290);

    // Centred on the screen without an owner.
    CRect window;
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window.left, (1920 - 400) / 2);
}

TEST_F(DlgBaseUiTest, QueuedValuesOverrideTheLayout) {
    // Built by hand instead of through CreateDuiDialog, because the values must be queued before
    // Create loads the layout.
    CDlgBase* dialog = new CDlgBase(102, nullptr, 1);
    dialog->SetXmlFile(L"xml:dlg_test.xml");
    // An empty control name addresses the dialog itself; a filled one addresses the control of
    // that name.
    dialog->SetControlValue(L"", L"width", L"500");
    dialog->SetControlValue(L"", L"title", L"queued");
    dialog->SetControlValue(L"ok", L"show", L"0");
    dialog->SetControlValue(L"missing", L"show", L"0");  // ignored
    // Create is called directly here, so the test has to enter the dialog in the registry itself;
    // TearDown's clearing then covers it too.
    DuiSystem::AddDuiDialog(dialog);
    ASSERT_TRUE(dialog->Create(102));
    CRect window;
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 500);
    EXPECT_EQ(dialog->GetTitle(), CString(L"queued"));
    CString text;
    dialog->GetWindowText(text);
    EXPECT_EQ(text, CString(L"queued"));
    EXPECT_FALSE(dialog->GetControl(L"ok")->GetVisible());
    // Without "min-width" the minimum is the layout size.
    EXPECT_EQ(dialog->GetMinSize(), CSize(500, 300));
}

// The width of 2500 is cut to the work area's 1920. The minimum of 2200 would then be larger than
// the window, so it comes down to 1920 as well. The height of 600 fits into 1040, and both it and
// its minimum of 100 stay as they are.
TEST_F(DlgBaseUiTest, WiderThanTheWorkAreaIsShrunkWithItsMinimum) {
    CDlgBase* dialog =
        Modeless(Inline(L"<dlg width=\"2500\" height=\"600\" min-width=\"2200\" min-height=\"100\"/>"));
    ASSERT_NE(dialog, nullptr);
    CRect window;
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 1920);
    EXPECT_EQ(window.Height(), 600);
    EXPECT_EQ(dialog->GetMinSize(), CSize(1920, 100));
}

// The dialogs differ in "appwin" and "resize" only. Without them the window is a tool window with
// no sizing frame; with them it gets the frame and the application window style.
TEST_F(DlgBaseUiTest, WindowStyleLosesCaptionAndAppWindow) {
    CDlgBase* plain = Modeless(Inline(L"<dlg width=\"200\" height=\"100\"/>"));
    CDlgBase* app = Modeless(Inline(L"<dlg width=\"200\" height=\"100\" appwin=\"1\" resize=\"1\"/>"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(plain->GetStyle() & WS_CAPTION, 0u);
    EXPECT_EQ(plain->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_NE(plain->GetExStyle() & WS_EX_TOOLWINDOW, 0u);
    EXPECT_EQ(plain->GetExStyle() & WS_EX_APPWINDOW, 0u);
    EXPECT_NE(app->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_NE(app->GetExStyle() & WS_EX_APPWINDOW, 0u);
}

TEST_F(DlgBaseUiTest, AttributeTable) {
    // Never created: setting attributes needs no window.
    CDlgBase dialog(102, nullptr, 1);
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        HRESULT result;
    };
    // The rows run in order on one dialog, so accepted values add up. The gravity is "custom" at
    // the end because that is the last accepted gravity row. "07" is refused although "7" is
    // accepted, so the text itself has to match. A result of 1 is S_FALSE, which is still a
    // success code.
    const Case cases[] = {
        {L"gravity", L"7", 0},        {L"gravity", L"8", E_FAIL},   {L"gravity", L"07", E_FAIL},
        {L"gravity", L"custom", 0},   {L"resize", L"", E_FAIL},     {L"resize", L"1", 1},
        {L"img-ecm", L"1", 0},        {L"single-message", L"x", 0}, {L"func", L"nothing", 1},
        {L"img-shadow", L"", E_FAIL}, {L"unknown", L"1", E_FAIL},   {L"width", L"12", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialog.SetAttribute(c.name, c.value, TRUE), c.result)
            << platform::ToUtf8(c.name) << "=" << platform::ToUtf8(c.value);
    }
    EXPECT_EQ(dialog.GetGravity(), GRAVITY_CUSTOM);
    // The same attribute and value gave 1 in the table, where the loading argument was TRUE;
    // outside loading the result is 0.
    EXPECT_EQ(dialog.SetAttribute(L"resize", L"1", FALSE), 0);
    // The "func" row with an unknown word was accepted but set no flag.
    EXPECT_EQ(dialog.GetFuncFlags(), 0);
}

TEST_F(DlgBaseUiTest, LayoutReferencesResolveByTheirForm) {
    // A name, a file with and without a scheme, inline text; text that only
    // contains "<?xml" later is a name that resolves to nothing.
    EXPECT_NE(Modeless(L"dlg_test"), nullptr);
    EXPECT_NE(Modeless(L"dlg_test.xml"), nullptr);
    EXPECT_NE(Modeless(L"xml:dlg_test.xml"), nullptr);
    EXPECT_NE(Modeless(Inline(L"<dlg width=\"10\" height=\"10\"/>")), nullptr);
    EXPECT_EQ(Modeless(L"no such layout"), nullptr);
    // The leading blank keeps the text from starting with "<?xml", so it is looked up as a name.
    EXPECT_EQ(Modeless(L" <?xml version=\"1.0\"?><dlg/>"), nullptr);
    // The four that opened. Three of them share one layout marked "only_one", so CreateDuiDialog
    // does not enforce that mark, and the two failures left no entry behind.
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 4);
}

// The parent passed in is a control, which has no dialog window of its own to offer. The owner
// window is therefore that of the dialog holding the control, while GetParent still returns the
// control.
TEST_F(DlgBaseUiTest, OwnerComesFromTheParentObject) {
    CDlgBase* main = Modeless(L"dlg_test");
    ASSERT_NE(main, nullptr);
    CControlBase* ok = main->GetControl(L"ok");
    CDlgBase* child =
        DuiSystem::CreateDuiDialog(Inline(L"<dlg width=\"50\" height=\"50\"/>"), ok, L"child", FALSE);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(::GetWindow(child->GetSafeHwnd(), GW_OWNER), main->GetSafeHwnd());
    EXPECT_EQ(child->GetName(), CString(L"child"));
    EXPECT_EQ(child->GetParent(), ok);
    EXPECT_EQ(DuiSystem::GetDuiDialogByName(L"child"), child);
    // Matches a part of the name: "hil" lies inside "child".
    EXPECT_EQ(DuiSystem::FindDuiDialogContaining(L"hil"), child);
    EXPECT_EQ(DuiSystem::GetDuiDialog(0), main);
    EXPECT_EQ(DuiSystem::GetDuiDialog(-1), nullptr);
    // Two dialogs are open, so the valid indexes are 0 and 1; anything outside gives null.
    EXPECT_EQ(DuiSystem::GetDuiDialog(2), nullptr);
    EXPECT_EQ(DuiSystem::FindControlById(child, static_cast<UINT>(ok->GetID())), ok);  // through the registry
    EXPECT_EQ(DuiSystem::FindControlByName(child, L"ok"), nullptr);                    // never across dialogs
    EXPECT_TRUE(DuiSystem::IsMainDialogControl(ok) == FALSE);
}

TEST_F(DlgBaseUiTest, OnlyOneDialogIsBroughtForwardInsteadOfOpenedTwice) {
    EXPECT_EQ(DuiSystem::ShowDuiDialog(L"dlg_test", nullptr, L"", FALSE), 0);
    ASSERT_EQ(DuiSystem::GetDuiDialogCount(), 1);
    CDlgBase* first = DuiSystem::GetDuiDialog(0);
    EXPECT_EQ(DuiSystem::FindOpenedDialog(L"dlg_test"), first);
    // Finds the open dialog by its layout and makes no second one, so the count below stays at 1.
    DuiSystem::ShowDuiDialog(L"dlg_test", nullptr, L"", FALSE);
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 1);
    // Inline layouts are never found as opened dialogs.
    const CString inlineOnlyOne = Inline(L"<dlg width=\"10\" height=\"10\" func=\"only_one\"/>");
    DuiSystem::ShowDuiDialog(inlineOnlyOne, nullptr, L"", FALSE);
    DuiSystem::ShowDuiDialog(inlineOnlyOne, nullptr, L"", FALSE);
    // The one named dialog plus both inline ones, which carry "only_one" in vain because they
    // cannot be matched to an open dialog.
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 3);
    DuiSystem::RemoveDuiDialog(first);
    EXPECT_EQ(DuiSystem::FindOpenedDialog(L"dlg_test"), nullptr);
}

// Ends its dialog with "yes" as soon as the dialog has initialised.
class YesOnInit : public CDuiHandler {
public:
    // Works only when attached to a dialog: on any other object the cast would give null.
    void OnInit() override { dynamic_cast<CDlgBase*>(GetDuiObject())->DoYes(); }
};

TEST_F(DlgBaseUiTest, ModalDialogEndsWithItsCodeAndIsRemoved) {
    YesOnInit handler;
    // The call does not return until the dialog has ended, so the handler cannot be attached
    // afterwards. The callback receives the dialog before it initialises, in time for OnInit to
    // end it.
    const int result =
        DuiSystem::ShowDuiDialog(L"dlg_test", nullptr, L"", TRUE, 999,
                                 [&handler](CDlgBase* dialog) { dialog->SetDuiHandler(&handler); });
    EXPECT_EQ(result, DUI_DIALOG_YES);
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 0);
}

// Adds nothing to its base; the separate type lets the test see by a cast that the builder made
// the object.
class BuiltDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;
};

class RecordingBuilder : public IDuiDialogBuilder {
public:
    CDlgBase* CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString& xmlFile,
                              const CString&) override {
        // Records the file and template as they arrive, for example "xml\dlg_test.xml@102": by
        // then the layout name is resolved to its file and template 0 is replaced by the default.
        calls.push_back(platform::ToUtf8(xmlFile.GetString()) + "@" + std::to_string(templateId));
        return new BuiltDialog(templateId, parent, activate);
    }
    std::vector<std::string> calls;
};

TEST_F(DlgBaseUiTest, BuilderMakesTheObjectAndTheFirstTemplateBecomesTheDefault) {
    RecordingBuilder builder;
    DuiSystem::SetDialogBuilder(&builder);
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"dlg_test", nullptr, L"", FALSE, 0);
    // The builder is a local object and the toolkit holds its address, so it is taken out again
    // before the first assertion that could leave the test early.
    DuiSystem::SetDialogBuilder(nullptr);
    ASSERT_NE(dynamic_cast<BuiltDialog*>(dialog), nullptr);
    EXPECT_EQ(builder.calls, (std::vector<std::string>{"xml\\dlg_test.xml@102"}));
}

class CountingHandler : public RecordingHandler {
public:
    explicit CountingHandler(int* deleted) : m_deleted(deleted) {}
    // Lets a test tell a handler that was deleted from one that was merely detached.
    ~CountingHandler() override { ++*m_deleted; }
    std::function<void()> onMessage;
    LRESULT OnDuiMessage(UINT id, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override {
        // The event is recorded before the action runs, so it is in the list even while the action
        // changes the handler registry.
        RecordingHandler::OnDuiMessage(id, name, message, wParam, lParam);
        if (onMessage) {
            // Moved into a local first, so the callable stays alive while it runs, even if it
            // assigns a new action to the member.
            auto once = std::move(onMessage);
            once();
        }
        return 0;
    }

private:
    int* m_deleted;
};

TEST_F(DlgBaseUiTest, GlobalHandlersAreOwnedAndReachedByTheBroadcast) {
    int deleted = 0;
    auto* first = new CountingHandler(&deleted);
    auto* late = new CountingHandler(&deleted);
    // Changes the handler list in the middle of the broadcast that calls this handler.
    first->onMessage = [late] { DuiSystem::AddDuiHandler(late); };
    DuiSystem::AddDuiHandler(first);
    DuiSystem::AddDuiHandler(first);  // once only
    DuiSystem::CallDuiHandler(7, L"ctl", 2, 0, 0);
    EXPECT_EQ(first->events.size(), 1u);
    EXPECT_EQ(late->events.size(), 1u);  // added during the broadcast, reached by it

    // Removing also deletes, so the count goes to 1. The second call finds no entry and reports
    // FALSE.
    EXPECT_TRUE(DuiSystem::RemoveDuiHandler(first));
    EXPECT_FALSE(DuiSystem::RemoveDuiHandler(first));
    EXPECT_EQ(deleted, 1);
    DuiSystem::ClearDialogsAndHandlers();
    // The clearing deleted the second handler too, since it was still registered.
    EXPECT_EQ(deleted, 2);
}

TEST_F(DlgBaseUiTest, RegisterHandlerAttachesToTheNamedControl) {
    CDlgBase* dialog = Modeless(L"dlg_test");
    int deleted = 0;
    auto* handler = new CountingHandler(&deleted);
    EXPECT_FALSE(DuiSystem::RegisterDuiHandler(dialog, handler, L"missing", TRUE));
    EXPECT_TRUE(DuiSystem::IsDuiHandlerRegistered(handler));  // stays listed, attached to nothing
    // The same handler may be registered again after a failed attempt, and this time it is
    // attached to the panel.
    EXPECT_TRUE(DuiSystem::RegisterDuiHandler(dialog, handler, L"panel", FALSE));
    EXPECT_EQ(dialog->GetControl(L"panel")->GetDuiHandler(), handler);
    EXPECT_FALSE(DuiSystem::RegisterDuiHandler(nullptr, handler, L"", FALSE));
}

TEST_F(DlgBaseUiTest, NamedTimersRunOnTheMainDialog) {
    // Timers run on the main dialog's window, so without one no timer is made and the id is 0.
    EXPECT_EQ(DuiSystem::AddDuiTimer(100, L"tick", 1), 0u);  // no main dialog yet
    Modeless(L"dlg_test");
    int deleted = 0;
    auto* handler = new CountingHandler(&deleted);
    DuiSystem::AddDuiHandler(handler);
    struct TimerHandler : CDuiHandler {
        std::vector<std::string> fired;
        void OnTimer(UINT, const CString& name) override {
            fired.push_back(platform::ToUtf8(name.GetString()));
        }
    };
    auto* timers = new TimerHandler();
    DuiSystem::AddDuiHandler(timers);
    const UINT id = DuiSystem::AddDuiTimer(100, L"tick", 1);
    ASSERT_NE(id, 0u);
    Display().AdvanceTime(100);
    DuiSystem::RemoveDuiTimerByName(L"tick");
    // Long enough for three more ticks at 100 ms each; the single recorded entry shows that
    // removal by name stopped the timer.
    Display().AdvanceTime(300);
    EXPECT_EQ(timers->fired, (std::vector<std::string>{"tick"}));
}

TEST_F(DlgBaseUiTest, DelayedCallbackRunsOnceAndStopsItsTimer) {
    ASSERT_NE(Modeless(L"dlg_test"), nullptr);
    struct TickHandler : CDuiHandler {
        std::vector<std::string> ticks;
        void OnTimer(UINT, const CString& name) override {
            ticks.push_back(platform::ToUtf8(name.GetString()));
        }
    };
    auto* handler = new TickHandler();
    DuiSystem::AddDuiHandler(handler);
    const UINT delayed = DuiSystem::AddDuiTimer(100, L"delayed", 1);
    const UINT plain = DuiSystem::AddDuiTimer(150, L"plain", 1);
    ASSERT_NE(delayed, 0u);
    ASSERT_NE(plain, 0u);
    int runs = 0;
    // The callback is stored under the timer's id, so the timer has to exist first, and the time
    // must not advance before this line.
    handler->SetDelayCallback(delayed, [&runs] { ++runs; });
    handler->OnDelayTimer(plain);  // no callback stored: the timer keeps running
    Display().AdvanceTime(350);
    DuiSystem::RemoveDuiTimer(plain);
    EXPECT_EQ(runs, 1);
    // The delayed timer fires at 100 ms, runs its callback and stops, otherwise it would fire
    // again at 200 and 300. The plain one fires at 150 and 300 within the 350 ms.
    EXPECT_EQ(handler->ticks, (std::vector<std::string>{"delayed", "plain", "plain"}));
}

TEST_F(DlgBaseUiTest, HandlerFindsControlsAndTheirDialogFromItsObject) {
    CDlgBase* dialog = Modeless(L"dlg_test");
    ASSERT_NE(dialog, nullptr);
    CDuiHandler handler;
    EXPECT_EQ(handler.FindControl(L"ok"), nullptr);  // not attached yet
    EXPECT_EQ(handler.GetControlDialog(902), nullptr);
    // The handler searches from the object set here; before this line it has nowhere to look, and
    // both lookups above give null.
    handler.SetDuiObject(dialog);
    ASSERT_NE(handler.FindControl(L"ok"), nullptr);
    EXPECT_EQ(handler.FindControl(L"ok"), dialog->GetControl(L"ok"));
    EXPECT_EQ(handler.FindControl(L"nothing"), nullptr);
    // 902 is the close button in the base list, so the search by id covers that list as well. The
    // cast makes both pointers the same interface type for the comparison.
    EXPECT_EQ(handler.GetControlDialog(902), static_cast<IDuiDialog*>(dialog));
    EXPECT_EQ(handler.GetControlDialog(4711), nullptr);
}

TEST_F(DlgBaseUiTest, VersionGatesHideTheirWholeSubtree) {
    auto versions = CSingletonManager::GetInstance<CVersionControl>();
    // The keys live in a singleton shared by the whole process, so they are saved here and put
    // back after the walk.
    const auto saved = versions->m_setKeys;
    versions->m_setKeys = {L"on"};
    DuiXmlDocument document;
    ASSERT_TRUE(
        document.LoadText(LR"(<body>
        <a/>
        <version_ctrl version="on"><b/><version_ctrl version="off"><c/></version_ctrl><d/></version_ctrl>
        <version_ctrl version="off"><e/><version_ctrl version="on"><f/></version_ctrl></version_ctrl>
        <version_ctrl><g/></version_ctrl>
        <h/>
    </body>)"));
    std::wstring seen;
    DuiSystem::ForEachXmlChild(document.Child(L"body"), [&seen](DuiXmlNode node) { seen += node.Name(); });
    versions->m_setKeys = saved;
    // Open gates are transparent: their children are visited in place, in document order. The
    // "off" gate inside the "on" gate drops c but not d. The outer "off" gate drops f although the
    // gate around f is open, and a gate without a version counts as closed, dropping g.
    EXPECT_EQ(seen, L"abdh");
}

TEST_F(DlgBaseUiTest, ResourceFilesAreFoundOnDiskBeforeThePackage) {
    EXPECT_EQ(DuiSystem::FindResourceFile(L"xml\\dlg_test.xml"), 1);
    EXPECT_EQ(DuiSystem::FindResourceFile(L"missing.png"), 0);
}

TEST_F(DlgBaseUiTest, DestroyedDialogLeavesTheShownSets) {
    CDlgBase* dialog = Modeless(Inline(L"<dlg width=\"10\" height=\"10\" func=\"function_dlg\"/>"));
    ASSERT_NE(dialog, nullptr);
    // 13 is 1101 in binary, so this one word sets three flags.
    EXPECT_EQ(dialog->GetFuncFlags(), 13);
    DuiSystem::RegisterShownWindow(dialog);
    EXPECT_EQ(DuiSystem::GetAmountLimitCount(), 1);
    EXPECT_EQ(DuiSystem::GetAutoOffsetWindows().size(), 1u);
    EXPECT_EQ(DuiSystem::GetCustomSaveWindows().size(), 1u);
    // Removing the dialog has to take it out of all three sets, or they would keep a pointer to a
    // window that is gone.
    DuiSystem::RemoveDuiDialog(dialog);
    EXPECT_EQ(DuiSystem::GetAmountLimitCount(), 0);
    EXPECT_TRUE(DuiSystem::GetAutoOffsetWindows().empty());
    EXPECT_TRUE(DuiSystem::GetCustomSaveWindows().empty());
}

}  // namespace

namespace {

TEST_F(DlgBaseUiTest, EventsWithoutAHandlerUpTheTreeReachTheGlobalHandlers) {
    CDlgBase* dialog = Modeless(L"dlg_test");
    auto* global = new RecordingHandler();
    DuiSystem::AddDuiHandler(global);
    CControlBase* ok = dialog->GetControl(L"ok");
    // Raised on the control directly, without mouse input. No handler is attached to the button or
    // to the dialog above it, so the event ends at the global ones.
    ok->OnControlEvent(static_cast<UINT>(ok->GetID()), MSG_BUTTON_UP, 3, 4);
    ASSERT_EQ(global->events.size(), 1u);
    EXPECT_EQ(global->events[0].name, L"ok");
    EXPECT_EQ(global->events[0].wParam, 3u);
    // A handler on the dialog takes it first: the global ones see nothing.
    RecordingHandler near;
    dialog->SetDuiHandler(&near);
    ok->OnControlEvent(static_cast<UINT>(ok->GetID()), MSG_BUTTON_UP, 0, 0);
    EXPECT_EQ(near.events.size(), 1u);
    // Still the one event from before the nearer handler was attached.
    EXPECT_EQ(global->events.size(), 1u);
}

}  // namespace

namespace {

TEST_F(DlgBaseUiTest, TrayIconBelongsToTheMainDialog) {
    EXPECT_FALSE(m_ui->InitTray(nullptr, L"", L"", L""));  // no main dialog yet
    CDlgBase* main = Modeless(L"dlg_test");
    RecordingHandler menuHandler;
    const std::wstring longTip(200, L'x');
    // This fixture's index has no "menu_tray", yet the call succeeds: the menu name is only stored
    // here, not loaded.
    ASSERT_TRUE(m_ui->InitTray(&menuHandler, L"", longTip.c_str(), L"menu_tray"));
    EXPECT_EQ(main->GetTrayHandler(), &menuHandler);
    EXPECT_EQ(main->GetTrayMenuName(), CString(L"menu_tray"));
    const auto icons = platform::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].window, main->GetSafeHwnd());
    EXPECT_EQ(icons[0].callbackMessage, static_cast<UINT>(MSG_DLG_TRAY_NOTIFY));
    EXPECT_NE(icons[0].icon, nullptr);
    // The tip of 200 characters is cut to 127, because the notification structure holds 128
    // including the terminating null.
    EXPECT_EQ(icons[0].tip.size(), 127u);
}

}  // namespace

namespace {

TEST_F(DlgBaseUiTest, UnregisteringAControlsHandlersDeletesTheRegisteredOnes) {
    CDlgBase* dialog = Modeless(L"dlg_test");
    int deleted = 0;
    auto* registered = new CountingHandler(&deleted);
    ASSERT_TRUE(DuiSystem::RegisterDuiHandler(dialog, registered, L"panel", FALSE));
    CountingHandler own(&deleted);  // attached, never registered: its owner keeps it
    dialog->GetControl(L"ok")->SetDuiHandler(&own);
    dialog->GetControl(L"panel")->UnregisterHandlers();
    dialog->GetControl(L"ok")->UnregisterHandlers();
    // Only the registered handler was deleted. The local one was just detached, and adds to the
    // count when it goes out of scope, after this check.
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(DuiSystem::IsDuiHandlerRegistered(registered));
    EXPECT_EQ(dialog->GetControl(L"ok")->GetDuiHandler(), nullptr);
}

}  // namespace
