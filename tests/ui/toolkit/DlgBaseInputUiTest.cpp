// The dialog's input: the hot control under the pointer, the capture while a
// button is held, window drag, activation by click, the wheel, keys and tab
// order, tooltips and the changes that re-run the pointer logic. Dialogs are
// made from inline layouts with the toolkit's own creation call and driven
// through the headless display.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "platform/window/CommCtrl.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/IDuiDialogBuilder.h"

namespace {

// A dialog that counts the messages by which the system would close it.
class ClosingWatchDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;
    // Only counts and then passes every message on, so the dialog behaves as it would without the
    // watch.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SYSCOMMAND || message == WM_CLOSE) {
            ++closeRequests;
        }
        return CDlgBase::WindowProc(message, wParam, lParam);
    }
    int closeRequests = 0;
};

// Installed by the fixture so that the toolkit's own creation call yields ClosingWatchDialog
// objects. Make relies on this for its cast.
class WatchBuilder : public IDuiDialogBuilder {
public:
    CDlgBase* CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString&,
                              const CString&) override {
        return new ClosingWatchDialog(templateId, parent, activate);
    }
};

// A control that records what the dialog hands it and answers as told.
class Probe : public CControlBase {
public:
    // The dialog must have its window already. The log belongs to the fixture and is shared by the
    // probes of a test, so its entries show the order in which different controls were asked.
    Probe(CDlgBase* dialog, const wchar_t* name, const wchar_t* pos, std::vector<std::string>* log)
        : CControlBase(dialog->GetSafeHwnd(), dialog), m_log(log) {
        SetAttribute(L"name", name, TRUE);
        SetAttribute(L"pos", pos, TRUE);
        m_tag = platform::ToUtf8(name);
    }
    // Counts and then lets the base class work as usual, so a probe still behaves as a control
    // under the pointer.
    BOOL OnMouseMove(UINT flags, CPoint point) override {
        ++moves;
        return CControlBase::OnMouseMove(flags, point);
    }
    BOOL OnScroll(BOOL, UINT direction, CPoint, UINT steps) override {
        // Written before the answer is given, so the log also shows the controls that were asked
        // and refused. An entry reads tag, "wheel", direction, magnitude.
        m_log->push_back(m_tag + ":wheel:" + std::to_string(direction) + ":" + std::to_string(steps));
        return takesWheel;
    }
    BOOL OnKeyDown(UINT key, UINT, UINT modifier) override {
        // An entry holds the key and then the modifier word, both in decimal: "p:key:83:16" is S
        // with Shift held.
        m_log->push_back(m_tag + ":key:" + std::to_string(key) + ":" + std::to_string(modifier));
        return takesKeys;
    }
    BOOL OnLButtonUp(UINT flags, CPoint point) override {
        m_log->push_back(m_tag + ":up");
        return CControlBase::OnLButtonUp(flags, point);
    }

    int moves = 0;
    BOOL takesWheel = FALSE;
    BOOL takesKeys = FALSE;

private:
    std::vector<std::string>* m_log;
    std::string m_tag;
};

// A child of the given class, for the system bar's button test.
class ClassedChild : public CControlBase {
public:
    ClassedChild(CControlBase* parent, const wchar_t* className, RECT rc)
        : CControlBase(parent->GetControlHWND(), parent), m_class(className) {
        // Sets the rectangle through CDuiObject directly, with the given numbers and no "pos" text
        // to work out.
        CDuiObject::SetRect(rc.left, rc.top, rc.right, rc.bottom);
    }
    // Answers to the given class name in addition to those of the base class, so the dialog takes
    // the child for a button or an edit field.
    BOOL IsClassName(LPCTSTR name) override { return m_class == name || CControlBase::IsClassName(name); }

private:
    CString m_class;
};

