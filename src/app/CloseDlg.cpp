/*
 * Keeps a small "closing" dialog painted and animated while the exit work runs on another thread,
 * then releases process-wide resources on the UI thread. A one-shot timer in the dialog starts the
 * sequence; its callback stops clients and managers, signals an event and posts a message that
 * releases the resources and ends the dialog. FinishExit covers a dialog that ended early, by
 * running the sequence itself or waiting for the one under way. The shared run record outlives
 * whichever side finishes first, and a flag lets the final release happen once.
 */
#include "app/CloseDlg.h"

#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "app/UsageTimeLog.h"
#include "core/log/Log_File.h"
#include "net/KELTOTcpManager.h"
#include "net/MyCurl.h"
#include "net/RZBTcpManager.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObject.h"
#include "platform/mfc/WinApp.h"
#include "platform/sync/Event.h"
#include "platform/sync/WaitableObject.h"
#include "platform/thread/Thread.h"
#include "platform/thread/WinThread.h"
#include "platform/timer/MultimediaTimer.h"
#include "platform/timer/TimerQueue.h"
#include "platform/window/Message.h"
#include "platform/window/WinUser.h"
#include "startup/PatchFileList.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr DWORD kDialogStyle = 0x80880088;  // WS_POPUP | WS_BORDER | WS_SYSMENU | DS_MODALFRAME | DS_FIXEDSYS
constexpr short kDialogWidthUnits = 150;
constexpr short kDialogHeightUnits = 100;
constexpr int kDotCycle = 17;
constexpr wchar_t kTitleText[] = L"程式關閉";
constexpr wchar_t kBodyLines[] = L"儲存程式資料中\n請稍候";
// Measured in place of the live text, so the band OnPaint computes does not depend on the current
// number of dots.
constexpr wchar_t kMeasureText[] = L"儲存程式資料中\n請稍候.....";

// Stops and deletes a TCP manager held in a process-wide pointer.
template <typename Manager>
void StopManager(Manager*& manager) {
    // The pointer is taken by reference so the global itself becomes null; a second call then does
    // nothing.
    if (manager) {
        manager->Stop();
        delete manager;
        manager = nullptr;
    }
}

}  // namespace

// Owned jointly by the dialog and the callback through shared_ptr; the last one to let go closes
// the event.
struct CloseDlg::ExitRun {
    HWND window = nullptr;  // the dialog's, taken on the UI thread; null when it had gone
    DWORD uiThread = 0;     // woken when the sequence ends
    // Manual reset: once set it stays set, so the repeated zero-timeout waits in FinishExit all
    // see it.
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    ExitRun() = default;
    ~ExitRun() { CloseHandle(ended); }
    // A copy would close the same event handle twice.
    ExitRun(const ExitRun&) = delete;
    ExitRun& operator=(const ExitRun&) = delete;
};

CloseDlg::CloseDlg() {
    DialogTemplate closing;
    closing.style = kDialogStyle;
    closing.exStyle = 0;
    closing.x = 0;
    closing.y = 0;
    closing.cx = kDialogWidthUnits;
    closing.cy = kDialogHeightUnits;
    closing.caption.clear();
    InitModalIndirect(closing);
}

CloseDlg::~CloseDlg() = default;

BOOL CloseDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetTimer(kTimerStartExit, kStartExitMilliseconds, nullptr);
    SetTimer(kTimerRepaint, kRepaintMilliseconds, nullptr);
    return TRUE;
}

// The dots grow by one per tick and start over: tick 16 gives 16 dots, tick 17 gives none, tick 18
// gives one.
CString CloseDlg::BodyText(int ticks) {
    CString text = kBodyLines;
    for (int dots = ticks % kDotCycle; dots > 0; --dots) {
        text += L'.';
    }
    return text;
}

