// Tasks handed from the queue's worker to the main dialog's window.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "platform/system/OpenUrl.h"
#include "platform/thread/Thread.h"
#include "platform/window/Message.h"
#include "support/HeadlessTest.h"
#include "support/TaskRecorder.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTaskQueue.h"

namespace {

using testsupport::Opened;
using testsupport::RecordingTask;
using testsupport::TaskJournal;

// Follows tasks from the queue's worker to the thread that owns the main window: the worker posts
// DuiTaskMessage, and the window hands it to RunPostedTask once the test pumps messages. Each test
// queues its tasks, waits for the worker with a marker, and only then dispatches. The test thread
// is also the window's thread, so posted tasks stay pending in between, which leaves room to stop
// the queue or close a dialog first. The main window handle and the link opener are process-wide,
// so the fixture sets them up and puts them back around every test.
constexpr int kNormal = DuiKit::IBaseTask::kDefaultPriority;

// The links the opener was asked for, and on which thread.
std::vector<std::vector<std::string>> g_openedLinks;
// Has a meaning only once g_openedLinks holds an entry, since SetUp clears the list but not this.
DWORD g_openerThread = 0;

// Takes the place of the function that starts the opener: it keeps the argument list, such as
// "xdg-open" and the link, and reports success without starting anything.
bool RecordOpener(const std::vector<std::string>& argv) {
    g_openedLinks.push_back(argv);
    g_openerThread = GetCurrentThreadId();
    return true;
}

// A plain window standing in for the main dialog: it runs posted tasks as the
// dialog does.
class DuiTaskQueueUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_window.SetHandler([](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            // The message carries the task in wParam and its queue in lParam. Other messages get
            // an empty optional, which means no result from here.
            if (message == DuiTaskMessage) {
                return RunPostedTask(wParam, lParam);
            }
            return std::nullopt;
        });
        ASSERT_NE(m_window.Create(WS_POPUP, 0, RECT{0, 0, 100, 100}), nullptr);
        // Has to follow Create, as the handle does not exist before. With no main window the
        // worker would release UI tasks unrun.
        DuiSystem::SetMainDialogHwndForTesting(m_window.Handle());
        g_openedLinks.clear();
        m_previousOpener = platform::SetUrlOpenerSpawnerForTesting(RecordOpener);
    }
    void TearDown() override {
        platform::SetUrlOpenerSpawnerForTesting(m_previousOpener);
        // Cleared before the base fixture is torn down, so that no later task is posted to this
        // window.
        DuiSystem::SetMainDialogHwndForTesting(nullptr);
        HeadlessTest::TearDown();
    }

    // Queues a marker behind everything listed and waits until the worker
    // has handled it: every task before it has been posted by then.
    void WaitForWorker(CDuiTaskQueue& queue) {
        // The largest 32-bit int sorts behind every smaller priority, and equal ones go by
        // arrival. The marker is not a UI task, so it runs on the worker and adds its own three
        // entries to the journal.
        auto* marker = new RecordingTask(m_journal, "marker", 0x7FFFFFFF);
        std::promise<void> gate;
        marker->OpenWhenDone(&gate);
        std::future<void> done = gate.get_future();
        queue.Lock();
        queue.AddTask(marker);
        queue.Unlock();
        queue.WakeUp();
        ASSERT_TRUE(Opened(done));
    }
    // Handles what was posted to the window.
    void DispatchPosted() {
        MSG msg;
        // The null window takes in all messages of this thread. The loop ends when none is left
        // instead of waiting, so a task posted later needs another call.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
    }

    TaskJournal m_journal;
    // Declared before m_window, which is given its address, so it is destroyed after the window.
    testsupport::MessageLog m_messages;
    testsupport::TestWindow m_window{"main", &m_messages};
    platform::UrlOpenerSpawner m_previousOpener = nullptr;
};

TEST_F(DuiTaskQueueUiTest, PostedTaskStillRunsOnTheWindowThreadAfterTheQueueStopped) {
    CDuiTaskQueue queue;
    ASSERT_TRUE(queue.Start(THREAD_PRIORITY_NORMAL));
    auto* posted = new RecordingTask(m_journal, "posted", kNormal);
    // Set before the task is added, because the worker may look at it as soon as it is listed.
    posted->SetRunOnUiThread(TRUE);
    queue.Lock();
    queue.AddTask(posted);
    queue.Unlock();
    WaitForWorker(queue);
    // The marker has shown that the task is already posted. Had it still been listed, Stop would
    // have dropped it with notify2.
    EXPECT_TRUE(queue.Stop(INFINITE));
    // Posted, not run: the message holds the task alive across the stop.
    EXPECT_EQ(m_journal.Entries(),
              (std::vector<std::string>{"marker:run", "marker:notify3", "marker:deleted"}));
    DispatchPosted();
    EXPECT_EQ(m_messages.Count("main", DuiTaskMessage), 1);
    EXPECT_EQ(m_journal.Entries(),
              (std::vector<std::string>{"marker:run", "marker:notify3", "marker:deleted", "posted:run",
                                        "posted:notify3", "posted:deleted"}));
}