// Gives each test a new toolkit and a dialog builder of its own, and keeps the dialogs from Make
// in m_dialogs for removal at the end. A test that removes a dialog itself must also take it off
// that list, or TearDown would remove it a second time.
class DlgBaseInputUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The earlier toolkit has to go before the new one is made. The builder is swapped only
        // afterwards, so the swap applies to the toolkit that is live during the test.
        DuiSystem::Release();
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");  // becomes the live toolkit
        m_savedBuilder = DuiSystem::GetDialogBuilder();
        DuiSystem::SetDialogBuilder(&m_builder);
    }
    void TearDown() override {
        // Dialogs go first, while the toolkit and the test's builder are still in place.
        for (CDlgBase* dialog : m_dialogs) {
            DuiSystem::RemoveDuiDialog(dialog);
        }
        m_dialogs.clear();
        DuiSystem::SetDialogBuilder(m_savedBuilder);
        DuiSystem::Release();
        HeadlessTest::TearDown();
    }

    // A 400 x 300 modeless dialog at (100, 100) of the screen.
    ClosingWatchDialog* Make(const std::wstring& body, const std::wstring& base = L"", int activate = 1,
                             const std::wstring& attributes = L"") {
        // The parts are pasted in unescaped; the attributes land inside the opening dlg tag, for
        // example wnd-drag="0".
        const std::wstring xml = L"<?xml version=\"1.0\"?><dlg width=\"400\" height=\"300\" " + attributes +
                                 L"><base>" + base + L"</base><body>" + body + L"</body></dlg>";
        CDlgBase* dialog =
            DuiSystem::CreateDuiDialog(CString(xml.c_str()), nullptr, L"quote", FALSE, 0, FALSE, activate);
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr) {
            return nullptr;
        }
        // Recorded before anything else is done with the dialog, so it is cleaned up even if the
        // test stops early.
        m_dialogs.push_back(dialog);
        // SWP_NOSIZE makes the two zeros for the size count for nothing, and SWP_NOACTIVATE leaves
        // the active window alone.
        dialog->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Display().RunUntilIdle();
        return static_cast<ClosingWatchDialog*>(dialog);
    }
    // The tests think in client coordinates of the dialog, while the display takes screen
    // coordinates.
    static POINT Screen(CDlgBase* dialog, int x, int y) {
        POINT point{x, y};
        ::ClientToScreen(dialog->GetSafeHwnd(), &point);
        return point;
    }
    static CRect WindowRect(CDlgBase* dialog) {
        CRect rect;
        ::GetWindowRect(dialog->GetSafeHwnd(), &rect);
        return rect;
    }
    Probe* AddProbe(CDlgBase* dialog, std::vector<CControlBase*>& list, const wchar_t* name,
                    const wchar_t* pos) {
        auto* probe = new Probe(dialog, name, pos, &m_log);
        // Appended last, so among overlapping controls of the same list the probe is the later
        // one.
        list.push_back(probe);
        return probe;
    }

    WatchBuilder m_builder;
    IDuiDialogBuilder* m_savedBuilder = nullptr;
    std::vector<CDlgBase*> m_dialogs;
    std::vector<std::string> m_log;
};

// The tooltip window of a dialog.
HWND TooltipOf(HWND dialog) {
    // Carries the owner in and the result out through the single LPARAM, since a callback for
    // EnumWindows can't capture anything.
    struct Search {
        HWND owner;
        HWND found;
    } search{dialog, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t className[64] = {};
            GetClassNameW(hwnd, className, 64);
            // Several dialogs may each have a tooltip window, so the class alone isn't enough and
            // the owner must match too. Returning FALSE ends the search; without a match the
            // result stays null.
            if (std::wstring(className) == TOOLTIPS_CLASSW && GetWindow(hwnd, GW_OWNER) == s->owner) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring WindowText(HWND hwnd) {
    wchar_t text[128] = {};
    GetWindowTextW(hwnd, text, 128);
    return text;
}

// Tests depend on this geometry: a and b overlap from (100,100) to (200,200), (50,60) lies in a
// alone, (250,230) in b alone, and (350,280) is free. Moving a button means checking those points
// again.
constexpr const wchar_t* kOverlapBody =
    LR"(
    <button name="under" pos="10,0,100,30"/>
    <button name="a" pos="10,40,200,200"/>
    <button name="b" pos="100,100,300,250"/>
    <button name="mute" pos="320,40,390,90" response="0"/>)";
constexpr const wchar_t* kTitleBase = LR"(<button name="title" pos="0,0,400,30"/>)";

TEST_F(DlgBaseInputUiTest, HotControlIsTheLastResponsiveBodyControlUnlessABaseControlIsThere) {
    CDlgBase* dialog = Make(kOverlapBody, kTitleBase);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int x, y;
        const wchar_t* hot;  // null: none
    } cases[] = {
        {150, 150, L"b"},     // a and b overlap: the later one wins
        {50, 60, L"a"},       //
        {50, 15, L"title"},   // the base control hides "under"
        {350, 60, nullptr},   // no "response"
        {350, 280, nullptr},  // nothing there
    };
    for (const Case& c : cases) {
        Display().MoveMouse(Screen(dialog, c.x, c.y));
        CControlBase* hot = dialog->GetHotControl();
        if (c.hot == nullptr) {
            EXPECT_EQ(hot, nullptr) << c.x << "," << c.y;
        } else {
            ASSERT_NE(hot, nullptr) << c.x << "," << c.y;
            EXPECT_EQ(hot->GetName(), CString(c.hot)) << c.x << "," << c.y;
        }
    }
}

