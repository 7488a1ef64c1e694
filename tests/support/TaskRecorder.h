#pragma once
// Task doubles for the toolkit's task queue: tasks that write what happens to
// them into a journal shared by the threads of a test.

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "ui/toolkit/DuiTaskQueue.h"

namespace testsupport {

class TaskJournal {
public:
    void Add(const std::string& entry);
    std::vector<std::string> Entries();

private:
    std::mutex m_lock;
    std::vector<std::string> m_entries;
};

// Writes "name:run", "name:notify<status>" and "name:deleted"; a task given a
// gate opens it when it has been notified.
class RecordingTask : public DuiKit::IBaseTask {
public:
    RecordingTask(TaskJournal& journal, std::string name, int priority, BOOL result = TRUE);
    ~RecordingTask() override;

    BOOL TaskProcess(CDuiTaskQueue* queue) override;
    void TaskNotify(CDuiTaskQueue* queue, DuiTaskStatus status) override;
    void OpenWhenDone(std::promise<void>* gate) { m_gate = gate; }

private:
    TaskJournal& m_journal;
    std::string m_name;
    BOOL m_result;
    std::promise<void>* m_gate = nullptr;
};

// Waits for a gate, generously: the worker needs milliseconds, a loaded
// machine a little more.
bool Opened(std::future<void>& gate);

// Waits, as generously, until the journal holds the entry. A task's
// ":deleted" entry is its last touch of the journal, so a journal local to
// the test may go once this has answered true.
bool Recorded(TaskJournal& journal, const std::string& entry);

}  // namespace testsupport
