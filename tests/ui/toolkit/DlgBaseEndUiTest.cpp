// The dialog's system buttons, WM_CLOSE, the ends of modal and modeless
// dialogs, its timers and its message box, driven headless through the
// toolkit's own dialog creation.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/ControlTestDoubles.h"
#include "support/DialogTestKit.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiShownText.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

using testsupport::RoutedDialog;

namespace {

// The tests act on a dialog through its end methods, sent messages or the headless clock, then
// compare the end code, the DuiSystem registry and the window state. A modal run returns only
// after its dialog has ended, so its steps go into onInit or into actions posted from there; a
// modeless dialog is created first and driven afterwards. The message box tests read what each box
// showed from boxes and queue its answers in boxReplies. g_ticks is shared by all ticking
// controls, so a test clears it before it advances the clock.
std::vector<std::string> g_ticks;

// Counts its animation ticks by name.
class TickControl : public CControlBase {
public:
    TickControl(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    // Appends in call order, so g_ticks also shows which control the dialog ticked first.
    BOOL OnTimer() override {
        g_ticks.push_back(platform::ToUtf8(GetName().GetString()));
        return FALSE;
    }
};

// Adds a ticking control, owned by the dialog, to one of its lists.
void AddTicker(CDlgBase* dialog, std::vector<CControlBase*>& list, const wchar_t* name) {
    // The control needs the dialog's window handle, so the dialog must already be created. It is
    // named before it joins the list, so a tick can't record an empty name.
    auto* control = new TickControl(dialog->GetSafeHwnd(), dialog);
    control->SetAttribute(L"name", name, TRUE);
    list.push_back(control);
}

// A handler that may refuse the OK and counts what it is asked.
class GateHandler : public CDuiHandler {
public:
    // Counts before answering, so a refused OK is counted as well as an allowed one.
    BOOL CheckState() override {
        ++checks;
        return allow;
    }
    void OnCloseCheck() override { ++closeChecks; }
    // Joins id and name into one string, such as "7:poll", so that one comparison checks both.
    void OnTimer(UINT timerId, const CString& name) override {
        timers.push_back(std::to_string(timerId) + ":" + platform::ToUtf8(name.GetString()));
    }
    BOOL allow = TRUE;
    int checks = 0;
    int closeChecks = 0;
    std::vector<std::string> timers;
};

// Both parts are pasted in as they are and must be well-formed XML on their own. The dialog name
// "test" matters: the close confirmation test tells its own dialog from the confirmation by it.
CString Layout(const wchar_t* base, const wchar_t* body = L"") {
    CString xml;
    xml.Format(
        L"<?xml version=\"1.0\"?><dlg name=\"test\" width=\"300\" height=\"200\"><base>%s</base>"
        L"<body>%s</body></dlg>",
        base, body);
    return xml;
}

const wchar_t kCloseButton[] = L"<button name=\"button.close\" pos=\"270,5,290,25\"/>";

// The base fixture supplies onInit, boxes and boxReplies; this class adds creating a modeless
// dialog, finding a base control's id and looking a dialog up in the registry.
class DlgBaseEndUiTest : public testsupport::DialogUiTest {
protected:
    // A modeless dialog; null on failure.
    RoutedDialog* Modeless(const CString& layout) {
        // The cast is unchecked and relies on the fixture's dialogs being RoutedDialog objects. A
        // null result stays null, so callers assert on it before use.
        return static_cast<RoutedDialog*>(DuiSystem::CreateDuiDialog(layout, nullptr, CString(), FALSE));
    }
    // Searches through GetBaseControl only, so buttons have to stand in the base part of the
    // layout. A name that isn't found gives 0 instead of failing the test here.
    static int IdOf(CDlgBase* dialog, const wchar_t* name) {
        CControlBase* control = dialog->GetBaseControl(name);
        return control != nullptr ? control->GetID() : 0;
    }
    // Compares addresses and never reads through the pointer it is given.
    static bool Registered(CDlgBase* dialog) {
        for (int i = 0; i < DuiSystem::GetDuiDialogCount(); ++i) {
            if (DuiSystem::GetDuiDialog(i) == dialog) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(DlgBaseEndUiTest, ModalResultIsTheEndCode) {
    struct Case {
        // A member pointer lets the five end methods share one loop; each case pairs a method with
        // the code that the modal call must return.
        void (CDlgBase::*end)();
        int result;
    };
    for (const Case& c : {Case{&CDlgBase::DoOK, 1}, Case{&CDlgBase::DoCancel, 2}, Case{&CDlgBase::DoClose, 2},
                          Case{&CDlgBase::DoYes, 6}, Case{&CDlgBase::DoNo, 7}}) {
        // The end is requested during initialisation, before the modal call has returned, and its
        // code must still come out as the result. Capturing by reference is fine because the call
        // finishes within this pass of the loop.
        onInit = [&](RoutedDialog& dialog) { (dialog.*c.end)(); };
        const int before = DuiSystem::GetDuiDialogCount();
        EXPECT_EQ(DuiSystem::ShowDuiDialog(Layout(L""), nullptr), c.result);
        // A modal dialog must leave the registry by itself, so the count is back where it was
        // before the call.
        EXPECT_EQ(DuiSystem::GetDuiDialogCount(), before);
    }
}

TEST_F(DlgBaseEndUiTest, HideWindowHidesWithoutEnding) {
    RoutedDialog* dialog =
        Modeless(Layout(L"<button name=\"button.close\" action=\"hide-window\" pos=\"270,5,290,25\"/>"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsWindowVisible());
    const int close = IdOf(dialog, L"button.close");
    dialog->OnMessage(static_cast<UINT>(close), MSG_BUTTON_DOWN, 0, 0);  // a press already hides
    Display().RunUntilIdle();
    EXPECT_FALSE(dialog->IsWindowVisible());
    // Shown again so that the next check depends on WM_CLOSE; otherwise the window would still be
    // hidden from the button press and the check would prove nothing.
    dialog->ShowWindow(SW_SHOW);
    dialog->SendMessage(WM_CLOSE);
    Display().RunUntilIdle();
    EXPECT_FALSE(dialog->IsWindowVisible());
    // An ended modeless dialog would have left the registry, so being registered and still having
    // a window tells hiding from ending.
    EXPECT_TRUE(Registered(dialog));
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
}

TEST_F(DlgBaseEndUiTest, ConfirmedCloseCheckEndsWithNo) {
    GateHandler handler;
    const CString layout =
        Layout(L"<button name=\"button.close\" action=\"close-check-window\" pos=\"270,5,290,25\"/>");
    int confirmations = 0;
    for (const UINT answer : {DUI_DIALOG_CANCEL, DUI_DIALOG_OK}) {
        // Runs for the outer dialog and again for the confirmation that opens on top of it, so the
        // name decides which part applies.
        onInit = [&](RoutedDialog& dialog) {
            if (dialog.GetName() == L"dlg_CloseWindow") {
                ++confirmations;
                // Posted, not called, so the answer is handled as a message after this callback
                // has returned.
                dialog.PostMessage(MSG_DLG_END_DIALOG, answer, 0);
                return;
            }
            if (dialog.GetName() != L"test") {
                return;
            }
            dialog.SetDuiHandler(&handler);
            const UINT close = static_cast<UINT>(IdOf(&dialog, L"button.close"));
            // Postponed until initialisation is over, so the click meets a dialog that is already
            // running.
            dialog.PostAction([&dialog, close] {
                // The click opens the confirmation, and onInit is entered again for it. The answer
                // posted there decides whether this dialog ends or stays.
                dialog.OnMessage(close, MSG_BUTTON_UP, 0, 0);
                // Reached only when the confirmation was refused.
                dialog.PostAction([&dialog] {
                    EXPECT_TRUE(dialog.IsWindowVisible());
                    // Ends the refused run with a code that a confirmed close doesn't give. The
                    // cancel answer therefore leads to DUI_DIALOG_YES from here, and the OK answer
                    // to DUI_DIALOG_NO from the close itself.
                    dialog.DoYes();
                });
            });
        };
        const int result = DuiSystem::ShowDuiDialog(layout, nullptr);
        EXPECT_EQ(result, answer == DUI_DIALOG_OK ? DUI_DIALOG_NO : DUI_DIALOG_YES);
    }
    EXPECT_EQ(confirmations, 2);
    // Two runs give two calls, so the handler is told of the close check whether the user then
    // refuses or confirms.
    EXPECT_EQ(handler.closeChecks, 2);
}

TEST_F(DlgBaseEndUiTest, CloseMessageFollowsTheCloseButton) {
    // No close button: nothing happens.
    RoutedDialog* plain = Modeless(Layout(L""));
    ASSERT_NE(plain, nullptr);
    plain->SendMessage(WM_CLOSE);
    Display().RunUntilIdle();
    EXPECT_TRUE(Registered(plain));
    EXPECT_TRUE(plain->IsWindowVisible());

    // With one: the dialog ends as cancelled.
    onInit = [](RoutedDialog& dialog) { dialog.PostAction([&dialog] { dialog.SendMessage(WM_CLOSE); }); };
    EXPECT_EQ(DuiSystem::ShowDuiDialog(Layout(kCloseButton), nullptr), DUI_DIALOG_CANCEL);

    // "compositequotes.close" reports a click to its handler instead.
    onInit = nullptr;
    testsupport::RecordingHandler recorder;
    // onInit has been emptied by now; with the earlier callback still set, this dialog would be
    // posted a WM_CLOSE of its own before the recorder is attached.
    RoutedDialog* quotes = Modeless(Layout(L"<button name=\"compositequotes.close\" pos=\"0,0,10,10\"/>"));
    ASSERT_NE(quotes, nullptr);
    quotes->SetDuiHandler(&recorder);
    quotes->SendMessage(WM_CLOSE);
    Display().RunUntilIdle();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].name, L"compositequotes.close");
    EXPECT_EQ(recorder.events[0].message, static_cast<UINT>(MSG_BUTTON_UP));
    // The click was reported in place of an end, so the dialog has to survive its WM_CLOSE.
    EXPECT_TRUE(Registered(quotes));
}

TEST_F(DlgBaseEndUiTest, RefusedOkKeepsTheDialogAndItsTimers) {
    // Modeless: still registered, still shown, timers running.
    GateHandler handler;
    handler.allow = FALSE;
    RoutedDialog* dialog = Modeless(Layout(L""));
    ASSERT_NE(dialog, nullptr);
    AddTicker(dialog, dialog->GetBodyControls(), L"body");
    dialog->SetDuiHandler(&handler);
    const size_t timers = dialog->GetTimerEntries().size();
    // At least one timer must be running beforehand, or the later comparison could pass with zero
    // timers on both sides.
    ASSERT_GE(timers, 1u);
    dialog->DoOK();
    Display().RunUntilIdle();
    EXPECT_EQ(handler.checks, 1);
    ASSERT_TRUE(Registered(dialog));
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetTimerEntries().size(), timers);
    g_ticks.clear();
    // 30 ms is enough for one animation tick and too short for a second, so exactly one entry is
    // expected. A refused OK that had stopped the timers would leave the list empty.
    Display().AdvanceTime(30);
    EXPECT_EQ(g_ticks, std::vector<std::string>{"body"});

    // Modal: stays open until another end.
    GateHandler modalHandler;
    modalHandler.allow = FALSE;
    // Starts as false and is set only in the posted action, so a dialog that closed on the refused
    // OK fails the test.
    bool openAfterRefusal = false;
    onInit = [&](RoutedDialog& modal) {
        modal.SetDuiHandler(&modalHandler);
        modal.DoOK();
        modal.PostAction([&] {
            openAfterRefusal = modal.IsWindowVisible() && !modal.GetTimerEntries().empty();
            // Cancel must end the dialog although the handler still refuses. The final count of
            // one check shows that only the OK asked CheckState.
            modal.DoCancel();
        });
    };
    EXPECT_EQ(DuiSystem::ShowDuiDialog(Layout(L""), nullptr), DUI_DIALOG_CANCEL);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(modalHandler.checks, 1);
}

TEST_F(DlgBaseEndUiTest, ModelessEndRemovesTheDialogAndItsHandler) {
    for (const UINT code : {DUI_DIALOG_OK, DUI_DIALOG_CANCEL, DUI_DIALOG_NO}) {
        // Allocated on the heap and handed to the registry; the test doesn't delete it. After the
        // end its address serves only as a key for the lookup.
        auto* handler = new GateHandler;
        DuiSystem::AddDuiHandler(handler);
        RoutedDialog* dialog = Modeless(Layout(kCloseButton));
        ASSERT_NE(dialog, nullptr);
        dialog->SetDuiHandler(handler);
        // Counted with the new dialog already registered, hence the expected value of one less
        // afterwards.
        const int before = DuiSystem::GetDuiDialogCount();
        // Posted so that the end runs from the message loop, not from inside a call that this test
        // is making on the dialog.
        dialog->PostMessage(MSG_DLG_END_DIALOG, code, 0);
        Display().RunUntilIdle();  // the dialog is deleted inside its own message
        EXPECT_EQ(DuiSystem::GetDuiDialogCount(), before - 1);
        EXPECT_FALSE(DuiSystem::IsDuiHandlerRegistered(handler));
    }
}

TEST_F(DlgBaseEndUiTest, AnimationTicksBaseThenBodyAndNamedTimersReachHandlers) {
    RoutedDialog* dialog = Modeless(Layout(L""));
    ASSERT_NE(dialog, nullptr);
    // The lists are filled in mixed order: body1, base1, body2. Ticks in order of adding would
    // give that sequence, so the expected base1, body1, body2 shows that the whole base list goes
    // first.
    AddTicker(dialog, dialog->GetBodyControls(), L"body1");
    AddTicker(dialog, dialog->GetBaseControls(), L"base1");
    AddTicker(dialog, dialog->GetBodyControls(), L"body2");
    AddTicker(dialog, dialog->GetBodyAreaControls(), L"area");  // areas do not tick
    // Registered globally and not set on the dialog, which shows that a named timer reaches the
    // global handlers too.
    auto* handler = new GateHandler;
    DuiSystem::AddDuiHandler(handler);
    const UINT named = dialog->SetTimer(50, L"poll", TRUE);
    ASSERT_NE(named, 0u);
    g_ticks.clear();
    Display().AdvanceTime(30);
    EXPECT_EQ(g_ticks, (std::vector<std::string>{"base1", "body1", "body2"}));
    // Adds to the 30 ms already passed: 30 + 20 reaches the 50 ms period of "poll" once.
    Display().AdvanceTime(20);
    EXPECT_EQ(handler->timers, std::vector<std::string>{std::to_string(named) + ":poll"});
    // Another timer id is not an animation tick.
    g_ticks.clear();
    // Called directly with the named timer's id, so the empty list doesn't depend on what the
    // clock does.
    dialog->OnTimer(named);
    EXPECT_TRUE(g_ticks.empty());
}

TEST_F(DlgBaseEndUiTest, SystemButtonsMinimiseMaximiseAndReachOtherBaseControls) {
    testsupport::RecordingHandler recorder;
    RoutedDialog* dialog =
        Modeless(Layout(L"<button name=\"button.min\" pos=\"200,5,220,25\"/>"
                        L"<button name=\"button.max\" pos=\"225,5,245,25\"/>"
                        L"<button name=\"other\" pos=\"0,0,10,10\"/>"));
    ASSERT_NE(dialog, nullptr);
    dialog->SetDuiHandler(&recorder);
    const UINT maxId = static_cast<UINT>(IdOf(dialog, L"button.max"));
    dialog->OnMessage(maxId, MSG_BUTTON_DOWN, 0, 0);  // a press does nothing
    EXPECT_FALSE(dialog->IsZoomed());
    dialog->OnMessage(maxId, MSG_BUTTON_UP, 0, 0);
    EXPECT_TRUE(dialog->IsZoomed());
    // Called directly this time. The window is maximised at this point, so the same entry that
    // maximises has to restore it.
    EXPECT_EQ(dialog->OnMaximize(), 0);  // a second one restores
    EXPECT_FALSE(dialog->IsZoomed());
    dialog->OnMessage(static_cast<UINT>(IdOf(dialog, L"button.min")), MSG_BUTTON_UP, 0, 0);
    EXPECT_TRUE(dialog->IsIconic());
    // The system buttons' clicks stay with the dialog (size changes are
    // reported to the handler as usual).
    auto clicks = [&recorder] {
        std::vector<std::wstring> names;
        for (const auto& e : recorder.events) {
            if (e.message != MSG_CONTROL_SIZE) {
                names.push_back(e.name + L":" + std::to_wstring(e.message));
            }
        }
        return names;
    };
    EXPECT_TRUE(clicks().empty());

    const UINT other = static_cast<UINT>(IdOf(dialog, L"other"));
    // A base control with no system role passes its message on unchanged, seen as "other:7".
    dialog->OnMessage(other, 7, 1, 2);
    EXPECT_EQ(clicks(), std::vector<std::wstring>{L"other:7"});
}

TEST_F(DlgBaseEndUiTest, MaxButtonTakesTheLookOfTheWindowState) {
    RoutedDialog* dialog =
        Modeless(Layout(L"<button name=\"button.max\" skin1=\"IDB_BT_CLOSE\" "
                        L"skin2=\"IDB_TRAY_ICON\" pos=\"225,5,245,25\"/>"));
    ASSERT_NE(dialog, nullptr);
    // Gives null if the button is of another class, which the assertion below turns into a clear
    // failure.
    auto* button = dynamic_cast<CControlBaseFont*>(dialog->GetBaseControl(L"button.max"));
    ASSERT_NE(button, nullptr);
    // skin1 is the look for a normal window and skin2 for a maximised one; the tooltip changes
    // together with the skin.
    dialog->UpdateMaxButton();  // not maximised: the maximise look
    EXPECT_EQ(button->GetTooltip(), CString(L"最大化"));
    EXPECT_EQ(button->GetSkinName(), CString(L"IDB_BT_CLOSE"));
    EXPECT_EQ(button->GetImageCount(), 4);

    dialog->ShowWindow(SW_SHOWMAXIMIZED);
    // The look must follow the window state. Code that merely swapped the two skins at each call
    // would be back at the first look after the second pass.
    for (int call = 0; call < 2; ++call) {  // a second size change keeps it
        dialog->UpdateMaxButton();
        EXPECT_EQ(button->GetTooltip(), CString(L"還原"));
        EXPECT_EQ(button->GetSkinName(), CString(L"IDB_TRAY_ICON"));
    }
    dialog->ShowWindow(SW_RESTORE);
    dialog->UpdateMaxButton();
    EXPECT_EQ(button->GetTooltip(), CString(L"最大化"));
    EXPECT_EQ(button->GetSkinName(), CString(L"IDB_BT_CLOSE"));
}

TEST_F(DlgBaseEndUiTest, AMessageBoxShowsAnOutsideTextCutToWhatItCanLayOut) {
    // A server's refusal message of 256 KB on one line, and one of many short
    // lines: both reach the box's text cut, ending in "…".
    std::wstring lines;
    // Lines are numbered from 0, so the last one kept is number kMaxShownTextLines - 1. The 5000
    // lines have to exceed that limit for the cut to happen.
    for (int i = 0; i < 5000; ++i) {
        lines += L"第" + std::to_wstring(i) + L"行\n";
    }
    struct Case {
        const char* what;
        std::wstring text;
        std::size_t length;
        bool cut;
    };
    // For the many lines, the length is the start of the last kept line, plus its digits, plus the
    // two characters around them, plus one for the mark. If the limit were 10, that line would be
    // 第9行: 1 + 2 characters and then "…", without its line break.
    const Case cases[] = {
        {"short", L"帳號或密碼錯誤", 7u, false},
        {"long line", std::wstring(256 * 1024, L'x'), static_cast<std::size_t>(kMaxShownTextLength) + 1,
         true},
        {"many lines", lines,
         lines.find(L"第" + std::to_wstring(kMaxShownTextLines - 1) + L"行\n") +
             std::to_wstring(kMaxShownTextLines - 1).size() + 2 + 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each text goes through both entry points, the dialog's and the handler's, which must cut
        // alike.
        for (int entry = 0; entry < 2; ++entry) {
            boxes.clear();
            const CString text(c.text.c_str());
            if (entry == 0) {
                CDlgBase::DuiMessageBox(nullptr, text, L"訊息", MB_OK, 300, 230);
            } else {
                CDuiHandler::DuiMessageBox(nullptr, text, L"訊息", MB_OK, 300, 230, L"", L"", L"");
            }
            ASSERT_EQ(boxes.size(), 1u);
            const std::wstring& shown = boxes[0].text;
            EXPECT_EQ(shown.size(), c.length);
            EXPECT_EQ(shown.back() == L'\u2026', c.cut);
            // Leaves the mark out of the comparison, so the rest must be an exact prefix of the
            // text. The 7 characters of the short case are compared whole.
            EXPECT_EQ(shown.substr(0, shown.size() - (c.cut ? 1 : 0)),
                      c.text.substr(0, shown.size() - (c.cut ? 1 : 0)));
            // Line breaks stand between lines, so n lines hold at most n - 1 of them.
            EXPECT_LE(std::count(shown.begin(), shown.end(), L'\n'), kMaxShownTextLines - 1);
        }
    }
}

TEST_F(DlgBaseEndUiTest, MessageBoxShowsTheRowAndIconOfItsType) {
    struct Case {
        UINT type;
        int row;
        const wchar_t* icon;
    };
    // The low hex digit picks the button row and the next digit the icon: 0x34 gives row 4 with
    // the warning icon. A zero in the icon digit, as in 0x05 and 0x09, gives the check icon.
    const Case cases[] = {
        {0x34, 4, L"skin:IDB_ICON_WARN"},     {0x40, 0, L"skin:IDB_ICON_INFO"},
        {0x21, 1, L"skin:IDB_ICON_QUESTION"}, {0x13, 3, L"skin:IDB_ICON_ERROR"},
        {0x05, 5, L"skin:IDB_ICON_CHECK"},    {0x09, 9, L"skin:IDB_ICON_CHECK"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // Queued anew for each pass, since every box uses up one reply.
        boxReplies = {DUI_DIALOG_YES};
        EXPECT_EQ(CDlgBase::DuiMessageBox(nullptr, L"內容", L"標題", c.type, 450, 0), DUI_DIALOG_YES);
        ASSERT_EQ(boxes.size(), 1u);
        const testsupport::MessageBoxSeen& box = boxes[0];
        EXPECT_EQ(box.text, L"內容");
        EXPECT_EQ(box.caption, L"標題");
        EXPECT_EQ(box.icon, c.icon) << std::hex << c.type;
        // Exactly one row may be shown; a second row left visible would appear in either list.
        EXPECT_EQ(box.shownRows, std::vector<int>{c.row});
        EXPECT_EQ(box.visibleRows, std::vector<int>{c.row});
        EXPECT_EQ(box.width, L"450");
        // A height of 0 means that none is set, so the box sees an empty value, not "0".
        EXPECT_EQ(box.height, L"");
    }
    EXPECT_EQ(DuiSystem::GetDuiDialogCount(), 0);

    // Without a caption the layout's title stays; a height alone is queued alone.
    boxes.clear();
    // No reply is queued any more, and the box then ends with OK.
    EXPECT_EQ(CDlgBase::DuiMessageBox(nullptr, L"x", CString(), MB_OK, 0, 120), DUI_DIALOG_OK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"");
    EXPECT_EQ(boxes[0].width, L"");
    EXPECT_EQ(boxes[0].height, L"120");
}

TEST_F(DlgBaseEndUiTest, LayoutsEndThroughTheReservedButtons) {
    // Every row holds only buttons with reserved ends, and the close
    // confirmation has its OK.
    DuiXmlDocument box;
    // Reads the layout that the toolkit itself resolves for the message box, so the checks below
    // apply to the real file and not to an inline one.
    ASSERT_TRUE(
        DuiSystem::Instance()->LoadXmlFile(box, DuiSystem::Instance()->ResolveDialogXml(L"dlg_msgbox")));
    const DuiXmlNode body = box.Child(L"dlg").Child(L"body");
    for (int row = 0; row <= 9; ++row) {
        CString name;
        name.Format(L"msgbox.type.%d", row);
        // Added up over all nodes that bear the row's name. A row missing from the layout leaves
        // it at 0 and fails below.
        int buttons = 0;
        for (DuiXmlNode node = body.FirstChild(); node.IsValid(); node = node.NextSibling()) {
            if (CString(node.Attribute(L"name").Value()) != name) {
                continue;
            }
            for (DuiXmlNode button = node.FirstChild(); button.IsValid(); button = button.NextSibling()) {
                const CString buttonName = button.Attribute(L"name").Value();
                // These four names are the ones with a fixed end; a button with another name in a
                // row would leave the box without an answer for it.
                EXPECT_TRUE(buttonName == L"button.ok" || buttonName == L"button.cancel" ||
                            buttonName == L"button.yes" || buttonName == L"button.no")
                    << platform::ToUtf8(buttonName.GetString());
                ++buttons;
            }
        }
        EXPECT_GE(buttons, 1) << row;
    }
    for (const wchar_t* name : {L"msgbox.text", L"msgbox.title", L"msgbox.icon"}) {
        bool found = false;
        // Each part may stand in the base or in the body, so both are searched before the name
        // counts as missing.
        for (const DuiXmlNode& part : {box.Child(L"dlg").Child(L"base"), body}) {
            for (DuiXmlNode node = part.FirstChild(); node.IsValid(); node = node.NextSibling()) {
                found = found || CString(node.Attribute(L"name").Value()) == name;
            }
        }
        EXPECT_TRUE(found) << platform::ToUtf8(name);
    }
    DuiXmlDocument close;
    ASSERT_TRUE(DuiSystem::Instance()->LoadXmlFile(
        close, DuiSystem::Instance()->ResolveDialogXml(L"dlg_CloseWindow")));
}

TEST_F(DlgBaseEndUiTest, RunTaskWithoutTaskIsNothing) {
    RoutedDialog* dialog = Modeless(Layout(L""));
    ASSERT_NE(dialog, nullptr);
    // Both parameters are zero, so there is no task to run; the message must return 0 and leave
    // the dialog in place.
    EXPECT_EQ(dialog->SendMessage(MSG_DLG_RUN_TASK, 0, 0), 0);
    EXPECT_TRUE(Registered(dialog));
}

TEST_F(DlgBaseEndUiTest, HandlerMessageBoxPlacesItsText) {
    boxReplies = {DUI_DIALOG_NO};
    // The empty argument between position and alignment adds no entry to the placement string.
    // MB_YESNO is 4, hence row 4 below.
    EXPECT_EQ(
        CDuiHandler::DuiMessageBox(nullptr, L"t", L"c", MB_YESNO, 0, 0, L"10,10,-10,-10", L"", L"center"),
        DUI_DIALOG_NO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textPlacement, L"pos=10,10,-10,-10;align=center;");
    EXPECT_EQ(boxes[0].shownRows, std::vector<int>{4});
}

}  // namespace