TEST_F(DlgBaseInputUiTest, BothListsGetTheMoveUnderABaseControl) {
    CDlgBase* dialog = Make(L"", kTitleBase);
    ASSERT_NE(dialog, nullptr);
    // Lies wholly under the title button, so it can't be hot; only the dispatch to both lists
    // brings it the move.
    Probe* under = AddProbe(dialog, dialog->GetBodyControls(), L"under", L"0,0,100,30");
    Display().MoveMouse(Screen(dialog, 50, 15));
    EXPECT_EQ(dialog->GetHotControl(), dialog->GetBaseControl(L"title"));
    EXPECT_GE(under->moves, 1);
}

TEST_F(DlgBaseInputUiTest, SystemBarPanelAnswersOnlyUpToItsLastButton) {
    struct Case {
        // With buttons, the panel reaches as far as x = 290, the right edge of the "textbtn"
        // child. The child of class "button" from 300 to 340 doesn't extend it, so x = 300 is no
        // longer on the panel.
        const wchar_t* name;
        bool withButtons;
        int x;
        bool hot;
    } cases[] = {
        {L"systembar.pannel", true, 100, true},    // left of the buttons
        {L"systembar.pannel", true, 280, true},    // on the rightmost button
        {L"systembar.pannel", true, 300, false},   // right of the rightmost button
        {L"systembar.pannel", false, 100, false},  // no buttons: nothing answers
        {L"toolbar", false, 300, true},            // any other panel: its whole rectangle
    };
    for (const Case& c : cases) {
        const std::wstring body = std::wstring(L"<div name=\"") + c.name + L"\" pos=\"0,0,400,40\"/>";
        CDlgBase* dialog = Make(body);
        ASSERT_NE(dialog, nullptr);
        CControlBase* panel = dialog->GetControl(c.name);
        ASSERT_NE(panel, nullptr);
        if (c.withButtons) {
            panel->AddControl(new ClassedChild(panel, L"imgbtn", RECT{200, 5, 240, 35}));
            panel->AddControl(new ClassedChild(panel, L"textbtn", RECT{250, 5, 290, 35}));
            panel->AddControl(new ClassedChild(panel, L"button", RECT{300, 5, 340, 35}));
        }
        Display().MoveMouse(Screen(dialog, c.x, 20));
        EXPECT_EQ(dialog->GetHotControl() == panel, c.hot) << platform::ToUtf8(c.name) << " at " << c.x;
        // Removed within the loop so that the next case starts without this dialog in the same
        // place; the list is shortened to match.
        DuiSystem::RemoveDuiDialog(dialog);
        m_dialogs.pop_back();
    }
}

TEST_F(DlgBaseInputUiTest, APressedButtonKeepsTheHotControlAndTheCaptureUntilRelease) {
    CDlgBase* dialog = Make(kOverlapBody);
    ASSERT_NE(dialog, nullptr);
    // Has an empty rectangle and can't be hit, so it gets the release only because it is made the
    // captured control below.
    Probe* thumb = AddProbe(dialog, dialog->GetBaseControls(), L"thumb", L"0,0,0,0");
    CControlBase* a = dialog->GetControl(L"a");
    Display().MoveMouse(Screen(dialog, 50, 60));
    ASSERT_EQ(dialog->GetHotControl(), a);
    Display().PressButton(Screen(dialog, 50, 60));
    EXPECT_EQ(GetCapture(), dialog->GetSafeHwnd());
    EXPECT_EQ(dialog->GetFocusControl(), a);
    dialog->SetCapturedControl(thumb);
    const int movesBefore = thumb->moves;
    // The point lies in b, yet a stays hot while the button is down, and the captured probe goes
    // on getting the moves.
    Display().MoveMouse(Screen(dialog, 250, 230));  // over b, still pressed
    EXPECT_EQ(dialog->GetHotControl(), a);
    EXPECT_GT(thumb->moves, movesBefore);
    Display().ReleaseButton(Screen(dialog, 250, 230));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(dialog->GetHotControl(), nullptr) << "released outside: no longer hot";
    EXPECT_EQ(dialog->GetCapturedControl(), nullptr);
    // The release goes to the captured control and not to b, although the pointer is over b.
    EXPECT_EQ(m_log, std::vector<std::string>{"thumb:up"});
    // The release itself doesn't choose a new hot control; it takes the next move, here by one
    // pixel, for b to become hot.
    Display().MoveMouse(Screen(dialog, 251, 230));
    EXPECT_EQ(dialog->GetHotControl(), dialog->GetControl(L"b"));
}

