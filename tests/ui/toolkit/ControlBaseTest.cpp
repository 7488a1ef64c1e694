/*
 * Checks the base behaviour of toolkit controls without a real window: a TestDialog acts as the
 * parent and records endings, repaints and focus, while a RecordingHandler collects the events
 * raised. Most tests build a small tree, from XML or by hand, call a control directly and compare
 * what reached the dialog or the handler. The position tests turn attribute texts into rectangles
 * inside a 400 by 300 parent. The factory tests work on the shared DuiSystem and, in one case, the
 * shared program log, so they release or restore these before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "../../support/ControlTestDoubles.h"
#include "../../support/ScratchFolder.h"
#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "platform/string/Encoding.h"
#include "platform/window/WinUser.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::RecordingHandler;
using testsupport::TestDialog;
using testsupport::TestButton;
using testsupport::TestPanel;

namespace {

// Has the same tag as TestButton, because it inherits GetClassNameStatic. The factory tests use it
// as an application record that competes with the built-in "button".
class AppButton : public TestButton {
public:
    using TestButton::TestButton;
};


RECT Rect(CControlBase* c) { return c->GetRect(); }

::testing::AssertionResult RectIs(const RECT& r, int l, int t, int rr, int b) {
    if (r.left == l && r.top == t && r.right == rr && r.bottom == b) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom
                                         << ")";
}

}  // namespace

// Items are left, top, right and bottom. A plain number counts from the near edge, a negative one
// from the far edge (-10 gives 400 - 10 = 390), % takes a share of the parent and | counts from
// its centre (|-50 gives 200 - 50 = 150). "-0" is the far edge itself. %150 stops at 400, and a
// left of 200 beyond a right of 100 empties the whole rectangle.
TEST(ControlBaseTest, PositionTextsResolveAgainstTheParent) {
    struct Case {
        const wchar_t* pos;
        int l, t, r, b;
    } cases[] = {
        {L"10,20,-10,-20", 10, 20, 390, 280},      {L"%25,%50,%75,%100", 100, 150, 300, 300},
        {L"|-50,|-20,|50,|20", 150, 130, 250, 170}, {L"%50,0,%25,-0", 0, 0, 0, 0},
        {L"%150,0,-0,-0", 400, 0, 400, 300},
    };
    TestDialog dialog;
    dialog.SetRect(0, 0, 400, 300);
    for (const Case& c : cases) {
        CControlBase control(nullptr, &dialog);
        control.SetAttribute(L"pos", c.pos, TRUE);
        EXPECT_TRUE(RectIs(Rect(&control), c.l, c.t, c.r, c.b)) << CString(c.pos).GetString();
    }
    // With only two items in pos, the size attributes supply the far corner: 10 + 50% of 400 = 210
    // and 10 + 30 = 40.
    CControlBase sized(nullptr, &dialog);
    sized.SetAttribute(L"width", L"%50", TRUE);
    sized.SetAttribute(L"height", L"30", TRUE);
    sized.SetAttribute(L"pos", L"10,10", TRUE);
    EXPECT_TRUE(RectIs(Rect(&sized), 10, 10, 210, 40));
    CControlBase three(nullptr, &dialog);
    three.SetAttribute(L"pos", L"10,10", TRUE);
    // Three items are no valid position: the rectangle stays as it was, but the text is stored all
    // the same, so GetPosText and GetRect can disagree.
    EXPECT_EQ(three.SetAttribute(L"pos", L"1,2,3", FALSE), 0);
    EXPECT_TRUE(RectIs(Rect(&three), 10, 10, 10, 10));
    EXPECT_EQ(three.GetPosText(), CString(L"1,2,3"));
}

TEST(ControlBaseTest, PositionItemsBeyondTheIntRangeAreHeld) {
    // Items far past any screen come out at the coordinate bound (2^24), on
    // the side they point to, instead of wrapping through the int range.
    constexpr int kBound = 1 << 24;
    // The bound applies to the offset and again to the sum. For "|-1e12,0,|1e12,10" the centre is
    // 200: the left offset is held at -2^24 and gives 200 - 2^24, while 200 + 2^24 on the right is
    // cut back to 2^24. An item that is not a number counts as 0.
    struct Case {
        const wchar_t* pos;
        int l, t, r, b;
    } cases[] = {
        {L"0,0,1e10,1e10", 0, 0, kBound, kBound},
        {L"0,0,%1e9,%1e9", 0, 0, 400, 300},  // percents still stop at the far edge
        {L"-1e10,-1e10,-0,-0", 400 - kBound, 300 - kBound, 400, 300},
        {L"|-1e12,0,|1e12,10", 200 - kBound, 0, kBound, 10},
        {L"%--1e9,0,-0,-0", -kBound, 0, 400, 300},
        {L"0,0,1e39,10", 0, 0, kBound, 10},  // infinity
        {L"nan,0,10,10", 0, 0, 10, 10},
    };
    TestDialog dialog;
    dialog.SetRect(0, 0, 400, 300);
    for (const Case& c : cases) {
        CControlBase control(nullptr, &dialog);
        control.SetAttribute(L"pos", c.pos, TRUE);
        EXPECT_TRUE(RectIs(Rect(&control), c.l, c.t, c.r, c.b)) << CString(c.pos).GetString();
    }
    // Sizes too: a fixed or percent width of any size added to a position.
    struct SizeCase {
        const wchar_t* width;
        const wchar_t* pos;
        int l, t, r, b;
    } sizes[] = {
        {L"2147483647", L"10,10", 10, 10, kBound, 10},
        {L"2147483647", L"10,10,20,20", 10, 10, kBound, 20},
        {L"%1e300", L"10,10", 10, 10, kBound, 10},
        {L"-2147483647", L"10,10,20,20", 0, 0, 0, 0},  // a negative width empties the control
    };
    // The width is set before pos, as pos is what computes the rectangle. In the second row the
    // width wins over the third item, so the right side is the bound and not 20; the bottom stays
    // 20 because no height was given.
    for (const SizeCase& c : sizes) {
        CControlBase control(nullptr, &dialog);
        control.SetAttribute(L"width", c.width, TRUE);
        control.SetAttribute(L"pos", c.pos, TRUE);
        EXPECT_TRUE(RectIs(Rect(&control), c.l, c.t, c.r, c.b)) << CString(c.width).GetString();
    }
}

TEST(ControlBaseTest, ControlCounterWrapsAndBooleanAttributesKeepTheirCase) {
    // Automatic IDs run up to 20000 and start again at 10000. An ID given in the constructor does
    // not use up a number, so the control made after 77 gets 10001.
    CControlBase::ResetControlCounter(20000);
    CControlBase last(nullptr, nullptr);
    CControlBase wrapped(nullptr, nullptr);
    CControlBase longForm(nullptr, nullptr, 77, 0, 0, 1, 1);
    CControlBase next(nullptr, nullptr);
    EXPECT_EQ(last.GetID(), 20000);
    EXPECT_EQ(wrapped.GetID(), 10000);
    EXPECT_EQ(longForm.GetID(), 77);
    EXPECT_EQ(next.GetID(), 10001);

    CControlBase c(nullptr, nullptr);
    // The two attributes read their values differently: show takes "2" as on and the upper-case
    // word as off, while disable accepts "1" but not the word "true".
    c.SetAttribute(L"show", L"TRUE", TRUE);
    EXPECT_FALSE(c.GetVisible());
    c.SetAttribute(L"show", L"2", TRUE);
    EXPECT_TRUE(c.GetVisible());
    c.SetAttribute(L"disable", L"true", TRUE);
    EXPECT_FALSE(c.GetDisable());
    c.SetAttribute(L"disable", L"1", TRUE);
    EXPECT_TRUE(c.GetDisable());
    // An empty message list is refused just like an unknown attribute name.
    EXPECT_EQ(c.SetAttribute(L"duimsg", L"", TRUE), E_FAIL);
    EXPECT_EQ(c.SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
}

// The whole modifier word must equal that of the shortcut. The values match OR-ed virtual key
// codes: Ctrl is 0x11, Alt 0x12 and Shift 0x10. Alt turns 0x11 into 0x13 and breaks the match, but
// Shift adds no new bit to 0x11, so Ctrl+Shift+S fires the same shortcut as Ctrl+S.
TEST(ControlBaseTest, ShortcutComparesTheOredModifierWord) {
    TestDialog dialog;
    RecordingHandler handler;
    dialog.SetDuiHandler(&handler);
    dialog.LoadLayout(LR"(<layout><button name="save" shortcut="CTRL+S" pos="0,0,10,10"/></layout>)");
    CControlBase* save = dialog.Find(L"save");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->OnKeyDown('S', 1, DuiModifierWord(true, true, false)));  // Ctrl+Alt+S: 0x13
    EXPECT_FALSE(save->OnKeyDown('S', 1, DuiModifierWord(false, false, false)));
    EXPECT_TRUE(handler.events.empty());
    EXPECT_TRUE(save->OnKeyDown('S', 1, DuiModifierWord(true, false, true)));  // Ctrl+Shift+S: 0x11
    EXPECT_TRUE(save->OnKeyDown('S', 1, DuiModifierWord(true, false, false)));
    // Each of the two accepted keys raises message 1 and then 2, as a mouse click would; the
    // refused keys raise nothing.
    EXPECT_EQ(handler.Messages(), (std::vector<UINT>{1, 2, 1, 2}));
    EXPECT_EQ(handler.events[0].name, L"save");
}

// The duimsg attribute asks for the reports. Both keys reach the handler, as 13 and 20, but only
// the key-down call returns TRUE, so a caller cannot tell from the result of OnKeyUp whether the
// key was reported.
TEST(ControlBaseTest, KeysNobodyTakesAreReportedWhenAsked) {
    TestDialog dialog;
    RecordingHandler handler;
    dialog.SetDuiHandler(&handler);
    dialog.LoadLayout(LR"(<layout><div name="p" duimsg="keydown|keyup" pos="0,0,10,10"/></layout>)");
    CControlBase* panel = dialog.Find(L"p");
    EXPECT_TRUE(panel->OnKeyDown('A', 1, 0));
    EXPECT_FALSE(panel->OnKeyUp('A', 1, 0));
    EXPECT_EQ(handler.Messages(), (std::vector<UINT>{13, 20}));
    EXPECT_EQ(handler.events[0].wParam, static_cast<WPARAM>('A'));
}

// An event climbs the parents until it meets a handler. From "buy" it passes inner and outer,
// which have none, and reaches the dialog; from "sell" it stops at "other", so the dialog sees one
// event only.
TEST(ControlBaseTest, EventsReachTheNearestHandlerWithTheRaisingControl) {
    TestDialog dialog;
    RecordingHandler dialogHandler;
    RecordingHandler panelHandler;
    dialog.SetDuiHandler(&dialogHandler);
    dialog.LoadLayout(LR"(<layout>
        <div name="outer" pos="0,0,100,100"><div name="inner" pos="0,0,100,100">
            <button name="buy" id="501" pos="10,10,50,30"/></div></div>
        <div name="other" pos="0,100,100,200"><button name="sell" pos="10,110,50,130"/></div>
    </layout>)");
    dialog.Find(L"other")->SetDuiHandler(&panelHandler);
    dialog.Find(L"buy")->OnControlEvent(501, 2, 0, 0);
    dialog.Find(L"sell")->OnControlEvent(0, 2, 0, 0);
    ASSERT_EQ(dialogHandler.events.size(), 1u);
    EXPECT_EQ(dialogHandler.events[0].id, 501u);
    EXPECT_EQ(dialogHandler.events[0].name, L"buy");
    ASSERT_EQ(panelHandler.events.size(), 1u);
    EXPECT_EQ(panelHandler.events[0].name, L"sell");
    // SetDuiHandler also ties the handler back to the object it was set on.
    EXPECT_EQ(panelHandler.GetDuiObject(), dialog.Find(L"other"));
}

// A button is reserved by its name or by its ID, as with 911, which has no name and ends the
// dialog with "cancel".
TEST(ControlBaseTest, ReservedButtonsEndTheDialogOnClickOnly) {
    TestDialog dialog;
    RecordingHandler handler;
    dialog.SetDuiHandler(&handler);
    dialog.LoadLayout(LR"(<layout><button name="button.ok" pos="0,0,10,10"/><button id="911" pos="20,0,30,10"/>
        <button name="button.no" pos="40,0,50,10"/></layout>)");
    for (CControlBase* c : dialog.Controls()) {
        // Message 1 must do nothing here. If it ended the dialog too, there would be six endings
        // instead of three.
        c->OnControlEvent(c->GetID(), 1, 0, 0);
        c->OnControlEvent(c->GetID(), 2, 0, 0);
    }
    EXPECT_EQ(dialog.endings, (std::vector<std::wstring>{L"ok", L"cancel", L"no"}));
    // The handler gets neither message of a reserved button.
    EXPECT_TRUE(handler.events.empty());
}

// Only a and e can be stops: b has no tabstop, c is disabled and d is hidden. With two stops left,
// next and previous both lead from one to the other, wrapping at the ends.
TEST(ControlBaseTest, TabOrderWrapsAndSkipsHiddenAndDisabledStops) {
    TestDialog dialog;
    dialog.LoadLayout(LR"(<layout><div name="p" pos="0,0,100,100">
        <button name="a" tabstop="1" pos="0,0,10,10"/><button name="b" pos="0,10,10,20"/>
        <button name="c" tabstop="1" disable="1" pos="0,20,10,30"/><button name="d" tabstop="1" show="0"/>
        <button name="e" tabstop="1" pos="0,40,10,50"/></div>
        <div name="none" pos="0,0,10,10"><button pos="0,0,5,5"/></div></layout>)");
    CControlBase* p = dialog.Find(L"p");
    CControlBase* a = dialog.Find(L"a");
    CControlBase* e = dialog.Find(L"e");
    EXPECT_EQ(p->GetNextTabControl(a), e);
    EXPECT_EQ(p->GetNextTabControl(e), a);
    EXPECT_EQ(p->GetPrevTabControl(e), a);
    EXPECT_EQ(p->GetPrevTabControl(a), e);
    // A container without stops must answer null and not search in circles.
    EXPECT_EQ(dialog.Find(L"none")->GetNextTabControl(nullptr), nullptr);
}

TEST(ControlBaseTest, HiddenChildrenAreNotDrawnAndRepaintsCoverOldAndNewPlace) {
    struct Painted : CControlBase {
        Painted(std::vector<int>* log, int id, CDuiObject* parent)
            : CControlBase(nullptr, parent, id, 0, 0, 10, 10), m_log(log) {}
        // Logs the ID instead of painting, so the list gives the order of drawing.
        void DrawControl(CDC&, CRect) override { m_log->push_back(GetID()); }
        std::vector<int>* m_log;
    };
    TestDialog dialog;
    std::vector<int> drawn;
    auto* root = new Painted(&drawn, 100, &dialog);
    // Has the ID 2 of a scroll bar and is added first, so that its place at the end of the drawing
    // order can only come from the special treatment and not from the order of adding.
    auto* scroll = new Painted(&drawn, 2, root);
    auto* hidden = new Painted(&drawn, 101, root);
    auto* grandchild = new Painted(&drawn, 102, hidden);
    auto* shown = new Painted(&drawn, 103, root);
    root->AddControl(scroll);
    root->AddControl(hidden);
    hidden->AddControl(grandchild);
    root->AddControl(shown);
    hidden->SetVisible(FALSE);
    CDC dc;
    root->Draw(dc, CRect(0, 0, 100, 100));
    EXPECT_EQ(drawn, (std::vector<int>{100, 103, 2}));  // scroll bars last
    drawn.clear();
    // A hidden control draws nothing even when it is called directly, not just when its parent
    // skips it.
    hidden->Draw(dc, CRect(0, 0, 100, 100));
    EXPECT_TRUE(drawn.empty());

    // Drops the repaints recorded during the set-up, so that the count below belongs to SetRect
    // alone.
    dialog.repaints.clear();
    root->SetRect(50, 50, 60, 60);
    ASSERT_EQ(dialog.repaints.size(), 1u);
    // One rectangle covers both places: the old 0,0,10,10 and the new 50,50,60,60 join to
    // 0,0,60,60. Without the old part, the control's former picture would remain on the screen.
    EXPECT_TRUE(RectIs(dialog.repaints[0], 0, 0, 60, 60));
    root->SetUpdate(TRUE);
    // The flag goes down the whole tree, also through the hidden child in between.
    EXPECT_TRUE(grandchild->GetUpdate());
    root->SetUpdate(FALSE);
    EXPECT_FALSE(grandchild->GetUpdate());
    delete root;
}

// The dialog keeps a bare pointer to its focus control, so removal has to clear it or the dialog
// would go on pointing at a control that has left the tree. A second removal finds nothing and
// returns 0.
TEST(ControlBaseTest, RemovingTheFocusControlClearsTheDialogFocus) {
    TestDialog dialog;
    dialog.LoadLayout(LR"(<layout><div name="p" pos="0,0,100,100"><button name="x" pos="0,0,5,5"/></div></layout>)");
    CControlBase* x = dialog.Find(L"x");
    dialog.focus = x;
    EXPECT_TRUE(x->IsFocusControl());
    auto* p = dialog.Find(L"p");
    EXPECT_EQ(p->RemoveControl(x), 1);
    EXPECT_EQ(dialog.focus, nullptr);
    EXPECT_EQ(p->RemoveControl(x), 0);
}

TEST(ControlBaseTest, FactoryCreatesRegisteredTagsOnlyAndInOrder) {
    DuiSystem* system = DuiSystem::Instance();
    TestDialog dialog;
    CControlBase* button = DuiSystem::CreateControlByName(L"button", nullptr, &dialog);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->GetClassName(), L"button");
    EXPECT_NE(dynamic_cast<TestButton*>(button), nullptr);
    delete button;
    CControlBase* panel = DuiSystem::CreateControlByName(L"div", nullptr, &dialog);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetClassName(), L"div");
    delete panel;
    // Tags must match exactly: another case, a trailing space, a shortened tag or an empty one
    // creates nothing.
    for (const wchar_t* tag : {L"Button", L"button ", L"butto", L"scroll", L"edits", L""}) {
        EXPECT_EQ(DuiSystem::CreateControlByName(tag, nullptr, &dialog), nullptr) << tag;
    }

    const std::size_t count = system->GetControlFactoryCount();
    auto* appRecord = new DuiControlFactory{&AppButton::GetClassNameStatic, &DuiCreateByName<AppButton>, nullptr};
    system->AddControlFactory(appRecord);
    // Adding the same record twice counts once, so the total rises by one only.
    system->AddControlFactory(appRecord);
    EXPECT_EQ(system->GetControlFactoryCount(), count + 1);
    button = DuiSystem::CreateControlByName(L"button", nullptr, &dialog);
    EXPECT_EQ(dynamic_cast<AppButton*>(button), nullptr);  // the built-in record answers first
    delete button;

    EXPECT_EQ(DuiControlTags(DuiControlTable::Builtin).size(), 38u);
    EXPECT_EQ(DuiControlTags(DuiControlTable::Application).size(), 48u);
    // The "button" tag has a slot, but a claim that brings no function to create the control is
    // refused.
    EXPECT_FALSE(DuiClaimControlSlot(DuiControlTable::Builtin, &AppButton::GetClassNameStatic, nullptr));
    DuiSystem::Release();
}

// Puts a log of its own into the shared registry, lets a factory's release callback throw, and
// then looks for the report in the file written.
TEST(ControlBaseTest, FactoryReleaseThatFailsIsWrittenToTheProgramLog) {
    ScratchFolder folder;
    folder.MakeFolder("Log");
    CSingletonManager* registry = CSingletonManager::Instance();
    const std::shared_ptr<CLog_File> saved = registry->m_spLog;
    registry->m_spLog = std::make_shared<CLog_File>();
    const CString base(platform::FromUtf8(folder.Path()).c_str());
    ASSERT_EQ(registry->m_spLog->Init(base, base + L"\\Log"), 1);

    DuiSystem::Instance()->AddControlFactory(new DuiControlFactory{&AppButton::GetClassNameStatic,
                                                                   &DuiCreateByName<AppButton>,
                                                                   [] { throw std::runtime_error("gone"); }});
    // The exception must be caught inside Release and turned into a log line; if it came through,
    // the saved log would not be put back.
    DuiSystem::Release();
    // The log is stopped before its files are read, so that the text is complete on disk.
    registry->m_spLog->Stop();
    registry->m_spLog = saved;

    std::wstring text;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Native("Log"))) {
        if (entry.path().filename().string().find("_msg.LOG") == std::string::npos)
            continue;
        const std::string bytes = folder.ReadFile("Log/" + entry.path().filename().string());
        // The file is UTF-16 text; the first two bytes are its byte order mark and are skipped
        // before decoding.
        text += platform::FromUtf16LeBytes(bytes.data() + 2, bytes.size() - 2);
    }
    EXPECT_NE(text.find(L"W = ReleaseDuiControl() failed! DuiObject ClassName = button"), std::wstring::npos)
        << platform::ToUtf8(text);
}

// A timer ID without a callback is ignored. ID 5 runs its callback the first time and forgets it,
// so the second call leaves the count at 1.
TEST(ControlBaseTest, HandlerDelayCallbacksRunOnce) {
    CDuiHandler handler;
    int runs = 0;
    handler.SetDelayCallback(5, [&] { ++runs; });
    handler.OnDelayTimer(6);
    handler.OnDelayTimer(5);
    handler.OnDelayTimer(5);
    EXPECT_EQ(runs, 1);
    RECT rc{};
    CDuiHandler& base = handler;  // through the virtual interface
    // The rectangle starts as zeros, so the -1 values prove that the call filled it in; it also
    // returns the pointer it was given.
    EXPECT_EQ(base.GetDefaultRect(&rc), &rc);
    EXPECT_TRUE(RectIs(rc, -1, -1, -1, -1));
    CControlBase c(nullptr, nullptr);
    EXPECT_EQ(c.SetDuiHandler(nullptr), 0);
}
