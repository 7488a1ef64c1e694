#include "platform/thread/SignalStack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace platform {
namespace {

// Room for the crash handler's frames; the page below it stays unmapped so
// that a handler that overran it faults instead of writing elsewhere.
constexpr std::size_t kSignalStackBytes = 64 * 1024;

class ThreadSignalStack {
public:
    ThreadSignalStack() {
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
            return;  // the thread has one already
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_size = kSignalStackBytes + page;
        void* memory = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        mprotect(memory, page, PROT_NONE);
        stack_t alternate{};
        alternate.ss_sp = static_cast<char*>(memory) + page;
        alternate.ss_size = kSignalStackBytes;
        if (sigaltstack(&alternate, nullptr) != 0) {
            munmap(memory, m_size);
            return;
        }
        m_memory = memory;
    }
    ~ThreadSignalStack() {
        if (m_memory == nullptr)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        if (sigaltstack(&off, nullptr) == 0)
            munmap(m_memory, m_size);
    }
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    void* m_memory = nullptr;
    std::size_t m_size = 0;
};

}  // namespace

void EnsureThreadSignalStack() {
    thread_local ThreadSignalStack stack;
    (void)stack;
}

}  // namespace platform
