// Message queues: posting and sending on one thread and across threads,
// time-outs, failures that let a sender keep its heap argument, registered
// messages, broadcasts and the application's message filter.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/base/LastError.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"

using testsupport::HeadlessTest;
using testsupport::MessageLog;
using testsupport::TestWindow;

namespace {

class MessageUiTest : public HeadlessTest {
protected:
    // WS_POPUP without WS_VISIBLE gives a hidden top-level window owned by the calling thread. The
    // tests across threads rely on that ownership, the broadcast test on its being top level.
    HWND MakeWindow(TestWindow& window) { return window.Create(WS_POPUP, 0, RECT{0, 0, 10, 10}); }

    // Pumps this thread's queue until `done` holds (a worker is expected to
    // make progress that needs this thread's messages).
    template <typename Done>
    void PumpUntil(Done done) {
        while (!done()) {
            MSG msg;
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            } else {
                std::this_thread::yield();
            }
        }
    }
};

TEST_F(MessageUiTest, PostedMessagesArriveInOrderThroughGetMessage) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = MakeWindow(window);
    for (UINT i = 0; i < 3; ++i) {
        ASSERT_TRUE(PostMessageW(hwnd, WM_USER + i, i, 0));
    }
    // A thread message has no window, so it shows up in the received list but not in the window's
    // log.
    ASSERT_TRUE(PostThreadMessageW(platform::CurrentThreadId(), WM_APP, 5, 0));
    // GetMessageW hands out WM_QUIT only after the posted messages and returns 0 for it, which
    // ends the loop below with msg still holding it and the exit code 3 in wParam.
    PostQuitMessage(3);
    std::vector<UINT> received;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        received.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(received, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2, WM_APP}));
    EXPECT_EQ(log.Sequence({WM_USER, WM_USER + 1, WM_USER + 2}).size(), 3u);
}

TEST_F(MessageUiTest, FiltersByWindowAndRange) {
    MessageLog log;
    TestWindow a("a", &log);
    TestWindow b("b", &log);
    const HWND first = MakeWindow(a);
    const HWND second = MakeWindow(b);
    PostMessageW(first, WM_USER, 0, 0);
    PostMessageW(second, WM_USER + 1, 0, 0);
    PostThreadMessageW(platform::CurrentThreadId(), WM_USER + 2, 0, 0);
    MSG msg;
    // Asking for the second window's messages passes over the older one posted to the first.
    ASSERT_TRUE(PeekMessageW(&msg, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    // A window handle of -1 selects only messages that belong to no window, such as those posted
    // to the thread.
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    // PM_NOREMOVE leaves the message queued, so the next call finds it again; it is the last of
    // the three, the one for the first window.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first);
}

TEST_F(MessageUiTest, SendOnTheSameThreadCallsTheProcedureDirectly) {
    MessageLog log;
    TestWindow window("w", &log);
    // Starts out true so that false at the end proves the handler ran and wrote it.
    bool inSend = true;
    window.SetHandler([&inSend](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) {
            inSend = InSendMessage();
            return static_cast<LRESULT>(wParam * 2);
        }
        return std::nullopt;
    });
    const HWND hwnd = MakeWindow(window);
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 21, 0), 42);
    EXPECT_FALSE(inSend);
    DWORD_PTR result = 0;
    // The return value only says that the send succeeded; the handler's answer, 4 * 2 = 8, comes
    // back through result.
    EXPECT_EQ(SendMessageTimeoutW(hwnd, WM_USER, 4, 0, SMTO_ABORTIFHUNG, 10, &result), 1);
    EXPECT_EQ(result, 8u);
}

// The window belongs to this thread, so a post from the worker has to land in this thread's queue
// and wake it there.
TEST_F(MessageUiTest, CrossThreadPostWakesTheUiLoop) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = MakeWindow(window);
    std::thread worker([hwnd] { PostMessageW(hwnd, WM_USER, 1, 2); });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));  // blocks until the worker's post arrives
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(msg.hwnd, hwnd);
    worker.join();
}

TEST_F(MessageUiTest, CrossThreadSendRunsOnTheUiThreadWhileItWaitsForMessages) {
    MessageLog log;
    TestWindow window("w", &log);
    DWORD handledOn = 0;
    bool inSend = false;
    window.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) {
            handledOn = platform::CurrentThreadId();
            inSend = InSendMessage();
            // A send from the other thread may post; the post is still seen.
            PostThreadMessageW(platform::CurrentThreadId(), WM_APP, 0, 0);
            return static_cast<LRESULT>(wParam + 1);
        }
        return std::nullopt;
    });
    const HWND hwnd = MakeWindow(window);
    LRESULT answer = 0;
    std::thread worker([&] { answer = SendMessageW(hwnd, WM_USER, 41, 0); });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));  // handles the send, then returns the post
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    // The worker writes answer without a lock, so it may be read only after the join.
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(handledOn, platform::CurrentThreadId());
    EXPECT_TRUE(inSend);
}

