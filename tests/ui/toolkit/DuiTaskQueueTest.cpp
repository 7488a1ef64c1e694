// The task queue: priority order, the worker, stopping and references.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread/Thread.h"
#include "support/TaskRecorder.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiTaskQueue.h"

namespace {

using testsupport::Opened;
using testsupport::RecordingTask;
using Journal = testsupport::TaskJournal;

// Drives the task queue with tasks that write to a shared journal when they are run, notified or
// deleted, so the expected lists pin the order of these steps as well as their number. Tests with
// a worker call Start, add tasks under the queue's lock and call Stop before they read the
// journal. The figure after "notify" tells how a task ended: 3 after a run, 1 after a run of a
// task built with FALSE, 2 when it was dropped unrun. The last test leaves the queue out and
// exercises the reference count alone.
constexpr int kNormal = DuiKit::IBaseTask::kDefaultPriority;

class DuiTaskQueueTest : public ::testing::Test {
protected:
    // The main dialog's handle is static state, so a value left behind would reach the next test.
    void TearDown() override { DuiSystem::SetMainDialogHwndForTesting(nullptr); }

    // Adds under the lock, as every caller does.
    int Add(DuiKit::IBaseTask* task) {
        m_queue.Lock();
        const int sequence = m_queue.AddTask(task);
        m_queue.Unlock();
        return sequence;
    }

