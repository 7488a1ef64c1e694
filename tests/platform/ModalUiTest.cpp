// Dialogs and modal loops: creation order, end codes, the disabled owner,
// nested loops that keep timers, posted messages and cross-thread sends
// flowing, objects deleted inside their own handlers, and the application
// object's run and message filter.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/WinApp.h"
#include "platform/window/MessageBox.h"
#include "support/HeadlessTest.h"

using testsupport::HeadlessTest;
using testsupport::MessageName;

namespace {

// A dialog that records its messages and ticks a 30 ms timer from OnInitDialog.
class TickDialog : public CDialog {
public:
    // The dialog only borrows the events list, so the list must outlive it. Two dialogs may share
    // one list, which then shows how their events interleave.
    TickDialog(std::string name, std::vector<std::string>* events, CWnd* parent = nullptr)
        : CDialog(0, parent), m_name(std::move(name)), m_events(events) {}

    // Called with the count already raised for this tick. It runs inside the timer handler, so it
    // may end the dialog or open another loop.
    std::function<void(TickDialog&, int)> onTick;
    // Takes over the messages from WM_USER up to but not including WM_APP; its result goes back as
    // the window procedure's answer, and CDialog does not see them. While it is empty, CDialog
    // handles them.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onUser;
    int ticks = 0;
    bool startTimer = true;
    std::vector<std::string> messages;

protected:
    BOOL OnInitDialog() override {
        Record("init");
        if (startTimer) {
            SetTimer(1, 30);
        }
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override {
        if (id != 1) {
            return;
        }
        // The count goes up before the callback because the callback may run a nested loop in
        // which further ticks arrive. The tick argument is a copy, so after such a loop it can be
        // lower than ticks.
        ++ticks;
        Record("tick " + std::to_string(ticks));
        if (onTick) {
            onTick(*this, ticks);
        }
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The name is noted before the message is handled, so the list is ordered by when handling
        // starts. It also covers messages that arrive before OnInitDialog and after the window's
        // destruction begins.
        messages.push_back(MessageName(message));
        if (message >= WM_USER && message < WM_APP && onUser) {
            return onUser(message, wParam, lParam);
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

public:
    // Public so that a test's callbacks can add events under this dialog's name.
    void Record(const std::string& what) { m_events->push_back(m_name + " " + what); }

private:
    std::string m_name;
    std::vector<std::string>* m_events;
};

class ModalUiTest : public HeadlessTest {
protected:
    // The base set-up goes first, as the display and clock are used right after it.
    void SetUp() override {
        HeadlessTest::SetUp();
        // Idle loops jump to their next timer: modal runs need no driver.
        Display().UseClock(&Clock(), true);
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
    }
    // The owner window goes before the base class's tear-down, the reverse of the order in SetUp.
    void TearDown() override {
        if (::IsWindow(m_owner.m_hWnd)) {
            m_owner.DestroyWindow();
        }
        HeadlessTest::TearDown();
    }

    // Counts the events that start with the prefix in the range from (included) to to (excluded).
    // A range end past the list is cut to its size. For example, "A tick" counts "A tick 3" but
    // not "B tick 3".
    static int Count(const std::vector<std::string>& events, const std::string& prefix, std::size_t from,
                     std::size_t to) {
        int count = 0;
        for (std::size_t i = from; i < to && i < events.size(); ++i) {
            count += events[i].rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    // Gives the list's size for an event that never happened. A missing start event then fails the
    // ASSERT_LT comparisons, since no index is greater than the size.
    static std::size_t IndexOf(const std::vector<std::string>& events, const std::string& event) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i] == event) {
                return i;
            }
        }
        return events.size();
    }

    CWnd m_owner;
};

TEST_F(ModalUiTest, DoModalCreatesInOrderDisablesTheOwnerAndReturnsTheEndCode) {
    std::vector<std::string> events;
    TickDialog dialog("d", &events, &m_owner);
    // Starts at the failing value, so the check passes only if the tick really ran and saw the
    // owner disabled.
    bool ownerEnabledDuringRun = true;
    dialog.onTick = [&](TickDialog& self, int) {
        ownerEnabledDuringRun = m_owner.IsWindowEnabled();
        self.EndDialog(IDYES);
    };
    EXPECT_EQ(dialog.DoModal(), IDYES);
    // Six messages lead up to and include WM_INITDIALOG; the list is read only after DoModal, when
    // they have been recorded.
    const std::vector<std::string> created(dialog.messages.begin(), dialog.messages.begin() + 6);
    EXPECT_EQ(created, (std::vector<std::string>{"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE",
                                                 "WM_MOVE", "WM_INITDIALOG"}));
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(m_owner.IsWindowEnabled());
    EXPECT_EQ(::GetActiveWindow(), m_owner.m_hWnd);
    // DoModal has destroyed the window, while the dialog object lives on in this scope. That is
    // why its message list can still be read here.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.messages.back(), "WM_NCDESTROY");
}

TEST_F(ModalUiTest, EndCodesOfOkCancelYesNoAndClose) {
    struct Case {
        std::function<void(TickDialog&)> end;
        INT_PTR expected;
    };
    // The first two cases send the command, so it is handled inside the tick. The last posts its
    // message, which the modal loop fetches only after the tick has returned.
    const std::vector<Case> cases = {
        {[](TickDialog& d) { d.SendMessage(WM_COMMAND, IDOK); }, IDOK},
        {[](TickDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL); }, IDCANCEL},
        {[](TickDialog& d) { d.EndDialog(IDYES); }, IDYES},
        {[](TickDialog& d) { d.EndDialog(IDNO); }, IDNO},
        // Closing a dialog is its Cancel.
        {[](TickDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        std::vector<std::string> events;
        TickDialog dialog("d", &events, &m_owner);
        dialog.onTick = [&c](TickDialog& self, int tick) {
            // One attempt per dialog: later ticks must not end it again while a posted close is
            // still waiting.
            if (tick == 1) {
                c.end(self);
            }
        };
        EXPECT_EQ(dialog.DoModal(), c.expected);
    }
}

TEST_F(ModalUiTest, NestedModalLoopsKeepTimersPostsAndCrossThreadSendsFlowing) {
    std::vector<std::string> events;
    TickDialog outer("A", &events, &m_owner);
    TickDialog inner("B", &events, &outer);
    // Fulfilled once, on B's first tick; a second set_value would throw.
    std::promise<HWND> innerOpen;
    std::atomic<bool> sendAnswered{false};
    bool outerEnabledWhileInner = true;
    // Also serves as the sign that B has closed: it stays 0 until inner.DoModal returns IDNO,
    // which is not zero.
    INT_PTR innerResult = 0;

    // A worker posts to the outer dialog and then sends to it, while only the
    // inner dialog's loop runs on the UI thread.
    std::thread worker([&] {
        // Waiting here keeps the worker from reading A's handle before the window exists.
        innerOpen.get_future().wait();
        PostMessageW(outer.m_hWnd, WM_USER + 1, 0, 0);
        // Blocks the worker until the UI thread has handled the message. The handler answers
        // wParam + 1, so 20 must come back as 21.
        const LRESULT answer = SendMessageW(outer.m_hWnd, WM_USER + 2, 20, 0);
        sendAnswered = answer == 21;
    });
    outer.onUser = [&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        outer.Record(message == WM_USER + 1 ? "posted" : "sent");
        return static_cast<LRESULT>(wParam + 1);
    };
    outer.onTick = [&](TickDialog& self, int tick) {
        // B's whole run takes place inside A's second tick. A's ticks 3 and later therefore arrive
        // through B's loop, nested in this handler.
        if (tick == 2) {
            self.Record("opens B");
            innerResult = inner.DoModal();
            self.Record("B closed");
        }
        // Without the innerResult test, a tick of A that arrives during B's run would end A under
        // the open B. When B closes, the handler that opened it still holds tick 2, so a later
        // tick ends A.
        if (tick >= 4 && self.ticks >= 4 && innerResult) {
            self.EndDialog(IDOK);
        }
    };
    // Takes the place of a user at the box. 95 ms hold three periods of a 30 ms timer, and the
    // checks below ask for at least two ticks of each dialog.
    Display().SetMessageBoxHandler([&](const platform::MessageBoxRecord&) {
        inner.Record("box open");
        Display().AdvanceTime(95);  // the box's own loop runs for a while
        inner.Record("box closed");
        return IDOK;
    });
    inner.onTick = [&](TickDialog& self, int tick) {
        if (tick == 1) {
            outerEnabledWhileInner = outer.IsWindowEnabled();
            innerOpen.set_value(outer.m_hWnd);
        }
        if (tick == 3) {
            MessageBoxW(self.m_hWnd, L"inside a tick", L"note", MB_OK);
        }
        // The worker runs in real time while the clock jumps ahead, so its answer may come after
        // tick 5. Testing for 5 or more lets a later tick end B.
        if (tick >= 5 && sendAnswered) {
            self.EndDialog(IDNO);
        }
    };

    EXPECT_EQ(outer.DoModal(), IDOK);
    // B's tick ends B only once sendAnswered is true, which is the last thing the worker sets, so
    // this join has next to nothing to wait for.
    worker.join();
    EXPECT_EQ(innerResult, IDNO);
    EXPECT_FALSE(outerEnabledWhileInner);

    // Events carry the dialog's name in front, so A's record "B closed" reads "A B closed".
    const std::size_t opened = IndexOf(events, "A opens B");
    const std::size_t closed = IndexOf(events, "A B closed");
    const std::size_t boxOpen = IndexOf(events, "B box open");
    const std::size_t boxClosed = IndexOf(events, "B box closed");
    ASSERT_LT(opened, closed);
    ASSERT_LT(boxOpen, boxClosed);
    // While B ran, A's timer kept ticking, and A got the post and the send.
    EXPECT_GE(Count(events, "A tick", opened, closed), 3);
    EXPECT_EQ(Count(events, "A posted", opened, closed), 1);
    EXPECT_EQ(Count(events, "A sent", opened, closed), 1);
    // While the message box was up inside B's tick, both timers kept ticking.
    EXPECT_GE(Count(events, "A tick", boxOpen, boxClosed), 2);
    EXPECT_GE(Count(events, "B tick", boxOpen, boxClosed), 2);
    EXPECT_TRUE(m_owner.IsWindowEnabled());
}

// The modal loop takes WM_QUIT as its own end, returns -1 and must leave the quit for the loop
// outside. GetMessageW then returns FALSE with the exit code 5 in wParam; otherwise the outer loop
// would never learn of it.
TEST_F(ModalUiTest, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop) {
    std::vector<std::string> events;
    TickDialog dialog("d", &events, &m_owner);
    dialog.onTick = [](TickDialog&, int) { PostQuitMessage(5); };
    EXPECT_EQ(dialog.DoModal(), -1);
    MSG msg;
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5u);
}

// Create returns with the window shown, and RunModalLoop then runs on that existing window.
// EndModalLoop(42) on the third tick stops the loop and sets its result but leaves the window in
// place.
TEST_F(ModalUiTest, ModalLoopOfAModelessWindowEndsWithEndModalLoop) {
    std::vector<std::string> events;
    TickDialog dialog("d", &events, &m_owner);
    dialog.onTick = [](TickDialog& self, int tick) {
        if (tick == 3) {
            self.EndModalLoop(42);
        }
    };
    ASSERT_TRUE(dialog.Create(0, &m_owner));
    EXPECT_EQ(dialog.messages[5], "WM_INITDIALOG");
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.RunModalLoop(), 42);
    EXPECT_EQ(dialog.ticks, 3);
    dialog.EndDialog(IDOK);  // a modeless dialog is only hidden
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
    // EndDialog left the window alive, so the test destroys it itself.
    dialog.DestroyWindow();
}

// A heap window that deletes itself after its window is gone.
class SelfDeletingPopup : public CWnd {
public:
    // The counter belongs to the test, so it can still be read after the object is gone.
    explicit SelfDeletingPopup(int* deleted) : m_deleted(deleted) {}
    ~SelfDeletingPopup() override { ++*m_deleted; }
    std::vector<int> clicks;

protected:
    void OnLButtonDown(UINT, CPoint point) override {
        // Must come before DestroyWindow, since no member may be touched after it.
        clicks.push_back(point.x);
        DestroyWindow();  // deletes this object before returning
    }
    void OnClose() override { DestroyWindow(); }
    // Deleting here requires an object made with new, and nobody else may delete it. DestroyWindow
    // reaches this point before it returns.
    void PostNcDestroy() override { delete this; }

private:
    int* m_deleted;
};

TEST_F(ModalUiTest, WindowDestroyedAndObjectDeletedInsideItsOwnHandler) {
    int deleted = 0;
    auto* popup = new SelfDeletingPopup(&deleted);
    ASSERT_TRUE(popup->CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, nullptr, nullptr));
    // The handle is copied now because popup dangles once the queued clicks have run.
    const HWND hwnd = popup->m_hWnd;
    // Two clicks queued: the first destroys the window and frees the object;
    // the second must not reach it.
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 7));
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    Display().RunUntilIdle();
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(::IsWindow(hwnd));

    auto* closing = new SelfDeletingPopup(&deleted);
    ASSERT_TRUE(closing->CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    ::SendMessageW(closing->m_hWnd, WM_CLOSE, 0, 0);
    // A sent close runs the whole chain, from OnClose to the delete, before SendMessageW returns.
    // No idle run is needed, and the counter goes from 1 to 2.
    EXPECT_EQ(deleted, 2);
}