TEST_F(DlgBaseInputUiTest, DraggingAFreeAreaMovesTheWindow) {
    struct Case {
        // Chooses between two ways of dragging: with 1 the system moves the window from the first
        // pixel, with 0 the dialog moves it itself after a threshold. Hence 3 pixels move it by 3
        // or by 0, and 6 pixels move it by the full 6 in both.
        int activate;
        const wchar_t* attributes;
        int dx;
        int moved;  // how far the window went
    } cases[] = {
        {1, L"", 3, 3},                 // the system moves it at once
        {1, L"", 20, 20},               //
        {0, L"", 3, 0},                 // its own move waits for more than 5 pixels
        {0, L"", 5, 0},                 //
        {0, L"", 6, 6},                 //
        {0, L"", 20, 20},               //
        {0, L"wnd-drag=\"0\"", 20, 0},  // no window drag
        {1, L"wnd-drag=\"0\"", 20, 0},  //
    };
    for (const Case& c : cases) {
        CDlgBase* dialog = Make(kOverlapBody, L"", c.activate, c.attributes);
        ASSERT_NE(dialog, nullptr);
        const CRect start = WindowRect(dialog);
        // A point that no control covers, since a press on a button must not start a drag.
        const POINT press = Screen(dialog, 350, 280);
        Display().MoveMouse(press);
        Display().PressButton(press);
        Display().MoveMouse(POINT{press.x + c.dx, press.y});
        // Measured while the button is still down, to tell a move during the drag from a jump at
        // the release.
        const CRect during = WindowRect(dialog);
        Display().ReleaseButton(POINT{press.x + c.dx, press.y});
        // Moves on by 30 pixels after the release; a drag that hadn't ended would carry the window
        // along.
        Display().MoveMouse(POINT{press.x + c.dx + 30, press.y + 30});
        const CRect after = WindowRect(dialog);
        EXPECT_EQ(during.left - start.left, c.moved) << "activate " << c.activate << " dx " << c.dx;
        EXPECT_EQ(during.top, start.top);
        EXPECT_EQ(during.Width(), start.Width());
        EXPECT_EQ(after, during) << "the drag ends with the release";
        DuiSystem::RemoveDuiDialog(dialog);
        m_dialogs.pop_back();
    }
}

TEST_F(DlgBaseInputUiTest, ADialogWithoutActivationIsNotActivatedByAClick) {
    testsupport::MessageLog log;
    testsupport::TestWindow other("other", &log);
    for (int activate : {0, 1}) {
        CDlgBase* dialog = Make(kOverlapBody, L"", activate);
        ASSERT_NE(dialog, nullptr);
        if (other.Handle() == nullptr) {
            other.Create(WS_POPUP | WS_VISIBLE, 0, RECT{600, 600, 700, 700});
        }
        // Another window has to be active first, or the click couldn't show whether it activates
        // the dialog.
        SetActiveWindow(other.Handle());
        Display().RunUntilIdle();
        ASSERT_EQ(GetActiveWindow(), other.Handle());
        Display().MoveMouse(Screen(dialog, 50, 60));
        Display().Click(Screen(dialog, 50, 60));  // on a button: no window drag
        // Only activation depends on the setting; the focus control inside the dialog is set in
        // both cases.
        EXPECT_EQ(GetActiveWindow() == dialog->GetSafeHwnd(), activate == 1) << "activate " << activate;
        EXPECT_EQ(dialog->GetFocusControl(), dialog->GetControl(L"a"))
            << "the click still reaches the control";
        DuiSystem::RemoveDuiDialog(dialog);
        m_dialogs.pop_back();
    }
}

TEST_F(DlgBaseInputUiTest, WheelNotchesGiveDirectionAndMagnitude) {
    CDlgBase* dialog = Make(L"");
    ASSERT_NE(dialog, nullptr);
    Probe* list = AddProbe(dialog, dialog->GetBodyControls(), L"list", L"0,0,200,200");
    Display().MoveMouse(Screen(dialog, 50, 50));
    ASSERT_EQ(dialog->GetHotControl(), list);
    // Taking the wheel ends the dispatch at the hot control, so each turn leaves one entry.
    // Refused, it would be offered to the same probe again through the body list.
    list->takesWheel = TRUE;
    struct Case {
        int delta;
        const char* seen;  // direction (1 down), magnitude
    } cases[] = {
        {-120, "list:wheel:1:1"}, {-60, "list:wheel:1:0"}, {120, "list:wheel:0:1"}, {240, "list:wheel:0:2"},
        {-360, "list:wheel:1:3"}, {60, "list:wheel:1:0"},  {179, "list:wheel:0:1"}, {-239, "list:wheel:1:1"},
    };
    for (const Case& c : cases) {
        m_log.clear();
        Display().Wheel(Screen(dialog, 50, 50), c.delta);
        EXPECT_EQ(m_log, std::vector<std::string>{c.seen}) << c.delta;
    }
}

