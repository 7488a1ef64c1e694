// Message hand-off between threads: a post from a worker to a window until
// the UI thread has dispatched it, and a cross-thread SendMessage round
// trip, each measured against a bare std::condition_variable hand-off of the
// same shape (request, then answer) in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

// A UI thread with one window, sitting in its GetMessage loop.
class UiThread {
public:
    UiThread() {
        m_thread = std::thread([this] { Run(); });
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_window != nullptr; });
    }
    ~UiThread() {
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        m_thread.join();
    }

    HWND Window() const { return m_window; }

    // Posts and waits until the window procedure has run for it.
    void PostAndWait() {
        std::unique_lock lock(m_lock);
        const std::uint64_t target = m_handled + 1;
        PostMessageW(m_window, WM_USER, 0, 0);
        m_changed.wait(lock, [this, target] { return m_handled >= target; });
    }

private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<UiThread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        switch (message) {
            case WM_USER: {
                {
                    std::lock_guard lock(self->m_lock);
                    ++self->m_handled;
                }
                self->m_changed.notify_one();
                return 0;
            }
            case WM_USER + 1:
                return static_cast<LRESULT>(wParam + 1);
            case WM_DESTROY:
                PostQuitMessage(0);
                return 0;
            default:
                return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    void Run() {
        static const bool registered = [] {
            WNDCLASSEXW windowClass;
            windowClass.lpfnWndProc = &UiThread::Procedure;
            windowClass.lpszClassName = L"BenchWindow";
            return RegisterClassExW(&windowClass) != 0;
        }();
        (void)registered;
        const HWND hwnd = CreateWindowExW(0, L"BenchWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                          nullptr, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        {
            std::lock_guard lock(m_lock);
            m_window = hwnd;
        }
        m_changed.notify_all();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            DispatchMessageW(&msg);
        }
    }

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    HWND m_window = nullptr;      // guarded by m_lock until published
    std::uint64_t m_handled = 0;  // guarded by m_lock
};

// The baseline: a consumer thread that waits for a request on a condition
// variable and answers on another.
class HandOffThread {
public:
    HandOffThread() {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_lock);
            for (;;) {
                m_request.wait(lock, [this] { return m_pending || m_stop; });
                if (m_stop) {
                    return;
                }
                m_pending = false;
                m_answer = m_value + 1;
                m_answered = true;
                m_response.notify_one();
            }
        });
    }
    ~HandOffThread() {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_request.notify_one();
        m_thread.join();
    }

    std::uint64_t RoundTrip(std::uint64_t value) {
        std::unique_lock lock(m_lock);
        m_value = value;
        m_pending = true;
        m_answered = false;
        m_request.notify_one();
        m_response.wait(lock, [this] { return m_answered; });
        return m_answer;
    }

private:
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_request;
    std::condition_variable m_response;
    bool m_pending = false;      // guarded by m_lock
    bool m_answered = false;     // guarded by m_lock
    bool m_stop = false;         // guarded by m_lock
    std::uint64_t m_value = 0;   // guarded by m_lock
    std::uint64_t m_answer = 0;  // guarded by m_lock
};

void UseHeadlessDisplay() {
    static const bool installed = [] {
        platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>());
        return true;
    }();
    (void)installed;
}

void BM_PostMessageToDispatch(benchmark::State& state) {
    UseHeadlessDisplay();
    UiThread ui;
    for (auto _ : state) {
        ui.PostAndWait();
    }
}
BENCHMARK(BM_PostMessageToDispatch)->UseRealTime();

void BM_CrossThreadSendMessage(benchmark::State& state) {
    UseHeadlessDisplay();
    UiThread ui;
    WPARAM value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendMessageW(ui.Window(), WM_USER + 1, value++, 0));
    }
}
BENCHMARK(BM_CrossThreadSendMessage)->UseRealTime();

void BM_ConditionVariableHandOff(benchmark::State& state) {
    HandOffThread consumer;
    std::uint64_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(consumer.RoundTrip(value++));
    }
}
BENCHMARK(BM_ConditionVariableHandOff)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