// A dialog whose end deletes the object inside its own message, with the
// window still alive (the destructor takes the window down).
class DeletedOnEnd : public CDialog {
public:
    explicit DeletedOnEnd(bool* gone) : m_gone(gone) {}
    ~DeletedOnEnd() override { *m_gone = true; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 5) {
            // After this only a constant may be returned: neither members nor the base class's
            // WindowProc can be used any more.
            delete this;
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    bool* m_gone;
};

// The first posted message deletes the object and takes the window down, while the second is still
// queued for that window. It must be dropped, not handed to the freed dialog.
TEST_F(ModalUiTest, ModelessDialogDeletedInsideItsOwnMessage) {
    bool gone = false;
    HWND window = nullptr;
    auto* dialog = new DeletedOnEnd(&gone);
    ASSERT_TRUE(dialog->Create(0, &m_owner));
    window = dialog->m_hWnd;
    ::PostMessageW(window, WM_USER + 5, 0, 0);
    ::PostMessageW(window, WM_USER + 6, 0, 0);
    Display().RunUntilIdle();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(::IsWindow(window));
}

// An object that goes while its window lives takes the window along, and
// none of its handlers runs for the window's end.
class Recorder : public CWnd {
public:
    explicit Recorder(int* destroys) : m_destroys(destroys) {}

protected:
    // The Recorder part is already destroyed when the base destructor takes the window down, so a
    // call can no longer land here. The test expects the count to stay 0.
    void OnDestroy() override { ++*m_destroys; }

private:
    int* m_destroys;
};

TEST_F(ModalUiTest, ObjectGoingFirstTakesItsWindowAlong) {
    int destroys = 0;
    HWND hwnd = nullptr;
    {
        // The inner scope runs the destructor before the checks below.
        Recorder recorder(&destroys);
        ASSERT_TRUE(
            recorder.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr));
        hwnd = recorder.m_hWnd;
        EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &recorder);
    }
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(destroys, 0);
    // The entry in the handle map must go with the object, or a lookup would return a dangling
    // pointer.
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

