/*
 * Tasks log their run, notification and deletion in a journal that locks around each access, so
 * worker and test threads can share it. A test then waits, for up to 60 seconds, either on a gate
 * that a notified task opens or by polling the journal for an entry.
 */
#include "support/TaskRecorder.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace testsupport {

void TaskJournal::Add(const std::string& entry) {
    std::lock_guard lock(m_lock);
    m_entries.push_back(entry);
}

std::vector<std::string> TaskJournal::Entries() {
    std::lock_guard lock(m_lock);
    return m_entries;
}

RecordingTask::RecordingTask(TaskJournal& journal, std::string name, int priority, BOOL result)
    : m_journal(journal), m_name(std::move(name)), m_result(result) {
    SetPriority(priority);
}

RecordingTask::~RecordingTask() {
    // The journal is held by reference, so it must outlive the task.
    m_journal.Add(m_name + ":deleted");
}

BOOL RecordingTask::TaskProcess(CDuiTaskQueue*) {
    m_journal.Add(m_name + ":run");
    return m_result;
}

void RecordingTask::TaskNotify(CDuiTaskQueue*, DuiTaskStatus status) {
    m_journal.Add(m_name + ":notify" + std::to_string(static_cast<int>(status)));
    if (m_gate != nullptr) {
        // The notification is in the journal before the gate opens. A promise can be set only
        // once, so a gate serves a single notification.
        m_gate->set_value();
    }
}

bool Opened(std::future<void>& gate) {
    return gate.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
}

bool Recorded(TaskJournal& journal, const std::string& entry) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const std::vector<std::string> entries = journal.Entries();
        if (std::find(entries.begin(), entries.end(), entry) != entries.end()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace testsupport