    // Declared before the queue and therefore destroyed after it: tasks still listed when the
    // queue goes away write their last entries here.
    Journal m_journal;
    CDuiTaskQueue m_queue;
};

TEST_F(DuiTaskQueueTest, SmallerPriorityValuesRunFirstAndEqualOnesInArrivalOrder) {
    ASSERT_TRUE(m_queue.Start(THREAD_PRIORITY_NORMAL));
    // Kept in a variable because the gate has to be attached before the worker can reach the task.
    // It shares its priority with a and b and arrives after them, so it is the last to run.
    auto* last = new RecordingTask(m_journal, "d", kNormal);
    std::promise<void> gate;
    last->OpenWhenDone(&gate);
    std::future<void> done = gate.get_future();
    // Queued before the worker is woken, so it finds them all listed.
    EXPECT_EQ(Add(new RecordingTask(m_journal, "a", kNormal)), 1);
    EXPECT_EQ(Add(new RecordingTask(m_journal, "b", kNormal, FALSE)), 2);
    // 0x100 sorts ahead of kNormal. The returned numbers follow arrival, 1 to 5, while the tasks
    // run as c (3), e (5), a (1), b (2), d (4).
    EXPECT_EQ(Add(new RecordingTask(m_journal, "c", 0x100)), 3);
    EXPECT_EQ(Add(last), 4);
    EXPECT_EQ(Add(new RecordingTask(m_journal, "e", 0x100)), 5);
    // A null task is answered with 0, which no accepted task gets because numbering starts at 1.
    EXPECT_EQ(Add(nullptr), 0);
    m_queue.WakeUp();
    ASSERT_TRUE(Opened(done));
    // Waiting for the worker to end makes the journal complete before it is compared.
    EXPECT_TRUE(m_queue.Stop(INFINITE));
    const std::vector<std::string> expected = {
        "c:run",     "c:notify3", "c:deleted", "e:run",     "e:notify3", "e:deleted", "a:run",    "a:notify3",
        "a:deleted", "b:run",     "b:notify1", "b:deleted", "d:run",     "d:notify3", "d:deleted"};
    EXPECT_EQ(m_journal.Entries(), expected);
}

TEST_F(DuiTaskQueueTest, StopNotifiesEveryListedTaskOnceAndReleasesIt) {
    ASSERT_TRUE(m_queue.Start(THREAD_PRIORITY_NORMAL));
    EXPECT_FALSE(m_queue.Start(THREAD_PRIORITY_NORMAL));  // one worker at a time
    // Never woken: the worker is still in its first wait when Stop comes.
    Add(new RecordingTask(m_journal, "a", kNormal));
    Add(new RecordingTask(m_journal, "b", 0x10));
    Add(new RecordingTask(m_journal, "c", kNormal));
    EXPECT_TRUE(m_queue.Stop(INFINITE));
    // Stop drops tasks in the order they would have run, 0x10 before the two normal ones, and
    // deletes each before it notifies the next.
    const std::vector<std::string> expected = {"b:notify2", "b:deleted", "a:notify2",
                                               "a:deleted", "c:notify2", "c:deleted"};
    EXPECT_EQ(m_journal.Entries(), expected);
    EXPECT_FALSE(m_queue.Stop(INFINITE));  // no worker any more

    // A new start numbers from 1 again.
    ASSERT_TRUE(m_queue.Start(THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(Add(new RecordingTask(m_journal, "f", kNormal)), 1);
    EXPECT_TRUE(m_queue.Stop(0));
    // Only the last entry is checked: even with a zero wait, f has to be released by the time Stop
    // returns.
    EXPECT_EQ(m_journal.Entries().back(), "f:deleted");
}

TEST_F(DuiTaskQueueTest, TasksOfAQueueThatNeverRanAreReleasedWithIt) {
    {
        // The inner block ends the queue's life before the journal is compared, so the entries
        // below come from its destructor.
        CDuiTaskQueue queue;
        queue.Lock();
        queue.AddTask(new RecordingTask(m_journal, "a", kNormal));
        queue.AddTask(new RecordingTask(m_journal, "b", kNormal));
        queue.Unlock();
        EXPECT_FALSE(queue.Stop(INFINITE));
        EXPECT_TRUE(m_journal.Entries().empty());  // a stop without a worker leaves the list alone
    }
    const std::vector<std::string> expected = {"a:notify2", "a:deleted", "b:notify2", "b:deleted"};
    EXPECT_EQ(m_journal.Entries(), expected);
}

TEST_F(DuiTaskQueueTest, UiTaskWithoutMainDialogIsReleasedUnrun) {
    DuiSystem::SetMainDialogHwndForTesting(nullptr);
    ASSERT_TRUE(m_queue.Start(THREAD_PRIORITY_NORMAL));
    auto* uiTask = new RecordingTask(m_journal, "ui", kNormal);
    uiTask->SetRunOnUiThread(TRUE);
    auto* marker = new RecordingTask(m_journal, "marker", kNormal);
    std::promise<void> gate;
    // The marker has the same priority and arrives later, so its open gate proves that the UI task
    // has already been dealt with.
    marker->OpenWhenDone(&gate);
    std::future<void> done = gate.get_future();
    Add(uiTask);
    Add(marker);
    m_queue.WakeUp();
    ASSERT_TRUE(Opened(done));
    EXPECT_TRUE(m_queue.Stop(INFINITE));
    // The UI task gets no notification at all, unlike tasks dropped by Stop, which get 2.
    const std::vector<std::string> expected = {"ui:deleted", "marker:run", "marker:notify3",
                                               "marker:deleted"};
    EXPECT_EQ(m_journal.Entries(), expected);
}

TEST_F(DuiTaskQueueTest, PostedTaskHandlerRunsNotifiesAndDropsTheMessageReference) {
    auto* posted = new RecordingTask(m_journal, "posted", kNormal, FALSE);
    // A new task starts with no references, so this is its only one and the handler's release
    // deletes it.
    posted->AddRef();  // the message's reference
    EXPECT_EQ(RunPostedTask(reinterpret_cast<WPARAM>(posted), reinterpret_cast<LPARAM>(&m_queue)), FALSE);
    auto* orphan = new RecordingTask(m_journal, "orphan", kNormal);
    orphan->AddRef();
    EXPECT_EQ(RunPostedTask(reinterpret_cast<WPARAM>(orphan), 0), FALSE);  // no queue: only released
    // A null task is tolerated and leaves no entry in the journal.
    EXPECT_EQ(RunPostedTask(0, reinterpret_cast<LPARAM>(&m_queue)), FALSE);
    const std::vector<std::string> expected = {"posted:run", "posted:notify1", "posted:deleted",
                                               "orphan:deleted"};
    EXPECT_EQ(m_journal.Entries(), expected);
}

TEST(DuiBaseTaskTest, LastOfSeveralHoldersOnAnyThreadDeletesTheTaskOnce) {
    Journal journal;
    auto* task = new RecordingTask(journal, "shared", kNormal);
    constexpr int kHolders = 4;
    constexpr int kRounds = 2000;
    // Without this reference the count would fall back to zero after a thread's first Release and
    // delete the task under the others.
    task->AddRef();  // kept by the test until the threads are done
    std::vector<std::thread> threads;
    for (int holder = 0; holder < kHolders; ++holder) {
        threads.emplace_back([task] {
            for (int round = 0; round < kRounds; ++round) {
                task->AddRef();
                task->Release();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(journal.Entries().empty());
    // The 4 * 2000 pairs cancel out, leaving the count at 1, so this call must return 0. A lost
    // update would show as an early deletion or another result.
    EXPECT_EQ(task->Release(), 0);
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{"shared:deleted"});
}

}  // namespace