class TestApp : public CWinApp {
public:
    explicit TestApp(std::function<BOOL(TestApp&)> init) : CWinApp(L"TestApp"), m_init(std::move(init)) {}
    BOOL InitInstance() override { return m_init(*this); }
    int ExitInstance() override {
        exited = true;
        // The added 100 shows that the value returned by AfxWinMain really passed through this
        // override.
        return CWinApp::ExitInstance() + 100;
    }
    // TRUE means the message is used up: the loop does not dispatch it, so no window procedure
    // sees it.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_USER + 9) {
            ++filtered;
            return TRUE;
        }
        return CWinApp::PreTranslateMessage(msg);
    }
    bool exited = false;
    int filtered = 0;

private:
    std::function<BOOL(TestApp&)> m_init;
};

// With FALSE from InitInstance the message loop is skipped, yet ExitInstance still runs, giving 0
// + 100.
TEST_F(ModalUiTest, ApplicationThatStopsInInitInstanceExitsAtOnce) {
    TestApp app([](TestApp&) { return FALSE; });
    EXPECT_EQ(AfxGetApp(), &app);
    char program[] = "lumora";
    char* argv[] = {program};
    EXPECT_EQ(AfxWinMain(1, argv), 100);
    EXPECT_TRUE(app.exited);
}