TEST_F(DlgBaseInputUiTest, WheelGoesToTheHotControlThenBaseThenBody) {
    CDlgBase* dialog = Make(L"");
    ASSERT_NE(dialog, nullptr);
    Probe* hot = AddProbe(dialog, dialog->GetBodyControls(), L"hot", L"0,0,100,100");
    Probe* base1 = AddProbe(dialog, dialog->GetBaseControls(), L"base1", L"0,0,0,0");
    AddProbe(dialog, dialog->GetBaseControls(), L"base2", L"0,0,0,0");
    Probe* body = AddProbe(dialog, dialog->GetBodyControls(), L"body", L"0,0,0,0");
    Display().MoveMouse(Screen(dialog, 50, 50));
    ASSERT_EQ(dialog->GetHotControl(), hot);
    const POINT at = Screen(dialog, 50, 50);
    // Sends the message directly, because the tests below need its return value. The delta travels
    // in the high word of wParam, hence the cast of -120 to WORD.
    auto wheel = [&] {
        m_log.clear();
        return ::SendMessageW(dialog->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
                              MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    };

    hot->takesWheel = TRUE;
    EXPECT_EQ(wheel(), TRUE);
    EXPECT_EQ(m_log, std::vector<std::string>{"hot:wheel:1:1"});

    hot->takesWheel = FALSE;
    base1->takesWheel = TRUE;
    body->takesWheel = TRUE;
    // base2 is missing from the log because base1 has taken the wheel. The hot probe appears
    // twice: once as the hot control and once as a member of the body list.
    EXPECT_EQ(wheel(), TRUE);
    EXPECT_EQ(m_log, (std::vector<std::string>{"hot:wheel:1:1", "base1:wheel:1:1", "hot:wheel:1:1",
                                               "body:wheel:1:1"}))
        << "the first base control that takes it ends the base list; the body list still gets it";

    body->takesWheel = FALSE;
    EXPECT_EQ(wheel(), TRUE) << "taken by a base control only";

    base1->takesWheel = FALSE;
    // With every control refusing, the whole chain is walked and the message reports that nobody
    // took it.
    EXPECT_EQ(wheel(), FALSE);
    EXPECT_EQ(m_log, (std::vector<std::string>{"hot:wheel:1:1", "base1:wheel:1:1", "base2:wheel:1:1",
                                               "hot:wheel:1:1", "body:wheel:1:1"}));
}

TEST_F(DlgBaseInputUiTest, TabWalksTheTabStopsWithWrapAndShiftTabWalksBack) {
    // Only t1 and t3 can be reached: t2 is disabled, "plain" is no tab stop and t4 is hidden.
    CDlgBase* dialog = Make(
        LR"(
        <button name="t1" pos="10,10,50,30" tabstop="1"/>
        <button name="t2" pos="60,10,100,30" tabstop="1" disable="1"/>
        <button name="plain" pos="110,10,150,30"/>
        <button name="t3" pos="160,10,200,30" tabstop="1"/>
        <button name="t4" pos="210,10,250,30" tabstop="1" show="0"/>)");
    ASSERT_NE(dialog, nullptr);
    // Keys go to the window with the focus, so without this the steps below would test nothing.
    ASSERT_EQ(GetFocus(), dialog->GetSafeHwnd());
    struct Step {
        bool shift;
        const wchar_t* focus;
    } steps[] = {
        {false, L"t1"}, {false, L"t3"}, {false, L"t1"},  // wraps round
        {true, L"t3"},  {true, L"t1"},  {true, L"t3"},   // and back
    };
    for (const Step& step : steps) {
        // Shift is held only around this one key, so a later step without it isn't affected.
        if (step.shift) {
            Display().KeyDown(VK_SHIFT);
        }
        Display().PressKey(VK_TAB);
        if (step.shift) {
            Display().KeyUp(VK_SHIFT);
        }
        ASSERT_NE(dialog->GetFocusControl(), nullptr);
        EXPECT_EQ(dialog->GetFocusControl()->GetName(), CString(step.focus))
            << (step.shift ? "shift+tab" : "tab");
    }
}

TEST_F(DlgBaseInputUiTest, TabFindsTheTabStopInsideTheHotPanel) {
    CDlgBase* dialog = Make(LR"(<div name="form" pos="0,0,400,300"/>)");
    ASSERT_NE(dialog, nullptr);
    CControlBase* form = dialog->GetControl(L"form");
    std::vector<CControlBase*> fields;
    for (int i = 0; i < 2; ++i) {
        // The fields belong to the panel and not to the dialog's own lists, so Tab has to look
        // inside the panel to find them. They lie one below the other, at y from 10 to 40 and from
        // 50 to 80.
        auto* field = new ClassedChild(form, L"edit", RECT{10, 10 + 40 * i, 200, 40 + 40 * i});
        field->SetTabStop(TRUE);
        form->AddControl(field);
        fields.push_back(field);
    }
    // A point in the panel but to the right of both fields, which end at x = 200, so that the
    // panel is the hot control.
    Display().MoveMouse(Screen(dialog, 300, 250));
    ASSERT_EQ(dialog->GetHotControl(), form);
    Display().PressKey(VK_TAB);
    EXPECT_EQ(dialog->GetFocusControl(), fields[0]);
    Display().PressKey(VK_TAB);
    EXPECT_EQ(dialog->GetFocusControl(), fields[1]);
}

TEST_F(DlgBaseInputUiTest, TabWithoutATabStopKeepsTheFocusAndIsOfferedToTheControls) {
    CDlgBase* dialog = Make(L"");
    ASSERT_NE(dialog, nullptr);
    Probe* base = AddProbe(dialog, dialog->GetBaseControls(), L"base", L"0,0,0,0");
    Probe* hot = AddProbe(dialog, dialog->GetBodyControls(), L"hot", L"0,0,100,100");
    Probe* last = AddProbe(dialog, dialog->GetBodyControls(), L"last", L"200,200,250,250");
    // Gives the focus to a known control, so that an unchanged focus can be told from one that was
    // never set.
    dialog->SetFocusControl(last);
    Display().MoveMouse(Screen(dialog, 50, 50));
    ASSERT_EQ(dialog->GetHotControl(), hot);
    m_log.clear();
    Display().PressKey(VK_TAB);
    EXPECT_EQ(dialog->GetFocusControl(), last);
    // 9 is VK_TAB. The order is the hot control, then the base list, then the body list, where the
    // hot probe is asked a second time.
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"hot:key:9:0", "base:key:9:0", "hot:key:9:0", "last:key:9:0"}));

    base->takesKeys = TRUE;
    m_log.clear();
    Display().PressKey('Q');
    // 81 is the code of Q. A base control that takes the key ends the dispatch here, unlike the
    // wheel, which still goes on to the body list.
    EXPECT_EQ(m_log, (std::vector<std::string>{"hot:key:81:0", "base:key:81:0"}));
    hot->takesKeys = TRUE;
    m_log.clear();
    Display().PressKey('Q');
    EXPECT_EQ(m_log, std::vector<std::string>{"hot:key:81:0"});
}