void CloseDlg::OnTimer(UINT_PTR id) {
    if (id == kTimerRepaint) {
        KillTimer(kTimerRepaint);
        SetTimer(kTimerRepaint, kRepaintMilliseconds, nullptr);
        ++m_nTickCounter;
        InvalidateRect(nullptr, TRUE);
    } else if (id == kTimerStartExit) {
        // A window timer repeats until killed, and this one is meant to fire once.
        KillTimer(kTimerStartExit);
        StartExitSequence();
    }
}

void CloseDlg::StartExitSequence() {
    // A non-null run means the sequence has started; FinishExit relies on the same test.
    if (m_pExitRun) {
        return;
    }
    m_pExitRun = std::make_shared<ExitRun>();
    m_pExitRun->window = m_hWnd;
    m_pExitRun->uiThread = GetCurrentThreadId();
    // The timer callback carries only an integer-sized argument, so a heap-allocated shared_ptr
    // travels through it. ExitSequenceProc takes ownership and deletes it.
    auto* user = new std::shared_ptr<ExitRun>(m_pExitRun);
    if (timeSetEvent(1, 1, &CloseDlg::ExitSequenceProc, reinterpret_cast<DWORD_PTR>(user), TIME_ONESHOT) ==
        0) {
        // No timer thread: the sequence runs here rather than never.
        ExitSequenceProc(0, 0, reinterpret_cast<DWORD_PTR>(user), 0, 0);
    }
}

void CloseDlg::FinishExit() {
    if (!m_pExitRun) {
        // The dialog ended before the sequence began and left no window to
        // keep responsive: the sequence runs here.
        m_pExitRun = std::make_shared<ExitRun>();
        m_pExitRun->uiThread = GetCurrentThreadId();
        ExitSequenceProc(0, 0, reinterpret_cast<DWORD_PTR>(new std::shared_ptr<ExitRun>(m_pExitRun)), 0, 0);
    }
    // A WM_QUIT taken by this inner loop is remembered and posted again with its exit code,
    // otherwise the outer loop would never see it.
    bool quit = false;
    int quitCode = 0;
    while (WaitForSingleObject(m_pExitRun->ended, 0) == WAIT_TIMEOUT) {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;  // for the loop outside, once this one is done
                quitCode = static_cast<int>(message.wParam);
                continue;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        // The drain above may already have swallowed the WM_NULL wake-up. Without this second
        // check WaitMessage could sleep although the sequence has ended.
        if (WaitForSingleObject(m_pExitRun->ended, 0) != WAIT_TIMEOUT) {
            break;
        }
        ::WaitMessage();  // the sequence wakes this thread when it ends
    }
    if (quit) {
        ::PostQuitMessage(quitCode);
    }
    // Does nothing if FinalShutdown already released everything.
    ReleaseProcessResources();
}