TEST_F(ModalUiTest, ApplicationFilterSeesMessagesOfModalLoopsAndRunEndsWithTheMainWindow) {
    int deleted = 0;
    auto* main = new SelfDeletingPopup(&deleted);
    TestApp app([&](TestApp& self) {
        self.m_pMainWnd = main;
        main->CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
        // A modal dialog inside the start-up: its loop offers messages to the app too.
        std::vector<std::string> events;
        TickDialog dialog("d", &events, main);
        dialog.onTick = [](TickDialog& d, int tick) {
            if (tick == 1) {
                // Posted rather than sent, because a sent message goes straight to the window
                // procedure and passes no loop's filter.
                d.PostMessage(WM_USER + 9);
            }
            if (tick == 2) {
                d.EndDialog(IDOK);
            }
        };
        dialog.DoModal();
        EXPECT_EQ(self.filtered, 1);
        // WM_USER is 0x0400, so WM_USER + 9 would be listed as 0x0409. Its absence shows that the
        // filter stopped it before the dialog.
        EXPECT_EQ(dialog.messages.end(), std::find(dialog.messages.begin(), dialog.messages.end(), "0x0409"));
        // Both messages wait until InitInstance returns TRUE and Run starts. The filter takes the
        // first, raising the count to 2; the close then destroys the main window and ends Run.
        main->PostMessage(WM_USER + 9);
        main->PostMessage(WM_CLOSE);
        return TRUE;
    });
    char program[] = "lumora";
    char* argv[] = {program};
    EXPECT_EQ(AfxWinMain(1, argv), 100);  // WM_QUIT 0 from the main window's end, plus the test's 100
    EXPECT_EQ(app.filtered, 2);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