TEST_F(DlgBaseInputUiTest, ModifierWordOrsTheVirtualKeyCodesOfTheKeysHeld) {
    CDlgBase* dialog = Make(L"");
    ASSERT_NE(dialog, nullptr);
    AddProbe(dialog, dialog->GetBodyControls(), L"p", L"0,0,0,0");
    struct Case {
        std::vector<UINT> held;
        const char* seen;
    } cases[] = {
        {{}, "p:key:83:0"},
        {{VK_SHIFT}, "p:key:83:16"},              // 0x10
        {{VK_CONTROL}, "p:key:83:17"},            // 0x11
        {{VK_MENU}, "p:key:83:18"},               // 0x12
        {{VK_CONTROL, VK_SHIFT}, "p:key:83:17"},  // 0x11 | 0x10
        {{VK_CONTROL, VK_MENU}, "p:key:83:19"},   // 0x13
        {{VK_MENU, VK_SHIFT}, "p:key:83:18"},     // 0x12 | 0x10
    };
    for (const Case& c : cases) {
        for (UINT key : c.held) {
            Display().KeyDown(key);
        }
        // Cleared after the modifiers are down, so their own key messages don't count among the
        // results.
        m_log.clear();
        Display().PressKey('S');
        // Released in reverse order, and before the check, so that no key stays held for the next
        // case.
        for (auto it = c.held.rbegin(); it != c.held.rend(); ++it) {
            Display().KeyUp(*it);
        }
        EXPECT_EQ(m_log, std::vector<std::string>{c.seen});
    }
}