TEST_F(MessageUiTest, SendToAGoneWindowOrEndedThreadFailsAtOnce) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = MakeWindow(window);
    DestroyWindow(hwnd);
    // The last error is kept per thread, so it has to be checked on the thread that made the send.
    std::thread([hwnd] {
        EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        DWORD_PTR result = 7;
        // The 5000 ms run on the manual clock, which nothing advances here. The send has to fail
        // by itself, or the join would not return.
        EXPECT_EQ(SendMessageTimeoutW(hwnd, WM_USER, 0, 0, SMTO_BLOCK, 5000, &result), 0);
    }).join();

    // A window whose thread ended went with the thread.
    HWND orphan = nullptr;
    DWORD endedThread = 0;
    std::thread([&] {
        // The thread ends without destroying its window. The join makes sure it is gone before the
        // handle and the thread id are tried.
        orphan = CreateWindowExW(0, TestWindow::ClassName(), L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                                 nullptr, nullptr);
        endedThread = platform::CurrentThreadId();
    }).join();
    EXPECT_FALSE(IsWindow(orphan));
    EXPECT_EQ(SendMessageW(orphan, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(orphan, WM_USER, 0, 0));
    EXPECT_FALSE(PostThreadMessageW(endedThread, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(MessageUiTest, SenderBlockedOnAWindowDestroyedMeanwhileIsReleased) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = MakeWindow(window);
    // SendMessageW returns 0 for a send that was not handled, so -1 would show that no result was
    // ever stored.
    LRESULT answer = -1;
    std::thread worker([&] { answer = SendMessageW(hwnd, WM_USER, 0, 0); });
    // The UI thread is shutting down: with the send waiting in its queue, it
    // destroys the window without handling it; the sender must not hang.
    while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) {
        // Destroying the window before the send is queued would only repeat the case of a window
        // already gone.
        std::this_thread::yield();
    }
    DestroyWindow(hwnd);
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(log.Count("w", WM_USER), 0);
}

TEST_F(MessageUiTest, TimedOutSendIsWithdrawnAndNeverRuns) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = MakeWindow(window);
    std::atomic<bool> done{false};
    LRESULT sent = -1;
    DWORD error = 0;
    std::thread worker([&] {
        long long onStack = 0;  // what a receiver would write into after a late run
        DWORD_PTR result = 0;
        // The argument points into the worker's stack, which is no longer valid once the worker
        // has given up and returned. A send that ran later would hand the receiver a dangling
        // pointer.
        sent = SendMessageTimeoutW(hwnd, WM_USER, reinterpret_cast<WPARAM>(&onStack), 0, SMTO_BLOCK, 5000,
                                   &result);
        error = GetLastError();
        // Set last, so that the result and the error are already stored when the other thread sees
        // it.
        done = true;
    });
    // This thread does not pump; time passes on the manual clock until the
    // sender gives up.
    while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) {
        std::this_thread::yield();
    }
    while (!done) {
        // Steps of 1000 ms pass the 5000 ms limit after about five rounds. The loop goes on until
        // done because the sender also needs real time to wake up.
        Clock().Advance(1000);
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(error, ERROR_TIMEOUT);
    // Had the send stayed in the queue, it would run here and be counted below.
    Display().RunUntilIdle();
    EXPECT_EQ(log.Count("w", WM_USER), 0);
}

TEST_F(MessageUiTest, ThreadsSendingToEachOtherDoNotDeadlock) {
    MessageLog log;
    TestWindow ui("ui", &log);
    const HWND uiWindow = MakeWindow(ui);
    std::atomic<HWND> workerWindow{nullptr};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // A window procedure is a plain function pointer and can capture nothing, so the UI
        // window's handle travels in lParam.
        static LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND hwnd, UINT message, WPARAM wParam,
                                                                LPARAM lParam) -> LRESULT {
            if (message == WM_USER) {
                // While the UI thread waits for this answer, ask it something.
                return SendMessageW(reinterpret_cast<HWND>(lParam), WM_USER + 1, wParam, 0) + 1;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        };
        WNDCLASSEXW windowClass;
        windowClass.lpfnWndProc = proc;
        windowClass.lpszClassName = L"WorkerWindow";
        RegisterClassExW(&windowClass);
        // Storing the handle tells the UI thread, which spins on it, that the window is ready to
        // be sent to.
        workerWindow = CreateWindowExW(0, L"WorkerWindow", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       nullptr, nullptr);
        MSG msg;
        while (!stop) {
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
            }
            std::this_thread::yield();
        }
        // A window can be destroyed only by the thread that created it, so this has to happen
        // here, before the worker ends.
        DestroyWindow(workerWindow);
    });
    // The handler is in place before the UI thread sends anything, and the worker asks its
    // question only in reply to that send.
    ui.SetHandler([](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1) {
            return static_cast<LRESULT>(wParam * 10);
        }
        return std::nullopt;
    });
    while (!workerWindow) {
        std::this_thread::yield();
    }
    // Each thread waits in a send while the other's send comes in, so a waiting sender must still
    // handle what is sent to it. The 4 goes to the worker, returns to the UI window as a question,
    // is answered with 40 and comes back as 41.
    EXPECT_EQ(SendMessageW(workerWindow, WM_USER, 4, reinterpret_cast<LPARAM>(uiWindow)), 41);
    stop = true;
    worker.join();
    // A class can be unregistered only when no window of it is left, hence after the join.
    UnregisterClassW(L"WorkerWindow", nullptr);
}