TEST_F(DuiTaskQueueUiTest, QueuedClickOpensItsLinkOnTheUiThreadAndOtherEventsDoNothing) {
    ToolkitProgramFolder folder;
    folder.Write("xml/resource.xml",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                 "<res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>\n"
                 "<res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/>\n</root>\n");
    // The log's name and folder are in place before the toolkit is first asked for, because the
    // refusals are read from that file at the end.
    folder.MakeFolder("Log");
    DuiSystem* toolkit = DuiSystem::Instance();
    ASSERT_TRUE(toolkit->GetTaskQueue().IsRunning());

    EXPECT_EQ(DuiSystem::AddDuiActionTask(7, MSG_BUTTON_UP, 0, 0, L"help", L"link:https://example.com/Help",
                                          nullptr),
              1);
    // Three events that must open nothing: a press instead of a release, a link to a local file,
    // and a start with admin rights. The last two leave a line in the log.
    DuiSystem::AddDuiActionTask(8, MSG_BUTTON_DOWN, 0, 0, L"help", L"link:https://example.com/down", nullptr);
    DuiSystem::AddDuiActionTask(9, MSG_BUTTON_UP, 0, 0, L"file", L"link:file:///etc/passwd", nullptr);
    DuiSystem::AddDuiActionTask(10, MSG_BUTTON_UP, 0, 0, L"tool", L"run:admin@tool.exe", nullptr);
    WaitForWorker(toolkit->GetTaskQueue());
    EXPECT_TRUE(g_openedLinks.empty());  // nothing runs on the worker
    DispatchPosted();

    // All four events reach the window, so the choice of what to open is made when a task runs,
    // not when it is queued.
    EXPECT_EQ(m_messages.Count("main", DuiTaskMessage), 4);
    ASSERT_EQ(g_openedLinks.size(), 1u);
    EXPECT_EQ(g_openedLinks[0], (std::vector<std::string>{"xdg-open", "https://example.com/Help"}));
    EXPECT_EQ(g_openerThread, GetCurrentThreadId());
    const std::string log = folder.ReadFile("Log/dui.log");
    EXPECT_NE(log.find("refused file:///etc/passwd"), std::string::npos) << log;
    EXPECT_NE(log.find("refused to start tool.exe elevated"), std::string::npos) << log;
}

// A global handler that records the events it is given.
class EventTextRecorder : public CDuiHandler {
public:
    // The list belongs to the test and is only pointed to, so it has to outlive every event sent
    // to this handler.
    explicit EventTextRecorder(std::vector<std::wstring>* events) : m_events(events) {}
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM, LPARAM) override {
        // Joins id, name and message number, so a click on the button below starts with
        // "31:order:".
        m_events->push_back(std::to_wstring(controlId) + L":" + controlName.GetString() + L":" +
                            std::to_wstring(message));
        return 0;
    }

private:
    std::vector<std::wstring>* m_events;
};

TEST_F(DuiTaskQueueUiTest, EventOfADialogClosedBeforeItRanGoesToTheGlobalHandlers) {
    ToolkitProgramFolder folder;
    folder.Write("xml/resource.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n");
    DuiSystem* toolkit = new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");  // dialogs on template 102
    std::vector<std::wstring> events;
    DuiSystem::AddDuiHandler(new EventTextRecorder(&events));
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        LR"(<?xml version="1.0" encoding="utf-8"?><dlg width="200" height="100"><body><imgbtn name="order" id="31" pos="10,10,60,40"/></body></dlg>)",
        nullptr, L"", FALSE);
    ASSERT_NE(dialog, nullptr);
    // Makes sure the button exists while the dialog is open, so the event queued below names a
    // real control.
    ASSERT_NE(DuiSystem::FindControlById(dialog, 31), nullptr);
    DuiSystem::SetMainDialogHwndForTesting(m_window.Handle());  // the main window stays
    // Drops whatever the dialog's creation reported, so a match at the end can only come from
    // later events.
    events.clear();

    DuiSystem::AddDuiActionTask(31, MSG_BUTTON_UP, 0, 0, L"order", CString(), dialog);
    // The event must be posted before the dialog goes. From the removal on, the dialog pointer in
    // the task refers to a closed dialog.
    WaitForWorker(toolkit->GetTaskQueue());
    // The user closes the dialog before the UI thread gets to the event.
    DuiSystem::RemoveDuiDialog(dialog);
    DispatchPosted();

    // Searched for rather than compared as a whole, since closing the dialog may report events of
    // its own.
    EXPECT_NE(std::find(events.begin(), events.end(), L"31:order:" + std::to_wstring(MSG_BUTTON_UP)), events.end());
}

}  // namespace