TEST_F(DlgBaseInputUiTest, AltF4DoesNotCloseTheDialog) {
    ClosingWatchDialog* dialog = Make(L"");
    ASSERT_NE(dialog, nullptr);
    AddProbe(dialog, dialog->GetBodyControls(), L"p", L"0,0,0,0");
    ASSERT_EQ(GetFocus(), dialog->GetSafeHwnd());
    // Reset so that only messages caused by the key below are counted.
    dialog->closeRequests = 0;
    Display().KeyDown(VK_MENU);
    m_log.clear();
    Display().PressKey(VK_F4);
    Display().KeyUp(VK_MENU);
    // 115 is VK_F4 and 18 the code of Alt, so the controls get the key as an ordinary one, while
    // no WM_SYSCOMMAND or WM_CLOSE follows.
    EXPECT_EQ(m_log, std::vector<std::string>{"p:key:115:18"}) << "the controls see Alt+F4";
    EXPECT_EQ(dialog->closeRequests, 0);
    EXPECT_TRUE(IsWindow(dialog->GetSafeHwnd()));
    EXPECT_TRUE(IsWindowVisible(dialog->GetSafeHwnd()));
}

TEST_F(DlgBaseInputUiTest, TooltipToolIsAddedShownAndRemoved) {
    CDlgBase* dialog = Make(LR"(<button name="buy" tip="Buy now" pos="10,10,110,40"/>)");
    ASSERT_NE(dialog, nullptr);
    const HWND tip = TooltipOf(dialog->GetSafeHwnd());
    ASSERT_NE(tip, nullptr);
    CControlBase* buy = dialog->GetControl(L"buy");
    Display().MoveMouse(Screen(dialog, 20, 20));
    // Moving onto the control registers a single tool and notes its owner, before the tip itself
    // becomes visible.
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(dialog->GetTooltipOwnerId(), buy->GetID());
    Display().MoveMouse(Screen(dialog, 21, 20));  // the tooltip learns of the pointer in the tool
    // Moves the headless clock past the delay after which the tooltip appears.
    Display().AdvanceTime(600);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(WindowText(tip), L"Buy now");

    dialog->ShowTooltip(buy, L"", CRect(10, 10, 110, 40), FALSE, 0);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0) << "an empty text only removes the tool";
    EXPECT_FALSE(IsWindowVisible(tip));

    struct Case {
        BOOL useControlWidth;
        int width;
        int expected;
    } widths[] = {{TRUE, 0, 100}, {FALSE, 150, 150}, {FALSE, 0, 150}};  // 0 keeps the last width
    for (const Case& c : widths) {
        dialog->ShowTooltip(buy, L"Sell", CRect(10, 10, 110, 40), c.useControlWidth, c.width);
        // Showing the tip again replaces the tool, so the count stays at one through all three
        // cases.
        EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
        EXPECT_EQ(::SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), c.expected);
    }
    dialog->ClearTooltip();
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(DlgBaseInputUiTest, ChangingAControlRerunsThePointerLogic) {
    CDlgBase* dialog = Make(kOverlapBody);
    ASSERT_NE(dialog, nullptr);
    CControlBase* a = dialog->GetControl(L"a");
    CControlBase* b = dialog->GetControl(L"b");
    // The pointer stays at this point for the rest of the test, so each change of the hot control
    // below comes from the control that was changed.
    Display().MoveMouse(Screen(dialog, 150, 150));
    ASSERT_EQ(dialog->GetHotControl(), b);

    // Hiding b uncovers a at the pointer, and showing it brings b back. Moving b away leaves a,
    // and shrinking a to 10 by 10 leaves nothing there. Both forms of the calls are used, by
    // pointer and by id.
    EXPECT_EQ(dialog->SetControlVisible(b, FALSE), b);
    EXPECT_EQ(dialog->GetHotControl(), a);
    EXPECT_EQ(dialog->SetControlVisible(static_cast<UINT>(b->GetID()), TRUE), b);
    EXPECT_EQ(dialog->GetHotControl(), b);
    EXPECT_EQ(dialog->SetControlRect(b, CRect(300, 250, 390, 290)), b);
    EXPECT_EQ(dialog->GetHotControl(), a);
    EXPECT_EQ(dialog->SetControlRect(static_cast<UINT>(a->GetID()), CRect(0, 0, 10, 10)), a);
    EXPECT_EQ(dialog->GetHotControl(), nullptr);
    EXPECT_EQ(dialog->SetControlDisable(a, TRUE), a);
    EXPECT_TRUE(a->GetDisable());
    // An id that no control has gives null from each of the three calls.
    EXPECT_EQ(dialog->SetControlVisible(99999u, FALSE), nullptr);
    EXPECT_EQ(dialog->SetControlRect(99999u, CRect()), nullptr);
    EXPECT_EQ(dialog->SetControlDisable(99999u, TRUE), nullptr);
}