TEST_F(MessageUiTest, FailedPostLeavesTheHeapArgumentWithTheSender) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = MakeWindow(window);
    // A full queue refuses the post, and the sender frees what it allocated.
    int accepted = 0;
    while (PostMessageW(hwnd, WM_USER, 0, 0)) {
        ++accepted;
    }
    // The queue holds 10000 posted messages, and the next post is refused.
    EXPECT_EQ(accepted, 10000);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    auto argument = std::make_unique<std::wstring>(L"heap text");
    // Ownership passes to the receiver only if the post succeeds. After a refusal the unique_ptr
    // keeps the string and frees it.
    if (PostMessageW(hwnd, WM_USER + 1, reinterpret_cast<WPARAM>(argument.get()), 0)) {
        argument.release();  // the receiver would own it
    }
    EXPECT_NE(argument, nullptr);
    // Exactly the accepted messages are handled; the two refused posts left nothing behind.
    EXPECT_EQ(Display().RunUntilIdle(), 10000);
}

TEST_F(MessageUiTest, RegisteredMessagesShareTheirNumberByName) {
    const UINT first = RegisterWindowMessageW(L"##DUIKIT_APPLICATION##");
    // Registered messages lie between 0xC000 and 0xFFFF, apart from the WM_USER and WM_APP ranges.
    // Names are compared without regard to case and shared between threads, and an empty name
    // yields 0.
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(L"##duikit_application##"), first);
    EXPECT_NE(RegisterWindowMessageW(L"Another"), first);
    UINT fromOtherThread = 0;
    std::thread([&] { fromOtherThread = RegisterWindowMessageW(L"##DUIKIT_APPLICATION##"); }).join();
    EXPECT_EQ(fromOtherThread, first);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
}

TEST_F(MessageUiTest, BroadcastReachesEveryTopLevelWindowButNoChild) {
    MessageLog log;
    TestWindow a("a", &log);
    TestWindow b("b", &log);
    TestWindow child("child", &log);
    const HWND first = MakeWindow(a);
    // This window is visible and the first one is hidden; the broadcast has to reach both.
    b.Create(WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 5, 5});
    child.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 5, 5}, first);
    const UINT message = RegisterWindowMessageW(L"BroadcastTest");
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, message, 1116, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &result);
    EXPECT_EQ(log.Count("a", message), 1);
    EXPECT_EQ(log.Count("b", message), 1);
    EXPECT_EQ(log.Count("child", message), 0);
    // Unlike the send above, a posted broadcast arrives only when the queue is pumped. It raises
    // each count from 1 to 2.
    PostMessageW(HWND_BROADCAST, message, 0, 0);
    Display().RunUntilIdle();
    EXPECT_EQ(log.Count("a", message), 2);
    EXPECT_EQ(log.Count("b", message), 2);
}

// TRUE means the filter has consumed the message and it goes no further; FALSE lets it go on to
// its window.
BOOL ConsumeAppMessages(MSG* msg) {
    static int seen = 0;
    if (msg->message == WM_APP) {
        ++seen;
        return TRUE;
    }
    return FALSE;
}

TEST_F(MessageUiTest, ApplicationFilterSeesEveryMessageFirstAndMayKeepIt) {
    MessageLog log;
    TestWindow window("w", &log);
    const HWND hwnd = MakeWindow(window);
    platform::SetMessageFilter(&ConsumeAppMessages);
    PostMessageW(hwnd, WM_APP, 0, 0);
    PostMessageW(hwnd, WM_USER, 0, 0);
    Display().RunUntilIdle();
    // WM_APP was posted to the window itself, so a count of 0 shows that the filter ran before the
    // dispatch.
    EXPECT_EQ(log.Count("w", WM_APP), 0);
    EXPECT_EQ(log.Count("w", WM_USER), 1);
}

}  // namespace