void CloseDlg::OnPaint() {
    if (!::IsWindow(m_hWnd)) {
        return;
    }
    PAINTSTRUCT paint{};
    HDC paintDc = ::BeginPaint(m_hWnd, &paint);
    CDC dc;
    dc.Attach(paintDc);

    CFont font;
    font.CreateFont(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                    CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微軟正黑體");
    // The old font must be selected back before the new one is destroyed, since GDI does not
    // delete a font still selected into a device context.
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);

    CRect client;
    GetClientRect(&client);
    CRect title(client.left, client.top, client.right, client.top + kTitleHeight);
    dc.FillSolidRect(&title, kTitleColor);
    dc.SetTextColor(kTitleTextColor);
    dc.DrawText(kTitleText, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    CRect body(client.left, title.bottom, client.right, client.bottom);
    dc.FillSolidRect(&body, kBodyColor);
    CRect measured = body;
    dc.DrawText(kMeasureText, &measured, DT_CALCRECT | DT_CENTER | DT_NOPREFIX);
    // DT_VCENTER works only on single-line text, so the two lines are centred by hand. With a body
    // from 30 to 130 and text 40 high, the middle is 80 and the band runs from 60 to 100.
    const int middle = (body.top + body.bottom) / 2;
    const int halfHeight = measured.Height() / 2;
    CRect textBand(body.left, middle - halfHeight, body.right, middle + halfHeight);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(BodyText(m_nTickCounter), &textBand, DT_CENTER | DT_VCENTER | DT_NOPREFIX);

    dc.SelectObject(oldFont);
    // BeginPaint's device context belongs to EndPaint, so the wrapper must give it up first.
    dc.Detach();
    ::EndPaint(m_hWnd, &paint);
}

// Runs on the timer's thread, or on the caller's when started directly, so it reaches the dialog
// only by posting to its window.
void CALLBACK CloseDlg::ExitSequenceProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    const StartupSeams& seams = GetStartupSeams();
    // A second instance that handed over leaves the running one's usage
    // record and program files alone.
    auto* app = dynamic_cast<CQXApp*>(AfxGetApp());
    const bool secondInstance = app != nullptr && app->IsSecondInstance();
    if (!secondInstance) {
        FinishUsageLog();
        WriteLog(L"exit-time update", LogInfo);
        FinishUpdateOnExit();
    }
    if (seams.stopBehaviorAnalysisClient) {
        WriteLog(L"behaviour-analysis client stop", LogInfo);
        seams.stopBehaviorAnalysisClient();
    } else {
        LogEmptySeam(L"behaviour-analysis client (stop)");
    }
    KillUsageTimers();
    StopManager(g_pKELTOTcpManager);
    StopManager(g_pRZBTcpManager);
    WriteLog(L"exit sequence finished", LogInfo);
    // The dialog, when it is still there, runs the final shutdown; when it
    // went, the closing stage waits for this in FinishExit.
    const std::unique_ptr<std::shared_ptr<ExitRun>> run(reinterpret_cast<std::shared_ptr<ExitRun>*>(user));
    // Set before the posts, so a thread woken by them finds the event signalled. The local owner
    // keeps the record alive even if the dialog is destroyed right after this.
    SetEvent((*run)->ended);
    // Null when FinishExit started the run; posting to a null window would put the message in the
    // current thread's own queue.
    if ((*run)->window != nullptr) {
        ::PostMessageW((*run)->window, kMsgFinalShutdown, 0, 0);
    }
    ::PostThreadMessageW((*run)->uiThread, WM_NULL, 0, 0);
}

LRESULT CloseDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgFinalShutdown) {
        FinalShutdown();
        return 1;
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

// Reached through the posted message, hence on the UI thread. Resources go while the dialog is
// still up, and EndDialog then ends its modal loop.
void CloseDlg::FinalShutdown() {
    ReleaseProcessResources();
    KillTimer(kTimerRepaint);
    EndDialog(IDCANCEL);
}

void CloseDlg::ReleaseProcessResources() {
    if (m_bShutDown) {
        return;
    }
    // Set before the work, so a nested call also returns at once.
    m_bShutDown = true;
    if (auto* app = dynamic_cast<CQXApp*>(AfxGetApp())) {
        app->EndDumpCheckThread();
        if (app->m_hClockTimer) {
            // Waits for a running clock callback: none runs after this.
            DeleteTimerQueueTimer(app->m_hTimerQueue, app->m_hClockTimer, INVALID_HANDLE_VALUE);
            app->m_hClockTimer = nullptr;
        }
        if (app->m_hTimerQueue) {
            // Deleted after its clock timer, whose handle is no longer valid once the queue is
            // gone; this call too waits for running callbacks.
            DeleteTimerQueueEx(app->m_hTimerQueue, INVALID_HANDLE_VALUE);
            app->m_hTimerQueue = nullptr;
        }
        // Must precede the unload: handlers made by a plug-in, such as those from
        // PQTrade_GetPanelHandler, have their destructors in its module.
        DuiSystem::ClearDialogsAndHandlers();
        if (const auto& unload = GetStartupSeams().unloadPlugins) {
            unload(*app);
        }
    }
    if (g_pSharedCurl) {
        delete g_pSharedCurl;
        g_pSharedCurl = nullptr;
    }
}