// A resize places every control, then runs the pointer logic once: not once
// per control placed, which cost every control a move per control of the
// dialog (n^2 for n controls at each step of a resize).
TEST_F(DlgBaseInputUiTest, AResizeRunsThePointerLogicOnceAfterPlacingEveryControl) {
    std::vector<int> movesPerProbe;
    // Two sizes are compared, because the cost per control must not depend on how many controls
    // there are.
    for (const int count : {4, 16}) {
        CDlgBase* dialog = Make(L"");
        ASSERT_NE(dialog, nullptr);
        std::vector<Probe*> probes;
        for (int i = 0; i < count; ++i) {
            probes.push_back(AddProbe(dialog, dialog->GetBodyControls(), L"far", L"0,0,10,10"));
        }
        // The bottom 100 pixels: under the pointer until the dialog grows.
        Probe* bottom = AddProbe(dialog, dialog->GetBodyControls(), L"bottom", L"0,-100,-0,-0");
        // Works out the rectangle for the current height of 300, from y = 200 to 300, so the
        // pointer at y = 250 is on it. At a height of 400 it begins at 300 and has left the
        // pointer behind.
        bottom->OnPositionChange();
        Display().MoveMouse(Screen(dialog, 250, 250));
        ASSERT_EQ(dialog->GetHotControl(), bottom);
        for (Probe* probe : probes) {
            // Drops the moves of the setup, so that only those caused by the resize are counted.
            probe->moves = 0;
        }
        dialog->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Display().RunUntilIdle();
        // The bottom control moved away from under the pointer.
        EXPECT_EQ(dialog->GetHotControl(), nullptr) << count;
        movesPerProbe.push_back(probes.front()->moves);
        for (Probe* probe : probes) {
            EXPECT_EQ(probe->moves, probes.front()->moves) << count;
        }
    }
    EXPECT_GE(movesPerProbe[0], 1);
    // Run once per placed control, the pointer logic would give each probe more moves with 16
    // probes than with 4.
    EXPECT_EQ(movesPerProbe[1], movesPerProbe[0]);
}

TEST_F(DlgBaseInputUiTest, LeavingTheWindowClearsTheHotControl) {
    CDlgBase* dialog = Make(kOverlapBody);
    ASSERT_NE(dialog, nullptr);
    Display().MoveMouse(Screen(dialog, 50, 60));
    ASSERT_EQ(dialog->GetHotControl(), dialog->GetControl(L"a"));
    // Far outside the dialog, which covers 400 by 300 pixels from (100,100).
    Display().MoveMouse(POINT{1500, 900});
    EXPECT_EQ(dialog->GetHotControl(), nullptr);
    // Coming back must work as on the first entry, which needs the tracking of the leave to be set
    // up again.
    Display().MoveMouse(Screen(dialog, 150, 150));
    EXPECT_EQ(dialog->GetHotControl(), dialog->GetControl(L"b")) << "tracking is armed again";
}

TEST_F(DlgBaseInputUiTest, ClicksOnTheDialogAreToldToTheGlobalHandlers) {
    auto* handler = new testsupport::RecordingHandler;
    DuiSystem::AddDuiHandler(handler);
    CDlgBase* dialog = Make(kOverlapBody);
    ASSERT_NE(dialog, nullptr);
    Display().Click(Screen(dialog, 50, 60));
    Display().Click(Screen(dialog, 50, 60), platform::MouseButton::Right);
    std::vector<UINT> told;
    for (const auto& e : handler->events) {
        // "quote" is the name that Make gives its dialogs; events with the names of controls are
        // left out.
        if (e.name == L"quote") {
            EXPECT_EQ(e.id, static_cast<UINT>(dialog->GetID()));
            told.push_back(e.message);
        }
    }
    // One message for each click in the order made, 22 for the left button and 25 for the right.
    EXPECT_EQ(told, (std::vector<UINT>{22, 25}));
    DuiSystem::RemoveDuiHandler(handler);
}

TEST_F(DlgBaseInputUiTest, DoubleClickOnTheCaptionMaximises) {
    CDlgBase* dialog = Make(L"", LR"(<button name="win.caption" pos="0,0,400,30"/>)");
    ASSERT_NE(dialog, nullptr);
    // The same gesture outside the caption comes first, to show that the place decides and not the
    // double click alone.
    Display().DoubleClick(Screen(dialog, 200, 200));
    EXPECT_FALSE(IsZoomed(dialog->GetSafeHwnd()));
    // Moves onto the caption first, so it is already the hot control when the double click
    // arrives.
    Display().MoveMouse(Screen(dialog, 200, 15));
    Display().DoubleClick(Screen(dialog, 200, 15));
    EXPECT_TRUE(IsZoomed(dialog->GetSafeHwnd()));
}

}  // namespace
